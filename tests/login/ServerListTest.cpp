// The server-list window and its scroll-choice list on the headless desk:
// the rows and their ping and loss texts, the three sorts, the default shard,
// the picks that send 0xA0, and the list's own rules (the 100-row table, the
// thumb on an empty list, the pick one update after the press).
#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <tuple>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "data/FontManager.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "login/LoginWindows.h"
#include "login/MainMenuGump.h"
#include "login/ScrollChoiceGump.h"
#include "login/ServerListGump.h"
#include "net/LoginPackets.h"
#include "net/PacketCodec.h"
#include "net/ShardPinger.h"
#include "app/MemoryManager.h"

namespace gumptest {
namespace {

// The login windows with the status box recorded.
struct RecordingWindows : LoginWindowsRoad {
  std::vector<std::string> statuses;
  void ShowStatus(const char* text) override { statuses.push_back(text); }
};

struct Shard {
  int16_t id;
  const char* name;
  uint8_t distance;
  uint8_t sort;
  int8_t timeZone;
};

class ServerListTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    ResetLoginValues();
    NetServicesSlot::Set(&net);
    LoginRoadServicesSlot::Set(&road);
    SetShardPingerThreaded(false);
    g_Config.lastServerID = 0;
  }
  void TearDown() override {
    CloseMainMenu();
    delete GetServerListGump();
    DestroyShardPinger();
    SetShardPingerThreaded(true);
    LoginRoadServicesSlot::Set(nullptr);
    NetServicesSlot::Set(nullptr);
    ResetLoginValues();
    HarnessTest::TearDown();
  }

  void List(const std::vector<Shard>& shards) {
    g_LoginValues.servers.assign(shards.size() + 1, ServerListEntry());
    CreateShardPinger();
    for (size_t k = 0; k < shards.size(); ++k) {
      ServerListEntry& e = g_LoginValues.servers[k];
      e.used = shards[k].name[0] != 0;
      e.id = shards[k].id;
      e.name = shards[k].name;
      e.distance = shards[k].distance;
      e.sort = shards[k].sort;
      e.timeZone = shards[k].timeZone;
      if (e.used) GetShardPinger()->AddEntry(0x0A000000u + uint32_t(k));
    }
  }
  std::vector<int32_t> ShownIds() {
    CScrollChoiceGump* list = GetServerListGump()->list;
    std::vector<int32_t> ids;
    for (int32_t r = 0; r < list->count; ++r) ids.push_back(list->ids[size_t(r)]);
    return ids;
  }
  // The screen point of a row of the shard list.
  void RowPoint(int32_t row, int32_t* px, int32_t* py) {
    CScrollChoiceGump* list = GetServerListGump()->list;
    *px = list->x + list->listLeft + 4;
    *py = list->y + list->listTop + row * list->RowHeight() + 1;
  }
  std::vector<uint16_t> SentSelections() {
    std::vector<uint16_t> ids;
    for (const ClientPacket& p : net.sent)
      if (p.size() == 3 && p[0] == 0xA0) ids.push_back(uint16_t(p[1] << 8 | p[2]));
    return ids;
  }

  CapturingNet net;
  RecordingWindows road;
};

const std::vector<Shard> kShards = {
    {11, "Eastmarch", 5, 2, 1},  {12, "Westfold", 1, 9, 1},  {13, "Norrow", 1, 1, 1},
    {14, "Zoneless", 0, 0, 0x32}, {15, "Southreach", 3, 4, 1},
};

TEST_F(ServerListTest, EachSortOrdersTheRowsByItsKeyKeepingTiesAndSkippingTheUnsortedZone) {
  List(kShards);
  ShardPinger* pinger = GetShardPinger();
  // Pings: Eastmarch 40 ms, Norrow 40 ms (a tie), Southreach 20 ms; the
  // others never answered.
  for (auto [index, average] : {std::pair{0, 40u}, {2, 40u}, {4, 20u}}) {
    pinger->GetEntry(index)->pingsSent = 1;
    pinger->GetEntry(index)->replies = 1;
    pinger->GetEntry(index)->average = average;
  }
  CServerListGump* gump = OpenServerListGump();
  // By distance (the opening sort): the tie of Westfold and Norrow keeps
  // the earlier; the 0x32 shard is never picked and ends where the swaps
  // leave it.
  EXPECT_EQ(ShownIds(), (std::vector<int32_t>{12, 13, 15, 11, 14}));
  desk.Frame();
  EXPECT_TRUE(KeepPicture("server_list", 640, 480, GumpHarness::Shown()));
  gump->SortBySortByte();
  EXPECT_EQ(ShownIds(), (std::vector<int32_t>{13, 11, 15, 12, 14}));
  // By ping: the tie of Norrow and Eastmarch keeps the one standing earlier
  // when the scan meets them; Westfold never answered and sorts last of
  // the candidates.
  gump->SortByPing();
  EXPECT_EQ(ShownIds(), (std::vector<int32_t>{15, 13, 11, 12, 14}));
  EXPECT_EQ(gump->currentSort, ServerSort::Ping);

  // The sort buttons under the list run the same sorts.
  CScrollChoiceGump* list = gump->list;
  desk.Click(list->x + 80 + 5, list->y + list->height - 40 + 5);
  EXPECT_EQ(ShownIds(), (std::vector<int32_t>{12, 13, 15, 11, 14}));
  EXPECT_EQ(gump->currentSort, ServerSort::Distance);
}

TEST_F(ServerListTest, PingAndLossTextsFollowTheRepliesAndSentPings) {
  List({{1, "Silent", 0, 0, 0}, {2, "Steady", 1, 0, 0}, {3, "Lossy", 2, 0, 0}});
  ShardPinger* pinger = GetShardPinger();
  pinger->GetEntry(1)->pingsSent = 3;
  pinger->GetEntry(1)->replies = 3;
  pinger->GetEntry(1)->average = 47;
  pinger->GetEntry(2)->pingsSent = 4;
  pinger->GetEntry(2)->replies = 1;
  pinger->GetEntry(2)->average = 250;
  CServerListGump* gump = OpenServerListGump();
  CScrollChoiceGump* list = gump->list;
  ASSERT_EQ(list->count, 3);
  EXPECT_EQ(list->secondTexts[0], "-");
  EXPECT_EQ(list->thirdTexts[0], "-");
  EXPECT_EQ(list->secondTexts[1], " 47ms");
  EXPECT_EQ(list->thirdTexts[1], "  0%");
  EXPECT_EQ(list->secondTexts[2], "250ms");
  EXPECT_EQ(list->thirdTexts[2], " 75%");

  // The pinger's notice rebuilds the rows at the next draw, which the
  // window's step asks for; without news its step keeps the look.
  uint64_t steps = FrameStepCount();
  CGump::StepUpdate(gump);
  EXPECT_EQ(FrameStepCount(), steps);
  pinger->GetEntry(0)->pingsSent = 2;
  CServerListGump::OnPingerChange(0);
  CGump::StepUpdate(gump);
  EXPECT_EQ(FrameStepCount(), steps + 1);
  desk.Frame();
  EXPECT_EQ(list->thirdTexts[0], "-");   // 100 % lost shows nothing
  EXPECT_FALSE(gump->refreshNeeded);
}

TEST_F(ServerListTest, TheDefaultIsTheLastServerWhenStillListedElseTheFirst) {
  List(kShards);
  g_Config.lastServerID = 15;
  EXPECT_EQ(OpenServerListGump()->defaultId, 15);
  EXPECT_EQ(GetServerListGump()->highlightedName, "Southreach");
  EXPECT_STREQ(GetServerListGump()->nameField->Text(), "Southreach");
  g_Config.lastServerID = 99;
  EXPECT_EQ(OpenServerListGump()->defaultId, 11);
  // The replaced window closed quietly: no main menu, no status.
  EXPECT_EQ(GetMainMenu(), nullptr);
  EXPECT_TRUE(road.statuses.empty());
  EXPECT_EQ(GetServerListGump()->highlightedName, "Eastmarch");
}

TEST_F(ServerListTest, TheNextArrowSendsTheDefaultAndEnterTheHighlightedServer) {
  List(kShards);
  g_Config.lastServerID = 13;
  CServerListGump* gump = OpenServerListGump();
  desk.Click(gump->nextArrow->x + 5, gump->nextArrow->y + 5);
  EXPECT_EQ(SentSelections(), (std::vector<uint16_t>{13}));
  EXPECT_EQ(GetServerListGump(), nullptr);
  EXPECT_STREQ(g_App.shardName, "Norrow");
  EXPECT_EQ(g_Config.lastServerID, 13);
  EXPECT_EQ(SelectedServerId(), 13);
  EXPECT_EQ(road.statuses, (std::vector<std::string>{"Connecting... "}));

  gump = OpenServerListGump();
  gump->OnKey(13);
  EXPECT_EQ(SentSelections(), (std::vector<uint16_t>{13, 13}));
}

// A press on the window's own frame gives the mouse back on its release, so
// that the buttons still answer afterwards.
TEST_F(ServerListTest, APressOnTheWindowsBackgroundLetsTheMouseGoOnRelease) {
  List(kShards);
  g_Config.lastServerID = 13;
  CServerListGump* gump = OpenServerListGump();
  ASSERT_EQ(CGumpManager::GetGumpAt(100, 250, nullptr, false), gump);
  desk.Click(100, 250);
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
  desk.Click(gump->nextArrow->x + 5, gump->nextArrow->y + 5);
  EXPECT_EQ(SentSelections(), (std::vector<uint16_t>{13}));
}

// Without a named shard to choose, Select, the next arrow and Enter leave the
// window as it is and ask the server for nothing.
TEST_F(ServerListTest, SelectAndNextWithoutANamedShardDoNothing) {
  const std::vector<std::vector<Shard>> lists = {{}, {{5, "", 0, 0, 0}}};
  for (const std::vector<Shard>& shards : lists) {
    List(shards);
    CServerListGump* gump = OpenServerListGump();
    desk.Click(gump->nextArrow->x + 5, gump->nextArrow->y + 5);
    desk.Click(gump->selectButton->x + 5, gump->selectButton->y + 5);
    gump->OnKey(13);
    EXPECT_TRUE(SentSelections().empty()) << shards.size();
    ASSERT_EQ(GetServerListGump(), gump) << shards.size();
    EXPECT_EQ(gump->visible, 1) << shards.size();
    EXPECT_TRUE(road.statuses.empty()) << shards.size();
    delete gump;
    DestroyShardPinger();
  }
}

// A click inside the list, on a row or below the last one, leaves the
// window the keyboard: Enter still picks the highlighted shard.
TEST_F(ServerListTest, AClickOnAnEmptyRowKeepsTheKeyboard) {
  List({{21, "Alpha", 0, 0, 0}, {22, "Beta", 1, 0, 0}});
  CServerListGump* gump = OpenServerListGump();
  int32_t px = 0, py = 0;
  RowPoint(4, &px, &py);
  desk.Click(px, py);
  desk.Frame();
  EXPECT_EQ(CGumpManager::focus, gump);
  desk.Key(plat::kKeyEnter);
  EXPECT_EQ(SentSelections(), (std::vector<uint16_t>{21}));
}

// A press picks its row at the next update; a release that comes before
// that update (a quick click within one frame) picks it at once.
TEST_F(ServerListTest, APressOnARowPicksItAtTheNextUpdateOrItsQuickReleaseAndCutsTheNameTrail) {
  for (bool quick : {false, true}) {
    net.sent.clear();
    List({{21, "Alpha", 0, 0, 0}, {22, "Beta  ", 1, 0, 0}});
    OpenServerListGump();
    int32_t px = 0, py = 0;
    RowPoint(1, &px, &py);
    desk.Press(px, py);
    EXPECT_TRUE(net.sent.empty()) << quick;
    if (quick) desk.Release(px, py);
    desk.Frame();
    EXPECT_EQ(SentSelections(), (std::vector<uint16_t>{22})) << quick;
    EXPECT_STREQ(g_App.shardName, "Beta") << quick;
    EXPECT_EQ(GetServerListGump(), nullptr) << quick;
    if (!quick) desk.Release(px, py);
    DestroyShardPinger();
  }
}

TEST_F(ServerListTest, BackClosesTheListForAFreshMainMenu) {
  List(kShards);
  OpenMainMenu();
  const LiveRef<CMainMenuGump> old = GetMainMenu();
  ASSERT_NE(old.get(), nullptr);
  CServerListGump* gump = OpenServerListGump();
  gump->Back();
  EXPECT_EQ(GetServerListGump(), nullptr);
  ASSERT_NE(GetMainMenu(), nullptr);
  EXPECT_EQ(old.get(), nullptr) << "the old menu closed";
  EXPECT_EQ(GetShardPinger(), nullptr);
  EXPECT_TRUE(net.sent.empty());
}

// 0xA8 counts up to 127 shards; the list's table holds 100.
TEST_F(ServerListTest, ALongServerListIsCutToTheTablesHundredRows) {
  std::vector<Shard> many;
  static char names[127][16];
  for (int k = 0; k < 127; ++k) {
    snprintf(names[k], sizeof names[k], "S%d", k);
    many.push_back({int16_t(k + 1), names[k], uint8_t(k), 0, 0});
  }
  List(many);
  CServerListGump* gump = OpenServerListGump();
  EXPECT_EQ(gump->order.size(), 127u);
  EXPECT_EQ(gump->list->count, CChoiceListGump::kMaxRows);
  EXPECT_EQ(gump->list->ids[99], 100);
  gump->list->AddRow(500, "one more", 0);
  EXPECT_EQ(gump->list->count, CChoiceListGump::kMaxRows);
}

// The list alone: the thumb, the highlight and the skill list's pick.
class ScrollChoiceTest : public HarnessTest {};

TEST_F(ScrollChoiceTest, TheThumbOnAnEmptyListPicksNoRowAndAtItsEndShowsTheLastRow) {
  auto* list = Add<CScrollChoiceGump>(nullptr, nullptr, 3500, 100, 100, 200, 150, nullptr, false, false);
  list->OnThumbMove(50, 100, list->thumb);
  EXPECT_EQ(list->firstVisible, 0);
  for (int32_t k = 0; k < 10; ++k) list->AddRow(k, "row", 0);
  list->OnThumbMove(100, 100, list->thumb);
  EXPECT_EQ(list->firstVisible, 9);
  list->OnThumbMove(50, 100, list->thumb);
  EXPECT_EQ(list->firstVisible, 5);
}

TEST_F(ScrollChoiceTest, PointingBelowTheLastRowRemovesTheHighlight) {
  auto* list = Add<CScrollChoiceGump>(nullptr, nullptr, 3500, 100, 100, 200, 150, nullptr, false, false);
  list->AddRow(1, "one", 0);
  list->AddRow(2, "two", 0);
  const int32_t h = list->RowHeight();
  list->OnMouseOver(list->listLeft + 2, list->listTop + h + 1);
  EXPECT_EQ(list->highlighted, 1);
  list->OnMouseOver(list->listLeft + 2, list->listTop + 2 * h + 1);
  EXPECT_EQ(list->highlighted, -1);
  list->OnMouseOver(list->listLeft + 2, list->listTop + 1);
  EXPECT_EQ(list->highlighted, 0);
  list->OnMouseLeave();
  EXPECT_EQ(list->highlighted, -1);
}

// The pointer resting on the list lets frames be left out only while its
// hover would light the row lit already and no press or click waits.
TEST_F(ScrollChoiceTest, ThePointerRestsOnTheListWhileItsHoverWouldChangeNothing) {
  struct Row {
    const char* what;
    int32_t pointedRow;   // of the two rows; 2 is below the last
    std::function<void(CScrollChoiceGump*)> after;
    bool steps;
  };
  const Row rows[] = {
      {"the row lit under the pointer", 1, [](CScrollChoiceGump*) {}, false},
      {"nothing lit below the last row", 2, [](CScrollChoiceGump*) {}, false},
      {"a row added under the pointer", 2, [](CScrollChoiceGump* l) { l->AddRow(3, "three", 0); }, true},
      {"the rows emptied under the pointer", 1,
       [](CScrollChoiceGump* l) {
         l->ClearRows();
         l->ResetCount();
       },
       true},
      {"scrolled by a row", 0, [](CScrollChoiceGump* l) { l->firstVisible = 1; }, true},
      {"a press held", 1, [](CScrollChoiceGump* l) { l->held = 1; }, true},
      {"a click waiting for a second", 1, [](CScrollChoiceGump* l) { l->click.state = ClickCount::kPending; }, true},
      {"the pick of a press due", 1, [](CScrollChoiceGump* l) { l->tickCounter = 1; }, true},
  };
  for (const Row& r : rows) {
    auto* list = Add<CScrollChoiceGump>(nullptr, nullptr, 3500, 100, 100, 200, 150, nullptr, false, false);
    list->AddRow(1, "one", 0);
    list->AddRow(2, "two", 0);
    list->OnMouseOver(list->listLeft + 2, list->listTop + r.pointedRow * list->RowHeight() + 1);
    EXPECT_FALSE(list->StepsUnderPointer()) << r.what;
    r.after(list);
    EXPECT_EQ(list->StepsUnderPointer(), r.steps) << r.what;
    delete list;
  }
}

struct Listener : ChoiceListener {
  std::vector<int32_t> codes;
  void OnChoiceNotify(int32_t code) override { codes.push_back(code); }
};

TEST_F(ScrollChoiceTest, TheSkillListHidesItselfAndTellsItsListenerTheRow) {
  Listener listener;
  auto* list = Add<CSkillScrollChoiceGump>(nullptr, nullptr, 3500, 200, 150, 9);
  list->listener = &listener;
  for (int32_t k = 0; k < 3; ++k) list->AddRow(k, "skill", 0);
  const int32_t h = list->RowHeight();
  desk.Press(list->listLeft + 3, list->listTop + 2 * h + 1);
  desk.Frame();
  EXPECT_EQ(listener.codes, (std::vector<int32_t>{CSkillScrollChoiceGump::kChosenCode}));
  EXPECT_EQ(list->chosenRow, 2);
  EXPECT_EQ(list->visible, 0);
  // A press past the last row picks nothing.
  list->visible = 1;
  desk.Release(0, 0);
  desk.Press(list->listLeft + 3, list->listTop + 5 * h + 1);
  desk.Frame();
  EXPECT_EQ(listener.codes.size(), 1u);
}

}  // namespace
}  // namespace gumptest

namespace gumptest {
namespace {

// The server-list packet through the login windows: the pinger gets one
// entry per named shard with its address in host order, and the window opens
// with the shards.
TEST_F(ServerListTest, TheServerListPacketFeedsThePingerAndOpensTheWindow) {
  std::vector<uint8_t> body = {0x2A, 0, 2};
  for (auto [id, name, address] : {std::tuple{uint16_t(7), "Loop", 0x7F000001u}, {uint16_t(8), "Far", 0x0A010203u}}) {
    body.push_back(uint8_t(id >> 8));
    body.push_back(uint8_t(id));
    for (size_t i = 0; i < 32; ++i) body.push_back(i < strlen(name) ? uint8_t(name[i]) : 0);
    body.push_back(0);
    body.push_back(1);
    for (int k = 3; k >= 0; --k) body.push_back(uint8_t(address >> (8 * k)));
  }
  std::vector<uint8_t> packet = {0xA8, 0, 0};
  packet.insert(packet.end(), body.begin(), body.end());
  packet[1] = uint8_t(packet.size() >> 8);
  packet[2] = uint8_t(packet.size());
  HandleServerList(PacketView(packet.data(), packet.size()));

  ShardPinger* pinger = GetShardPinger();
  ASSERT_NE(pinger, nullptr);
  ASSERT_EQ(pinger->EntryCount(), 2);
  EXPECT_EQ(pinger->GetEntry(0)->address, 0x7F000001u);
  EXPECT_EQ(pinger->GetEntry(1)->address, 0x0A010203u);
  ASSERT_NE(GetServerListGump(), nullptr);
  EXPECT_EQ(ShownIds(), (std::vector<int32_t>{7, 8}));
}

}  // namespace
}  // namespace gumptest

namespace gumptest {
namespace {

// The combined list's shards: a plain list over the main menu that takes
// the mouse; a pick sends the choice and closes the list.
TEST_F(ServerListTest, TheCombinedListPicksAShardAndCloses) {
  List({{31, "Gamma", 0, 0, 0}, {32, "", 0, 0, 0}, {33, "Delta", 0, 0, 0}});
  OpenMainMenu();
  road.OpenScrollChoice();
  auto* list = static_cast<CScrollChoiceGump*>(CGumpManager::modal);
  const LiveRef<CGump> listLive = list;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 2);
  EXPECT_EQ(list->ids[1], 33);
  desk.Press(list->x + list->listLeft + 2, list->y + list->listTop + list->RowHeight() + 1);
  desk.Frame();
  EXPECT_EQ(SentSelections(), (std::vector<uint16_t>{33}));
  EXPECT_EQ(listLive.get(), nullptr);
  EXPECT_EQ(CGumpManager::modal, nullptr);
  EXPECT_STREQ(g_App.shardName, "Delta");
}

}  // namespace
}  // namespace gumptest
