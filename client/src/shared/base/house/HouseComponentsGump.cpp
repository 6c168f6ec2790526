/*
 * Runs the strip window in which a player picks house parts, floors and design commands, and
 * passes the choices to the shared HouseDesignManager. Buttons arrive as operation numbers in
 * HouseComponentHook, toggles through OnChildKey and clicks on part pictures through OnCellClick.
 * Each of these updates the tab, page or tool, and Rebuild then refetches the cells and repaints
 * the single frame bitmap where the display is affected. One window is current at a time, held in
 * g_window; its constructor replaces an older one and its destructor leaves the design. The design
 * state must exist before the window is built.
 */
#include "house/HouseComponentsGump.h"

#include <algorithm>
#include <cstdio>

#include "app/Presentation.h"
#include "app/UniString.h"
#include "comm/ContextHelp.h"
#include "data/DefTables.h"
#include "data/FontManager.h"
#include "data/LanguageManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "gumps/ToggleControl.h"
#include "house/HouseDesignManager.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "render/SkipDraw.h"
#include "windows/PaperdollGump.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

// A live reference: a window whose construction ended early (a fatal
// report) was never cleared by its own destructor.
LiveRef<CHouseComponentsGump> g_window;

// The window lives only while the design state does (start-up to exit).
HouseDesignManager& Design() { return *g_HouseDesign; }

// Added to an item graphic to get the number GetArtImage is asked for in DrawItemArt.
constexpr uint16_t kTileArtBase = 0x4000;

// Gump arts of the strip.
constexpr int32_t kCellBackdropArt = 3604, kStairsRuleArt = 2604;
constexpr int32_t kLeftEndArt = 22000, kMiddleArt = 22001, kFourFloorsEndArt = 22002, kThreeFloorsEndArt = 22009;
constexpr int32_t kSetBannerArt = 22003, kWallsBannerArt = 22004;
constexpr int32_t kDoorArtFirst = 22400;
// These two arts are measured for placing buttons: the first gives the column and step of the
// large floor buttons, the second centres the back button.
constexpr int32_t kLargeFloorSpacingArt = 22256, kBackCentreArt = 5538;
constexpr int32_t kActionButtonArt = 2445;
// Wide graphics are cut to their rightmost columns on one-row pages: the
// part of this piece that tells it apart is on its right.
constexpr uint16_t kRightCroppedGraphic = 429;

// Right and bottom are exclusive, so the backdrop is 397 wide and 120 high, enough for one tall
// row or two rows of 60.
constexpr ScreenRect kCellBackdrop{121, 36, 121 + 397, 36 + 120};
constexpr ScreenRect kStairsRule{121, 96, 121 + 397, 96 + 2};
constexpr int32_t kDoorArtPoints[8][2] = {{151, 39}, {196, 39}, {219, 133}, {266, 136},
                                          {357, 136}, {404, 133}, {431, 39}, {474, 39}};

constexpr int32_t kCounterFont = 9;
// The component count is right-aligned to end at 79 while the fixture count starts at 94, so both
// stay beside the colon however many digits they have.
constexpr int32_t kComponentsRight = 79, kColonX = 84, kFixturesX = 94, kCostX = 524;
constexpr ScreenRect kCountersTip{38, 115, 123, 153}, kCostTip{522, 115, 607, 153};
constexpr int32_t kCountersTipText = 1061039, kCostTipText = 1061038;
constexpr int32_t kComponentsHelpTopic = 143;

constexpr uint32_t kLabelFlags = kHtmlReadOnly | kHtmlBoxNoScrollBar | kHtmlPlainText | kHtmlBoxNoFrame;
// Light text over the dark cell backdrop.
constexpr int32_t kLabelColour = 0x7FFF;

uint16_t Pixel565(uint16_t p) {
  Convert555To565(&p, &p, 1);
  return p;
}

// Half-open test: a point on the right or bottom edge is outside.
bool Inside(const ScreenRect& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Gives each operation number a function of its own, so a button that stores just a command can
// still tell the window which operation was meant.
template <int32_t N>
void CallOperation(CGump* owner) {
  if (owner) owner->HouseComponentHook(N);
}

// The arts of a floor's buttons: normal and pressed.
struct ArtPair {
  int32_t up, down;
};

// The floor-view button's arts by the floor's view mode: mode 0 shows all,
// odd modes show something translucent, the others hide something.
ArtPair ViewArts(int32_t floor, int32_t floors, int32_t mode) {
  // Each view mode has a group of three art numbers, with the pressed art two after the normal
  // one. Floor 2 in mode 1 gives 22312 and 22314. Floor 1 in mode 1 has its step turned from 1 to
  // 2 and gives 22324 and 22326.
  int32_t first = 22309;
  if (floor == 1)
    first = 22318;
  else if (floor == 4 || (floor == 3 && floors == 3))
    first = 22300;
  int32_t step = 0;
  if (mode != 0) step = (mode % 2 == 1) ? 1 : 2;
  if (floor == 1 && step != 0) step = 3 - step;   // floor 1's set lists hidden before translucent
  const int32_t up = first + 3 * step;
  return {up, up + 2};
}

// The top floor is tested against the house's floor count, so floor 3 gets the top art in a
// three-floor house and the middle art in a four-floor one. The current floor's set lies three
// numbers on: floor 2 of 4, when current, gives 22259 and 22261.
ArtPair LargeFloorArts(int32_t floor, int32_t floors, bool current) {
  int32_t up = 22256;
  if (floor == floors)
    up = 22250;
  else if (floor == 1)
    up = 22262;
  if (current) up += 3;
  return {up, up + 2};
}

ArtPair SmallFloorArts(int32_t floor, int32_t floors, bool current) {
  ArtPair arts{22222, 22226};
  if (floor == floors)
    arts = {22224, 22228};
  else if (floor == 1)
    arts = {22221, 22225};
  // The current floor rests in its pressed picture and shows the normal one while held down.
  if (current) std::swap(arts.up, arts.down);
  return arts;
}

// Size and row length follow the normal art, because the new picture may differ in size from the
// previous one. A null button is skipped.
void SetArts(CButtonGump* button, ArtPair arts) {
  if (!button) return;
  button->gumpArtId = arts.up;
  button->downArt = arts.down;
  GetGumpArtSize(arts.up, &button->width, &button->height);
  button->rowLength = button->width;
}

std::u16string Cliloc(int32_t number) {
  UniString s;
  GetShownClilocString(s, number);
  // The string may hold no buffer, and building a std::u16string from a null pointer is undefined,
  // so that case becomes an empty text.
  return s.c_str() ? std::u16string(s.c_str()) : std::u16string();
}

// The drawn pixels of an item art, cut to their bounds.
struct CellPicture {
  Image16 pixels;
  int32_t left = 0, top = 0, right = 0, bottom = 0;   // bounds of the drawn pixels, right and bottom exclusive
};

// Draws the item into a bitmap of its own and measures which pixels were really set, so the caller
// can centre the visible part instead of the art's full rectangle. Returns false when there is no
// image or it has no nonzero pixel; the caller then leaves the cell blank.
bool DrawItemArt(uint16_t graphic, CellPicture* out) {
  uint16_t shown = graphic;
  int32_t hue = 0;
  if (uint16_t substitute = 0; ResolveItemArt(graphic, &substitute, &hue)) shown = substitute;
  const SkipImage image = GetArtImage(uint16_t(shown + kTileArtBase));
  if (image.empty() || image.width <= 0 || image.height <= 0) return false;
  out->pixels = Image16(image.width, image.height);
  SpanRoutine span = SpanCopy;
  if (hue != 0) {
    // Hue 0 means no hue, so the span routine's index is one less than the hue number. It has to
    // be set before the draw call below.
    CurrentSpanHue = hue - 1;
    span = SpanHueRun;
  }
  {
    DrawTargetScope target(out->pixels);
    DrawSkipImageClipped(span, image, ScreenRect{0, 0, image.width, image.height}, 0, 0);
  }
  // The bounds start inside out, so the first drawn pixel sets all four. A single pixel at (5, 7)
  // gives left 5, right 6, top 7 and bottom 8; with no pixel right stays below left and the
  // function returns false.
  out->left = image.width, out->top = image.height, out->right = 0, out->bottom = 0;
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x)
      if (out->pixels.at(x, y)) {
        out->left = std::min(out->left, x), out->right = std::max(out->right, x + 1);
        out->top = std::min(out->top, y), out->bottom = std::max(out->bottom, y + 1);
      }
  return out->right > out->left && out->bottom > out->top;
}

}  // namespace

CHouseComponentsGump* HouseComponentsWindow() { return g_window.get(); }

// Centres the window over the game view, but not left of the view's edge when the view is narrower
// than the window. A visible menu bar pushes it down so that the bar stays uncovered.
void CHouseComponentsGump::OpeningPlace(int32_t* px, int32_t* py) {
  *px = g_Screen.viewOffsetX + std::max(0, (GetGameWindowWidth() - kWidth) / 2);
  *py = g_Screen.viewOffsetY;
  const CGump* bar = CGumpManager::menubarGump;
  if (bar && bar->visible) *py = std::max(*py, bar->y + bar->height);
}

CHouseComponentsGump::CHouseComponentsGump(int32_t x0, int32_t y0) {
  className = "house components gump";
  HouseDesignManager& design = Design();
  design.SetTool(kToolIdle);
  design.selected = -1;
  design.ResetFloorViews();
  // The object windows close while a house is designed; the own paperdoll,
  // which a player keeps beside him, comes back where it stood once the
  // design ends. A window opened over an older one takes its promise over.
  if (CPaperdollGump* doll = FindPaperdoll(WorldLists::player)) {
    // A minimised paperdoll keeps its full-size position in normalX and normalY, so the place is
    // taken from there and not from the position of the small form.
    const bool minimised = doll->altSize != 0;
    reopenPaperdoll = true;
    paperdollPlace = DesktopPending{DSK_PAPERDOLL, 0, minimised, 0, 0, 0, minimised ? doll->normalX : doll->x,
                                    minimised ? doll->normalY : doll->y};
  } else if (CHouseComponentsGump* older = g_window.get(); older && older->reopenPaperdoll) {
    reopenPaperdoll = true;
    paperdollPlace = older->paperdollPlace;
  }
  // The older window's destructor would otherwise reopen the paperdoll while this window is being
  // built.
  if (CHouseComponentsGump* older = g_window.get()) older->reopenPaperdoll = false;
  // Must follow the recording of the paperdoll's place, which can no longer be read once that
  // window has closed.
  CGumpManager::CloseObjectGumps();
  // The pointer is fetched again because the call above may already have closed the older window;
  // deleting null does nothing. The new window registers afterwards, so the old destructor cannot
  // clear its entry.
  delete g_window.get();   // cleared as the window goes
  g_window = this;
  // The server named the house; the house under the player only stands in
  // when it did not, so a player in a neighbour's bounds designs his own.
  if (design.houseSerial == 0 && WorldLists::player)
    if (CDynamicObj* house = design.FindHouseAt(WorldLists::player->x, WorldLists::player->y))
      design.houseSerial = house->serial();

  x = x0;
  y = y0;
  width = kWidth;
  height = kHeight;
  rowLength = RowLengthFor(kWidth);
  AllocateFrames(1);
  MakeFrameBitmap(0, kWidth, kHeight);
  tooltipNumber = kNoTooltip;

  // One label for each row of the stairs page, 60 pixels apart like the rows. They stay hidden
  // until Rebuild finds the stairs tab open.
  for (int32_t i = 0; i < 2; ++i) {
    auto* label = new HTMLBox(this, 0, kLabelFlags, false, true);
    label->SetRect(137, i == 0 ? 51 : 111, 90, 50);
    label->SetText(Cliloc(i == 0 ? 1062113 : 1062114).c_str(), kLabelColour);
    label->visible = 0;
    stairsLabels[i] = label;
  }

  // Creates a push button, links it as a child of this window and returns it, so that the callers
  // can keep a pointer for later changes of art or visibility.
  auto button = [this](int32_t bx, int32_t by, int32_t up, int32_t down, int32_t tip, GumpCommand command) {
    auto* b = new CButtonGump(bx, by, this, CButtonGump::kPush, 0, command, up, down, 0);
    b->tooltipNumber = tip;
    CGumpManager::AddGump(b, this);
    return b;
  };
  // The order of this array is relied on by TabButton, which maps tabs to these indexes.
  tabs[0] = button(9, 41, 22100, 22102, 1061016, CallOperation<kWallsTabOp>);
  tabs[1] = button(39, 40, 22103, 22105, 1061017, CallOperation<kDoorsTabOp>);
  tabs[2] = button(70, 40, 22106, 22108, 1061018, CallOperation<kFloorsTabOp>);
  tabs[3] = button(9, 72, 22109, 22111, 1061019, CallOperation<kStairsTabOp>);
  tabs[4] = button(39, 72, 22112, 22114, 1061020, CallOperation<kTeleportersTabOp>);
  tabs[5] = button(69, 72, 22115, 22117, 1061021, CallOperation<kMiscTabOp>);
  erase = new CToggleControlGump(9, 100, 0, 22118, 22120, 1, 902, "", 0, 0, 0);
  erase->tooltipNumber = 1061022;
  CGumpManager::AddGump(erase, this);
  pick = button(39, 100, 22121, 22123, 1061023, CallOperation<kPickTool>);
  actionsPage = button(69, 100, 22124, 22126, 1061024, CallOperation<kActionsTabOp>);
  back = button(175 - GumpArtWidth(kBackCentreArt) / 2, 5, 22050, 22052, 1061025, CallOperation<kBack>);
  alternate = new CToggleControlGump(229, 9, 0, 22059, 22062, 1, 902, "", 0, 0, 0);
  alternate->tooltipNumber = 1061026;
  CGumpManager::AddGump(alternate, this);
  pageForward = button(510, 63, 22056, 22058, 1061027, CallOperation<kPageNext>);
  pageBack = button(110, 63, 22053, 22055, 1061028, CallOperation<kPagePrev>);
  // Floor arrays run from the top down: index 0 is floor 4 and index 3 is floor 1. SetFloorButtons
  // uses the same mapping, 4 - floor, and the tips and operations below are listed in that order
  // too.
  floorView[3] = button(533, 108, 22318, 22320, 1061029, CallOperation<kFloor1View>);
  floorView[2] = button(533, 86, 22309, 22311, 1061030, CallOperation<kFloor2View>);
  floorView[1] = button(533, 64, 22309, 22311, 1061031, CallOperation<kFloor3View>);
  floorView[0] = button(533, 42, 22300, 22302, 1061032, CallOperation<kFloor4View>);
  const int32_t largeX = kWidth - GumpArtWidth(kLargeFloorSpacingArt) - 6;
  const int32_t largeStep = GumpArtHeight(kLargeFloorSpacingArt) + 2;
  const GumpCommand floorOps[4] = {CallOperation<kFloor4>, CallOperation<kFloor3>, CallOperation<kFloor2>,
                                   CallOperation<kFloor1>};
  const int32_t floorTips[4] = {1061036, 1061035, 1061034, 1061033};
  for (int32_t i = 0; i < 4; ++i)
    largeFloor[i] = button(largeX, 50 + i * largeStep, 22256, 22258, floorTips[i], floorOps[i]);
  const int32_t smallPlaces[4][2] = {{kWidth - 57, 42}, {kWidth - 58, 56}, {kWidth - 57, 73}, {kWidth - 57, 96}};
  for (int32_t i = 0; i < 4; ++i)
    smallFloor[i] = button(smallPlaces[i][0], smallPlaces[i][1], 22222, 22226, floorTips[i], floorOps[i]);
  // No pointer is kept, since the help button keeps its art and stays visible on each tab.
  button(460, 18, 22153, 22155, 1061037, CallOperation<kHelp>);
  struct ActionSpec {
    int32_t x, y, tip;
    const char16_t* label;
    GumpCommand command;
  };
  // In the order of the children: Backup, Commit, Restore, Synch, Clear, Revert.
  const ActionSpec specs[6] = {{150, 50, 1061041, u"Backup", CallOperation<kBackup>},
                               {390, 50, 1061042, u"Commit", CallOperation<kCommit>},
                               {150, 90, 1061043, u"Restore", CallOperation<kRestore>},
                               {270, 50, 1061044, u"Synch", CallOperation<kSynch>},
                               {270, 90, 1061045, u"Clear", CallOperation<kClear>},
                               {390, 90, 1061047, u"Revert", CallOperation<kRevert>}};
  for (int32_t i = 0; i < 6; ++i) {
    auto* b = new CTextButtonGump(specs[i].x, specs[i].y, this, CButtonGump::kPush, 0, specs[i].command,
                                  kActionButtonArt, kActionButtonArt, 0);
    b->SetLabelText(specs[i].label);
    b->tooltipNumber = specs[i].tip;
    CGumpManager::AddGump(b, this);
    actions[i] = b;
  }

  // Needs the children made above, because Rebuild sets their arts and visibility and ChangeTab
  // then hides the action buttons. The window joins the top-level list last, when its first
  // picture is complete.
  ChangeTab(kWallCategoriesTab);
  SetFloorButtons();
  CGumpManager::AddGump(this, nullptr);
}

CHouseComponentsGump::~CHouseComponentsGump() {
  // A newer window may already hold the entry, in which case it must stay.
  if (g_window.raw() == this) g_window = nullptr;
  // At exit the design state may be gone before the window; there is then no design to leave and
  // no paperdoll to bring back.
  if (!g_HouseDesign) return;
  g_HouseDesign->SetTool(kToolNone);
  g_HouseDesign->LeaveDesign();
  if (reopenPaperdoll && WorldLists::player) {
    // The place is handed over before the paperdoll opens, so that it is there for the opening
    // window to use.
    PendDesktopPlace(paperdollPlace);
    OpenOwnPaperdoll();
  }
}

// Returns the slot itself so callers can change the page. The two miscellaneous tabs share one
// slot, and tabs without pages, such as the wall categories and the actions, give null.
int32_t* CHouseComponentsGump::PageOf(int32_t forTab) {
  switch (forTab) {
    case kWallsTab:
      return &pages[0];
    case kFloorsTab:
      return &pages[1];
    case kDoorsTab:
      return &pages[2];
    case kStairsTab:
      return &pages[3];
    case kMiscCategoriesTab:
    case kMiscTab:
      return &pages[4];
    case kTeleportersTab:
      return &pages[5];
    default:
      return nullptr;
  }
}

int32_t CHouseComponentsGump::Page(int32_t forTab) const {
  // PageOf is not const because it hands out a writable slot; here the slot is just read. Tabs
  // without one count as page 0.
  const int32_t* p = const_cast<CHouseComponentsGump*>(this)->PageOf(forTab);
  return p ? *p : 0;
}

// Set pages opened from a category, kWallsTab and kMiscTab, have no button of their own and give
// null, as does the actions tab.
CButtonGump* CHouseComponentsGump::TabButton(int32_t forTab) const {
  switch (forTab) {
    case kWallCategoriesTab:
      return tabs[0];
    case kDoorsTab:
      return tabs[1];
    case kFloorsTab:
      return tabs[2];
    case kStairsTab:
      return tabs[3];
    case kTeleportersTab:
      return tabs[4];
    case kMiscCategoriesTab:
      return tabs[5];
    default:
      return nullptr;
  }
}

bool CHouseComponentsGump::EraseOn() const { return erase && erase->state != 0; }
bool CHouseComponentsGump::AlternateOn() const { return alternate && alternate->state != 0; }

// Counts the pages of the current tab, one set to a page. The category and action tabs give 0,
// which makes Rebuild hide the page arrows.
int32_t CHouseComponentsGump::SetCount() const {
  HouseDesignManager& design = Design();
  switch (tab) {
    case kWallsTab:
      return design.CountWallSets(category);
    case kFloorsTab:
      return design.CountSets(kPartFloors);
    case kDoorsTab:
      return design.CountSets(kPartDoors);
    case kStairsTab:
      return design.CountStairSets();
    case kMiscTab:
      return design.CountMiscSets(category);
    case kTeleportersTab:
      return design.CountSets(kPartTeleporters);
    default:
      return 0;
  }
}

// Asks the design for the current tab's pieces and decides between one tall row and two short
// ones. The buffer starts at zero, so a cell the design does not fill stays empty, and a tab
// without pieces shows none.
void CHouseComponentsGump::FillCells() {
  HouseDesignManager& design = Design();
  uint32_t got[kCells] = {};
  const int32_t page = Page(tab);
  twoRows = 1;
  switch (tab) {
    case kWallCategoriesTab:
      // The category tabs pass -1 instead of a category. A cell's index on such a page is later
      // taken as the category number by OnCellClick.
      design.GetWallPieces(-1, -1, AlternateOn(), got);
      break;
    case kWallsTab:
      design.GetWallPieces(category, page, AlternateOn(), got);
      twoRows = 0;
      break;
    case kFloorsTab:
      design.GetSetPieces(page, kPartFloors, got);
      break;
    case kDoorsTab:
      design.GetSetPieces(page, kPartDoors, got);
      twoRows = 0;
      break;
    case kStairsTab:
      design.GetStairCells(page, false, got);
      break;
    case kMiscCategoriesTab:
      design.GetMiscPieces(-1, page, got);
      break;
    case kMiscTab:
      design.GetMiscPieces(category, page, got);
      twoRows = 0;
      break;
    case kTeleportersTab:
      design.GetSetPieces(page, kPartTeleporters, got);
      break;
    default:
      twoRows = 0;
      break;
  }
  for (int32_t k = 0; k < kCells; ++k) cells[k] = got[k];
  // A one-row page shows its first eight pieces only.
  if (!twoRows) std::fill(cells + 8, cells + kCells, 0u);
  pageCount = SetCount();
}

void CHouseComponentsGump::SetFloorButtons() {
  HouseDesignManager& design = Design();
  // A floor count other than 4 is treated as 3, and the buttons for floor 4 are then hidden.
  const int32_t floors = design.FloorCount() == 4 ? 4 : 3;
  const int32_t current = design.CurrentFloor();
  for (int32_t floor = 1; floor <= 4; ++floor) {
    const int32_t i = 4 - floor;
    const bool shown = floor <= floors;
    SetArts(floorView[i], ViewArts(floor, floors, design.GetFloorView(floor)));
    SetArts(largeFloor[i], LargeFloorArts(floor, floors, current == floor));
    SetArts(smallFloor[i], SmallFloorArts(floor, floors, current == floor));
    for (CButtonGump* b : {floorView[i], largeFloor[i], smallFloor[i]})
      if (b) b->visible = shown ? 1 : 0;
  }
}

void CHouseComponentsGump::ShowActions(bool shown) {
  for (CButtonGump* b : actions)
    if (b) b->visible = shown ? 1 : 0;
}

// Changes the toggle's state and picture without going through OnChildKey, so the design's tool is
// untouched. Callers can therefore choose a tool first and switch the eraser off afterwards.
void CHouseComponentsGump::SetErase(bool on) {
  if (!erase) return;
  erase->state = on ? 1 : 0;
  erase->Redraw();
}

// Refreshes cells, child visibility and the whole bitmap from the current tab, page and design.
// FillCells has to run first, because the page arrows depend on pageCount and DrawCells on
// twoRows.
void CHouseComponentsGump::Rebuild() {
  FillCells();
  SetFloorButtons();
  if (alternate) alternate->visible = tab == kWallsTab ? 1 : 0;
  if (back) back->visible = (tab == kWallsTab || tab == kMiscTab) ? 1 : 0;
  for (CButtonGump* b : {pageBack, pageForward})
    if (b) b->visible = pageCount > 1 ? 1 : 0;

  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  // The frame is cleared because the strip is drawn with transparent pixels, through which the
  // previous tab's picture would otherwise remain. The layers then go from back to front:
  // backdrop, rule, cells, strip and counters.
  std::fill(frame->pixels.begin(), frame->pixels.end(), uint16_t(0));
  TileGumpArtInRect(kCellBackdrop.left, kCellBackdrop.top, kCellBackdrop.right - kCellBackdrop.left,
                    kCellBackdrop.bottom - kCellBackdrop.top, kCellBackdropArt, *frame, false);
  const bool stairs = tab == kStairsTab;
  if (stairs)
    TileGumpArtInRect(kStairsRule.left, kStairsRule.top, kStairsRule.right - kStairsRule.left,
                      kStairsRule.bottom - kStairsRule.top, kStairsRuleArt, *frame, false);
  for (HTMLBox* label : stairsLabels)
    if (label) label->visible = stairs ? 1 : 0;
  DrawCells(*frame);
  DrawStrip(*frame);
  DrawCounters(*frame);
  // The window's picture changed: it is composed over the world again.
  NoteFrameChange();
}

void CHouseComponentsGump::DrawStrip(Image16& frame) {
  auto art = [&frame](int32_t number, int32_t ax, int32_t ay) {
    DrawGumpArt(SpanCopyTransparent, number, ax, ay, frame.data(), frame.width, frame.height);
  };
  // Both end pieces are placed by the width of the four-floor one, so the strip's right end starts
  // at the same column for either house.
  const int32_t rightX = kWidth - 1 - GumpArtWidth(kFourFloorsEndArt);
  const int32_t leftWidth = GumpArtWidth(kLeftEndArt);
  const int32_t middleWidth = GumpArtWidth(kMiddleArt);
  // A missing middle art has width 0 and would make the loop endless. The last tile may run past
  // rightX; the end piece is drawn later and covers the overlap where its pixels are set.
  if (middleWidth > 0)
    for (int32_t mx = leftWidth; mx < rightX; mx += middleWidth) art(kMiddleArt, mx, 17);
  art(kLeftEndArt, 0, 17);
  art(Design().FloorCount() == 4 ? kFourFloorsEndArt : kThreeFloorsEndArt, rightX, 17);
  if (tab == kDoorsTab)
    for (int32_t i = 0; i < 8; ++i) art(kDoorArtFirst + i, kDoorArtPoints[i][0], kDoorArtPoints[i][1]);
  if (tab == kWallsTab || tab == kMiscTab) art(kSetBannerArt, 152, 0);
  if (tab == kWallsTab) art(kWallsBannerArt, 218, 4);
}

// Paints each filled cell's item centred in its place, cropped to the cell width and row height.
// Work is done per pixel so that zero pixels leave the backdrop visible and positions outside the
// frame are skipped.
void CHouseComponentsGump::DrawCells(Image16& frame) {
  const bool oneRow = !twoRows;
  // A two-row page keeps pictures to 58 rows in a height of 60, which leaves a gap at the stairs
  // rule and between the rows.
  const int32_t maxRows = oneRow ? 120 : 58;
  const int32_t rowHeight = oneRow ? 120 : 60;
  const bool convert = Use565();
  for (int32_t k = 0; k < kCells; ++k) {
    if (!cells[k]) continue;
    CellPicture picture;
    if (!DrawItemArt(uint16_t(cells[k]), &picture)) continue;
    int32_t left = picture.left, right = picture.right;
    if (right - left > kCellWidth) {
      if (oneRow && cells[k] == kRightCroppedGraphic)
        left = right - kCellWidth;
      else
        right = left + kCellWidth;
    }
    // Pictures that are too tall lose their lower part. In a two-row page one of 80 rows is cut to
    // 58 and starts 1 pixel below the row's top; one of 40 rows starts 10 below.
    const int32_t top = picture.top, bottom = std::min(picture.bottom, picture.top + maxRows);
    const int32_t w = right - left, h = bottom - top;
    // Cells run left to right, eight to a row: cell 10 is the third column of the second row.
    const int32_t cellX = kCellsLeft + kCellWidth * (k % 8);
    const int32_t cellY = k < 8 ? kCellsTop : kSecondRowTop;
    const int32_t dx = cellX + (kCellWidth - w) / 2 + 2;
    const int32_t dy = cellY + (rowHeight - h) / 2;
    for (int32_t row = 0; row < h; ++row) {
      const int32_t fy = dy + row;
      if (fy < 0 || fy >= frame.height) continue;
      for (int32_t col = 0; col < w; ++col) {
        const int32_t fx = dx + col;
        if (fx < 0 || fx >= frame.width) continue;
        const uint16_t p = picture.pixels.at(left + col, top + row);
        // Item pixels are in 15-bit form, so they are converted one by one when the display uses
        // 16-bit 565 colour.
        if (p) frame.pixels[size_t(fy) * size_t(frame.width) + size_t(fx)] = convert ? Pixel565(p) : p;
      }
    }
  }
}

void CHouseComponentsGump::DrawCounters(Image16& frame) {
  HouseDesignManager& design = Design();
  // The component count includes fixtures, so they are taken out before comparing with the
  // component limit; 120 components with 20 fixtures show as 100.
  const int32_t used = design.componentCount - design.fixtureCount;
  // Reaching the limit already changes the hue: with a maximum of 500, 499 is drawn normally and
  // 500 in the over-budget hue. The same holds for fixtures.
  componentsHue = used < design.MaxComponents() ? kCounterHue : kOverBudgetHue;
  fixturesHue = design.fixtureCount < design.MaxFixtures() ? kCounterHue : kOverBudgetHue;
  const ScreenRect clip{0, 0, frame.width, frame.height};
  char text[24];
  std::snprintf(text, sizeof text, "%d", used);
  int32_t w = 0, h = 0, base = 0;
  FontManager::CalcInfo(kCounterFont, text, &w, &h, &base);
  FontManager::Drawstring(kComponentsRight - w, kCounterBaseline, kCounterFont, componentsHue, text, frame.data(),
                          frame.width, clip);
  FontManager::Drawstring(kColonX, kCounterBaseline, kCounterFont, kCounterHue, ":", frame.data(), frame.width, clip);
  std::snprintf(text, sizeof text, "%d", design.fixtureCount);
  FontManager::Drawstring(kFixturesX, kCounterBaseline, kCounterFont, fixturesHue, text, frame.data(), frame.width,
                          clip);
  std::snprintf(text, sizeof text, "%d", design.DesignCost());
  FontManager::Drawstring(kCostX, kCounterBaseline, kCounterFont, kCounterHue, text, frame.data(), frame.width, clip);
}

void CHouseComponentsGump::Draw(const ScreenRect& dirty) {
  // The pointer is tested first because Design() dereferences it. Count changes made by the design
  // are picked up here, at the next draw, without the design having to call the window.
  if (g_HouseDesign && Design().CountsChanged()) Rebuild();
  CGump::Draw(dirty);
}

// Maps a point in window coordinates to a cell index, or -1 outside the cell area. A point exactly
// on a column boundary belongs to the column on its right. With two rows, y 95 is still the first
// row and y 96, where the stairs rule lies, the second, which adds 8.
int32_t CHouseComponentsGump::CellAt(int32_t px, int32_t py, bool twoRowPage) {
  if (px < kCellsLeft || px > kCellsRight || py < kCellsTop || py > kCellsBottom) return -1;
  int32_t column = 0;
  for (int32_t boundary = kCellsLeft + kCellWidth; boundary <= px; boundary += kCellWidth) ++column;
  if (twoRowPage && py > 95) column += 8;
  return column;
}

// A click on a category opens its sets, while a click on a piece makes it the selection and starts
// placing it. Empty cells do nothing, so the current tool and selection stay.
void CHouseComponentsGump::OnCellClick(int32_t px, int32_t py) {
  const int32_t cell = CellAt(px, py, twoRows != 0);
  if (cell < 0 || cell >= kCells) return;
  HouseDesignManager& design = Design();
  const uint32_t graphic = cells[cell];
  switch (tab) {
    case kWallCategoriesTab:
    case kMiscCategoriesTab: {
      const bool walls = tab == kWallCategoriesTab;
      if (!graphic) return;
      // A category without sets is not opened, as its page would be empty.
      if ((walls ? design.CountWallSets(cell) : design.CountMiscSets(cell)) <= 0) return;
      // The category and its page are set before ChangeTab, because the rebuild inside it reads
      // both. The page returns to 0 since the old number belonged to another category's sets.
      category = cell;
      *PageOf(walls ? kWallsTab : kMiscTab) = 0;
      ChangeTab(walls ? kWallsTab : kMiscTab);
      return;
    }
    case kWallsTab:
    case kFloorsTab:
    case kDoorsTab:
    case kMiscTab:
    case kTeleportersTab:
      if (!graphic) return;
      design.selected = int32_t(graphic);
      design.SetTool(tab == kWallsTab ? kToolWall : kToolPlace);
      design.StartPlacing();
      SetErase(false);
      return;
    case kStairsTab:
      if (!graphic) return;
      // On the stairs page the second row holds single pieces, placed by their own graphic. The
      // first row stands for whole staircases: there the cell's graphic is just a picture, and the
      // selection is the multi looked up from the cell and page.
      if (cell >= 8) {
        design.selected = int32_t(graphic);
        design.SetTool(kToolStairPiece);
        design.StartPlacing();
      } else {
        design.selected = design.GetStairMulti(cell, Page(kStairsTab));
        design.SetTool(kToolStairs);
        design.StartStairs();
      }
      SetErase(false);
      return;
    default:
      return;
  }
}

// Ends a running target, shows the tab at the page it was last left on, and hides the action
// buttons. The tab has to be set before Rebuild, which chooses cells and buttons by it.
void CHouseComponentsGump::ChangeTab(int32_t newTab) {
  pageCount = 0;
  std::fill(std::begin(cells), std::end(cells), 0u);
  tab = newTab;
  Design().StopTargeting();
  Rebuild();
  ShowActions(false);
  SetErase(false);
}

void CHouseComponentsGump::TurnPage(int32_t step) {
  int32_t* page = PageOf(tab);
  const int32_t count = SetCount();
  // Wraps in both directions. With 5 sets, page 4 plus 1 gives 0, and page 0 minus 1 gives -1,
  // which the added count turns into 4. The test for a positive count also prevents a division by
  // zero.
  if (page && tab != kMiscCategoriesTab && count > 0) *page = ((*page + step) % count + count) % count;
  Rebuild();
}

void CHouseComponentsGump::HouseComponentHook(int32_t operation) {
  HouseDesignManager& design = Design();
  switch (operation) {
    case kPageNext:
      TurnPage(1);
      return;
    case kPagePrev:
      TurnPage(-1);
      return;
    case kFloor1:
    case kFloor2:
    case kFloor3:
    case kFloor4:
      // Relies on the four floor operations being numbered upwards without gaps: kFloor1 gives 1
      // and kFloor4 gives 4.
      design.SelectFloor(operation - kFloor1 + 1);
      Rebuild();
      return;
    case kWallsTabOp:
      ChangeTab(kWallCategoriesTab);
      return;
    case kFloorsTabOp:
      ChangeTab(kFloorsTab);
      return;
    case kDoorsTabOp:
      ChangeTab(kDoorsTab);
      return;
    case kStairsTabOp:
      ChangeTab(kStairsTab);
      return;
    case kMiscTabOp:
      ChangeTab(kMiscCategoriesTab);
      return;
    case kTeleportersTabOp:
      ChangeTab(kTeleportersTab);
      return;
    case kPickTool:
      SetErase(false);
      design.SetTool(kToolPick);
      design.StartPicking();
      return;
    case kActionsTabOp:
      // ChangeTab is not used because it finishes by hiding the action buttons. Rebuild finds no
      // pieces for this tab, so the buttons appear over an empty backdrop.
      tab = kActionsTab;
      Rebuild();
      ShowActions(true);
      return;
    case kBack:
      // The back button is visible on the wall and miscellaneous set pages, so a tab other than
      // walls means the latter.
      ChangeTab(tab == kWallsTab ? kWallCategoriesTab : kMiscCategoriesTab);
      return;
    case kFloor4View:
    case kFloor3View:
    case kFloor2View:
    case kFloor1View:
      // The view operations are numbered the other way, floor 4 first: kFloor4View lies three
      // below kFloor1View and gives 4, while kFloor1View gives 1.
      design.CycleFloorView(kFloor1View - operation + 1);
      Rebuild();
      return;
    case kHelp:
      ContextHelpShowTopic(kComponentsHelpTopic, true);
      return;
    case kBackup:
      design.RequestBackup();
      return;
    case kCommit:
      design.RequestCommit();
      return;
    case kRestore:
      design.RequestRestore();
      return;
    case kSynch:
      design.RequestSynch();
      return;
    case kClear:
      design.RequestClear();
      return;
    case kRevert:
      design.RequestRevert();
      return;
    default:
      return;
  }
}

// Called by a toggle after its state has flipped, so the new state is read here. Switching the
// eraser off returns to the idle tool and ends its target; the alternate toggle refetches the wall
// pieces.
void CHouseComponentsGump::OnChildKey(CGump* child) {
  HouseDesignManager& design = Design();
  if (child == erase && erase) {
    if (erase->state) {
      design.SetTool(kToolErase);
      design.StartErasing();
    } else {
      design.SetTool(kToolIdle);
      design.StopTargeting();
    }
  } else if (child == alternate) {
    Rebuild();
  }
}

// Drops the selection and any running target but leaves tab and page alone, so the player can go
// on from the same page.
void CHouseComponentsGump::CancelTool() {
  HouseDesignManager& design = Design();
  design.selected = -1;
  design.SetTool(kToolIdle);
  design.StopTargeting();
  SetErase(false);
}

// Brings the window to the set of a piece picked from the house and makes that piece the current
// selection. An unknown kind returns before the window or the design is changed.
void CHouseComponentsGump::ShowPicked(int32_t graphic, int32_t kind, int32_t setCategory, int32_t id,
                                      bool alternateFlag) {
  int32_t newTab = kActionsTab;
  switch (kind) {
    case kPartWalls:
      newTab = kWallsTab;
      category = setCategory;
      if (alternate) {
        // Set before Rebuild, which asks for the wall pieces according to this toggle. OnChildKey
        // is not involved, so the page is not rebuilt twice.
        alternate->state = alternateFlag ? 1 : 0;
        alternate->Redraw();
      }
      break;
    case kPartFloors:
      newTab = kFloorsTab;
      break;
    case kPartDoors:
      newTab = kDoorsTab;
      break;
    case kPartStairs:
      newTab = kStairsTab;
      break;
    case kPartMisc:
      newTab = kMiscTab;
      category = setCategory;
      break;
    case kPartTeleporters:
      newTab = kTeleportersTab;
      break;
    default:
      return;
  }
  // The pick shows the set's own page, so the piece is there to pick again.
  if (int32_t* page = PageOf(newTab)) *page = id;
  tab = newTab;
  std::fill(std::begin(cells), std::end(cells), 0u);
  ShowActions(false);
  Rebuild();
  // For stairs the page is shown but nothing is selected: the player still chooses between a whole
  // staircase and a single piece.
  if (kind == kPartStairs) return;
  HouseDesignManager& design = Design();
  design.selected = graphic;
  design.SetTool(kind == kPartWalls ? kToolWall : kToolPlace);
  design.StartPlacing();
}

std::u16string& CHouseComponentsGump::GetTooltip(std::u16string& text, int32_t px, int32_t py) {
  if (Inside(kCountersTip, px, py)) {
    HouseDesignManager& design = Design();
    char arguments[32];
    // The localized text takes its arguments separated by tabs: first the component limit, then
    // the fixture limit. Digits, sign and tab are ASCII, so widening them one by one below is
    // exact.
    std::snprintf(arguments, sizeof arguments, "%d\t%d", design.MaxComponents(), design.MaxFixtures());
    std::u16string wide(arguments, arguments + std::char_traits<char>::length(arguments));
    UniString s;
    GetShownClilocString(s, kCountersTipText);
    ClilocFormatTabArgs(s, wide.c_str(), kCountersTipText);
    text = s.c_str() ? s.c_str() : u"";
    return text;
  }
  if (Inside(kCostTip, px, py)) {
    text = Cliloc(kCostTipText);
    return text;
  }
  return CGump::GetTooltip(text, px, py);
}

void CHouseComponentsGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  grabX = px;
  // The grab point is stored before the cell click is handled. A press on a cell both picks the
  // piece and starts a drag, so the window can be moved from there as well.
  grabY = py;
  dragging = 1;
  OnCellClick(px, py);
}

void CHouseComponentsGump::OnLButtonUp(int32_t, int32_t) {
  dragging = 0;
  // Capture is released just when this window holds it, so another gump's capture is left alone.
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void CHouseComponentsGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  // Closing the window ends the design through the destructor. No member may be used after this
  // line.
  delete this;
}

void CHouseComponentsGump::OnMouseMove(int32_t px, int32_t py) {
  // The pointer position is relative to the window, so its distance from the grab point is the
  // step still to be moved. Grabbed at (10, 10) with the pointer now at (14, 9), the window moves
  // by 4 and -1.
  if (dragging) Move(px - grabX, py - grabY, true, nullptr, true);
}

namespace {

// The design state's way to the window.
class ComponentsWindowSeams : public HouseWindowServices {
 public:
  void OpenWindow() override {
    int32_t x = 0, y = 0;
    CHouseComponentsGump::OpeningPlace(&x, &y);
    // The result is not kept because the constructor enters the window in g_window and in the gump
    // manager's list.
    new CHouseComponentsGump(x, y);
  }
  bool WindowOpen() override { return bool(g_window); }
  void DeleteWindow() override { delete g_window.get(); }
  void RebuildWindow() override {
    if (g_window) g_window->Rebuild();
  }
};

}  // namespace

void InstallHouseWindowServices() {
  // Static storage keeps the object alive after this function returns, as the slot stores its
  // address. A repeated call installs the same object again.
  static ComponentsWindowSeams seams;
  HouseWindowServicesSlot::Set(&seams);
}
