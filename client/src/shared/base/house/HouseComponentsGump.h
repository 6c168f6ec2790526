// The house components window: the strip at the top of the screen that
// drives house customisation. Its left holds the tabs (walls, doors, floors,
// stairs, teleporters, misc), the erase and pick tools and the actions page;
// the middle the pieces of the current page in up to 16 cells; the right the
// buttons that choose a floor and how each floor is shown; the bottom the
// component and fixture counters and the cost.
//
// Its life is the design's: the design state opens it when the server starts
// a design, and deleting it (a right click, or the server's end of design)
// ends the design and tells the server once. One exists at a time, reached
// through HouseComponentsWindow(). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gumps/DesktopFile.h"
#include "gumps/Gump.h"

class CButtonGump;
class CToggleControlGump;
class HTMLBox;

class CHouseComponentsGump : public CGump {
 public:
  // The tabs: the actions page, then the pages of pieces.
  enum Tab : int32_t {
    kActionsTab = -1,
    kWallCategoriesTab = 0,
    kWallsTab = 1,
    kFloorsTab = 2,
    kDoorsTab = 3,
    kStairsTab = 4,
    kMiscCategoriesTab = 5,
    kMiscTab = 6,
    kTeleportersTab = 7,
  };
  // The component-picker operations by their hook number, in the order the
  // window's buttons call them.
  enum Operation : int32_t {
    kPageNext,
    kPagePrev,
    kFloor1,
    kFloor2,
    kFloor3,
    kFloor4,
    kWallsTabOp,
    kFloorsTabOp,
    kDoorsTabOp,
    kStairsTabOp,
    kMiscTabOp,
    kTeleportersTabOp,
    kPickTool,
    kActionsTabOp,
    kBack,
    kFloor4View,
    kFloor3View,
    kFloor2View,
    kFloor1View,
    kHelp,
    kBackup,
    kCommit,
    kRestore,
    kSynch,
    kClear,
    kRevert,
    kOperationCount,
  };
  static constexpr int32_t kWidth = 640;
  static constexpr int32_t kHeight = 172;
  // Where the window opens: at the game area's top, below the menu bar when
  // it shows, and as far left as its whole width stays in the game area.
  static void OpeningPlace(int32_t* x, int32_t* y);
  static constexpr int32_t kCells = 16;
  static constexpr int32_t kCellWidth = 47;
  // The cell strip: x 132..507, y 36..155; the second row from y 97.
  static constexpr int32_t kCellsLeft = 132, kCellsRight = 507;
  static constexpr int32_t kCellsTop = 36, kCellsBottom = 155;
  static constexpr int32_t kSecondRowTop = 97;
  static constexpr int32_t kCounterBaseline = 152;
  static constexpr int32_t kCounterHue = 1153, kOverBudgetHue = 38;

  CHouseComponentsGump(int32_t x, int32_t y);
  ~CHouseComponentsGump() override;

  void Draw(const ScreenRect& dirty) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnChildKey(CGump* child) override;
  std::u16string& GetTooltip(std::u16string& text, int32_t x, int32_t y) override;
  void HouseComponentHook(int32_t operation) override;
  bool IsHouseComponents() override { return true; }

  void Rebuild();
  // Escape: the armed tool is put down; the window stays.
  void CancelTool();
  // The pick tool's answer: the page of the set the graphic came from, and
  // the graphic armed (except for stairs). Kinds as the part lists number
  // them (1 walls .. 6 teleporters).
  void ShowPicked(int32_t graphic, int32_t kind, int32_t category, int32_t id, bool alternate);
  void OnCellClick(int32_t x, int32_t y);

  // The cell (0 to 15) under a point of the window, -1 outside the strip;
  // the second row counts only on two-row pages.
  static int32_t CellAt(int32_t x, int32_t y, bool twoRows);

  int32_t Tab() const { return tab; }
  int32_t Category() const { return category; }
  int32_t PageCount() const { return pageCount; }
  bool TwoRows() const { return twoRows != 0; }
  uint32_t Cell(int32_t k) const { return k >= 0 && k < kCells ? cells[k] : 0; }
  int32_t Page(int32_t forTab) const;
  bool EraseOn() const;
  bool AlternateOn() const;
  // The children, for the tests that look at what the window shows.
  CButtonGump* LargeFloorButton(int32_t floor) const { return floor >= 1 && floor <= 4 ? largeFloor[4 - floor] : nullptr; }
  CButtonGump* SmallFloorButton(int32_t floor) const { return floor >= 1 && floor <= 4 ? smallFloor[4 - floor] : nullptr; }
  CButtonGump* FloorViewButton(int32_t floor) const { return floor >= 1 && floor <= 4 ? floorView[4 - floor] : nullptr; }
  CButtonGump* ActionButton(int32_t index) const { return index >= 0 && index < 6 ? actions[index] : nullptr; }
  CButtonGump* PageButton(bool forward) const { return forward ? pageForward : pageBack; }
  CButtonGump* BackButton() const { return back; }
  // The tab buttons by the tab they open (walls: the categories; misc: its
  // categories), the pick and the actions page.
  CButtonGump* TabButton(int32_t forTab) const;
  CButtonGump* PickButton() const { return pick; }
  CButtonGump* ActionsButton() const { return actionsPage; }
  CToggleControlGump* EraseToggle() const { return erase; }
  CToggleControlGump* AlternateToggle() const { return alternate; }
  HTMLBox* StairsLabel(int32_t index) const { return index == 0 || index == 1 ? stairsLabels[index] : nullptr; }
  // The hue the counters were last drawn in: components, fixtures.
  int32_t ComponentsHue() const { return componentsHue; }
  int32_t FixturesHue() const { return fixturesHue; }

 private:
  void ChangeTab(int32_t newTab);
  void FillCells();
  void DrawCells(Image16& frame);
  void DrawStrip(Image16& frame);
  void DrawCounters(Image16& frame);
  void SetFloorButtons();
  void ShowActions(bool shown);
  void SetErase(bool on);
  void TurnPage(int32_t step);
  int32_t* PageOf(int32_t forTab);
  int32_t SetCount() const;

  int32_t category = 0;
  int32_t tab = kWallCategoriesTab;
  uint32_t cells[kCells] = {};
  // Pages: wall sets, floors, doors, stairs, misc sets, teleporters.
  int32_t pages[6] = {};
  int32_t pageCount = 0;
  CToggleControlGump* erase = nullptr;
  CToggleControlGump* alternate = nullptr;
  CButtonGump* back = nullptr;
  // Walls, doors, floors, stairs, teleporters, misc.
  CButtonGump* tabs[6] = {};
  CButtonGump* pick = nullptr;
  CButtonGump* actionsPage = nullptr;
  CButtonGump* pageBack = nullptr;
  CButtonGump* pageForward = nullptr;
  // Floors 4, 3, 2, 1.
  CButtonGump* floorView[4] = {};
  CButtonGump* largeFloor[4] = {};
  CButtonGump* smallFloor[4] = {};
  // Backup, Commit, Restore, Synch, Clear, Revert.
  CButtonGump* actions[6] = {};
  uint8_t dragging = 0;
  uint8_t twoRows = 1;
  HTMLBox* stairsLabels[2] = {};
  int32_t componentsHue = kCounterHue;
  int32_t fixturesHue = kCounterHue;
  // The own paperdoll the design put away, asked for again at its end and
  // put back where it stood.
  bool reopenPaperdoll = false;
  DesktopPending paperdollPlace;
};

// The open window, or null.
CHouseComponentsGump* HouseComponentsWindow();
// Gives the design state its way to open, delete and rebuild the window.
void InstallHouseWindowServices();
