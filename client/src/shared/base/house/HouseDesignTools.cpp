/*
 * Turns clicks and pointer moves of the design tools into changes of the designed house. A Start
 * method arms targeting with OnTarget as the callback, and OnTarget sends the click to placing,
 * stairs, erasing or picking by the selected tool. Placing and erasing send the server a request
 * and make the same change locally at once, through the state's AddComponent and RemoveComponent.
 * Between clicks OnPointerMove keeps the highlights in step with the pointer. Requests and
 * component records are relative to the house, while floor windows, highlights and CanPlaceAt use
 * world positions.
 */
#include "house/HouseDesignTools.h"

#include <algorithm>
#include <vector>

#include "app/App.h"
#include "app/Presentation.h"
#include "data/MultiLayouts.h"
#include "gumps/MouseManager.h"
#include "house/HouseComponentsGump.h"
#include "house/HouseDesignManager.h"
#include "house/HouseDesignPacket.h"
#include "house/HouseServices.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "render/WorldPick.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace housetools {
namespace {

// A range of heights with both ends included.
struct Window {
  int32_t low = 0, high = 0;
  bool Holds(int32_t z) const { return z >= low && z <= high; }
};

int32_t PlayerZ() { return WorldLists::player ? WorldLists::player->z : 0; }

uint32_t PlayerSerial() { return WorldLists::player ? WorldLists::player->serial() : g_App.playerSerial; }

void Send(uint16_t subCommand, const std::vector<int32_t>& values) {
  NetServicesSlot::Get().SendPacket(BuildEncodedCommand(PlayerSerial(), subCommand, values));
}

// The house's base z: read by the state when first needed.
int32_t BaseZ(HouseDesignManager& design, CDynamicObj* house) {
  int32_t low = 0, high = 0;
  // The answer is dropped; the call stands ahead of FloorZRange because ranges stay 0..0 until the
  // base z has been read.
  design.CurrentFloor();
  design.FloorZRange(0, &low, &high);
  if (design.baseZ == HouseDesignManager::kNoBaseZ && house) return house->z;
  return low;
}

Window FloorWindow(HouseDesignManager& design, int32_t floor) {
  Window w;
  design.FloorZRange(floor, &w.low, &w.high);
  return w;
}

// The erase tool reaches both lower floors from the ground: the first
// storey's pieces stand on the ground floor's walls.
Window EraseWindow(HouseDesignManager& design, CDynamicObj* house) {
  const int32_t floor = design.CurrentFloor();
  if (floor <= 1) {
    const int32_t base = BaseZ(design, house);
    // The range ends just under the second storey: with base 0 it covers 0 to 26, and the pieces
    // of the next storey start at 27.
    return {base, base + 26};
  }
  return FloorWindow(design, floor);
}

// The exact opposite of IsFlat, so a component is one or the other. Flat and tall pieces may share
// a cell and are replaced and erased separately.
bool IsTall(uint16_t graphic) { return GetItemTileData(graphic).height > 1; }

struct Footprint {
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool Holds(int32_t x, int32_t y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
};

// The staircase's layout bounds (kept as the layout gives them) moved to the
// cell.
bool StaircaseFootprint(int32_t multi, int32_t x, int32_t y, Footprint* out) {
  MultiBounds b;
  if (!GetMultiBounds(&b, multi, true)) return false;
  *out = {x + b.minX, y + b.minY, x + b.maxX, y + b.maxY};
  return true;
}

// Calls visit(node, world x, y, z) for every component of the house; stops
// when visit answers true.
template <class Visit>
void ForEachComponent(CDynamicObj* house, Visit visit) {
  if (!house || !house->multiComponents) return;
  // The next node is read after the visit, so a visitor that lets the walk go on must not change
  // the list. Nodes without an object are passed over, which lets visitors use n->object
  // unchecked.
  for (MultiComponentNode* n = house->multiComponents->head; n; n = n->next) {
    if (!n->object) continue;
    if (visit(n, house->x + n->x, house->y + n->y, house->z + n->z)) return;
  }
}

MultiDesignComponent RecordOf(const MultiComponentNode* n) {
  return MultiDesignComponent{n->object->graphic, n->object->hue, n->x, n->y, n->z};
}

// Removes, through the state, every component the test picks. Each removal
// changes the list, so the walk starts over; a component the state could
// not remove ends it rather than being found again forever.
template <class Picks>
void RemoveEvery(HouseDesignManager& design, CDynamicObj* house, Picks picks) {
  for (;;) {
    bool found = false;
    // A copy, because the node cannot be relied on once RemoveComponent has changed the list. The
    // removal waits until the walk is over.
    MultiDesignComponent victim;
    ForEachComponent(house, [&](MultiComponentNode* n, int32_t, int32_t, int32_t) {
      found = picks(n);
      if (found) victim = RecordOf(n);
      return found;
    });
    if (!found) return;
    const int32_t before = house->multiComponents->count();
    design.RemoveComponent(design.houseSerial, victim);
    if (!house->multiComponents || house->multiComponents->count() >= before) return;
  }
}

// A highlight is known by graphic and world position, so a second call for the same component
// changes the hue instead of adding an entry. The object is redrawn only when something changed.
void SetHighlight(HouseDesignManager& design, CObj* object, int32_t wx, int32_t wy, int32_t wz, int32_t hue) {
  auto& list = design.highlights;
  for (MultiDesignComponent& h : list)
    if (h.graphic == object->graphic && h.x == wx && h.y == wy && h.z == wz) {
      if (h.hue != hue) {
        h.hue = uint16_t(hue);
        CDrawItem::InvalidateRect(object);
      }
      return;
    }
  list.push_back(MultiDesignComponent{object->graphic, uint16_t(hue), int16_t(wx), int16_t(wy), int16_t(wz)});
  CDrawItem::InvalidateRect(object);
}

void DropHighlight(HouseDesignManager& design, CObj* object, int32_t wx, int32_t wy, int32_t wz) {
  auto& list = design.highlights;
  const auto gone = std::remove_if(list.begin(), list.end(), [&](const MultiDesignComponent& h) {
    return h.graphic == object->graphic && h.x == wx && h.y == wy && h.z == wz;
  });
  // Most calls find nothing to drop, as the pointer updates come here for each component that
  // should have no hue; leaving early avoids a redraw for each.
  if (gone == list.end()) return;
  list.erase(gone, list.end());
  CDrawItem::InvalidateRect(object);
}

// Fixtures are taken out of the count because they have a budget of their own. The test asks for
// room for one more piece: with a maximum of 1000, 999 passes and 1000 does not.
bool WithinBudget(HouseDesignManager& design) {
  return design.componentCount - design.fixtureCount < design.MaxComponents();
}

bool CanPlacePiece(HouseDesignManager& design, const HouseBounds& b, int32_t x, int32_t y) {
  // The house's last row is maxY - 1, since the bounds carry one extra row. That extra row, y
  // equal to maxY, is left to single staircase pieces.
  if (x < b.minX || x > b.maxX || y < b.minY || y > b.maxY - 1) return false;
  CDynamicObj* house = design.House();
  const int32_t playerZ = PlayerZ();
  const uint16_t piece = uint16_t(design.selected);
  // Only components at the player's own height are looked at. The walk runs to the end, so of
  // several flat or several tall pieces in the cell the last in list order is the one compared
  // below.
  bool onStairs = false;
  const MultiComponentNode* lastFlat = nullptr;
  const MultiComponentNode* lastOther = nullptr;
  ForEachComponent(house, [&](MultiComponentNode* n, int32_t wx, int32_t wy, int32_t wz) {
    if (wx != x || wy != y || wz != playerZ) return false;
    if (design.IsStairPiece(n->object->graphic)) onStairs = true;
    (IsFlat(n->object->graphic) ? lastFlat : lastOther) = n;
    return false;
  });
  if (onStairs) return false;
  const bool fixture = design.IsFixture(piece);
  const bool pieceFlat = SupportInfoTable::IsFlatOrSurface(piece);
  // The new piece would take the place of one like it, flat for flat or tall for tall and with the
  // same fixture state, so neither the budget nor the edge rules below are asked.
  if (lastFlat && pieceFlat && SupportInfoTable::IsFlatOrSurface(lastFlat->object->graphic) &&
      design.IsFixture(lastFlat->object->graphic) == fixture)
    return true;
  if (lastOther && !pieceFlat && !SupportInfoTable::IsFlatOrSurface(lastOther->object->graphic) &&
      design.IsFixture(lastOther->object->graphic) == fixture)
    return true;
  // A fixture is held to the fixture limit, one for every 20 components allowed: a house of 2000
  // components may have 100. Other pieces are held to the component budget.
  if (fixture ? design.fixtureCount >= design.MaxFixtures() : !WithinBudget(design)) return false;
  // The first column and the first row take only pieces that pass the matching lean test. The
  // corner lies on both edges, so it must be tested before either of them.
  if (x == b.minX && y == b.minY) return SupportInfoTable::LeansSouthEast(piece);
  if (x == b.minX) return SupportInfoTable::LeansEast(piece);
  if (y == b.minY) return SupportInfoTable::LeansSouth(piece);
  return true;
}

bool CanPlaceStaircase(HouseDesignManager& design, const HouseBounds& b, int32_t x, int32_t y) {
  const int32_t floor = design.CurrentFloor();
  // On the top floor there is no further floor for a staircase to lead to.
  if (floor == design.FloorCount()) return false;
  std::vector<MultiLayoutRecord> records;
  if (!MvizaRenager::getMultiComponents(design.selected, &records)) return false;
  const int32_t n = int32_t(records.size());
  // One is taken off because the first layout record is not a component. With 990 used and a
  // maximum of 1000, a layout of 10 records reaches 999 and passes, while 11 records reach 1000
  // and are refused.
  if (design.componentCount - design.fixtureCount + n - 1 >= design.MaxComponents()) return false;
  Footprint f;
  if (!StaircaseFootprint(design.selected, x, y, &f)) return false;
  // The strict comparisons at the low side keep the staircase off the first column and row; the
  // one at maxY keeps it out of the extra row.
  if (!(b.minX < f.minX && b.minY < f.minY && f.maxX <= b.maxX && f.maxY < b.maxY)) return false;
  Window w = FloorWindow(design, floor);
  // A staircase rises into the floor above, so tall pieces there block it as well. Flat ones do
  // not, since ReplaceAndAdd removes them.
  w.high += 20;
  bool blocked = false;
  ForEachComponent(design.House(), [&](MultiComponentNode* node, int32_t wx, int32_t wy, int32_t wz) {
    blocked = f.Holds(wx, wy) && w.Holds(wz) && IsTall(node->object->graphic);
    return blocked;
  });
  return !blocked;
}

bool CanPlaceStairPiece(HouseDesignManager& design, const HouseBounds& b, int32_t x, int32_t y) {
  const int32_t floor = design.CurrentFloor();
  // Single pieces go only into the extra row past the house's last one, from the second column on,
  // and only while the player is on the ground or the first floor.
  return b.minX < x && x <= b.maxX && y == b.maxY && (floor == 0 || floor == 1) && WithinBudget(design);
}

}  // namespace

bool IsFlat(uint16_t graphic) { return GetItemTileData(graphic).height <= 1; }

bool PointedCell(HouseDesignManager& design, int32_t* x, int32_t* y) {
  int32_t px = 0, py = 0;
  MouseManager::GetHotspotPosition(&px, &py);
  // The lift moves the looked-up point down the screen to the land cell beneath a piece drawn at
  // the placement height. For a height 7 units above the base that is 28 pixels.
  MouseManager::GetTileAt(px - g_Screen.viewOffsetX, py - g_Screen.viewOffsetY + design.PointerLift(), x, y);
  return *x != -1;
}

// Takes world positions and returns the first match in list order. The graphic counts only with
// sameGraphic set. The object belongs to the house, so do not keep the pointer across a removal.
CObj* FindComponentAt(HouseDesignManager& design, int32_t x, int32_t y, int32_t z, bool sameGraphic,
                      uint16_t graphic, bool tall) {
  CObj* found = nullptr;
  ForEachComponent(design.House(), [&](MultiComponentNode* n, int32_t wx, int32_t wy, int32_t wz) {
    if (wx != x || wy != y || wz != z) return false;
    if (sameGraphic && n->object->graphic != graphic) return false;
    if (tall && !IsTall(n->object->graphic)) return false;
    found = n->object.get();
    return true;
  });
  return found;
}

void ReplaceAndAdd(HouseDesignManager& design, CDynamicObj* house, int32_t x, int32_t y, int32_t z,
                   uint16_t graphic, uint16_t hue, int32_t window) {
  const bool staircase = design.tool == kToolStairs;
  // The staircase tool clears flat pieces whatever graphic is being added. Going by the graphic
  // would let a tall step remove the block placed just before it in the same cell.
  const bool flat = staircase || IsFlat(graphic);
  if (staircase) window += 20;
  // The window counts from z and leaves out its end: with z 7, a window of 20 clears 7 to 26, and
  // the 20 added for a staircase takes it to 46.
  RemoveEvery(design, house, [&](const MultiComponentNode* n) {
    return n->x == x && n->y == y && n->z >= z && n->z <= z + window - 1 && IsFlat(n->object->graphic) == flat;
  });
  design.AddComponent(design.houseSerial,
                      MultiDesignComponent{graphic, hue, int16_t(x), int16_t(y), int16_t(z)});
}

void PlacePieceAt(HouseDesignManager& design, CDynamicObj* house, int32_t x, int32_t y) {
  const HouseTool tool = design.tool;
  // Targeting is armed again before the cell is checked, so a refused click also leaves the tool
  // ready for the next one.
  if (design.selected != -1 &&
      (tool == kToolPlace || tool == kToolWall ||
       tool == kToolStairPiece))
    design.StartPlacing();
  if (!design.CanPlaceAt(x, y)) {
    // Arming has just cleared the highlights, so they are rebuilt even though the pointer may
    // still be on the same cell.
    UpdatePlacementHighlightsAt(design, house, x, y, true);
    return;
  }
  const int32_t z = design.PlacementZ() - house->z;
  const int32_t ox = x - house->x, oy = y - house->y;
  const uint16_t graphic = uint16_t(design.selected);
  // The same piece is already there; stopping here avoids both a request and a removal followed by
  // an identical addition.
  if (house->multiComponents && house->multiComponents->find(ox, oy, z, graphic)) return;
  Send(HouseDesignManager::kCommandPlace, {graphic, ox, oy});
  ReplaceAndAdd(design, house, ox, oy, z, graphic, 0, kPlaceWindow);
  house->MoveMultiComponents(house->x, house->y, house->z);
}

// The position is relative to the house. ReplaceAndAdd reads the selected tool, so the staircase
// tool must still be set for the taller window and the flat-only clearing to apply.
void PlaceMultiLocally(HouseDesignManager& design, int32_t multi, int32_t x, int32_t y, int32_t z) {
  if (!design.IsDesignActive()) return;
  CDynamicObj* house = design.House();
  std::vector<MultiLayoutRecord> records;
  if (!house || !MvizaRenager::getMultiComponents(multi, &records)) return;
  // The layout's first record is the multi itself, not a component.
  for (size_t i = 1; i < records.size(); ++i) {
    const MultiLayoutRecord& r = records[i];
    ReplaceAndAdd(design, house, x + r.x, y + r.y, z + r.z, r.graphic, 0, kPlaceWindow);
  }
}

void PlaceStairsAt(HouseDesignManager& design, CDynamicObj* house, int32_t x, int32_t y) {
  if (design.selected != -1 && design.tool == kToolStairs) design.StartStairs();
  if (!design.CanPlaceAt(x, y)) {
    UpdatePlacementHighlightsAt(design, house, x, y, true);
    return;
  }
  int32_t low = 0, high = 0;
  design.FloorZRange(-1, &low, &high);
  // The staircase stands on the current floor's lowest height, made relative to the house: a floor
  // low of 12 in a house at z 5 gives 7.
  const int32_t ox = x - house->x, oy = y - house->y, oz = low - house->z;
  // The request names the multi as a whole; only the local copy is built up piece by piece.
  Send(HouseDesignManager::kCommandStairs, {design.selected, ox, oy});
  PlaceMultiLocally(design, design.selected, ox, oy, oz);
}

void RemoveTallAt(HouseDesignManager& design, CDynamicObj* house, int32_t x, int32_t y) {
  int32_t low = 0, high = 0;
  design.FloorZRange(-1, &low, &high);
  // Component records are relative to the house while the floor range is in world heights, so the
  // range is shifted before the comparison.
  low -= house->z;
  high -= house->z;
  RemoveEvery(design, house, [&](const MultiComponentNode* n) {
    return n->x == x && n->y == y && n->z >= low && n->z <= high && IsTall(n->object->graphic);
  });
}

// Works from a copy of the erased piece, which is already gone. It finds which way the staircase
// runs and where its lowest cell is, then clears the tall pieces along the whole run.
void RemoveStaircase(HouseDesignManager& design, CDynamicObj* house, const MultiDesignComponent& erased) {
  int32_t kind = design.StairKind(erased.graphic);
  if (kind < 0) return;
  const int32_t floor = design.CurrentFloor();
  int32_t low = 0, high = 0;
  design.FloorZRange(floor, &low, &high);
  const int32_t px = house->x + erased.x, py = house->y + erased.y;
  int32_t pz = house->z + erased.z;
  int32_t steps = (pz - low) / kStepHeight;
  // A block is the filling under a step: the piece above it tells which
  // way the staircase runs.
  while (kind == 0 && steps < kMaxBlockSteps) {
    // Each pass looks one step higher in the same cell and counts it, so a block on the floor with
    // a step right above it ends with steps 1 and that step's direction. If no staircase piece
    // lies above, nothing more is removed.
    pz += kStepHeight;
    ++steps;
    CObj* above = FindComponentAt(design, px, py, pz, false, 0, true);
    if (!above || !design.IsStairPiece(above->graphic)) return;
    kind = design.StairKind(above->graphic);
  }
  // Still 0 when the climb reached its limit, or -1 when the piece above has no known direction;
  // either way the run cannot be located.
  if (kind <= 0) return;
  int32_t x = erased.x, y = erased.y, dx = 0, dy = 0;
  // The height in steps tells how far the piece is from the bottom cell. For kind 1 erased at y 4
  // with 2 steps, the walk starts at y 6 and goes 6, 5, 4 and on.
  switch (kind) {
    case 1:
      y += steps, dy = -1;
      break;
    case 3:
      y -= steps, dy = 1;
      break;
    case 2:
      x -= steps, dx = 1;
      break;
    default:
      x += steps, dx = -1;
      break;
  }
  for (int32_t i = 0; i < kStaircaseRun; ++i, x += dx, y += dy) {
    RemoveTallAt(design, house, x, y);
    // Placing a staircase removed the flat pieces in its cells, so on the first floor each cleared
    // cell gets its fill back.
    if (floor == 1)
      design.AddComponent(design.houseSerial, MultiDesignComponent{kFirstFloorFill, 0, int16_t(x), int16_t(y),
                                                                    int16_t(low - house->z)});
  }
}

void ErasePiece(HouseDesignManager& design, CDynamicObj* house, CDrawItem* clicked) {
  if (!clicked || !clicked->IsObj() || clicked->IsLand() || clicked->IsMobile()) return;
  // Armed again before the click is judged, so clicking something that cannot be erased does not
  // end the tool.
  if (design.tool == kToolErase) design.StartErasing();
  CObj* object = static_cast<CObj*>(clicked);
  if (!EraseWindow(design, house).Holds(object->z) || !design.IsHouseComponent(object)) return;
  // The object goes with its removal: keep what is needed of it.
  const MultiDesignComponent record{object->graphic, object->hue, int16_t(object->x - house->x),
                                    int16_t(object->y - house->y), int16_t(object->z - house->z)};
  const int32_t worldY = object->y;
  Send(HouseDesignManager::kCommandErase, {record.graphic, record.x, record.y, record.z});
  design.RemoveComponent(design.houseSerial, record);
  const int32_t floor = design.CurrentFloor();
  if (design.IsStairPiece(record.graphic)) {
    HouseBounds b;
    // Pieces in the extra row were placed one at a time, so from the two lower floors only the
    // clicked one goes. Elsewhere a staircase piece takes its whole run with it.
    const bool singlePieceRow = design.GetHouseBounds(&b) && worldY == b.maxY;
    if (!((floor == 0 || floor == 1) && singlePieceRow)) RemoveStaircase(design, house, record);
  }
  // Erasing a flat piece of the first floor puts the fill in its place, so no hole is left in that
  // storey.
  if (floor == 1 && IsFlat(record.graphic))
    design.AddComponent(design.houseSerial, MultiDesignComponent{kFirstFloorFill, 0, record.x, record.y, record.z});
}

int32_t HighlightHue(const HouseDesignManager& design, const CObj* component) {
  for (const MultiDesignComponent& h : design.highlights)
    if (h.graphic == component->graphic && h.x == component->x && h.y == component->y && h.z == component->z)
      return h.hue;
  return -1;
}

void UpdatePlacementHighlightsAt(HouseDesignManager& design, CDynamicObj* house, int32_t x, int32_t y,
                                 bool forced) {
  // Pointer moves within one cell change nothing; forced is for callers that have cleared the
  // highlights or need them redone.
  if (x == design.lastPointerX && y == design.lastPointerY && !forced) return;
  design.lastPointerX = x;
  design.lastPointerY = y;
  const HouseTool tool = design.tool;
  const int32_t floor = design.CurrentFloor();
  // On the first floor a single staircase piece is still built at ground height, so the pieces it
  // would replace are sought on floor 0.
  Window w = FloorWindow(design, tool == kToolStairPiece && floor == 1 ? 0 : -1);
  if (tool == kToolStairs) w.high += 20;
  const uint16_t piece = uint16_t(design.selected);
  Footprint f;
  const bool staircase = tool == kToolStairs && StaircaseFootprint(design.selected, x, y, &f);
  ForEachComponent(house, [&](MultiComponentNode* n, int32_t wx, int32_t wy, int32_t wz) {
    CObj* object = n->object.get();
    int32_t hue = -1;
    if (tool == kToolStairs) {
      // Tall pieces under the staircase stop it and flat ones would be cleared, the same split
      // that CanPlaceStaircase and ReplaceAndAdd make.
      if (staircase && f.Holds(wx, wy) && w.Holds(wz)) hue = IsTall(object->graphic) ? kBlockingHue : kReplacedHue;
    } else if (!IsFlat(object->graphic) && !IsFlat(piece) && wx == x && wy == y && w.Holds(wz) &&
               object->graphic != piece) {
      hue = kReplacedHue;
    }
    // Each component is either set or dropped, so the marks left by the previous cell go in the
    // same walk.
    if (hue >= 0)
      SetHighlight(design, object, wx, wy, wz, hue);
    else
      DropHighlight(design, object, wx, wy, wz);
    return false;
  });
  // The preview takes its hue from the same test a click goes through, so what it shows agrees
  // with what a click there would do.
  if (g_MultiPreview && g_MultiPreview->Active())
    g_MultiPreview->SetHue(design.CanPlaceAt(x, y) ? kPreviewAllowedHue : kPreviewRefusedHue);
}

void UpdateEraseHighlightOn(HouseDesignManager& design, CDynamicObj* house, CDrawItem* pointed, bool forced) {
  if (pointed == design.lastPointed && !forced) return;
  design.lastPointed = pointed;
  const Window w = EraseWindow(design, house);
  CObj* target = nullptr;
  if (pointed && pointed->IsObj() && !pointed->IsLand() && !pointed->IsMobile()) {
    CObj* object = static_cast<CObj*>(pointed);
    if (w.Holds(object->z) && design.IsHouseComponent(object)) target = object;
  }
  // With no target, which includes pointing at land, a mobile or a piece outside the window, this
  // walk just drops the old highlight.
  ForEachComponent(house, [&](MultiComponentNode* n, int32_t wx, int32_t wy, int32_t wz) {
    if (n->object == target)
      SetHighlight(design, n->object.get(), wx, wy, wz, kBlockingHue);
    else
      DropHighlight(design, n->object.get(), wx, wy, wz);
    return false;
  });
}

}  // namespace housetools

using namespace housetools;

namespace {

// Arming: any targeting ends, the designer's own target begins.
void Arm(HouseDesignManager& design) {
  EndTargeting();
  g_App.targetKind = 0;
  design.highlights.clear();
  BeginTargeting();
  g_App.pendingTarget = 0;
  g_App.targetCallback = &HouseDesignManager::OnTarget;
  // Forgetting the last cell and object makes the next pointer update run in full even if the
  // pointer has not moved.
  design.lastPointerX = design.lastPointerY = -1;
  design.lastPointed = nullptr;
}

}  // namespace

void HouseDesignManager::StartPlacing() {
  Arm(*this);
  // Targeting is armed even when there is nothing to preview.
  if (!g_MultiPreview || selected <= 0) return;
  PreviewListRecord record;
  record.graphic = selected;
  g_MultiPreview->LoadFromList({record}, 0, 0, 0);
}

void HouseDesignManager::StartStairs() {
  Arm(*this);
  // For this tool the selection is a multi number, not a graphic, so the preview loads a whole
  // layout.
  if (g_MultiPreview && selected > 0) g_MultiPreview->LoadFromMulti(selected, 0, 0, 0);
}

void HouseDesignManager::StartErasing() { Arm(*this); }

void HouseDesignManager::StartPicking() { Arm(*this); }

void HouseDesignManager::StopTargeting() {
  EndTargeting();
  g_App.targetKind = 0;
  highlights.clear();
}

// A static function, since the target callback is a plain pointer; it reaches the state through
// the global, which is null outside the program's running time.
void HouseDesignManager::OnTarget(CDrawItem* picked) {
  if (!g_HouseDesign) return;
  HouseDesignManager& design = *g_HouseDesign;
  if (design.houseSerial == 0) return;
  CDynamicObj* house = design.House();
  if (!house) {
    // The house is gone from the world. Clearing the serial makes later clicks and pointer moves
    // stop at their first check.
    design.houseSerial = 0;
    return;
  }
  int32_t x = -1, y = -1;
  switch (design.tool) {
    case kToolPlace:
    case kToolWall:
    case kToolStairPiece:
      PointedCell(design, &x, &y);
      PlacePieceAt(design, house, x, y);
      return;
    case kToolErase:
      ErasePiece(design, house, picked);
      return;
    case kToolStairs:
      PointedCell(design, &x, &y);
      PlaceStairsAt(design, house, x, y);
      return;
    // Changes nothing in the house. The object need not belong to it: a graphic found in one of
    // the part lists is enough to open its page.
    case kToolPick: {
      if (!picked || !picked->IsObj() || picked->IsLand()) return;
      HousePartKind kind = kPartWalls;
      int32_t category = 0, id = 0;
      bool alternate = false;
      const uint16_t graphic = static_cast<CObj*>(picked)->graphic;
      if (design.FindPartOfGraphic(graphic, &kind, &category, &id, &alternate))
        if (CHouseComponentsGump* window = HouseComponentsWindow())
          window->ShowPicked(graphic, kind, category, id, alternate);
      return;
    }
    default:
      return;
  }
}

// Used by clicks as well as the preview hue, so a new placement rule belongs here or in the three
// checks below. Tools that place nothing are refused.
bool HouseDesignManager::CanPlaceAt(int32_t x, int32_t y) {
  HouseBounds b;
  if (!GetHouseBounds(&b)) return false;
  switch (tool) {
    case kToolPlace:
    case kToolWall:
      return CanPlacePiece(*this, b, x, y);
    case kToolStairs:
      return CanPlaceStaircase(*this, b, x, y);
    case kToolStairPiece:
      return CanPlaceStairPiece(*this, b, x, y);
    default:
      return false;
  }
}

void HouseDesignManager::OnPointerMove(bool forced) {
  if (houseSerial == 0) return;
  CDynamicObj* house = House();
  if (!house || !house->multiComponents) return;
  if (IsPlacingTool(tool)) {
    int32_t x = -1, y = -1;
    PointedCell(*this, &x, &y);
    UpdatePlacementHighlightsAt(*this, house, x, y, forced);
  } else if (tool == kToolErase) {
    int32_t px = 0, py = 0;
    MouseManager::GetHotspotPosition(&px, &py);
    // Erasing picks the drawn object under the pointer rather than a land cell, so no pointer lift
    // is added.
    UpdateEraseHighlightOn(*this, house, PickDrawItemAtScreenPoint(px - g_Screen.viewOffsetX,
                                                                    py - g_Screen.viewOffsetY, true),
                           false);
  }
}

// Reports placing tools only; with the erase or pick tool selected, or no design in progress, the
// answer is kToolNone.
HouseTool DesignToolMode() {
  if (!g_HouseDesign || !IsPlacingTool(g_HouseDesign->tool) || !g_HouseDesign->IsDesignActive()) return kToolNone;
  return g_HouseDesign->tool;
}
