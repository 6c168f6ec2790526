// House customisation in the program a user runs, against the loopback
// shard, by injected input only: the house's design arrives when it comes
// into view; "design" opens the components window; a floor tile is placed
// (0xD7 6, the new design acknowledged with 0xD7 15), and a drag over three
// cells places three more; with a design at its
// budget a new tile is refused (the preview turns red, nothing is sent) while
// a replacement goes out; a wall on the west edge that does not rest east is
// refused; a staircase is placed (0xD7 13) and the second floor chosen
// (0xD7 18, the shard lifts the player); the eraser on a stair piece takes
// the whole staircase (0xD7 5); an unsupported lamp stops Commit with the
// rules' message, and once erased Commit goes out (0xD7 4); a floor's view
// cycles back to its first mode after seven clicks; Escape puts an armed
// piece down and leaves the window, sending no target cancel; the window's
// right click ends the design with one 0xD7 12, and so does "done" after a
// second "design", which the open paperdoll leaves and comes back after.
// Pictures of the screens stay beside the test program (pictures/house-*.bmp).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "gumps/ToggleControl.h"
#include "house/HouseComponentsGump.h"
#include "house/HouseDesignTools.h"
#include "house/HouseDesignManager.h"
#include "render/WorldPick.h"
#include "windows/GameAreaEdgeGump.h"
#include "windows/MapGump.h"
#include "tools/datakit/HouseKit.h"
#include "tools/shard/ShardHouse.h"
#include "world/MultiPreview.h"
#include "world/WorldLists.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 60000;

CHouseComponentsGump* Window() { return HouseComponentsWindow(); }

CDynamicObj* House() { return FindObjectBySerial(shard::kDemoHouse); }

// The encoded commands of one sub-command the shard received.
std::vector<Packet> Commands(const shard::Shard& s, uint16_t subCommand) {
  std::vector<Packet> out;
  for (const Packet& p : ReceivedOf(s, 0xD7))
    if (p.size() > 8 && U16At(p, 7) == subCommand) out.push_back(p);
  return out;
}

bool DesignRequested(const shard::Shard& s) {
  for (const Packet& p : ReceivedOf(s, 0xBF))
    if (p.size() == 9 && U16At(p, 3) == 0x1E && U32At(p, 5) == shard::kDemoHouse) return true;
  return false;
}

// A click on a point of the window.
bool ClickWindow(int32_t x, int32_t y) {
  CHouseComponentsGump* w = Window();
  if (!w) return false;
  ClickAt(w->x + x, w->y + y);
  return true;
}

// The window's child button's middle, clicked.
bool ClickChild(CGump* child) {
  if (!child || !child->visible) return false;
  ClickOn(child);
  return true;
}

// Whether a point of the game area shows the world (no window over it).
bool OnWorld(int32_t gx, int32_t gy) {
  CGump* g = CGumpManager::GetGumpAt(gx + g_Screen.viewOffsetX, gy + g_Screen.viewOffsetY, nullptr, false);
  return g && g->IsMapGump();
}

// A screen point over the world whose land, `lift` pixels below it, is the
// house's cell at offsets (dx, dy).
bool LiftedPointOf(int32_t dx, int32_t dy, int32_t lift, int32_t* x, int32_t* y) {
  CDynamicObj* house = House();
  if (!house) return false;
  for (int32_t gy = 0; gy < GetGameWindowHeight(); gy += 2)
    for (int32_t gx = 0; gx < GetGameWindowWidth(); gx += 2) {
      int32_t tx = -1, ty = -1;
      MouseManager::GetTileAt(gx, gy + lift, &tx, &ty);
      if (tx == house->x + dx && ty == house->y + dy && OnWorld(gx, gy)) {
        *x = gx + g_Screen.viewOffsetX;
        *y = gy + g_Screen.viewOffsetY;
        return true;
      }
    }
  return false;
}

// A screen point whose pointed cell (the pointer lifted as the designer
// lifts it) is the house's cell at offsets (dx, dy).
bool DesignPointOf(int32_t dx, int32_t dy, int32_t* x, int32_t* y) {
  return g_HouseDesign && LiftedPointOf(dx, dy, g_HouseDesign->PointerLift(), x, y);
}

bool PointAtCell(int32_t dx, int32_t dy) {
  int32_t x = 0, y = 0;
  if (!DesignPointOf(dx, dy, &x, &y)) return false;
  MovePointer(x, y);
  return true;
}

bool ClickCell(int32_t dx, int32_t dy) {
  int32_t x = 0, y = 0;
  if (!DesignPointOf(dx, dy, &x, &y)) return false;
  ClickAt(x, y);
  return true;
}

// A screen point on a component of the house as the world shows it.
bool ComponentPoint(const std::function<bool(const CObj*)>& wanted, int32_t* x, int32_t* y) {
  for (int32_t gy = 0; gy < GetGameWindowHeight(); gy += 2)
    for (int32_t gx = 0; gx < GetGameWindowWidth(); gx += 2) {
      CDrawItem* item = PickDrawItemAtScreenPoint(gx, gy, true);
      if (!item || !item->IsObj() || item->IsMobile() || !OnWorld(gx, gy)) continue;
      const CObj* o = static_cast<const CObj*>(item);
      if (!g_HouseDesign->IsHouseComponent(const_cast<CObj*>(o)) || !wanted(o)) continue;
      *x = gx + g_Screen.viewOffsetX;
      *y = gy + g_Screen.viewOffsetY;
      return true;
    }
  return false;
}

bool ClickComponent(const std::function<bool(const CObj*)>& wanted) {
  int32_t x = 0, y = 0;
  if (!ComponentPoint(wanted, &x, &y)) return false;
  ClickAt(x, y);
  return true;
}

// A screen point over the world where a piece at height z on the house's
// cell (dx, dy) is drawn: a piece stands 4 pixels higher for every unit of
// its height above the land under it.
bool PiecePointOf(int32_t dx, int32_t dy, int32_t z, int32_t* x, int32_t* y) {
  return House() && LiftedPointOf(dx, dy, 4 * (z - House()->z), x, y);
}

// The last place-piece command's x and y offsets.
bool LastPlacedAt(const shard::Shard& s, int32_t dx, int32_t dy) {
  const std::vector<Packet> placed = Commands(s, 6);
  if (placed.empty() || placed.back().size() < 24) return false;
  return int32_t(U32At(placed.back(), 15)) == dx && int32_t(U32At(placed.back(), 20)) == dy;
}

// Every visible control of the window, and the window, inside the game
// area and clear of the menu bar.
bool WindowWholeInGameArea() {
  CHouseComponentsGump* w = Window();
  if (!w) return false;
  const ScreenRect area{g_Screen.viewOffsetX, g_Screen.viewOffsetY, g_Screen.viewOffsetX + GetGameWindowWidth(),
                        g_Screen.viewOffsetY + GetGameWindowHeight()};
  const auto inside = [&](const ScreenRect& r) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
  };
  if (!inside(w->ScreenRectangle())) return false;
  for (CGump* c = w->firstChild; c; c = c->next)
    if (c->visible && !inside(c->ScreenRectangle())) return false;
  const CGump* bar = CGumpManager::menubarGump;
  return !bar || !bar->visible || w->y >= bar->y + bar->height;
}

// The first cell of the house in view, from the south-east, where the armed
// piece may go (what the program itself says of it).
bool ClickFirstAllowedCell() {
  CDynamicObj* house = House();
  for (int32_t dy = 4; dy >= -2; --dy)
    for (int32_t dx = 4; dx >= -2; --dx)
      if (g_HouseDesign->CanPlaceAt(house->x + dx, house->y + dy) && ClickCell(dx, dy)) return true;
  return false;
}

size_t StairPieces() {
  size_t n = 0;
  CDynamicObj* house = House();
  for (MultiComponentNode* c = house->multiComponents->head; c; c = c->next)
    n += g_HouseDesign->IsStairPiece(c->object->graphic);
  return n;
}

bool HasComponent(uint16_t graphic, int16_t x, int16_t y, int16_t z) {
  CDynamicObj* house = House();
  return house && house->multiComponents && house->multiComponents->find(x, y, z, graphic);
}

// The cell of the window's page that holds the graphic, clicked.
bool ClickCellOf(uint32_t graphic) {
  CHouseComponentsGump* w = Window();
  if (!w) return false;
  for (int32_t k = 0; k < CHouseComponentsGump::kCells; ++k)
    if (w->Cell(k) == graphic) {
      const int32_t y = k < 8 ? 40 : 110;
      return ClickWindow(CHouseComponentsGump::kCellsLeft + CHouseComponentsGump::kCellWidth * (k % 8) + 20, y);
    }
  return false;
}

// The first steps of a design: to the house (its design requested and in),
// "design" said, the floors tab, a floor tile taken.
std::vector<Step> StartDesignSteps(const shard::Shard& s) {
  auto walk = std::make_shared<std::optional<HeldWalk>>();
  const uint16_t tile = datakit::kKitFloorPiece;
  return {
      {"walk to the house",
       [walk] {
         *walk = ArrowWalk(plat::kKeyRight, 3);
         return true;
       },
       [walk, &s] {
         return (*walk)->Frame(g_Walk.sequence) && DesignRequested(s) && House() && House()->multiComponents;
       }},
      {"say design", [] { Say(u"design"); return true; },
       [] { return Window() && g_HouseDesign->IsDesignActive(); }},
      {"the floors tab", [] { return ClickChild(Window()->TabButton(CHouseComponentsGump::kFloorsTab)); },
       [] { return Window()->Tab() == CHouseComponentsGump::kFloorsTab; }},
      {"take a floor tile", [tile] { return ClickCellOf(tile); },
       [tile] { return g_HouseDesign->tool == kToolPlace && g_HouseDesign->selected == tile; }},
  };
}

// The pointer where a piece on the house's cell (dx, dy) of a floor is
// drawn: the preview stands on that cell at the floor's height, in the hue
// of an allowed piece; a click there builds the floor tile on that cell.
std::vector<Step> AimAndBuildSteps(const shard::Shard& s, const char* aimName, const char* buildName, int32_t dx,
                                   int32_t dy, int32_t floor) {
  struct Aim {
    int32_t x = 0, y = 0;
    size_t placed = 0;
  };
  auto aim = std::make_shared<Aim>();
  const int16_t z = int16_t(shard::FloorLowZ(floor));
  return {
      {aimName,
       [aim, dx, dy, z] {
         if (!PiecePointOf(dx, dy, House()->z + z, &aim->x, &aim->y)) return false;
         MovePointer(aim->x, aim->y);
         return true;
       },
       [dx, dy, z] {
         return g_MultiPreview && g_MultiPreview->Active() && g_MultiPreview->lastX == House()->x + dx &&
                g_MultiPreview->lastY == House()->y + dy && g_MultiPreview->lastZ == House()->z + z &&
                g_MultiPreview->List()->components[0].hue == housetools::kPreviewAllowedHue;
       }},
      {buildName,
       [aim, &s] {
         aim->placed = Commands(s, 6).size();
         ClickAt(aim->x, aim->y);
         return true;
       },
       [aim, &s, dx, dy, z] {
         return Commands(s, 6).size() == aim->placed + 1 && LastPlacedAt(s, dx, dy) &&
                HasComponent(datakit::kKitFloorPiece, int16_t(dx), int16_t(dy), z);
       }},
  };
}

class HouseRoad : public RoadFixture {
 protected:
  // The demo shard with the house, started.
  void StartHouseShard() { StartShard(HouseDemoOptions()); }
};

TEST_F(HouseRoad, AHouseIsDesignedPieceByPieceAndCommitted) {
  StartHouseShard();
  RoadPlayer player(shard_->loginPort(), "house-");
  player.HideMenubar();
  const shard::Shard& s = *shard_;
  const uint16_t tile = datakit::kKitFloorPiece;
  const int16_t floor1 = int16_t(shard::FloorLowZ(1));
  size_t placed = 0, acknowledged = 0;
  int32_t pressX = 0, pressY = 0;
  int views = 0;
  int32_t dollX = 0, dollY = 0;
  std::vector<Step> steps = StartDesignSteps(s);
  const std::vector<Step> rest = {
      {"place it inside the house",
       [&] {
         placed = Commands(s, 6).size();
         acknowledged = Commands(s, 15).size();
         return ClickCell(1, 1);
       },
       [&] {
         return Commands(s, 6).size() == placed + 1 && Commands(s, 15).size() > acknowledged &&
                HasComponent(tile, 1, 1, floor1) && PointAtCell(1, 1);
       }},
      // A drag places on every cell the pointer crosses while the button is
      // held: one piece per cell, three cells, three pieces.
      {"press on a cell",
       [&] {
         placed = Commands(s, 6).size();
         if (!DesignPointOf(2, 1, &pressX, &pressY)) return false;
         Button(plat::EventType::MouseDown, pressX, pressY);
         return true;
       },
       [&] { return Commands(s, 6).size() == placed + 1 && HasComponent(tile, 2, 1, floor1); }},
      // The first move beyond the click's slop only starts the drag, as a
      // hand's pointer passes through points on its way: down from the
      // press, the cell's top corner, it stays on the same cell.
      {"the drag begins", [&] { MovePointer(pressX, pressY + CMapGump::kClickSlop + 1); return true; },
       [&] { return Commands(s, 6).size() == placed + 1; }},
      {"drag to the next cell", [&] { return PointAtCell(3, 1); },
       [&] { return Commands(s, 6).size() == placed + 2 && HasComponent(tile, 3, 1, floor1); }},
      {"drag on to a third", [&] { return PointAtCell(4, 1); },
       [&] { return Commands(s, 6).size() == placed + 3 && HasComponent(tile, 4, 1, floor1); }},
      {"let go",
       [&] {
         int32_t x = 0, y = 0;
         if (!DesignPointOf(4, 1, &x, &y)) return false;
         Button(plat::EventType::MouseUp, x, y);
         return true;
       },
       [&] { return Commands(s, 6).size() == placed + 3; }},
      {"a design at its budget", [] { Say(u"full"); return true; },
       [] {
         return g_HouseDesign->componentCount - g_HouseDesign->fixtureCount == g_HouseDesign->MaxComponents() &&
                PointAtCell(2, 2);
       }},
      {"the preview is red over an empty cell", [] { return PointAtCell(1, 1); },
       [] { return g_MultiPreview && g_MultiPreview->List() && !g_MultiPreview->List()->components.empty() &&
                   g_MultiPreview->List()->components[0].hue == 38; }},
      {"a new tile is refused",
       [&] {
         placed = Commands(s, 6).size();
         return ClickCell(1, 1);
       },
       [&] { return Commands(s, 6).size() == placed && g_MultiPreview->List()->components[0].hue == 38; }},
      {"a replacement goes out",
       [&] {
         // Another tile of the set: the same piece on the same cell is not
         // sent again.
         if (g_HouseDesign->selected != tile + 1) {
           ClickCellOf(uint16_t(tile + 1));
           return false;
         }
         placed = Commands(s, 6).size();
         return ClickCell(1, 4);
       },
       [&] { return Commands(s, 6).size() == placed + 1; }},
      {"the actions page", [] { return ClickChild(Window()->ActionsButton()); },
       [] { return Window()->Tab() == CHouseComponentsGump::kActionsTab && Window()->ActionButton(4)->visible; }},
      {"clear the design", [] { return ClickChild(Window()->ActionButton(4)); },
       [&] { return Commands(s, 16).size() == 1 && g_HouseDesign->componentCount < 100; }},
      {"the walls tab", [] { return ClickChild(Window()->TabButton(CHouseComponentsGump::kWallCategoriesTab)); },
       [] { return Window()->Tab() == CHouseComponentsGump::kWallCategoriesTab; }},
      {"a wall set", [] { return ClickCellOf(Window()->Cell(0)); },
       [] { return Window()->Tab() == CHouseComponentsGump::kWallsTab; }},
      {"a wall that rests nowhere", [] { return ClickCellOf(uint16_t(datakit::kKitWallPiece + 4)); },
       [] { return g_HouseDesign->tool == kToolWall; }},
      {"refused on the west edge",
       [&] {
         placed = Commands(s, 6).size();
         return ClickCell(-3, 4);
       },
       [&] { return Commands(s, 6).size() == placed && g_MultiPreview->List()->components[0].hue == 38; }},
      {"the second floor", [] { return ClickChild(Window()->LargeFloorButton(2)); },
       [&] {
         return Commands(s, 18).size() == 1 && g_HouseDesign->CurrentFloor() == 2 &&
                !g_HouseDesign->placeholders.empty();
       }},
      {"the stairs tab", [] { return ClickChild(Window()->TabButton(CHouseComponentsGump::kStairsTab)); },
       [] { return Window()->Tab() == CHouseComponentsGump::kStairsTab && Window()->Cell(4) != 0; }},
      {"take a staircase", [] { return ClickWindow(CHouseComponentsGump::kCellsLeft + 4 * 47 + 20, 40); },
       [] { return g_HouseDesign->tool == kToolStairs; }},
      {"place the staircase", [] { return ClickFirstAllowedCell(); },
       [&] { return Commands(s, 13).size() == 1 && StairPieces() > 0; }},
      {"the eraser", [] { return ClickChild(Window()->EraseToggle()); },
       [] { return g_HouseDesign->tool == kToolErase; }},
      {"erase a stair piece",
       [] {
         int32_t low = 0, high = 0;
         g_HouseDesign->FloorZRange(-1, &low, &high);
         return ClickComponent([low, high](const CObj* o) {
           return g_HouseDesign->IsStairPiece(o->graphic) && o->z >= low && o->z <= high;
         });
       },
       [&] { return Commands(s, 5).size() == 1 && StairPieces() == 0; }},
      {"the misc tab", [] { return ClickChild(Window()->TabButton(CHouseComponentsGump::kMiscCategoriesTab)); },
       [] { return Window()->Tab() == CHouseComponentsGump::kMiscCategoriesTab; }},
      {"a misc set", [] { return ClickCellOf(Window()->Cell(0)); },
       [] { return Window()->Tab() == CHouseComponentsGump::kMiscTab; }},
      {"take a hanging lamp", [] { return ClickCellOf(uint16_t(datakit::kKitMiscPiece + 6)); },
       [] { return g_HouseDesign->tool == kToolPlace; }},
      {"hang it on nothing",
       [&] {
         placed = Commands(s, 6).size();
         return ClickCell(1, 1);
       },
       [&] { return Commands(s, 6).size() == placed + 1; }},
      {"commit is refused",
       [] {
         ClickChild(Window()->ActionsButton());
         return Window()->ActionButton(1)->visible && ClickChild(Window()->ActionButton(1));
       },
       [&] {
         return JournalHas("Illegal Object!") && JournalHas("House not legal, not committing!") &&
                Commands(s, 4).empty();
       }},
      {"erase the lamp",
       [] {
         if (!Window()->EraseOn()) ClickChild(Window()->EraseToggle());
         return ClickComponent([](const CObj* o) { return o->graphic == datakit::kKitMiscPiece + 6; });
       },
       [&] { return Commands(s, 5).size() == 2; }},
      {"commit", [] { return ClickChild(Window()->ActionButton(1)); }, [&] { return Commands(s, 4).size() == 1; }},
      {"cycle floor 1's view seven times",
       [&] {
         ClickChild(Window()->FloorViewButton(1));
         return ++views == 7;
       },
       [&] { return g_HouseDesign->GetFloorView(1) == 0 && Window()->FloorViewButton(1)->gumpArtId == 22318; }},
      {"arm a floor tile",
       [&] {
         ClickChild(Window()->TabButton(CHouseComponentsGump::kFloorsTab));
         return Window()->Tab() == CHouseComponentsGump::kFloorsTab && ClickCellOf(tile);
       },
       [&] { return g_HouseDesign->tool == kToolPlace && g_App.targeting; }},
      {"Escape puts it down", [] { PressKey(plat::kKeyEscape); return true; },
       [&] {
         return g_HouseDesign->tool == kToolIdle && !g_App.targeting && Window() &&
                ReceivedOf(s, 0x6C).empty();
       }},
      {"a right click on the window ends the design",
       [] {
         RightClickAt(Window()->x + 300, Window()->y + 24);
         return true;
       },
       [&] { return !Window() && Commands(s, 12).size() == 1; }},
      // The paperdoll, open when a design begins, steps aside for it and
      // comes back where it was when the design ends.
      OpenOwnPaperdollStep(),
      {"design again",
       [&] {
         CPaperdollGump* doll = FindPaperdoll(WorldLists::player);
         dollX = doll->x;
         dollY = doll->y;
         Say(u"design");
         return true;
       },
       [] { return Window() != nullptr && FindPaperdoll(WorldLists::player) == nullptr; }},
      {"done", [] { Say(u"done"); return true; },
       [&] {
         CPaperdollGump* doll = FindPaperdoll(WorldLists::player);
         return !Window() && Commands(s, 12).size() == 2 && doll && doll->x == dollX && doll->y == dollY;
       }},
  };
  steps.insert(steps.end(), rest.begin(), rest.end());
  StepRunner run(steps, "house-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  EXPECT_TRUE(shard_->Reports().empty());
  // Sub-command 12 went out once for each end of the design, and nothing
  // answered a target.
  EXPECT_EQ(Commands(s, 12).size(), 2u);
  EXPECT_TRUE(ReceivedOf(s, 0x6C).empty());
}

// The piece under the pointer stands where a click builds, on the first
// floor and on the second, with the game area moved away from the window's
// corner; choosing the second floor shows it at once, without a step. The
// components window opens whole in the game area, below the menu bar.
TEST_F(HouseRoad, ThePieceStandsWhereTheClickBuildsOnEveryFloor) {
  StartHouseShard();
  RoadPlayer player(shard_->loginPort(), "house-floors-");
  const shard::Shard& s = *shard_;
  constexpr int32_t kAreaX = 80, kAreaY = 60;
  int32_t grabX = 0, grabY = 0, moves = 0;
  uint8_t sequenceAtDesign = 0;
  std::vector<Step> steps = {
      // The window grows by the player's hand and the game area is pulled
      // by its lower edge away from the corner.
      {"a larger window",
       [] {
         plat::Event e;
         e.type = plat::EventType::Resize;
         e.width = 800;
         e.height = 600;
         plat::InjectEvent(e);
         return true;
       },
       [] { return g_Screen.gameAreaWidth == 800 && GameAreaEdgeGump::strips[GameAreaEdgeGump::kBottom]; }},
      {"the game area moved",
       [&] {
         const ScreenRect r = GameAreaEdgeGump::strips[GameAreaEdgeGump::kBottom]->ScreenRectangle();
         grabX = (r.left + r.right) / 2;
         grabY = (r.top + r.bottom) / 2;
         Button(plat::EventType::MouseDown, grabX, grabY);
         return true;
       },
       [&] {
         // The pointer is taken up before a frame is shown, not at every
         // frame: the hand lets go once the edge has followed it all the way,
         // as a person's does, or the release would come before the last
         // move was seen.
         const GameAreaEdgeGump* edge = GameAreaEdgeGump::strips[GameAreaEdgeGump::kBottom].get();
         const bool there = g_Screen.viewOffsetX == kAreaX && g_Screen.viewOffsetY == kAreaY;
         if (moves == 0 && !(edge && edge->dragging)) return false;
         if (moves < 8) {
           ++moves;
           plat::SetMousePosition(grabX + kAreaX * moves / 8, grabY + kAreaY * moves / 8);
           return false;
         }
         if (moves == 8) {
           if (!there) return false;
           ++moves;
           Button(plat::EventType::MouseUp, grabX + kAreaX, grabY + kAreaY);
           return false;
         }
         return there && edge && !edge->dragging;
       }},
  };
  const std::vector<Step> design = StartDesignSteps(s);
  steps.insert(steps.end(), design.begin(), design.end());
  steps.push_back({"the window whole in the game area", [&] {
                     sequenceAtDesign = g_Walk.sequence;
                     return true;
                   },
                   [] { return WindowWholeInGameArea(); }});
  for (const Step& step : AimAndBuildSteps(s, "a tile under the pointer on the first floor", "the click builds there",
                                           2, 2, 1))
    steps.push_back(step);
  // Chosen, the second floor shows at once, without a step: its markers,
  // the window's floor buttons, and the piece under the pointer aimed at it.
  steps.push_back({"the second floor", [] { return ClickChild(Window()->LargeFloorButton(2)); },
                   [&] {
                     if (Commands(s, 18).size() != 1 || g_HouseDesign->CurrentFloor() != 2) return false;
                     const int32_t markerZ = House()->z + shard::FloorLowZ(2);
                     bool shown = false;
                     for (const CDesignPreviewObj* p : g_HouseDesign->placeholders)
                       shown |= p->worldZ == markerZ && !p->notInWorld;
                     return shown && Window()->LargeFloorButton(2)->downArt == 22261 &&
                            g_Walk.sequence == sequenceAtDesign;
                   }});
  for (const Step& step : AimAndBuildSteps(s, "a tile under the pointer on the second floor",
                                           "the click builds on the second floor", 1, 2, 2))
    steps.push_back(step);
  steps.push_back({"done", [] { Say(u"done"); return true; }, [] { return !Window(); }});
  StepRunner run(steps, "house-floors-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  EXPECT_TRUE(shard_->Reports().empty());
}

}  // namespace
