// The house components window: which cell a click hits, the floor buttons
// of three- and four-floor houses, the counters' hue at the budget, the tabs
// and the tool a cell arms, and Escape's cancel that leaves it open.
#include <gtest/gtest.h>

#include "app/Presentation.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/ToggleControl.h"
#include "house/HouseComponentsGump.h"
#include "house/HouseDesignManager.h"
#include "tools/datakit/HouseKit.h"
#include "tools/datakit/LanguageWriter.h"

namespace gumptest {
namespace {

struct CellCase {
  const char* name;
  int32_t x, y;
  bool twoRows;
  int32_t cell;
};

TEST(HouseWindowCells, AClickFindsItsCellByTheBoundariesNotAbove) {
  const CellCase cases[] = {
      {"the strip's left edge", 132, 40, true, 0},
      {"x 178 is still the first cell", 178, 40, true, 0},
      {"x 179 is the second", 179, 40, true, 1},
      {"the last column", 507, 40, true, 7},
      {"right of the strip", 508, 40, true, -1},
      {"left of the strip", 131, 40, true, -1},
      {"above the strip", 150, 35, true, -1},
      {"below the strip", 150, 156, true, -1},
      {"y 95 is the first row", 150, 95, true, 0},
      {"y 96 is the second row", 150, 96, true, 8},
      {"the second row's last cell", 507, 155, true, 15},
      {"a one-row page at y 120", 150, 120, false, 0},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CHouseComponentsGump::CellAt(c.x, c.y, c.twoRows), c.cell);
  }
}

class HouseWindowTest : public CapturingNetTest {
 protected:
  void SetUp() override {
    CapturingNetTest::SetUp();
    StartHouseDesign();
    InstallHouseWindowServices();
  }
  void TearDown() override {
    if (CHouseComponentsGump* w = HouseComponentsWindow()) delete w;
    HouseWindowServicesSlot::Set(nullptr);
    StopHouseDesign();
    CapturingNetTest::TearDown();
  }
  // The design's house as if its bounds were read: w columns, d rows.
  static void Bounds(int32_t w, int32_t d) {
    g_HouseDesign->bounds = HouseBounds{0, 0, w - 1, d};
    g_HouseDesign->boundsCached = true;
  }
  CHouseComponentsGump* Open() {
    auto* w = new CHouseComponentsGump(50, 50);
    return w;
  }
};

// A house 8 wide has three floors: the fourth floor's buttons are hidden and
// the third floor's view button takes the top floor's art; 14 wide, four.
TEST_F(HouseWindowTest, TheFloorButtonsFollowTheFloorCount) {
  struct Case {
    int32_t width, floors;
    int32_t floor3ViewArt;
  };
  for (const Case& c : {Case{8, 3, 22300}, Case{14, 4, 22309}}) {
    SCOPED_TRACE(c.floors);
    Bounds(c.width, 8);
    ASSERT_EQ(g_HouseDesign->FloorCount(), c.floors);
    CHouseComponentsGump* w = Open();
    const int32_t shown = c.floors == 4 ? 1 : 0;
    EXPECT_EQ(w->LargeFloorButton(4)->visible, shown);
    EXPECT_EQ(w->SmallFloorButton(4)->visible, shown);
    EXPECT_EQ(w->FloorViewButton(4)->visible, shown);
    EXPECT_EQ(w->FloorViewButton(3)->gumpArtId, c.floor3ViewArt);
    EXPECT_EQ(w->LargeFloorButton(c.floors)->gumpArtId, 22250);
    EXPECT_EQ(w->LargeFloorButton(1)->gumpArtId, 22262);
    delete w;
  }
}

// The window opens whole in the game area, wherever the area stands, below
// the menu bar when it shows.
TEST_F(HouseWindowTest, ItOpensWholeInTheGameAreaBelowTheMenuBar) {
  struct Case {
    const char* name;
    int32_t areaX, areaY;
    bool menubar;
    int32_t x, y;
  };
  CGump bar;
  bar.x = bar.y = 0;
  bar.width = 400;
  bar.height = 27;
  const Case cases[] = {
      {"at the corner", 0, 0, false, 0, 0},
      {"under the menu bar", 0, 0, true, 0, 27},
      {"the area moved", 80, 60, true, 80, 60},
      {"the area moved a little", 30, 10, true, 30, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_Screen.viewOffsetX = c.areaX;
    g_Screen.viewOffsetY = c.areaY;
    bar.visible = c.menubar ? 1 : 0;
    CGumpManager::menubarGump = &bar;
    int32_t x = -1, y = -1;
    CHouseComponentsGump::OpeningPlace(&x, &y);
    CGumpManager::menubarGump = nullptr;
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_LE(x + CHouseComponentsGump::kWidth, c.areaX + GetGameWindowWidth());
  }
  g_Screen.viewOffsetX = g_Screen.viewOffsetY = 0;
}

// Every string the window asks for is in the kit's table: its controls'
// tooltips, the counters' and the cost's, the stairs labels, and the names
// of the pieces its pages show (the world's tooltip over a placed piece).
TEST_F(HouseWindowTest, TheKitWritesEveryStringTheWindowAsksFor) {
  Bounds(8, 8);
  CHouseComponentsGump* w = Open();
  const ClilocEntries table = KitClilocTable("enu");
  std::vector<int32_t> numbers = {1061038, 1061039, 1062113, 1062114};
  for (CGump* c = w->firstChild; c; c = c->next)
    if (c->tooltipNumber != CGump::kNoTooltip && c->tooltipNumber != CGump::kTooltipFromArt)
      numbers.push_back(c->tooltipNumber);
  for (int32_t tab : {CHouseComponentsGump::kFloorsTabOp, CHouseComponentsGump::kDoorsTabOp,
                      CHouseComponentsGump::kStairsTabOp, CHouseComponentsGump::kTeleportersTabOp}) {
    w->HouseComponentHook(tab);
    for (int32_t k = 0; k < CHouseComponentsGump::kCells; ++k)
      if (w->Cell(k)) numbers.push_back(1020000 + int32_t(w->Cell(k)));
  }
  for (const datakit::MultiRecord& r : datakit::KitMultiLayout(datakit::kKitCustomHouseMulti))
    if (r.flags == 1) numbers.push_back(1020000 + r.graphic);
  EXPECT_GT(numbers.size(), 40u);
  for (int32_t n : numbers) EXPECT_TRUE(table.count(n)) << n;
}

// The counters turn to hue 38 exactly when their count reaches the budget.
TEST_F(HouseWindowTest, TheCountersTurnRedAtTheBudget) {
  Bounds(8, 8);
  const int32_t budget = g_HouseDesign->MaxComponents();
  ASSERT_EQ(budget, 302);
  CHouseComponentsGump* w = Open();
  struct Case {
    int32_t components, fixtures;
    int32_t componentsHue, fixturesHue;
  };
  const Case cases[] = {
      {budget - 1, 0, 1153, 1153},
      {budget, 0, 38, 1153},
      {budget - 1 + 14, 14, 1153, 1153},
      {budget - 1 + 15, 15, 1153, 38},
  };
  for (const Case& c : cases) {
    g_HouseDesign->componentCount = c.components;
    g_HouseDesign->fixtureCount = c.fixtures;
    w->Rebuild();
    EXPECT_EQ(w->ComponentsHue(), c.componentsHue) << c.components;
    EXPECT_EQ(w->FixturesHue(), c.fixturesHue) << c.components;
  }
}

// The walls tab shows the categories; a category's icon opens its sets,
// whose first cell arms a wall piece; Escape puts the piece down and the
// window stays, and its right click ends the design with one 0xD7 12.
TEST_F(HouseWindowTest, ACellArmsItsPieceAndCancelKeepsTheWindow) {
  Bounds(8, 8);
  CHouseComponentsGump* w = Open();
  ASSERT_EQ(w->Tab(), CHouseComponentsGump::kWallCategoriesTab);
  EXPECT_EQ(g_HouseDesign->tool, kToolIdle);
  ASSERT_NE(w->Cell(0), 0u);
  w->OnCellClick(150, 40);
  EXPECT_EQ(w->Tab(), CHouseComponentsGump::kWallsTab);
  EXPECT_EQ(w->Category(), 0);
  EXPECT_FALSE(w->TwoRows());
  EXPECT_TRUE(w->BackButton()->visible);
  w->OnCellClick(150, 120);
  EXPECT_EQ(g_HouseDesign->tool, kToolWall);
  EXPECT_EQ(g_HouseDesign->selected, int32_t(w->Cell(0)));
  w->CancelTool();
  EXPECT_EQ(HouseComponentsWindow(), w);
  EXPECT_EQ(g_HouseDesign->tool, kToolIdle);
  EXPECT_EQ(g_HouseDesign->selected, -1);
  net.sent.clear();
  desk.Frame();
  int32_t px = 0, py = 0;
  ASSERT_TRUE(GumpHarness::PointOn(w, &px, &py));
  desk.Click(px, py, true);
  EXPECT_EQ(HouseComponentsWindow(), nullptr);
  EXPECT_EQ(g_HouseDesign->tool, kToolNone);
}

}  // namespace
}  // namespace gumptest
