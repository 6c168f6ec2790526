// The conference chat window on the headless desk, driven by the server's
// chat commands and by the player's keys and clicks: the sub-command table
// whole, the conference menu and its limit, the user list's colours, user
// messages (an empty sender is a plain line), the new-message mark of the
// minimised window, the layout's formulas, the drop lists, the dialogs and
// what each sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "comm/ChatGump.h"
#include "comm/ChatProtocol.h"
#include "gumps/ButtonGump.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "platform/platform.h"
#include "render/GumpArt.h"
#include "support/BookDesk.h"
#include "support/GumpHarness.h"
#include "tools/shard/ShardChat.h"

namespace {

// The recording network, with or without a game connection.
struct RecordingNet : gumptest::RecordingNet {
  // Tests flip the flag to play a lost game connection without touching the rest of the network.
  bool HasGameSocket() override { return connected; }
  bool connected = true;
};

// A chat action reduced to what the tests compare; the language is left out.
struct Sent {
  char16_t code;
  std::u16string argument;
};

// Each test starts with loaded window data, an empty desktop state and a recording network, and
// drives the chat through the real packet handlers. The helpers read back what was sent and what
// the windows hold.
class ChatDesk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
    desk.Begin();
    NetServicesSlot::Set(&net);
    ResetDesktopState();
    // Being in the world matters for closing: the window then tells the server, and at the main
    // menu it doesn't.
    gInWorld = 1;
  }
  // The network slot holds the address of a member of this fixture, so it must be emptied before
  // the fixture goes. The world flag and desktop state are globals that would otherwise leak into
  // the next test.
  void TearDown() override {
    desk.End();
    SetChatGump(nullptr);
    gInWorld = 0;
    NetServicesSlot::Set(nullptr);
    ResetDesktopState();
  }

  // The packet is built by the shard's own writer and handed straight to the client's handler, so
  // the two sides are checked against each other without a socket.
  static void Command(uint16_t sub, const std::u16string& one = u"", const std::u16string& two = u"") {
    const shard::Packet p = shard::BuildChatCommand(sub, one, two);
    HandleChatCommand(PacketView(p.data(), p.size()));
  }
  static void Text(uint16_t type, const std::u16string& text) {
    const shard::Packet p = shard::BuildChatText(type, text);
    HandleChatText(PacketView(p.data(), p.size()));
  }

  // Returns whatever window is registered after the open command. Calling it again replaces the
  // window, so pointers from an earlier call must not be used.
  ChatGump* Open() {
    Command(chatsub::kOpen, u"Aldric");
    return TheChatGump();
  }

  // The chat actions sent since the last look.
  std::vector<Sent> Actions() {
    std::vector<Sent> out;
    for (const ClientPacket& p : net.sent) {
      // Other kinds of packet are passed over, and the first byte is read only after the empty
      // check.
      if (p.empty() || p[0] != kPacketChatText) continue;
      shard::Packet bytes(p.begin(), p.end());
      const shard::ChatAction a = shard::ReadChatAction(bytes);
      out.push_back({a.code, a.argument});
    }
    // This drops every recorded packet, not just the chat actions, so an OpenRequests call
    // straight afterwards finds nothing.
    net.sent.clear();
    return out;
  }
  // The same look for the names in open requests; it too empties the whole record.
  std::vector<std::u16string> OpenRequests() {
    std::vector<std::u16string> out;
    for (const ClientPacket& p : net.sent)
      if (!p.empty() && p[0] == kPacketChatOpen) out.push_back(shard::ReadChatOpenName(shard::Packet(p.begin(), p.end())));
    net.sent.clear();
    return out;
  }

  // Walks from the oldest line to the newest, so the result is in the order the lines were added.
  static std::vector<std::u16string> Lines(const ChatTextBox* box) {
    std::vector<std::u16string> out;
    for (const ChatLine* l = box->oldest; l; l = l->newer) out.push_back(l->text);
    return out;
  }
  // Gives the oldest line with exactly this text, or null. Tests that dereference the result
  // directly rely on the line being there.
  static const ChatLine* Find(const ChatTextBox* box, const std::u16string& text) {
    for (const ChatLine* l = box->oldest; l; l = l->newer)
      if (l->text == text) return l;
    return nullptr;
  }
  // Looks at top-level windows alone, which is where the name dialog lives; dialogs opened from
  // the chat window are its children and need ChildDialog.
  static ChatDialog* TopDialog() {
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (auto* d = dynamic_cast<ChatDialog*>(g)) return d;
    return nullptr;
  }
  // Searches the direct children of the chat window and gives null when no dialog is open.
  static ChatDialog* ChildDialog(ChatGump* chat) {
    for (CGump* g = chat->firstChild; g; g = g->next)
      if (auto* d = dynamic_cast<ChatDialog*>(g)) return d;
    return nullptr;
  }
  // A click on a list line: the pointer over its row, pressed and let go.
  void ClickLine(ChatTextBox* box, const std::u16string& text) {
    int32_t row = 0;
    // The lines fill the box from its top at scroll position 0.
    int32_t bottom = box->scrollMaximum + box->height - box->scrollPosition;
    // Starts at the lower edge of the newest line and moves up by the height of each newer line
    // until the wanted one is reached. The text must be in the box, or the walk runs past the
    // oldest line and the click lands above it. With equal texts the newest wins.
    for (const ChatLine* l = box->newest; l; l = l->older) {
      if (l->text == text) break;
      bottom -= l->height;
    }
    row = bottom - 9;
    int32_t sx = 4, sy = row;
    box->GumpToScreenCoords(&sx, &sy);
    desk.MoveTo(sx, sy);
    desk.Click(sx, sy);
  }

  // Members are destroyed in reverse order, so the network goes before the desk; TearDown has
  // ended the desk and emptied the slot by then.
  gumptest::GumpHarness desk;
  RecordingNet net;
};

TEST_F(ChatDesk, TheWindowOpensWithItsMenusLinesAndDefaultPlace) {
  ChatGump* chat = Open();
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->ownName, u"Aldric");
  EXPECT_EQ(chat->x, 0);
  EXPECT_EQ(chat->y, 0);
  EXPECT_EQ(chat->width, 640);
  EXPECT_EQ(chat->height, 480);
  EXPECT_EQ(chat->userListWidth, 200);
  EXPECT_EQ(chat->inputHeight, 120);
  // Stops the test here, as the next lines index the first item.
  ASSERT_EQ(chat->conferences.size(), 1u);
  EXPECT_EQ(chat->conferences[0].label, ChatEntry(0));
  // The first item has no command: picking it opens a dialog instead of filling the input.
  EXPECT_TRUE(chat->conferences[0].command.empty());
  EXPECT_EQ(chat->commands[0].label, ChatEntry(3));
  EXPECT_EQ(chat->commands[0].command, ChatEntry(68));
  EXPECT_EQ(chat->commands[9].command, ChatEntry(85));
  EXPECT_EQ(Lines(chat->textArea), std::vector<std::u16string>{ChatEntry(94)});
  EXPECT_EQ(chat->conferenceLine->GetLastLineText(), ChatEntry(1));
  EXPECT_EQ(chat->commandLine->GetLastLineText(), ChatEntry(2));
  EXPECT_EQ(chat->input->GetLastLineText(), u"");
}

// The steps build on each other: the users added midway are changed, removed and cleared further
// down, and the window closes last. A new step has to fit the list as it stands at that point.
TEST_F(ChatDesk, EverySubCommandOfTheTableDoesItsPart) {
  ChatGump* chat = Open();
  ASSERT_NE(chat, nullptr);
  const uint16_t system = uint16_t(g_Config.chatColorSystemMessage);
  // System lines: the template of sub-command + 20, no range.
  for (uint16_t sub : {1, 2, 4, 5, 20, 36, 40, 41}) {
    Command(sub, u"Brenna", u"General");
    // The entry follows from the number: sub-command 1 uses entry 21 and 41 uses entry 61.
    const ChatFilled expected = FillChatTemplate(ChatEntry(sub + 20), u"Brenna", u"General");
    const ChatLine* l = chat->textArea->newest;
    EXPECT_EQ(l->text, expected.text) << sub;
    EXPECT_EQ(l->colour, system) << sub;
    EXPECT_EQ(l->selectionColour, system) << sub;
    // No range is set although the text may contain the name, so the whole line shows in one
    // colour.
    EXPECT_EQ(l->selectionStart, -1) << sub;
  }
  // Anything else is "Error".
  for (uint16_t sub : {0, 42, 999, 1002, 1010, 65535}) {
    Command(sub, u"x", u"y");
    const ChatLine* l = chat->textArea->newest;
    // The text is fixed and not taken from the entries. The numbers tried include 0, the first
    // above the low block and the largest 16-bit value.
    EXPECT_EQ(l->text, u"Error") << sub;
    EXPECT_EQ(l->colour, uint16_t(g_Config.chatColorText)) << sub;
    EXPECT_EQ(l->selectionColour, uint16_t(g_Config.chatColorName)) << sub;
  }
  // Users by status digit; an update keeps one line.
  Command(chatsub::kUser, u"1Brenna");
  Command(chatsub::kUser, u"3Oswin");
  Command(chatsub::kUser, u"2Visitor");
  Command(chatsub::kUser, u"0Aldric");
  // An empty user text adds no line, so the list below has four names and not five.
  Command(chatsub::kUser, u"");
  EXPECT_EQ(Lines(chat->userList), (std::vector<std::u16string>{u"Brenna", u"Oswin", u"Visitor", u"Aldric"}));
  EXPECT_EQ(Find(chat->userList, u"Brenna")->colour, uint16_t(g_Config.chatColorOpsName));
  EXPECT_EQ(Find(chat->userList, u"Oswin")->colour, uint16_t(g_Config.chatColorOpsName));
  EXPECT_EQ(Find(chat->userList, u"Visitor")->colour, uint16_t(g_Config.chatColorMutedName));
  EXPECT_EQ(Find(chat->userList, u"Aldric")->colour, uint16_t(g_Config.chatColorName));
  // A known name with a new digit takes the new colour and keeps its line, so the count stays at
  // 4.
  Command(chatsub::kUser, u"2Brenna");
  EXPECT_EQ(chat->userList->lineCount, 4);
  EXPECT_EQ(Find(chat->userList, u"Brenna")->colour, uint16_t(g_Config.chatColorMutedName));
  // 3 is a system line that also takes the user out; 1007 only takes out.
  Command(chatsub::kUserLeft, u"Oswin");
  EXPECT_EQ(chat->textArea->newest->text, FillChatTemplate(ChatEntry(23), u"Oswin", u"").text);
  Command(chatsub::kRemoveUser, u"Visitor");
  EXPECT_EQ(Lines(chat->userList), (std::vector<std::u16string>{u"Brenna", u"Aldric"}));
  // The conference joined, then the list cleared.
  Command(chatsub::kJoined, u"Traders");
  EXPECT_EQ(chat->conferenceLine->GetLastLineText(), u"Traders");
  EXPECT_EQ(chat->textArea->newest->text, FillChatTemplate(ChatEntry(95), u"Traders", u"").text);
  EXPECT_EQ(chat->textArea->newest->colour, system);
  Command(chatsub::kClearUsers);
  EXPECT_EQ(chat->userList->lineCount, 0);
  // Clearing the users also puts the conference line back to the text it had when the window
  // opened.
  EXPECT_EQ(chat->conferenceLine->GetLastLineText(), ChatEntry(1));
  // 1004 closes the window; in the world it says so to the server.
  net.sent.clear();
  Command(chatsub::kClose);
  EXPECT_EQ(TheChatGump(), nullptr);
  const std::vector<Sent> sent = Actions();
  ASSERT_EQ(sent.size(), 1u);
  // Closing from the server's side still sends the leave code, with an empty argument.
  EXPECT_EQ(sent[0].code, u'X');
  EXPECT_EQ(sent[0].argument, u"");
}

TEST_F(ChatDesk, ConferencesAreAddedOnceChangedInPlaceAndKeptWithinTheListsLimit) {
  ChatGump* chat = Open();
  Command(chatsub::kAddConference, u"General", u"0");
  Command(chatsub::kAddConference, u"Traders", u"1");
  ASSERT_EQ(chat->conferences.size(), 3u);
  // The second text decides the last character: "0" gives '$', which joins at once, and "1" gives
  // a space, which waits for a password.
  EXPECT_EQ(chat->conferences[1].command, ChatEntry(65) + u"\"General\"$");
  EXPECT_EQ(chat->conferences[2].command, ChatEntry(65) + u"\"Traders\" ");
  // A known one only changes its last character.
  Command(chatsub::kAddConference, u"General", u"1");
  ASSERT_EQ(chat->conferences.size(), 3u);
  EXPECT_EQ(chat->conferences[1].label, u"General");
  // The flag went from "0" to "1", so '$' became a space while the item kept its place and the
  // count stayed at 3.
  EXPECT_EQ(chat->conferences[1].command, ChatEntry(65) + u"\"General\" ");
  // Item 0 is never removed.
  Command(chatsub::kRemoveConference, ChatEntry(0));
  Command(chatsub::kRemoveConference, u"General");
  ASSERT_EQ(chat->conferences.size(), 2u);
  EXPECT_EQ(chat->conferences[1].label, u"Traders");
  // The menu holds no more items than the drop list holds lines.
  for (int n = 0; n < 3000; ++n) Command(chatsub::kAddConference, u"c" + std::u16string(1, char16_t(0x100 + n)), u"0");
  // The labels run from unit 0x100 to 0xCB7 without repeating, so each would be a new item and the
  // loop is long enough to reach the limit.
  EXPECT_EQ(chat->conferences.size(), kMaxConferences);
}

// The type comes from the sender's digit except for the player's own name: "1Aldric" is shown as
// type 4, like "0Aldric". The range covers the name in the filled line, 0 to 5 for "Brenna" and 0
// to 6 for "Visitor". An empty sender leaves ": hi" in the type 0 colours with no range.
TEST_F(ChatDesk, UserMessagesTakeTheSendersColoursAndAnEmptySenderIsAPlainLine) {
  ChatGump* chat = Open();
  struct Case {
    uint16_t sub;
    std::u16string one;
    std::u16string text;
    int32_t type, first, last;
  } cases[] = {
      {37, u"1Brenna", u"Brenna: hi", 1, 0, 5},
      {38, u"0Aldric", u"Aldric: hi", 4, 0, 5},
      {38, u"1Aldric", u"Aldric: hi", 4, 0, 5},
      {37, u"2Visitor", u"Visitor: hi", 2, 0, 6},
      {37, u"", u": hi", 0, -1, -1},
      {38, u"", u": hi", 0, -1, -1},
      {39, u"", FillChatTemplate(ChatEntry(59), u"", u"hi").text, 0, -1, -1},
  };
  for (const Case& c : cases) {
    Command(c.sub, c.one, u"hi");
    const ChatLine* l = chat->textArea->newest;
    const ChatColours colours = ChatTypeColours(c.type);
    EXPECT_EQ(l->text, c.text) << c.sub;
    EXPECT_EQ(l->colour, colours.text) << c.sub;
    EXPECT_EQ(l->selectionColour, colours.name) << c.sub;
    EXPECT_EQ(l->selectionStart, c.first) << c.sub;
    EXPECT_EQ(l->selectionEnd, c.last) << c.sub;
    EXPECT_EQ(std::u16string(l->tag), u"ENU") << c.sub;
  }
  // Chat texts take the colours of their type, no range.
  Text(5, u"System says");
  EXPECT_EQ(chat->textArea->newest->colour, uint16_t(g_Config.chatColorSystemMessage));
  Text(2, u"Muted says");
  EXPECT_EQ(chat->textArea->newest->colour, uint16_t(g_Config.chatColorMutedText));
}

TEST_F(ChatDesk, WithoutAWindowOnlyTheNameDialogAndTheWindowOpen) {
  Command(37, u"1Brenna", u"hi");
  Command(chatsub::kAddConference, u"General", u"0");
  Text(5, u"x");
  // Messages, conferences and texts that arrive with no window open are dropped and must not
  // create one.
  EXPECT_EQ(CGumpManager::head, nullptr);
  // Without a game connection the name is not asked for.
  net.connected = false;
  Command(chatsub::kAskName);
  EXPECT_EQ(TopDialog(), nullptr);
  net.connected = true;
  Command(chatsub::kAskName);
  ChatDialog* dialog = TopDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title->GetLastLineText(), ChatEntry(16));
  EXPECT_EQ(dialog->label1->GetLastLineText(), ChatEntry(17));
  EXPECT_EQ(dialog->field2, nullptr);
  // The dialog is 200 wide and centred in a 640 wide window, so its left edge is at 220.
  EXPECT_EQ(dialog->x, (640 - 200) / 2);
  // The dialog needs the focus for the typing below to reach its field.
  EXPECT_EQ(CGumpManager::focus, dialog);
  // Typed, and OK: 0xB5 with the name.
  desk.Type(u"Aldric");
  // Command 1 is OK and command 0 is Cancel.
  dialog->OnCommand(1);
  EXPECT_EQ(OpenRequests(), std::vector<std::u16string>{u"Aldric"});
  // Cancel and a right click send nothing.
  Command(chatsub::kAskName);
  TopDialog()->OnCommand(0);
  Command(chatsub::kAskName);
  TopDialog()->OnRButtonUp(5, 5);
  EXPECT_TRUE(OpenRequests().empty());
  // Each way out must close its dialog; one left open by any of the three would be found here.
  EXPECT_EQ(TopDialog(), nullptr);
}

TEST_F(ChatDesk, TheWindowOpensWhereTheDesktopRememberedItMinimisedWhenItWasSo) {
  DesktopPlace& place = Desktop().chat;
  // In order: place, size, width of the user list, height of the input, minimised, open.
  place = DesktopPlace{40, 30, 400, 300, 150, 100, true, true};
  ChatGump* chat = Open();
  ASSERT_NE(chat, nullptr);
  // The normal place is checked instead of x and y, because the window opens minimised.
  EXPECT_EQ(chat->normalX, 40);
  EXPECT_EQ(chat->normalY, 30);
  EXPECT_EQ(chat->width, 400);
  EXPECT_EQ(chat->userListWidth, 150);
  EXPECT_EQ(chat->inputHeight, 100);
  EXPECT_EQ(chat->altSize, 1);
  const DesktopRecord r = chat->DesktopPlaceRecord();
  EXPECT_EQ(r.tag, DSK_CHAT);
  // What was read from the desktop must come back unchanged when saved, with the two flags written
  // as 1.
  EXPECT_EQ(std::vector<int64_t>(r.v, r.v + 8), (std::vector<int64_t>{40, 30, 400, 300, 150, 100, 1, 1}));
  // A second 1005 replaces the window without a word to the server.
  net.sent.clear();
  // The first window is gone after this call, so its pointer must not be used again.
  ChatGump* again = Open();
  EXPECT_NE(again, nullptr);
  EXPECT_TRUE(Actions().empty());
  int windows = 0;
  // Each chat window adds one, so a first window left in the list would make the count 2.
  for (CGump* g = CGumpManager::head; g; g = g->next) windows += g->IsChatGump();
  EXPECT_EQ(windows, 1);
}

// A desktop file whose chat record the game window cannot hold (pane sizes
// that overflow or make text boxes wider than the window, sizes beyond the
// game window, a place off it) is reported, and the window opens at its
// default place and size with every part inside it; the record's open flag
// still asks for the chat.
TEST_F(ChatDesk, ADamagedChatRecordIsReportedAndTheWindowOpensAtItsDefault) {
  // The smallest 32-bit value; taking it away from a width or height overflows a 32-bit int.
  const int64_t kLeast = -2147483648LL;
  const struct Case {
    const char* what;
    std::vector<int64_t> fields;
  } cases[] = {
      {"an overflowing pane", {10, 10, 400, 300, kLeast, kLeast, 0, 1}},
      {"a negative pane", {10, 10, 400, 300, -30000, -30000, 0, 1}},
      {"a pane wider than the window", {10, 10, 400, 300, 400, 100, 0, 1}},
      {"a window wider than the game window", {0, 0, 65535, 300, 200, 120, 0, 1}},
      {"a window of a negative height", {0, 0, 400, -5, 200, 120, 0, 1}},
      {"a place off the game window", {30000, 10, 400, 300, 200, 120, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DesktopRecord r;
    r.tag = DSK_CHAT;
    for (size_t i = 0; i < c.fields.size(); ++i) r.v[i] = c.fields[i];
    // The record goes through the regular writer, so the file itself is well formed and just the
    // chat's numbers are bad.
    const std::vector<uint8_t> bytes = WriteDesktopFile(0, {r});
    // Both resets belong to each round: a report or a remembered place left from the last case
    // could make this one pass or fail wrongly.
    KOReport::resetForTests();
    ResetDesktopState();
    CGumpManager::LoadDesktop(bytes.data(), bytes.size(), "damaged desktop");
    EXPECT_NE(std::string(KOReport::lastText()).find("opens at its default"), std::string::npos)
        << KOReport::lastText();
    EXPECT_TRUE(Desktop().chat.open) << "the chat is still asked for";
    ChatGump* chat = Open();
    ASSERT_NE(chat, nullptr);
    // The expected place is computed by the window's own rule from the default size, so the test
    // holds if the defaults change.
    const ChatRect place = ChatOpeningPlace(ChatGump::kDefaultWidth, ChatGump::kDefaultHeight);
    EXPECT_EQ(chat->x, place.x);
    EXPECT_EQ(chat->y, place.y);
    EXPECT_EQ(chat->width, place.width);
    EXPECT_EQ(chat->height, place.height);
    // The casts give every element the same type, which a braced list in a range loop requires.
    for (CGump* part : {static_cast<CGump*>(chat->textArea), static_cast<CGump*>(chat->input),
                        static_cast<CGump*>(chat->userList), static_cast<CGump*>(chat->conferenceLine),
                        static_cast<CGump*>(chat->commandLine)}) {
      EXPECT_GE(part->x, 0);
      EXPECT_GE(part->y, 0);
      // The parts are placed relative to the window, so their right and lower edges are compared
      // with its width and height.
      EXPECT_LE(part->x + part->width, chat->width);
      EXPECT_LE(part->y + part->height, chat->height);
    }
    // Closes the window so that the next record is loaded with none open.
    delete chat;
  }
}

TEST_F(ChatDesk, APrivateMessageMarksTheMinimisedWindowOnceUntilItIsRestored) {
  ChatGump* chat = Open();
  // The pixels are copied, so later drawing on the frame can't change what is compared.
  const std::vector<uint16_t> plain = chat->FrameBitmap(1)->pixels;
  Command(chatsub::kPrivate, u"1Brenna", u"psst");
  // At normal size a private message leaves no mark.
  EXPECT_FALSE(chat->marked);
  chat->Minimize();
  Command(chatsub::kPrivate, u"1Brenna", u"psst");
  EXPECT_TRUE(chat->marked);
  const std::vector<uint16_t> marked = chat->FrameBitmap(1)->pixels;
  EXPECT_NE(marked, plain);
  Command(chatsub::kPrivate, u"1Brenna", u"again");
  // A second message must leave the marked frame exactly as it was, so the mark is not drawn over
  // itself.
  EXPECT_EQ(chat->FrameBitmap(1)->pixels, marked);
  // A single click leaves it; a double click restores it and clears the mark.
  int32_t x = 0, y = 0;
  // Finds a point of the minimised window that a click will really reach.
  ASSERT_TRUE(gumptest::GumpHarness::PointOn(chat, &x, &y));
  desk.Click(x, y);
  // Waiting past the double-click time makes the first click count as single. Without it the next
  // click would pair with this one and restore the window too early.
  desk.Advance(plat::DoubleClickTime() + 50);
  desk.Frame();
  EXPECT_EQ(chat->altSize, 1);
  EXPECT_EQ(chat->click.state, ClickCount::kIdle);
  // Two clicks with no time between them count as a double click.
  desk.Click(x, y);
  desk.Click(x, y);
  EXPECT_EQ(chat->altSize, 0);
  EXPECT_FALSE(chat->marked);
  EXPECT_EQ(chat->FrameBitmap(1)->pixels, plain);
}

// The text area gets what the user list (200) and the input (120) leave: 640 - 200 = 440 and 480 -
// 120 = 360. Its least size here is 34 by 90. The 233 by 209 case is one short both ways, 33 and
// 89, and is raised to it.
TEST_F(ChatDesk, TheLayoutKeepsTheTextAreaItsLeastAndGivesTheRestToTheOtherPanes) {
  ChatMeasures m;
  m.H = 10;
  m.W = 8;
  m.Bw = 20;
  m.Bh = 22;
  struct Case {
    int32_t width, height, tw, th;
  } cases[] = {{640, 480, 440, 360}, {100, 120, 34, 90}, {233, 209, 34, 90}, {300, 400, 100, 280}};
  for (const Case& c : cases) {
    const ChatLayout l = LayOutChat(m, c.width, c.height, 200, 120, 14, 16);
    EXPECT_EQ(l.textWidth, c.tw) << c.width;
    EXPECT_EQ(l.textHeight, c.th) << c.height;
    const int32_t tw = c.tw, th = c.th, w = c.width, h = c.height;
    EXPECT_EQ(l.borders[3].y, th);
    EXPECT_EQ(l.borders[3].length, tw - 8);
    EXPECT_EQ(l.borders[6].x, tw);
    EXPECT_EQ(l.borders[8].x, tw + 8);
    EXPECT_EQ(l.borders[8].art, 256);
    // The offsets are sums of the measures: 28 is W + Bw, and 42 is two H and one Bh. At 640 by
    // 480 the text area is 412 by 318 and the user list 164 by 428.
    EXPECT_EQ(l.textArea.x, 28);
    EXPECT_EQ(l.textArea.y, 42);
    EXPECT_EQ(l.textArea.width, tw - 28);
    EXPECT_EQ(l.textArea.height, th - 42);
    EXPECT_EQ(l.input.y, th + 10);
    EXPECT_EQ(l.input.height, h - 20 - th);
    EXPECT_EQ(l.userList.x, tw + 28);
    EXPECT_EQ(l.userList.width, w - 16 - tw - 20);
    EXPECT_EQ(l.userList.height, h - 30 - 22);
    // At a width of 100 this comes to exactly 0, so a narrower case would expect a negative width.
    EXPECT_EQ(l.commandLine.width, w - 16 - 14 - 16 - tw - 20);
    EXPECT_EQ(l.textBar.height, th - 42);
  }
  // The drop list: the widest label plus its frame, at most 11 rows, at
  // least the bar's parts, within the window.
  EXPECT_EQ(ChatDropListSize(m, 100, 3, 30, 640, 480).width, 100 + 16 + 20 + 4);
  // Each row adds 18: six rows give 128, and forty are held to eleven and give 218.
  EXPECT_EQ(ChatDropListSize(m, 100, 6, 30, 640, 480).height, 20 + 18 * 6);
  EXPECT_EQ(ChatDropListSize(m, 100, 40, 30, 640, 480).height, 20 + 18 * 11);
  // A single row would need just 38, so the scroll bar's parts decide: 30 + 44 + 20 = 94.
  EXPECT_EQ(ChatDropListSize(m, 100, 1, 30, 640, 480).height, 30 + 44 + 20);
  EXPECT_EQ(ChatDropListSize(m, 900, 40, 30, 300, 100).width, 300);
  // In a window 100 high the list is cut to 68, and the wide label above it to the window's 300.
  EXPECT_EQ(ChatDropListSize(m, 900, 40, 30, 300, 100).height, 100 - 10 - 22);
  EXPECT_EQ(ChatDialogHeight(m, 18, 25, false), 18 + 25 + 40 + 18);
  // A second field adds a gap and one more line: 101 becomes 129.
  EXPECT_EQ(ChatDialogHeight(m, 18, 25, true), 18 + 25 + 40 + 18 + 10 + 18);
}

TEST_F(ChatDesk, AnEnteredLineGoesOutAsItsActionAndTheInputStartsAfresh) {
  ChatGump* chat = Open();
  // Typed keys go to the input only once it has the focus.
  chat->FocusInput();
  struct Case {
    std::u16string typed;
    char16_t code;
    std::u16string argument;
  } cases[] = {
      {u"hello", u'a', u"hello"},
      {u"/JOIN \"Traders\" gold", u'b', u"\"Traders\" gold"},
      {u"/users", u'i', u""},
  };
  for (const Case& c : cases) {
    desk.Type(c.typed);
    desk.Key(plat::kKeyEnter);
    const std::vector<Sent> sent = Actions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, c.code);
    EXPECT_EQ(sent[0].argument, c.argument);
    // The input must be empty again before the next round, or the next line would be typed after
    // the old one.
    EXPECT_EQ(chat->input->GetLastLineText(), u"");
  }
  // Without a game connection nothing goes.
  net.connected = false;
  desk.Type(u"quiet");
  desk.Key(plat::kKeyEnter);
  EXPECT_TRUE(Actions().empty());
}

// Command 0 works the conference arrow and command 1 the command arrow. The steps share one
// window, so each relies on the input being empty after the one before.
TEST_F(ChatDesk, PickingConferencesCommandsAndUsersFillsTheInputOrOpensADialog) {
  ChatGump* chat = Open();
  Command(chatsub::kAddConference, u"General", u"0");
  Command(chatsub::kAddConference, u"Traders", u"1");
  Command(chatsub::kUser, u"1Brenna");
  // An arrow opens its list and closes it again.
  chat->OnCommand(0);
  ASSERT_NE(chat->conferencePopup, nullptr);
  chat->OnCommand(0);
  EXPECT_EQ(chat->conferencePopup, nullptr);
  // A conference with a password waits for it; one without goes at once.
  chat->OnCommand(0);
  // Picking a line closes the popup, so its list must not be used after the click.
  ClickLine(chat->conferencePopup->list, u"Traders");
  EXPECT_EQ(chat->conferencePopup, nullptr);
  // The trailing space marks a conference with a password: the command waits in the input and
  // nothing has been sent yet.
  EXPECT_EQ(chat->input->GetLastLineText(), ChatEntry(65) + u"\"Traders\" ");
  EXPECT_TRUE(Actions().empty());
  desk.Type(u"gold");
  desk.Key(plat::kKeyEnter);
  std::vector<Sent> sent = Actions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].code, u'b');
  EXPECT_EQ(sent[0].argument, u"\"Traders\" gold");
  chat->OnCommand(0);
  ClickLine(chat->conferencePopup->list, u"General");
  sent = Actions();
  ASSERT_EQ(sent.size(), 1u);
  // The '$' that made it go at once is cut off and doesn't reach the server.
  EXPECT_EQ(sent[0].argument, u"\"General\"");
  // Item 0: the two-field dialog; OK with and without a password.
  for (const std::u16string password : {u"", u"pw"}) {
    chat->OnCommand(0);
    ClickLine(chat->conferencePopup->list, ChatEntry(0));
    ChatDialog* d = ChildDialog(chat);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->field2, nullptr);
    EXPECT_EQ(d->title->GetLastLineText(), ChatEntry(18));
    // The value -1 tells this dialog from those of the command items, which carry 2 * i + 1.
    EXPECT_EQ(d->value, -1);
    desk.Type(u"Guild");
    // Moves the typing to the second field directly, without a key or a click.
    d->focusedField = d->field2;
    desk.Type(password);
    d->OnCommand(1);
    sent = Actions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, u'c');
    // The password follows the name in braces, and the braces are left out when it is empty.
    EXPECT_EQ(sent[0].argument, password.empty() ? u"Guild" : u"Guild{pw}");
  }
  // A user: the first command, the name and a space on an empty input; the
  // name alone after text.
  ClickLine(chat->userList, u"Brenna");
  EXPECT_EQ(chat->input->GetLastLineText(), ChatEntry(68) + u"Brenna ");
  // Now the input holds text, so the name is added alone, with no command and no space after it.
  ClickLine(chat->userList, u"Brenna");
  EXPECT_EQ(chat->input->GetLastLineText(), ChatEntry(68) + u"Brenna Brenna");
}

TEST_F(ChatDesk, CommandItemsGoAtOnceOrAskForTheirArgumentUnderTheirOwnTitle) {
  ChatGump* chat = Open();
  // Counts just the items that ask for an argument. The titles from entry 96 on follow this count,
  // while the dialog's value follows the place in the menu, so the two drift apart after each item
  // that goes at once.
  int32_t k = 0;
  for (size_t i = 0; i < chat->commands.size(); ++i) {
    const ChatMenuItem item = chat->commands[i];
    chat->OnCommand(1);
    ASSERT_NE(chat->commandPopup, nullptr);
    // The click finds its row by label, so the labels in the menu must differ from each other.
    ClickLine(chat->commandPopup->list, item.label);
    EXPECT_EQ(chat->commandPopup, nullptr);
    if (!item.command.empty() && item.command.back() == u'$') {
      const std::vector<Sent> sent = Actions();
      ASSERT_EQ(sent.size(), 1u) << i;
      // The item's word without its '$' must give the same code as if the player had typed it.
      EXPECT_EQ(sent[0].code, ChatActionOf(item.command.substr(0, item.command.size() - 1)).code);
      continue;
    }
    ChatDialog* d = ChildDialog(chat);
    ASSERT_NE(d, nullptr) << i;
    // Item 0 carries 1, item 1 carries 3 and so on, so the values are odd and differ from the
    // conference dialog's -1.
    EXPECT_EQ(d->value, int32_t(2 * i + 1));
    EXPECT_EQ(d->title->GetLastLineText(), ChatEntry(96 + k));
    ++k;
    desk.Type(u"Brenna");
    d->OnCommand(1);
    if (i == 0) {
      // The first item's argument is followed by more typing.
      EXPECT_EQ(chat->input->GetLastLineText(), item.command + u"Brenna ");
      EXPECT_TRUE(Actions().empty());
      // Empties the input so that the text left there can't mix with the items that follow.
      chat->input->SetLastLineText(u"");
    } else {
      const std::vector<Sent> sent = Actions();
      ASSERT_EQ(sent.size(), 1u) << i;
      // Just the typed name is the argument; the command word has been turned into the code.
      EXPECT_EQ(sent[0].argument, u"Brenna");
    }
  }
}

// The window is deleted directly, without the server's close command. Its destructor must still
// clear the registered window, and with the world flag at 0 it must not send the leave code.
TEST_F(ChatDesk, ClosingAtTheMainMenuSendsNothing) {
  ChatGump* chat = Open();
  gInWorld = 0;
  net.sent.clear();
  delete chat;
  EXPECT_EQ(TheChatGump(), nullptr);
  EXPECT_TRUE(Actions().empty());
}

}  // namespace
