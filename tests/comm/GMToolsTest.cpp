// The game-master tools on the speech desk: the help queue's count and call
// packets as the shard builds them, the page they make, the tools menu's
// tree and its commands (a test presenter answers the menu with an id), the
// closing sequences, the escalation window's packet and its limit, and the
// popup menu window driven by the pointer.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>

#include "SpeechFixture.h"
#include "app/Facet.h"
#include "comm/EscalateGump.h"
#include "comm/GMTools.h"
#include "gumps/CommandMenu.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "net/ShardConnections.h"
#include "tools/shard/ShardHelpQueue.h"

namespace speechtest {
namespace {

using Bytes = std::vector<uint8_t>;

// The two serials turn up in decimal in the expected commands: 0x10 is the 16 of "=fl #16", and
// 0x2001 is the 8193 of "=go #8193".
constexpr uint32_t kPlayer = 0x10, kCaller = 0x2001;

shard::HelpCall Call() {
  shard::HelpCall c;
  c.callId = 77;
  c.secondNumber = 5;
  c.customer = c.worldSerial = kCaller;
  c.name = "Brenna";
  c.shardName = "Home";
  c.callTime = 3725;
  c.facet = 1;
  c.x = 1400;
  c.y = 1500;
  // The field is unsigned, so -5 is stored as 4294967291. The page prints it as -5 again, while
  // the teleport command carries the unsigned number, and the tests below expect both.
  c.z = uint32_t(-5);
  c.volume = 3;
  c.rank = 2;
  c.type = 0;
  c.sameShard = 1;
  c.tag = "ENU";
  // Seven units, one of them outside ASCII. The test of the cut packet counts back over exactly
  // these seven, so a change here must be made there too.
  c.text = u"Help \u00E9!";
  return c;
}

// The text of a plain 0xAD and its type.
std::string Spoken(const ClientPacket& p, uint8_t* type = nullptr) {
  // The text starts at byte 12, so anything shorter or with another id gives a marker instead of
  // being indexed. In that case the type is left as the caller set it.
  if (p.size() < 12 || p[0] != 0xAD) return "(not speech)";
  if (type) *type = p[3];
  std::string out;
  // Units are read high byte first up to a zero unit or the end of the packet, and an odd last
  // byte is ignored. The cast to char keeps the low byte only, which is enough for commands in
  // plain letters.
  for (size_t at = 12; at + 1 < p.size(); at += 2) {
    const char16_t u = char16_t(p[at] << 8 | p[at + 1]);
    if (!u) break;
    out += char(u);
  }
  return out;
}

// The vector starts out zeroed, so the length's high byte and the terminator are already in place.
// Only the low byte of the length is written, which holds for texts of up to 250 characters:
// "vislist 0" has 9 and makes a packet of 14 bytes.
Bytes TextCommand(uint8_t type, const std::string& text) {
  // The id, the length, the type, the text and its terminator.
  Bytes p(5 + text.size());
  p[0] = 0x12;
  p[2] = uint8_t(5 + text.size());
  p[3] = type;
  std::copy(text.begin(), text.end(), p.begin() + 4);
  return p;
}

class GMTools : public SpeechTest {
 protected:
  // The help queue is global, so it is reset before and after each test. The base fixture is set
  // up first and taken down last, so the player is made and the queue cleared while the rest of
  // the desk stands.
  void SetUp() override {
    SpeechTest::SetUp();
    g_HelpQueue.Reset();
    new CPlayerMobile(kPlayer, 400, 0);
  }
  // The presenter set by Pick captures this fixture, so it has to go before the fixture does, or a
  // later menu would call into a destroyed object.
  void TearDown() override {
    CommandMenuPresenter() = nullptr;
    ClearShardConnections();
    g_HelpQueue.Reset();
    SpeechTest::TearDown();
  }
  // The menu answered with one command, as a person picking it would.
  void Pick(int32_t command) {
    // The command is captured by value because the presenter outlives the call to Pick. It answers
    // at once, from inside the menu's opening, so the tests can look at net.sent as soon as Pick
    // returns.
    CommandMenuPresenter() = [command, this](const std::vector<MenuEntry>& entries, int32_t, int32_t, MenuPick pick) {
      shown = entries;
      pick(command);
    };
    ShowGMToolsMenu(HelpQueuePage());
  }
  // Keeps one entry for each packet, empty when it is not speech, so a comparison with a
  // one-element list also proves that nothing else was sent.
  std::vector<std::string> Said() {
    std::vector<std::string> out;
    for (const ClientPacket& p : net.sent) out.push_back(p[0] == 0xAD ? Spoken(p) : std::string());
    return out;
  }
  std::vector<MenuEntry> shown;
};

TEST(HelpQueueText, CallTimesShowHoursAndMinutesOnlyPastTheirUnit) {
  // A unit appears only when the time is more than one whole unit: 3600 stays "60m 0s" and 60
  // stays "60s". With 3601 the hour appears and the empty minutes are left out, giving "1h 1s";
  // 3725 is 3600 + 2 * 60 + 5.
  const std::pair<uint32_t, const char*> cases[] = {
      {3725, "1h 2m 5s"}, {3600, "60m 0s"}, {45, "45s"}, {3601, "1h 1s"}, {61, "1m 1s"}, {60, "60s"}, {0, "0s"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(HelpQueueCallTime(seconds), text) << seconds;
}

TEST(HelpQueueText, CallTypesByNumberAndUnknownForTheRest) {
  // The known numbers are not contiguous: 5 is unknown although 8 has a name. The largest value
  // checks that a number far out of range gets the same answer.
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "STUCK<BR>"}, {1, "OTHER<BR>"},   {2, "HARASSMENT<BR>"}, {3, "ADVICE<BR>"},        {4, "TRANSFER<BR>"},
      {5, "UNKNOWN<BR>"}, {8, "HELPME<BR>"}, {9, "UNKNOWN<BR>"},   {0xFFFFFFFF, "UNKNOWN<BR>"},
  };
  for (const auto& [type, text] : cases) EXPECT_STREQ(HelpQueueTypeText(type), text) << type;
}

TEST_F(GMTools, TheCountIsToldInItsThreeForms) {
  // Zero takes the plural form, so only a count of exactly one gets "is" and "call".
  for (uint32_t n : {0u, 1u, 3u}) Deliver(shard::BuildHelpQueueCount(n));
  const std::vector<std::string> expected = {
      "There are currently 0 calls in the global queue that you can answer.",
      "There is currently 1 call in the global queue that you can answer.",
      "There are currently 3 calls in the global queue that you can answer.",
  };
  EXPECT_EQ(JournalLines(), expected);
}

TEST_F(GMTools, ACallBuildsThePageAtTheTopLeftAndMarksItsCaller) {
  Deliver(shard::BuildHelpCall(Call()));
  HTMLBox* page = HelpQueuePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ScreenRect(page->x, page->y, page->x + page->width, page->y + page->height),
            ScreenRect(10, 10, 310, 180));
  EXPECT_TRUE(page->gmMenu);
  const std::string facet = GetFacetNameByFacetId(1);
  std::u16string expected;
  // Each char goes through uint8_t before it is widened, since a signed char above 0x7F would
  // otherwise become a unit of 0xFF80 or more.
  for (char c : "Customer: Brenna 8193 (5) <BR>Coords: Home (1400,1500,-5) map " + facet +
                    "<BR>ID: 77  Rank: 2  Volume: 3<BR>Type: STUCK<BR>Call Time: 1h 2m 5s<BR><BR>[ENU] ")
    expected += char16_t(uint8_t(c));
  EXPECT_EQ(HelpQueuePageText(g_HelpQueue.call), expected + u"Help \u00E9!");
  EXPECT_EQ(HelpQueueCustomer(), kCaller);
  EXPECT_EQ(GMToolsSerial(), kCaller);

  // A second call replaces the text in the same box; an offline caller says so.
  shard::HelpCall next = Call();
  // The offline mark takes the place of the caller's serial in the world, and the page then has
  // "Offline" after the number in brackets, where the first call had nothing.
  next.worldSerial = HelpQueueCall::kOffline;
  next.type = 8;
  Deliver(shard::BuildHelpCall(next));
  EXPECT_EQ(HelpQueuePage(), page);
  const std::u16string text = HelpQueuePageText(g_HelpQueue.call);
  EXPECT_NE(text.find(u"(5) Offline<BR>"), std::u16string::npos);
  EXPECT_NE(text.find(u"Type: HELPME<BR>"), std::u16string::npos);
}

TEST_F(GMTools, NothingInTheQueueIsToldAndBuildsNoPage) {
  Bytes p = shard::BuildNoHelpCall();
  p.insert(p.end(), {1, 2, 3, 4, 5});   // garbage after the call id
  // The length is written again after the five extra bytes, so the packet is well framed and only
  // its contents are odd. The empty queue must be recognised without reading them.
  p[2] = uint8_t(p.size());
  Deliver(p);
  EXPECT_EQ(JournalLines(), std::vector<std::string>{"There is nothing in the queue available to you at this time."});
  EXPECT_EQ(HelpQueuePage(), nullptr);
}

TEST_F(GMTools, FieldsPastThePacketReadAsMissingAndThePageIsStillBuilt) {
  // A name of 255 bytes in a 40-byte packet, and a text count past the end.
  Bytes p = shard::BuildHelpCall(Call());
  p.resize(40);
  p[1] = 0;
  p[2] = 40;
  // Byte 23 is the name's length and the name starts at 24. The packet ends at 40, so 16 of the
  // claimed 255 bytes exist: the name is 16 letters, and the call time and shard name that follow
  // it read as zero and empty.
  p[23] = 255;
  std::fill(p.begin() + 24, p.end(), uint8_t('N'));
  Deliver(p);
  ASSERT_NE(HelpQueuePage(), nullptr);
  EXPECT_EQ(g_HelpQueue.call.name, std::string(16, 'N'));
  EXPECT_EQ(g_HelpQueue.call.callTime, 0u);
  EXPECT_TRUE(g_HelpQueue.call.shardName.empty());
  Bytes cut = shard::BuildHelpCall(Call());
  // The text closes the packet without a terminator: seven units take 14 bytes, and the byte just
  // before them is the low half of the count. It now claims 200 units, but the seven that exist
  // must be all that is read.
  cut[cut.size() - 2 * 7 - 1] = 200;   // the text count's low byte
  Deliver(cut);
  EXPECT_EQ(g_HelpQueue.call.text, u"Help \u00E9!");
}

TEST_F(GMTools, ACallOfAnotherShardIsNotRememberedAndTeleportsWhereConnected) {
  shard::HelpCall visitor = Call();
  // With this flag off the caller's serial belongs to another world, so it must not become the
  // customer that the tools act on.
  visitor.sameShard = 0;
  visitor.shardName = "Far Shore";
  visitor.worldSerial = 0x3003;
  Deliver(shard::BuildHelpCall(visitor));
  EXPECT_EQ(JournalLines(), std::vector<std::string>{"You are not connected to Far Shore!"});
  EXPECT_EQ(HelpQueueCustomer(), 0u);
  EXPECT_TRUE(net.sent.empty());

  // Connected to that shard (the name's case aside): the seeded random
  // source spreads the arrival point.
  AddShardConnection("far shore", nullptr);
  plat::SeedRandom(7);
  // The two draws are taken in advance and the source is seeded again with the same number, so the
  // delivery draws the same pair. The first must go to x and the second to y, giving 6000 to 6014
  // and 2000 to 2014 whatever the call's own coordinates.
  const int a = plat::Random(), b = plat::Random();
  plat::SeedRandom(7);
  Deliver(shard::BuildHelpCall(visitor));
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(Spoken(net.sent[0]), "=tp (" + std::to_string(6000 + a % 15) + " " + std::to_string(2000 + b % 15) + ") f");
  // Even when connected, the visitor is not kept as the customer; the teleport is sent on delivery
  // and no menu is needed.
  EXPECT_EQ(HelpQueueCustomer(), 0u);
}

TEST_F(GMTools, TheMenuTreeAndEachPlayerToolSpeaksItsCommand) {
  Deliver(shard::BuildHelpCall(Call()));
  const char facet = char(tolower(GetFacetNameByFacetId(1)[0]));
  // Each pair is a menu command and the speech it must send. The serial is decimal and has a #
  // before it except after "=ss"; command 40 follows the player, 16, where 39 follows the caller,
  // 8193.
  const std::pair<int32_t, std::string> cases[] = {
      {20, "=go #8193"},
      {21, std::string("=tp (1400 1500 4294967291) ") + facet},
      {5, "=tr #8193"},
      {3, "=ip #8193"},
      {38, "=ss 8193"},
      {39, "=fl #8193"},
      {40, "=fl #16"},
  };
  for (const auto& [command, text] : cases) {
    net.sent.clear();
    Pick(command);
    ASSERT_EQ(net.sent.size(), 1u) << command;
    // Starts at a value the test does not expect, so the zero below must have been read from the
    // packet.
    uint8_t type = 0xFF;
    EXPECT_EQ(Spoken(net.sent[0], &type), text);
    EXPECT_EQ(type, 0);
  }
  // Holds what the last Pick was shown. The separator takes an index of its own, so the closing
  // reasons are at 2 and the command that closes the page is at 4.
  EXPECT_EQ(shown, GMToolsMenu());
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].label, u"&Player");
  EXPECT_EQ(shown[0].submenu.size(), 7u);
  EXPECT_TRUE(shown[1].separator);
  EXPECT_EQ(shown[2].submenu.size(), 15u);
  EXPECT_EQ(shown[2].submenu[14].command, 37);
  EXPECT_EQ(shown[4].command, 1);

  // Follow with no customer follows the player himself.
  g_HelpQueue.call.customerSerial = 0;
  net.sent.clear();
  Pick(39);
  EXPECT_EQ(Said(), std::vector<std::string>{"=fl #16"});
  Pick(1);
  EXPECT_EQ(HelpQueuePage(), nullptr);
}

TEST_F(GMTools, LagEndsTheFollowClearsTheVisListClosesTheCallAndThePage) {
  Deliver(shard::BuildHelpCall(Call()));
  // Command 27 is row 4 of the closing reasons, and that row number is what the last packet sends
  // as "4". The order matters: first the follow is turned back on the player, then the list is
  // cleared, then the call is closed.
  Pick(27);
  ASSERT_EQ(net.sent.size(), 3u);
  EXPECT_EQ(Spoken(net.sent[0]), "=fl #16");
  EXPECT_EQ(net.sent[1], TextCommand(0x6B, "vislist 0"));
  EXPECT_EQ(net.sent[2], TextCommand(0xDB, "4"));
  EXPECT_EQ(HelpQueuePage(), nullptr);
  EXPECT_EQ(HelpQueueCustomer(), 0u);
  EXPECT_EQ(GMToolsSerial(), 0u);
}

TEST_F(GMTools, EscalateOnlyEndsTheFollowAndAnEmptyEscalationSendsTheTypeAndNoText) {
  Deliver(shard::BuildHelpCall(Call()));
  // Command 37 is row 14 of the same submenu. Unlike the other reason tested, it leaves the call
  // open and the customer remembered until the window is answered.
  Pick(37);
  EXPECT_EQ(Said(), std::vector<std::string>{"=fl #16"});
  EscalateGump* window = nullptr;
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsEscalate()) window = static_cast<EscalateGump*>(g);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->owner.get(), static_cast<CGump*>(HelpQueuePage()));
  EXPECT_EQ(HelpQueueCustomer(), kCaller);
  // Drops the follow command, so the count below covers the escalation alone.
  net.sent.clear();
  window->OnCommand(EscalateGump::kCommandOk);
  ASSERT_EQ(net.sent.size(), 1u);
  // Nine bytes: the id, a two-byte length, the type, "14" with its terminator, and a two-byte text
  // count of zero with nothing after it.
  EXPECT_EQ(net.sent[0], (Bytes{0x12, 0, 9, 0xEF, '1', '4', 0, 0, 0}));
  EXPECT_EQ(HelpQueuePage(), nullptr);
  for (CGump* g = CGumpManager::head; g; g = g->next) EXPECT_FALSE(g->IsEscalate());
}

TEST_F(GMTools, TheEscalationTextStopsAt255AndGoesLittleEndian) {
  auto* window = new EscalateGump(14, nullptr);
  // The reference tells later whether the window still exists, without touching a pointer that may
  // be dead.
  const LiveRef<CGump> windowLive = window;
  desk.Frame();
  desk.Click(window->x + 100, window->y + 150);   // the first click starts editing
  ASSERT_TRUE(window->editing);
  ASSERT_EQ(CGumpManager::focus, window);
  desk.Type(u"ab");
  // Enter goes into the text as a carriage return and does not send the window.
  window->OnKey(13);
  desk.Type(u"\u00E9");
  EXPECT_EQ(window->Text(), u"ab\r\u00E9");
  // The count before the text is in bytes and high byte first, while the units are low byte first:
  // four units give 0, 8 and then 'a', 0. With 7 bytes before the count the whole packet is 7 + 2
  // + 8 = 17.
  EXPECT_EQ(BuildEscalationPacket(14, window->Text()),
            (Bytes{0x12, 0, 17, 0xEF, '1', '4', 0, 0, 8, 'a', 0, 'b', 0, 13, 0, 0xE9, 0}));
  // Four units are already there, so only 251 of these 300 get in.
  desk.Type(std::u16string(300, u'x'));
  EXPECT_EQ(window->Text().size(), 255u);
  window->OnKey(13);
  EXPECT_EQ(window->Text().size(), 255u);
  EXPECT_EQ(window->Text().back(), u'x');
  // Backspace, Home and Delete edit at the cursor; the view keeps the end
  // of a long text in sight.
  EXPECT_GT(window->scrollOffset, 0);
  // Backspace takes the last x and leaves 254. Home then moves the cursor to the start, where
  // Delete removes the 'a' and leaves 253.
  window->OnKey(8);
  window->OnKey(0xE024);
  EXPECT_EQ(window->scrollOffset, 0);
  window->OnKey(0xE02E);
  EXPECT_EQ(window->Text().substr(0, 3), u"b\r\u00E9");
  EXPECT_EQ(window->Text().size(), 253u);
  // A right click keeps the window; a lost focus ends the editing.
  desk.Click(window->x + 100, window->y + 150, true);
  ASSERT_NE(windowLive.get(), nullptr);
  CGumpManager::ReleaseFocus();
  EXPECT_FALSE(window->editing);
  EXPECT_EQ(window->clickState, 2);
  window->OnCommand(EscalateGump::kCommandCancel);
  EXPECT_TRUE(net.sent.empty());
}

TEST(MenuLabel, TheMarkerIsTakenOutAndItsLetterUnderlined) {
  // The underlined index counts in the text without its marker: "Macroer - " is 10 units long, so
  // the N is at 10. It is -1 when no letter is marked, which includes a doubled marker, shown as
  // one &, and a marker at the very end, which is dropped.
  const struct {
    const char16_t* label;
    const char16_t* text;
    int32_t underlined;
  } cases[] = {
      {u"&Player", u"Player", 0},       {u"Macroer - &Not Macroing", u"Macroer - Not Macroing", 10},
      {u"Improper H&ousing", u"Improper Housing", 10}, {u"Goto Scene", u"Goto Scene", -1},
      {u"A && B", u"A & B", -1},        {u"End&", u"End", -1},
  };
  for (const auto& c : cases) {
    const MenuLabel l = ParseMenuLabel(c.label);
    EXPECT_EQ(l.text, c.text);
    EXPECT_EQ(l.underlined, c.underlined);
  }
}

TEST_F(GMTools, ThePopupMenuOpensASubmenuBesideItsRowAndReturnsThePick) {
  std::vector<int32_t> picks;
  auto* menu = new CCommandMenu(GMToolsMenu(), 100, 100, [&](int32_t id) { picks.push_back(id); });
  // The menu takes the pointer as soon as it is made, which is how it also hears clicks outside
  // its own boxes.
  ASSERT_EQ(MouseManager::GetCapture(), menu);
  const ScreenRect player = menu->RowRect(0, 0);
  desk.MoveTo(player.left + 5, player.top + 5);
  // The submenu is looked for only after a frame has run with the pointer over its row.
  desk.Frame();
  ASSERT_EQ(menu->Levels().size(), 2u);
  const ScreenRect sub = menu->Levels()[1].box;
  // The submenu may cover its parent by the overlap, with one pixel of slack. Its top lies a
  // border's height above the row, so that its first entry lines up with the row that opened it.
  EXPECT_GE(sub.left, menu->Levels()[0].box.right - CCommandMenu::kSubmenuOverlap - 1);
  EXPECT_EQ(sub.top, player.top - CCommandMenu::kBorder);
  // Over "&Done" the player's submenu gives way to the closing reasons.
  const ScreenRect done = menu->RowRect(0, 2);
  desk.MoveTo(done.left + 5, done.top + 5);
  desk.Frame();
  ASSERT_EQ(menu->Levels().size(), 2u);
  EXPECT_EQ(menu->Levels()[1].entries->size(), 15u);
  // Level 1 is the open submenu, and its row 4 carries command 27, the pick expected below.
  const ScreenRect lag = menu->RowRect(1, 4);
  desk.MoveTo(lag.left + 5, lag.top + 5);
  desk.Frame();
  desk.Click(lag.left + 5, lag.top + 5);
  EXPECT_EQ(picks, std::vector<int32_t>{27});
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);

  // A click outside closes a new menu without a pick.
  menu = new CCommandMenu(GMToolsMenu(), 100, 100, [&](int32_t id) { picks.push_back(id); });
  // Closing without a choice still calls back once, with 0, so the code waiting for the pick
  // always gets an answer.
  desk.Click(20, 400);
  EXPECT_EQ(picks, (std::vector<int32_t>{27, 0}));
  for (CGump* g = CGumpManager::head; g; g = g->next) EXPECT_NE(g, menu);
}

}  // namespace
}  // namespace speechtest
