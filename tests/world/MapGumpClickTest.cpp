// The world view's left button on the kit's small world, through the window
// procedure on the virtual clock: what a press, a release, a second press,
// the double-click time and the pointer's moves make of a click, and what
// each kind of click sends; target answers and the criminal-action
// questions; following; the highlights of hover tracking; the help request.
#include <algorithm>
#include <functional>

#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/MemoryManager.h"
#include "gumps/GumpManager.h"
#include "gumps/GumpServices.h"
#include "gumps/MouseManager.h"
#include "login/ConfirmGumps.h"
#include "net/ClientPackets.h"
#include "platform/platform.h"
#include "render/DrawView.h"
#include "support/GumpHarness.h"
#include "windows/MapGump.h"
#include "windows/PartyInfo.h"
#include "windows/WorldActions.h"
#include "world/Mobile.h"
#include "world/WalkFixture.h"
#include "world/WorldObject.h"
#include "support/InGameAnswer.h"

namespace {

constexpr int32_t kX = 300, kY = 200;
constexpr uint32_t kCoins = 0x40003601, kChest = 0x40003602, kOther = 0x00003601;
constexpr uint32_t kDoubleClickMs = 500;

class MapGumpClick : public test::WalkTest {
 protected:
  void SetUp() override {
    WalkTest::SetUp();
    desk.Begin(640, 480);
    // The window list's start fills the pick-up's windows; the recording
    // ones stand in their place.
    ObjectGumpServicesSlot::Set(&managers);
    GumpServicesSlot::Get().CreateWorldViewGump();
    view = GraphicManager::pMapGump;
    ASSERT_NE(view, nullptr);
    view->Show(true);
    plat::SetDoubleClickTime(kDoubleClickMs);
    player = Stand(5, 5);
    g_Config.notorietyQuery = 1;
    g_NoHighNotorietySeen = true;
    // In the world, without the menu bar over the game area.
    game.Install();
    g_Config.disableMenubar = 1;
    // No help requests from the pointer resting on the objects.
    g_Config.popupHelpEnabled = 0;
  }
  void TearDown() override {
    g_App.targeting = false;
    g_App.targetCallback = nullptr;
    g_App.targetKind = 0;
    g_PartyInfo.Reset();
    game.Remove();
    desk.End();
    plat::SetDoubleClickTime(0);
    WalkTest::TearDown();
  }

  CDynamicObj* Item(uint32_t serial, uint16_t graphic, int16_t x = 5, int16_t y = 6, int16_t z = 0) {
    CDynamicObj* o = NewObjectOfKind(serial, graphic, 0);
    o->PlaceAt(x, y, z);
    return o;
  }
  CMobile* Mobile(uint32_t serial, int32_t notoriety) {
    auto* m = new CMobile(serial, 400, 0);
    m->PlaceAt(6, 6, 0);
    m->SetNotoriety(notoriety);
    return m;
  }
  void Over(CDrawItem* item) { managers.picked = item; }

  void Press() {
    desk.MoveTo(kX, kY);
    desk.Press(kX, kY);
  }
  void Release(int32_t x = kX, int32_t y = kY) { desk.Release(x, y); }
  // The double-click time passes and the windows update.
  void Settle() {
    desk.Advance(kDoubleClickMs + 100);
    desk.Frame();
  }

  // The packet ids sent, in order.
  std::vector<int> Sent() const {
    std::vector<int> ids;
    for (const ClientPacket& p : net.sent) ids.push_back(p[0]);
    return ids;
  }
  static uint32_t SerialOf(const ClientPacket& p) {
    return uint32_t(p[1]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 8 | p[4];
  }
  CYesNoGump* Question() const {
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->className && std::string(g->className) == "YesNo gump") return static_cast<CYesNoGump*>(g);
    return nullptr;
  }

  // The runs of a click, each from a settled view.
  void SingleClickRun() {
    Settle();
    Press();
    Release();
    EXPECT_TRUE(net.sent.empty()) << "a first click waits for the double-click time";
    Settle();
  }
  void DoubleClickRun() {
    Settle();
    Press();
    desk.Advance(100);
    Release();
    desk.Advance(100);
    Press();
    Release();
  }
  // The view's own operations, so that no update comes between.
  void LateSecondPressRun() {
    Settle();
    view->OnLButtonDown(kX, kY);
    view->OnLButtonUp(kX, kY);
    desk.Advance(kDoubleClickMs + 100);
    view->OnLButtonDown(kX, kY);
    view->OnLButtonUp(kX, kY);
  }
  void HeldPastTimeRun() {
    Settle();
    Press();
    Settle();
    Release();
    Settle();
  }
  void ClickAndSettle() {
    Press();
    Release();
    Settle();
  }

  gumptest::GumpHarness desk;
  test::InGameAnswer game;
  CMapGump* view = nullptr;
  CPlayerMobile* player = nullptr;
};

TEST_F(MapGumpClick, TheDoubleClickTimeDecidesWhatAPressBecomes) {
  CDynamicObj* coins = Item(kCoins, datakit::kKitCoins);
  Over(coins);
  struct Case {
    const char* name;
    std::function<void()> run;
    std::vector<int> sent;
  };
  auto single = [this] { SingleClickRun(); };
  auto dbl = [this] { DoubleClickRun(); };
  auto lateSecond = [this] { LateSecondPressRun(); };
  auto heldPast = [this] { HeldPastTimeRun(); };
  const Case cases[] = {
      // Released and left alone: the name is asked for once the time is up.
      {"single", single, {0x09}},
      {"double", dbl, {0x06}},
      // The second press pairs with the first while its state is pending,
      // even when the time would have run out before the windows' update.
      {"second press after the time, before the update", lateSecond, {0x06}},
      // Held past the time: a drag, which lifts the coins.
      {"held past the time", heldPast, {0x07}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net.sent.clear();
    CObjectManager::held = HeldObject{};
    c.run();
    EXPECT_EQ(Sent(), c.sent);
    if (!net.sent.empty()) {
      EXPECT_EQ(SerialOf(net.sent[0]), kCoins);
    }
    EXPECT_EQ(view->leftClickState, CMapGump::kClickIdle);
  }
}

TEST_F(MapGumpClick, FourPixelsStillClickAndFiveStartADrag) {
  LiveRef<CDynamicObj> coins = Item(kCoins, datakit::kKitCoins);
  Over(coins.get());
  struct Case {
    int32_t dx, dy;
    bool drag;
  } cases[] = {{4, 4, false}, {-4, -4, false}, {5, 0, true}, {0, -5, true}, {4, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    // A drag lifts the coins out of the world: the next case has them back.
    if (!coins.get()) {
      coins = Item(kCoins, datakit::kKitCoins);
      Over(coins.get());
    }
    Settle();
    net.sent.clear();
    CObjectManager::held = HeldObject{};
    managers.drags.clear();
    Press();
    desk.MoveTo(kX + c.dx, kY + c.dy);
    EXPECT_EQ(managers.drags.size(), c.drag ? 1u : 0u);
    Release(kX + c.dx, kY + c.dy);
    Settle();
    EXPECT_EQ(Sent(), c.drag ? std::vector<int>{0x07} : std::vector<int>{0x09});
  }
}

TEST_F(MapGumpClick, DoubleClicksOpenUseOrAttack) {
  Item(kChest, datakit::kKitChest);
  CMobile* other = Mobile(kOther, 3);
  struct Case {
    const char* name;
    CDrawItem* target;
    bool war, mounted;
    int id;
    uint32_t serial;
  } cases[] = {
      {"own paperdoll", player, false, false, 0x06, test::WalkTest::kPlayerSerial | 0x80000000u},
      {"mounted: dismount", player, false, true, 0x06, test::WalkTest::kPlayerSerial},
      {"at war, oneself still", player, true, false, 0x06, test::WalkTest::kPlayerSerial | 0x80000000u},
      {"another's paperdoll", other, false, false, 0x06, kOther},
      {"an attack at war", other, true, false, 0x05, kOther},
      {"an item is used", FindObjectBySerial(kChest), true, false, 0x06, kChest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settle();
    net.sent.clear();
    player->warMode = c.war;
    player->mounted = c.mounted;
    Over(c.target);
    DoubleClickRun();
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0][0], c.id);
    EXPECT_EQ(SerialOf(net.sent[0]), c.serial);
  }
  player->warMode = false;
  player->mounted = 0;
}

TEST_F(MapGumpClick, CorpsesPiledOnOneSpotAreOpenedTogether) {
  auto* first = new CCorpse(0x40003620, CCorpse::kGraphic);
  first->PlaceAt(5, 6, 0);
  auto* second = new CCorpse(0x40003621, CCorpse::kGraphic);
  second->PlaceAt(5, 6, 0);
  auto* higher = new CCorpse(0x40003622, CCorpse::kGraphic);
  higher->PlaceAt(5, 6, 1);
  net.sent.clear();
  DoubleClickObject(second);
  std::vector<uint32_t> used;
  for (const ClientPacket& p : net.sent)
    if (p[0] == 0x06) used.push_back(SerialOf(p));
  std::sort(used.begin(), used.end());
  EXPECT_EQ(used, (std::vector<uint32_t>{0x40003620, 0x40003621}));
}

TEST_F(MapGumpClick, AnAttackOnAnInnocentAsksFirst) {
  CMobile* innocent = Mobile(kOther, 1);
  player->warMode = true;
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    Settle();
    net.sent.clear();
    Over(innocent);
    DoubleClickRun();
    EXPECT_TRUE(net.sent.empty()) << "no attack before the answer";
    CYesNoGump* question = Question();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(CriminalQuestionSerial(), kOther);
    if (yes)
      CriminalAttackYes(question);
    else
      CloseOwnerGump(question);
    EXPECT_EQ(Sent(), yes ? std::vector<int>{0x05} : std::vector<int>{});
    EXPECT_EQ(Question(), nullptr);
  }
  // Without the setting the attack goes at once.
  g_Config.notorietyQuery = 0;
  Settle();
  net.sent.clear();
  DoubleClickRun();
  EXPECT_EQ(Sent(), std::vector<int>{0x05});
  player->warMode = false;
}

// The target callback of the tests records what it was given.
std::vector<CDrawItem*> g_answers;
void RecordAnswer(CDrawItem* picked) { g_answers.push_back(picked); }

TEST_F(MapGumpClick, UnderATargetCursorTheReleaseAnswersAtOnce) {
  CMobile* other = Mobile(kOther, 3);
  g_answers.clear();
  g_App.targeting = true;
  g_App.targetCallback = RecordAnswer;
  g_App.targetKind = 1;
  Over(other);
  desk.MoveTo(kX + 1, kY);
  EXPECT_EQ(MouseManager::CursorType(), CMapGump::kCursorTarget);
  Press();
  Release();
  ASSERT_EQ(g_answers.size(), 1u) << "no waiting for the double-click time";
  EXPECT_EQ(g_answers[0], other);
}

TEST_F(MapGumpClick, TargetPicksThatMayFlagThePlayerAskFirst) {
  struct Case {
    uint8_t kind;
    int32_t own, theirs;
    bool asks;
  } cases[] = {
      {1, 1, 1, true},  {1, 4, 1, false}, {1, 1, 3, false}, {2, 1, 4, true},
      {2, 1, 5, true},  {2, 1, 6, true},  {2, 1, 1, false}, {0, 1, 1, false},
  };
  for (const Case& c : cases) {
    for (bool yes : {true, false}) {
      SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.own << " " << c.theirs << " " << yes);
      CMobile* target = Mobile(kOther, c.theirs);
      player->SetNotoriety(c.own);
      g_answers.clear();
      net.sent.clear();
      g_App.targeting = true;
      g_App.targetCallback = RecordAnswer;
      g_App.targetKind = c.kind;
      Over(target);
      Press();
      Release();
      if (!c.asks) {
        EXPECT_EQ(g_answers, std::vector<CDrawItem*>{target});
        EXPECT_EQ(Question(), nullptr);
      } else {
        EXPECT_TRUE(g_answers.empty()) << "the callback waits for the answer";
        EXPECT_FALSE(g_App.targeting);
        EXPECT_EQ(g_App.targetKind, 0);
        CYesNoGump* question = Question();
        ASSERT_NE(question, nullptr);
        if (yes) {
          CriminalTargetYes(question);
          EXPECT_EQ(g_answers, std::vector<CDrawItem*>{target});
          EXPECT_TRUE(net.sent.empty());
        } else {
          CriminalTargetNo(question);
          EXPECT_TRUE(g_answers.empty());
          EXPECT_EQ(Sent(), std::vector<int>{kPacketTargetResponse});
        }
        EXPECT_EQ(Question(), nullptr);
      }
      g_App.targeting = false;
      Over(nullptr);
      target->Release();
      Settle();
    }
  }
}

TEST_F(MapGumpClick, AQuestionAboutATargetThatLeftTheWorldCancelsTheTarget) {
  CMobile* target = Mobile(kOther, 1);
  g_App.targeting = true;
  g_App.targetCallback = RecordAnswer;
  g_App.targetKind = 1;
  g_answers.clear();
  Over(target);
  Press();
  Release();
  ASSERT_NE(Question(), nullptr);
  Over(nullptr);
  target->Release();
  net.sent.clear();
  CriminalTargetYes(Question());
  EXPECT_TRUE(g_answers.empty());
  EXPECT_EQ(Sent(), std::vector<int>{kPacketTargetResponse});
}

TEST_F(MapGumpClick, TheAttackQuestionSpeaksOfNotorietyOnceHighValuesAreSeen) {
  EXPECT_TRUE(g_NoHighNotorietySeen);
  CMobile* m = Mobile(kOther, 1);
  EXPECT_TRUE(g_NoHighNotorietySeen);
  m->SetNotoriety(101);
  EXPECT_FALSE(g_NoHighNotorietySeen);
  ShowAttackWarning(kOther);
  ASSERT_NE(Question(), nullptr);
  EXPECT_EQ(CriminalQuestionSerial(), kOther);
  CloseOwnerGump(Question());
}

TEST_F(MapGumpClick, AltClickFollowsAMobileAndAltClickOnOneselfStops) {
  CMobile* other = Mobile(kOther, 3);
  plat::InjectKey(plat::kKeyAlt, plat::kModAlt, true);
  Over(other);
  ClickAndSettle();
  EXPECT_TRUE(player->following);
  EXPECT_EQ(player->followSerial, kOther);
  EXPECT_EQ(player->followOffsetX, player->x - other->x);
  EXPECT_EQ(player->followOffsetY, player->y - other->y);
  EXPECT_TRUE(net.sent.empty()) << "no look at the mobile";
  Over(player);
  ClickAndSettle();
  EXPECT_FALSE(player->following);
  ClickAndSettle();
  // Alt with Ctrl is an ordinary click: the name is asked for.
  plat::InjectKey(plat::kKeyControl, plat::kModAlt | plat::kModCtrl, true);
  net.sent.clear();
  Over(other);
  ClickAndSettle();
  EXPECT_FALSE(player->following);
  EXPECT_EQ(Sent(), std::vector<int>{0x09});
  plat::InjectKey(plat::kKeyControl, 0, false);
  plat::InjectKey(plat::kKeyAlt, 0, false);
}

TEST_F(MapGumpClick, ADeadPlayerPullsOutOnlyAPartyMembersBar) {
  CMobile* other = Mobile(kOther, 3);
  player->dead = 1;
  Over(other);
  Press();
  desk.MoveTo(kX + 10, kY);
  EXPECT_TRUE(net.sent.empty());
  EXPECT_EQ(view->dragging, 0);
  Release(kX + 10, kY);
  g_PartyInfo.members[0].serial = kOther;
  g_PartyInfo.members[1].serial = test::WalkTest::kPlayerSerial;
  Settle();
  Press();
  desk.MoveTo(kX + 10, kY);
  EXPECT_EQ(Sent(), std::vector<int>{0x34}) << "the status request of the bar";
  desk.Release(kX + 10, kY);
  player->dead = 0;
}

// The lit object leaves the world and the pool hands its memory to a new
// object: the new one is not lit until the pointer comes over it.
TEST_F(MapGumpClick, AHighlightDoesNotPassToANewObjectAtTheSameAddress) {
  CDynamicObj* coins = Item(kCoins, datakit::kKitCoins);
  Over(coins);
  desk.MoveTo(kX, kY);
  desk.Frame();
  ASSERT_EQ(view->onObj.get(), coins);
  Over(nullptr);
  coins->Release();
  CDynamicObj* next = Item(kCoins + 1, datakit::kKitCoins);
  ASSERT_EQ(next, coins) << "the pool gave the slot to another object";
  EXPECT_NE(view->onObj.get(), next);
  Over(next);
  desk.MoveTo(kX + 1, kY);
  desk.Frame();
  EXPECT_EQ(view->onObj.get(), next);
}

TEST_F(MapGumpClick, HoverHighlightsAndLeavingDecidesAPendingClick) {
  CMobile* other = Mobile(kOther, 3);
  CDynamicObj* coins = Item(kCoins, datakit::kKitCoins);
  // In peace no mobile is highlighted; at war the one under the pointer.
  Over(other);
  desk.MoveTo(kX, kY);
  desk.Frame();
  EXPECT_EQ(view->onMobile, nullptr);
  player->warMode = true;
  desk.MoveTo(kX + 1, kY);
  desk.Frame();
  EXPECT_EQ(view->onMobile, other);
  EXPECT_EQ(view->onObj, nullptr) << "a mobile is not an object to lift";
  Over(coins);
  desk.MoveTo(kX + 2, kY);
  desk.Frame();
  EXPECT_EQ(view->onMobile, nullptr);
  EXPECT_EQ(view->onObj, coins);
  // A first click still undecided is made a single click when the pointer
  // leaves.
  net.sent.clear();
  Press();
  Release();
  view->HandleMouseMoveAway();
  EXPECT_EQ(view->onObj, nullptr);
  EXPECT_EQ(Sent(), std::vector<int>{0x09});
  EXPECT_EQ(view->leftClickState, CMapGump::kClickIdle);
  player->warMode = false;
}

TEST_F(MapGumpClick, HelpHoveringAsksForTheObjectsHelpText) {
  CDynamicObj* coins = Item(kCoins, datakit::kKitCoins);
  net.sent.clear();
  view->RequestHelpAt(-100, -100);
  EXPECT_TRUE(net.sent.empty()) << "nothing there";
  // Somewhere on the coins' picture the pick finds them.
  for (int32_t py = coins->top; py < coins->bottom && net.sent.empty(); ++py)
    for (int32_t px = coins->left; px < coins->right && net.sent.empty(); ++px)
      view->RequestHelpAt(px - DrawView::offsetX, py - DrawView::offsetY);
  ASSERT_EQ(Sent(), std::vector<int>{0xB6});
  EXPECT_EQ(SerialOf(net.sent[0]), kCoins);
  EXPECT_EQ(net.sent[0][5], 0);
}

}  // namespace
