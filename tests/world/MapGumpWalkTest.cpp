// The world view's right button on the kit's small world, through the
// window procedure on the virtual clock: a single click walks one step, a
// held button asks for a step at every update (the walk code lets one
// through once the last is shown), a double click walks a found path a turn
// first and then tile by tile, and without AllowPathfind it starts nothing.
#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "gumps/GumpServices.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"
#include "render/DrawItem.h"
#include "render/DrawView.h"
#include "support/GumpHarness.h"
#include "windows/MapGump.h"
#include "world/PathManager.h"
#include "world/WalkFixture.h"

namespace {

constexpr int32_t kEast = 2, kSouth = 4;
// Down and right of the game area's middle (the map's east on the screen),
// near enough not to run.
constexpr int32_t kEastX = 420, kEastY = 340;

class MapGumpWalk : public test::WalkTest {
 protected:
  void SetUp() override {
    WalkTest::SetUp();
    desk.Begin(640, 480);
    // As the start-up leaves them: the world view made and then shown by
    // world entry.
    GumpServicesSlot::Get().CreateWorldViewGump();
    view = GraphicManager::pMapGump;
    ASSERT_NE(view, nullptr);
    view->Show(true);
    plat::SetDoubleClickTime(500);
    g_Config.allowPathfind = 1;
  }
  void TearDown() override {
    desk.End();
    plat::SetDoubleClickTime(0);
    WalkTest::TearDown();
  }

  void RightPress(int32_t x, int32_t y) {
    desk.MoveTo(x, y);
    desk.Press(x, y, true);
  }
  void RightRelease(int32_t x, int32_t y) { desk.Release(x, y, true); }
  // Past the double-click time, whatever the last case left undecided.
  void Settle() {
    desk.Advance(600);
    desk.Frame();
    AcknowledgeAll();
  }

  // One game frame: the windows' update, then, as the server answers at
  // once, every request acknowledged, then the world frames that show the
  // queue (the path walker going first, as in the game frame).
  void GameFrame() {
    desk.Advance(50);
    desk.Frame();
    AcknowledgeAll();
    for (int i = 0; i < 32; ++i) {
      StepAlongPath();
      AcknowledgeAll();
      WalkUpdate();
      if (g_Walk.count == 0 && !g_PathWalker.active) break;
    }
  }
  void AcknowledgeAll() {
    const std::vector<std::pair<int, int>> sent = WalkRequests();
    for (; acknowledged < sent.size(); ++acknowledged) HandleWalkAck(uint8_t(sent[acknowledged].second));
  }

  // The middle of a land tile on the screen.
  static bool LandPoint(int32_t x, int32_t y, int32_t* px, int32_t* py) {
    for (CDrawItem* r = DrawMapThingie::table[y & 63][x & 63]; r; r = r->nextDraw)
      if (r->IsLand() && r->x == x && r->y == y) {
        *px = (r->left + r->right) / 2 - DrawView::offsetX;
        *py = (r->top + r->bottom) / 2 - DrawView::offsetY;
        return *px >= 0 && *py >= 0 && *px < 640 && *py < 480;
      }
    return false;
  }

  int Barks(const char16_t* text) const {
    int n = 0;
    for (const std::u16string& b : services.barkTexts) n += b == text;
    return n;
  }

  gumptest::GumpHarness desk;
  CMapGump* view = nullptr;
  size_t acknowledged = 0;
};

TEST_F(MapGumpWalk, ASingleRightClickWalksOneStepTowardThePointer) {
  // Where the pointer is on the screen, and the map direction of the step.
  struct Case {
    int32_t x, y;
    int direction;
  } cases[] = {{320, 140, 7}, {420, 240, 1}, {kEastX, kEastY, kEast}, {320, 340, 3}, {220, 240, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    Settle();
    CPlayerMobile* player = Stand(5, 5, 0, uint8_t(c.direction));
    net.sent.clear();
    acknowledged = 0;
    RightPress(c.x, c.y);
    RightRelease(c.x, c.y);
    for (int i = 0; i < 10; ++i) GameFrame();
    const std::vector<std::pair<int, int>> sent = WalkRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, c.direction) << "walking, not running, near the middle";
    EXPECT_EQ(player->x, 5 + kStepDx[c.direction]);
    EXPECT_EQ(player->y, 5 + kStepDy[c.direction]);
    // The mouse was given back with the release.
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
  }
}

TEST_F(MapGumpWalk, AHeldRightButtonAsksEveryUpdateAndTheWalkLetsOneStepThroughAtATime) {
  CPlayerMobile* player = Stand(5, 5, 0, kEast);
  RightPress(kEastX, kEastY);
  // Updates while the first step is still being shown ask again and are
  // refused by the walk code.
  for (int i = 0; i < 3; ++i) {
    desk.Advance(50);
    desk.Frame();
  }
  EXPECT_EQ(WalkRequests().size(), 1u);
  // The first of these still finds that step being shown.
  for (int i = 0; i < 4; ++i) GameFrame();
  EXPECT_EQ(WalkRequests().size(), 4u);
  RightRelease(kEastX, kEastY);
  for (int i = 0; i < 4; ++i) GameFrame();
  const std::vector<std::pair<int, int>> sent = WalkRequests();
  ASSERT_EQ(sent.size(), 4u) << "nothing after the release";
  for (const auto& s : sent) EXPECT_EQ(s.first, kEast);
  EXPECT_EQ(player->x, 9);
  EXPECT_EQ(g_Walk.inFlight, 0);
}

TEST_F(MapGumpWalk, ARightDoubleClickWalksAFoundPathATurnFirstAndNothingWithoutAllowPathfind) {
  struct Case {
    int allowPathfind;
    bool walksPath;
  } cases[] = {{1, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowPathfind);
    g_Config.allowPathfind = c.allowPathfind;
    Settle();
    CPlayerMobile* player = Stand(5, 5, 0, kSouth);
    net.sent.clear();
    services.barkTexts.clear();
    acknowledged = 0;
    int32_t px = 0, py = 0;
    ASSERT_TRUE(LandPoint(8, 5, &px, &py));
    RightPress(px, py);
    RightRelease(px, py);
    desk.Advance(100);
    desk.Press(px, py, true);
    RightRelease(px, py);
    EXPECT_EQ(g_PathWalker.active, c.walksPath);
    EXPECT_EQ(Barks(u"Pathfinding!"), c.walksPath ? 1 : 0);
    for (int i = 0; i < 20; ++i) GameFrame();
    EXPECT_FALSE(g_PathWalker.active) << "the walk ends at the goal";
    const std::vector<std::pair<int, int>> sent = WalkRequests();
    if (c.walksPath) {
      // The player faced south: one turn east, then three moves.
      ASSERT_EQ(sent.size(), 4u);
      for (const auto& s : sent) EXPECT_EQ(s.first & 7, kEast);
      EXPECT_EQ(player->x, 8);
      EXPECT_EQ(player->y, 5);
    } else {
      // The presses' own step toward the pointer, and nothing more.
      EXPECT_LE(sent.size(), 1u);
    }
  }
}

TEST_F(MapGumpWalk, APointerMovedMoreThanFourPixelsEndsTheClickAndAnUnreachableSpotSaysSo) {
  struct Case {
    int32_t dx, dy;
    bool walksPath;
  } cases[] = {{4, 4, true}, {-4, 0, true}, {5, 0, false}, {0, -5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    Settle();
    Stand(5, 5, 0, kEast);
    PathManager::FreeLists();
    int32_t px = 0, py = 0;
    ASSERT_TRUE(LandPoint(8, 6, &px, &py));
    RightPress(px, py);
    desk.MoveTo(px + c.dx, py + c.dy);
    AcknowledgeAll();
    RightRelease(px + c.dx, py + c.dy);
    desk.Press(px + c.dx, py + c.dy, true);
    RightRelease(px + c.dx, py + c.dy);
    EXPECT_EQ(g_PathWalker.active, c.walksPath);
    AcknowledgeAll();
  }
  // Nothing can be stepped on: both searches fail.
  Settle();
  Stand(5, 5, 0, kEast);
  PathManager::FreeLists();
  PathManager::SetStepTest([](int32_t, int32_t, int32_t, int32_t, int32_t*) { return false; });
  services.barkTexts.clear();
  int32_t px = 0, py = 0;
  ASSERT_TRUE(LandPoint(8, 6, &px, &py));
  RightPress(px, py);
  RightRelease(px, py);
  desk.Press(px, py, true);
  RightRelease(px, py);
  EXPECT_FALSE(g_PathWalker.active);
  EXPECT_EQ(Barks(u"Can't get there"), 1);
}

}  // namespace
