// The game-master chat window on the headless desk: what it sends when it
// opens, for each line entered and whenever it goes; the opener that waits
// for a made connection; the layout's divider; the history's kinds and its
// scroll bar; the focus that leaves it; the invitation and the closing
// notice; its desktop record; and pictures of the three for a person to see.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "comm/CommServices.h"
#include "comm/GMChatGump.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerDraw.h"
#include "comm/MessengerState.h"
#include "gumps/ButtonGump.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "platform/platform.h"
#include "render/GumpArt.h"
#include "support/GumpHarness.h"
#include "MessengerDesk.h"
#include "app/MemoryManager.h"

namespace {

class GMChatDesk : public messengertest::MessengerDesk {
 protected:
  // The base desk comes first. The id 42 and the name Ann then appear in each command the tests
  // expect to be sent.
  void SetUp() override {
    MessengerDesk::SetUp();
    GMChatSession = {42, u"Ann"};
    InstallGMChatWindow();
  }

  // Goes through the manager as the program does, and gives null when the opener refuses, for
  // example without a connection.
  GMChatGump* Open() {
    CGumpManager::OpenGMChat();
    return TheGMChatGump();
  }
  // Walks the manager's list from its head and returns the first gump of the wanted type, or null
  // if there is none. The tests use the null to show that a box did not appear.
  template <class Box>
  static Box* Front() {
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (auto* b = dynamic_cast<Box*>(g)) return b;
    return nullptr;
  }
  // Follows the newer links from the oldest line, so the texts come out in reading order.
  static std::vector<std::u16string> Lines(const ChatTextBox* box) {
    std::vector<std::u16string> out;
    for (const ChatLine* l = box->oldest; l; l = l->newer) out.push_back(l->text);
    return out;
  }

};

TEST_F(GMChatDesk, AcceptingAnInvitationOpensTheWindowAndTheServerHearsEveryStepOfTheChat) {
  GMChatGump* chat = Open();
  ASSERT_NE(chat, nullptr);
  // The window's own acceptance and the opener's: the server expects both.
  EXPECT_EQ(comm.Take(), (std::vector<std::string>{"10 42 Ann", "10 42 Ann"}));
  EXPECT_EQ((std::vector<int32_t>{chat->x, chat->y, chat->width, chat->height}),
            (std::vector<int32_t>{0, 0, 640, 480}));
  EXPECT_EQ(Lines(chat->titlePane), std::vector<std::u16string>{u"KESTRA ONLINE GM CHAT"});
  EXPECT_EQ(Lines(chat->history), std::vector<std::u16string>{u"Welcome to Kestra Online GM chat!"});
  // The configuration holds wider numbers than a line's 16-bit colour, so the expected value is
  // cut down the same way before comparing.
  EXPECT_EQ(chat->history->newest->colour, uint16_t(g_Config.chatColorSystemMessage));
  EXPECT_EQ(chat->titlePane->background, g_Config.chatColorConferenceMenuBackground);
  EXPECT_EQ((std::vector<int32_t>{chat->titlePane->boxId, chat->history->boxId, chat->input->boxId}),
            (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(chat->history->maximumLines, 256);
  EXPECT_EQ(chat->input->maximumLines, 12);

  // A second accept raises the open window and sends nothing.
  EXPECT_EQ(CGumpManager::OpenGMChat(), chat);
  // Take empties the record as it reads, so only commands sent since the last call would show
  // here.
  EXPECT_TRUE(comm.Take().empty());

  desk.Frame();
  desk.Click(chat->input->x + 20, chat->input->y + 10);
  desk.Type(u"hello");
  desk.Key(plat::kKeyEnter);
  // A chat line goes out as command 12 with the session's id and name before the text. The input
  // line is cleared only after the connection has taken it.
  EXPECT_EQ(comm.Take(), std::vector<std::string>{"12 42 Ann hello"});
  EXPECT_EQ(chat->input->GetLastLineText(), u"");

  GMChatShowIncoming(u"42 Ann Welcome, traveller.");
  // The leading session id is cut off, while the sender's name stays as part of the shown text.
  EXPECT_EQ(chat->history->newest->text, u"Ann Welcome, traveller.");
  EXPECT_EQ(chat->history->newest->colour, uint16_t(g_Config.chatColorText));

  desk.Frame();
  ASSERT_TRUE(desk.ClickOn(chat->closeButton));
  EXPECT_EQ(TheGMChatGump(), nullptr);
  // Closing the window by its button tells the server with command 11.
  EXPECT_EQ(comm.Take(), std::vector<std::string>{"11 42 Ann"});
}

// A line the connection does not take stays in the input line, and the
// history says it did not go; Enter sends it once the connection takes it.
TEST_F(GMChatDesk, ALineTheConnectionDidNotTakeStaysToBeSentAgain) {
  GMChatGump* chat = Open();
  ASSERT_NE(chat, nullptr);
  // Throws away the two acceptances, so that the checks below see only what Enter sends.
  comm.Take();
  desk.Frame();
  desk.Click(chat->input->x + 20, chat->input->y + 10);
  desk.Type(u"hello");
  comm.connected = false;
  desk.Key(plat::kKeyEnter);
  EXPECT_TRUE(comm.Take().empty());
  EXPECT_EQ(chat->input->GetLastLineText(), u"hello");
  EXPECT_EQ(chat->history->newest->text, u"The message could not be sent.");
  EXPECT_EQ(chat->history->newest->colour, uint16_t(g_Config.chatColorSystemMessage));
  comm.connected = true;
  // Nothing is typed again: the kept text alone has to make up the second, successful send.
  desk.Key(plat::kKeyEnter);
  EXPECT_EQ(comm.Take(), std::vector<std::string>{"12 42 Ann hello"});
  EXPECT_EQ(chat->input->GetLastLineText(), u"");
}

TEST_F(GMChatDesk, TheOpenerWaitsForAMadeConnectionAndTakesTheDesktopsPlace) {
  comm.connected = false;
  // Without a connection the opener gives no window and sends no acceptance either.
  EXPECT_EQ(Open(), nullptr);
  EXPECT_TRUE(comm.Take().empty());
  comm.connected = true;
  // This is a reference into the live desktop data, so the fields set here are what the opener
  // reads. They must be filled in before Open.
  DesktopPlace& saved = Desktop().gmChat;
  saved = {};
  saved.x = 30;
  saved.y = 40;
  saved.width = 300;
  saved.height = 200;
  saved.minimised = true;
  GMChatGump* chat = Open();
  ASSERT_NE(chat, nullptr);
  // A window opened minimised keeps its saved corner in normalX and normalY, and altSize is 1. The
  // width and height stay those of the full window.
  EXPECT_EQ((std::vector<int32_t>{chat->normalX, chat->normalY, chat->width, chat->height, chat->altSize}),
            (std::vector<int32_t>{30, 40, 300, 200, 1}));
  // Its record is the desktop's tag 12: place, size, minimised, open.
  const std::vector<DesktopRecord> records = CGumpManager::DesktopRecords();
  const auto it = std::find_if(records.begin(), records.end(), [](const DesktopRecord& r) { return r.tag == DSK_GMCHAT; });
  ASSERT_NE(it, records.end());
  // The six values are x, y, width, height, minimised and open.
  const DesktopRecord expected = MakeDesktopRecord(DSK_GMCHAT, {30, 40, 300, 200, 1, 1});
  EXPECT_TRUE(std::equal(std::begin(it->v), std::end(it->v), std::begin(expected.v)));
}

TEST_F(GMChatDesk, TheDividerStandsAHundredAndTwentyAboveTheBottomButNeverAboveNinety) {
  struct Case {
    // Height 480 gives 480 - 120 = 360, and 210 gives exactly 90. Heights 200 and 98 would give 80
    // and -22, and are both raised to 90.
    int32_t height, divider;
  } cases[] = {{480, 360}, {210, 90}, {200, 90}, {98, 90}};
  const int32_t h27 = GumpArtHeight(gmchatart::kHorizontal), w2701 = GumpArtWidth(gmchatart::kVertical);
  const int32_t h252 = GumpArtHeight(gmchatart::kTitleArrow), w252 = GumpArtWidth(gmchatart::kTitleArrow);
  for (const Case& c : cases) {
    // After the window's width and height come the grip's size, the width of the close button (20)
    // and that of the minimise button (18), as the places checked further down show.
    const GMChatLayout l = LayOutGMChat(400, c.height, 16, 16, 20, 18);
    EXPECT_EQ(l.divider, c.divider) << c.height;
    EXPECT_EQ(l.borders[3].y, c.divider);
    EXPECT_EQ(l.input.y, c.divider + h27);
    // The input gets what is left under the divider after its own border and the bottom one. The
    // height is not held to a minimum: at 98 it is 8 less two border heights.
    EXPECT_EQ(l.input.height, c.height - 2 * h27 - c.divider);
    // Above the divider, the top border, the title arrow's row and the border under it are taken
    // off before the history gets its height. The scroll bar has to match it.
    EXPECT_EQ(l.history.height, c.divider - 2 * h27 - h252);
    EXPECT_EQ(l.bar.height, l.history.height);
  }
  const GMChatLayout l = LayOutGMChat(400, 300, 16, 16, 20, 18);
  EXPECT_EQ(l.history.x, w2701 + w252 + 2);
  EXPECT_EQ(l.title.width, 400 - 2 * w2701 - 20 - 18);
  EXPECT_EQ(l.close.x, 400 - 20 - w2701);
  // The buttons are placed from the right edge inwards, so the minimise button depends on where
  // the close button ends up.
  EXPECT_EQ(l.minimise.x, l.close.x - 18);
  EXPECT_EQ(l.grip.y, 300 - 16 - h27);
  EXPECT_EQ(l.borders[6].art, gmchatart::kTrack);

  GMChatGump* chat = Open();
  ASSERT_NE(chat, nullptr);
  // The same rule must reach the real window when it is resized: 200 high again puts the divider
  // at 90.
  chat->SetSize(200, 200, 0);
  EXPECT_EQ(chat->borders[3]->y, 90);
  EXPECT_EQ(chat->bar->width, GumpArtWidth(gmchatart::kTrack) + 2);
}

TEST_F(GMChatDesk, HistoryLinesTakeTheColoursOfTheirKindAndTheOldestGoesAtTwoHundredAndFiftySix) {
  GMChatGump* chat = Open();
  ASSERT_NE(chat, nullptr);
  const ConfigState& c = g_Config;
  // Kinds 1 and 3 share the same colours. Kind 9 has none of its own and falls back to the plain
  // ones of kind 0. System messages use one colour for both the text and the selection.
  struct Case {
    int32_t kind, colour, selection;
  } cases[] = {{1, c.chatColorOpsText, c.chatColorOpsName},       {3, c.chatColorOpsText, c.chatColorOpsName},
               {2, c.chatColorMutedText, c.chatColorMutedName},   {4, c.chatColorSelfText, c.chatColorSelfName},
               {5, c.chatColorSystemMessage, c.chatColorSystemMessage}, {0, c.chatColorText, c.chatColorName},
               {9, c.chatColorText, c.chatColorName}};
  for (const Case& k : cases) {
    chat->AddLine(u"line", k.kind, 0, 3, nullptr);
    EXPECT_EQ(chat->history->newest->colour, uint16_t(k.colour)) << k.kind;
    EXPECT_EQ(chat->history->newest->selectionColour, uint16_t(k.selection)) << k.kind;
  }
  // The welcome line, the seven lines above and these 300 make 308. At a limit of 256 the oldest
  // 52 go, the welcome first.
  for (int i = 0; i < 300; ++i) chat->AddLine(u"n" + std::u16string(1, char16_t(u'0' + i % 10)), 0, -1, -1, nullptr);
  EXPECT_EQ(chat->history->lineCount, 256);
  EXPECT_NE(chat->history->oldest->text, u"Welcome to Kestra Online GM chat!");
}

TEST_F(GMChatDesk, TheScrollBarAndTheHistoryFollowEachOther) {
  GMChatGump* chat = Open();
  ASSERT_NE(chat, nullptr);
  // The window is made small so that 40 lines do not fit. Otherwise the scroll bar would have no
  // range and the checks below would prove nothing.
  chat->SetSize(300, 240, 0);
  for (int i = 0; i < 40; ++i) chat->AddLine(u"a line of the chat", 0, -1, -1, nullptr);
  // The history follows its newest line, and the thumb stands at the end.
  EXPECT_EQ(chat->history->scrollPosition, chat->history->scrollMaximum);
  EXPECT_EQ(chat->bar->thumb->y, chat->bar->thumb->maxY);
  // The bar's arrow steps the history, which moves the thumb.
  const int32_t bottomPosition = chat->history->scrollPosition;
  // Direction 0 steps towards the older lines, so the position gets smaller.
  for (int i = 0; i < 10; ++i) chat->OnScrollStep(0, chat->bar);
  EXPECT_LT(chat->history->scrollPosition, bottomPosition);
  EXPECT_LT(chat->bar->thumb->y, chat->bar->thumb->maxY);
  // The thumb dragged to the top takes the history to its first line.
  chat->bar->thumb->y = chat->bar->thumb->minY;
  // Setting the thumb's y does not move the history by itself. This call reports the move, as a
  // real drag would, and the bar passes it on.
  chat->bar->OnThumbMove(0, chat->bar->thumb->Range(), chat->bar->thumb);
  EXPECT_EQ(chat->history->scrollPosition, 0);
}

TEST_F(GMChatDesk, TheInputsCaretGoesWhenTheFocusLeavesTheWindow) {
  GMChatGump* chat = Open();
  ASSERT_NE(chat, nullptr);
  chat->FocusInput();
  EXPECT_GE(chat->input->cursor, 0);
  CGumpManager::ReleaseFocus();
  // A cursor of -1 means that no caret is shown; with the focus it is 0 or more.
  EXPECT_EQ(chat->input->cursor, -1);
}

// The row under a box's prompt wrapped to the box's width.
int32_t PromptBottom(HTMLGump* box) {
  int32_t cw = 0, ch = 0;
  GetGumpArtSize(htmlart::kCornerTopRight, &cw, &ch);
  // The text starts 2 below the corner art and wraps at the box's width less the corner's, so a
  // narrower box gives more rows and a lower bottom.
  return ch + 2 + MessengerTextHeight(box->prompt, HTMLGump::kPromptStyle, box->width - cw);
}

TEST_F(GMChatDesk, TheInvitationTheWindowAndTheClosingNoticeAreDrawn) {
  GMChatOfferInvitation();
  auto* invitation = Front<YesNoBox>();
  // The reference turns null when the box is destroyed, so the check after the click need not
  // touch a pointer that may be gone.
  const LiveRef<CGump> invitationLive = invitation;
  ASSERT_NE(invitation, nullptr);
  EXPECT_EQ(invitation->prompt, u"A GM is requesting a chat session.");
  EXPECT_EQ(invitation->code, kResultAcceptGMChat);
  EXPECT_EQ(invitation->parent, nullptr);
  // 150 wide, and as high as its text wrapped above its buttons needs.
  EXPECT_EQ((std::vector<int32_t>{invitation->x, invitation->y, invitation->width}),
            (std::vector<int32_t>{(GetGameWindowWidth() - 150) / 2, (GetGameWindowHeight() - 100) / 2, 150}));
  EXPECT_GE(invitation->height, 100);
  EXPECT_LE(PromptBottom(invitation), invitation->buttons[kHtmlOk]->y);
  EXPECT_LE(PromptBottom(invitation), invitation->buttons[kHtmlCancel]->y);
  desk.Frame();
  gumptest::KeepPicture("gm-chat-invitation", 640, 480, gumptest::GumpHarness::Shown());
  // OK destroys the box and opens the chat window, which sends the same two acceptances as opening
  // it directly.
  ASSERT_TRUE(desk.ClickOn(invitation->buttons[kHtmlOk]));
  EXPECT_EQ(invitationLive.get(), nullptr);
  GMChatGump* chat = TheGMChatGump();
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(comm.Take(), (std::vector<std::string>{"10 42 Ann", "10 42 Ann"}));

  GMChatShowIncoming(u"42 Ann Welcome, traveller. How can I help?");
  // Kind 4 draws the line in the colours of the player's own messages, so the picture shows them
  // beside the incoming text.
  chat->AddLine(u"Aldric: my horse is stuck", 4, -1, -1, nullptr);
  desk.Frame();
  desk.Click(chat->input->x + 20, chat->input->y + 10);
  desk.Type(u"hello");
  desk.Frame();
  gumptest::KeepPicture("gm-chat-window", 640, 480, gumptest::GumpHarness::Shown());

  // At 400 by 300 the chat window's middle is 200, 150, well away from the game window's 320, 240.
  // The notice's place then shows which of the two it was centred on.
  chat->SetSize(400, 300, 0);
  GMChatEndedByServer();
  EXPECT_EQ(TheGMChatGump(), nullptr);
  // The window reports its going with command 11 here as well, although it was the server that
  // ended the chat.
  EXPECT_EQ(comm.Take(), std::vector<std::string>{"11 42 Ann"});
  auto* notice = Front<OkBox>();
  const LiveRef<CGump> noticeLive = notice;
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->prompt, u"The GM has ended this chat session.");
  EXPECT_EQ(notice->code, kResultNotice);
  EXPECT_EQ((std::vector<int32_t>{notice->x, notice->y, notice->width}),
            (std::vector<int32_t>{200 - 75, 150 - 50, 150}));
  EXPECT_GE(notice->height, 100);
  EXPECT_LE(PromptBottom(notice), notice->buttons[kHtmlOk]->y);
  desk.Frame();
  gumptest::KeepPicture("gm-chat-ended", 640, 480, gumptest::GumpHarness::Shown());
  ASSERT_TRUE(desk.ClickOn(notice->buttons[kHtmlOk]));
  EXPECT_EQ(noticeLive.get(), nullptr);
  // Without a window the server's end shows nothing.
  GMChatEndedByServer();
  // The first notice was closed above, so a box found here could only come from the second call.
  EXPECT_EQ(Front<OkBox>(), nullptr);
}

}  // namespace
