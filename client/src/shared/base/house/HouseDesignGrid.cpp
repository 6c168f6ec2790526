/*
 * Judges whether a house design stands up, cell by cell and floor by floor. Pieces enter through
 * AddComponent, which sorts them into a floor and an object slot per cell. Evaluate then works out
 * what holds each piece, and CheckHouseLegal, Validate and IsLegal only read the verdicts it left,
 * so it has to run after the pieces change and before anyone asks. The rules for single graphics
 * come from a support table parsed from a text file, which all grids share and each new grid
 * reloads.
 */
#include "house/HouseDesignGrid.h"

#include <vector>

#include "app/MemoryManager.h"
#include "comm/CommServices.h"
#include "house/HousePartLists.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

constexpr int kSupportHeaderLines = 2;
// The first integer is the graphic and the other 14 are flags, which is why the flag order below
// has one entry fewer.
constexpr int kSupportIntegers = 15;

// Where the row's integers 2 to 15 go among the flags.
constexpr SupportInfo::Flag kFlagOfInteger[kSupportIntegers - 1] = {
    SupportInfo::kReserved,   SupportInfo::kStandable, SupportInfo::kNorthA,          SupportInfo::kNorthB,
    SupportInfo::kEastA,      SupportInfo::kEastB,     SupportInfo::kSouthA,          SupportInfo::kSouthB,
    SupportInfo::kWestA,      SupportInfo::kWestB,     SupportInfo::kBearsFloorAbove, SupportInfo::kRestsEast,
    SupportInfo::kRestsSouth, SupportInfo::kRestsSouthEast,
};

// A row: one word of at most 31 characters, then exactly 15 integers.
bool ParseSupportRow(const char* line, uint16_t* graphic, SupportInfo* info) {
  const char* p = line;
  while (IsRowBlank(*p)) ++p;
  const char* name = p;
  while (*p && !IsRowBlank(*p)) ++p;
  // A row of nothing but blanks ends here, since its name is empty.
  if (p == name || size_t(p - name) > SupportInfoTable::kMaxNameLength) return false;
  int32_t v[kSupportIntegers];
  if (!ReadRowIntegers(p, v, kSupportIntegers)) return false;
  // Checked before narrowing: 65536 would otherwise wrap to graphic 0, which stands for an empty
  // slot.
  if (v[0] < 0 || v[0] > 0xFFFF) return false;
  *graphic = uint16_t(v[0]);
  *info = SupportInfo{};
  // Any value but 0 sets the flag. The third integer, v[2], takes entry 1 of the order and so
  // becomes kStandable.
  for (int i = 1; i < kSupportIntegers; ++i) info->flags[kFlagOfInteger[i - 1]] = v[i] != 0;
  return true;
}

}  // namespace

std::map<uint16_t, SupportInfo>& SupportInfoTable::Table() {
  static std::map<uint16_t, SupportInfo> table;
  return table;
}

// Replaces the whole table. Rows that don't parse are skipped without stopping the load.
void SupportInfoTable::LoadText(const char* text, size_t size) {
  Table().clear();
  int lineNumber = 0;
  ForEachPartLine(text, size, [&](const char* line) {
    if (++lineNumber <= kSupportHeaderLines) return;
    uint16_t graphic = 0;
    SupportInfo info;
    // The first row of a graphic is the one that counts.
    if (ParseSupportRow(line, &graphic, &info)) Table().emplace(graphic, info);
  });
}

void SupportInfoTable::LoadSupportInfo() {
  std::vector<char> text;
  if (!ReadPartFile(kFileName, &text)) {
    // With an empty table no graphic has a flag, so every object in a design turns out illegal,
    // while floors on the ground storey can still pass.
    Table().clear();
    return;
  }
  LoadText(text.data(), text.size());
}

// The pointer leads into the shared table and dies at the next load, which building another
// HouseDesignGrid triggers. Don't keep it.
const SupportInfo* SupportInfoTable::Find(uint16_t graphic) {
  auto it = Table().find(graphic);
  return it == Table().end() ? nullptr : &it->second;
}

size_t SupportInfoTable::Count() { return Table().size(); }

bool SupportInfoTable::FlagOf(uint16_t graphic, SupportInfo::Flag flag) {
  if (graphic == 0) return false;
  const SupportInfo* info = Find(graphic);
  return info && info->Has(flag);
}

// Matches the split in AddComponent: what passes here was stored in the floor slot, the rest in
// the object slot.
bool SupportInfoTable::IsFlatOrSurface(uint16_t graphic) {
  const ItemTileData& t = GetItemTileData(graphic);
  return t.height <= 1 || (t.flags & kTileFlagSurface);
}

bool SupportInfoTable::LeansEast(uint16_t graphic) { return FlagOf(graphic, SupportInfo::kRestsEast); }
bool SupportInfoTable::LeansSouth(uint16_t graphic) { return FlagOf(graphic, SupportInfo::kRestsSouth); }
bool SupportInfoTable::LeansSouthEast(uint16_t graphic) { return FlagOf(graphic, SupportInfo::kRestsSouthEast); }
bool SupportInfoTable::Standable(uint16_t graphic) { return FlagOf(graphic, SupportInfo::kStandable); }
bool SupportInfoTable::BearsFloorAbove(uint16_t graphic) { return FlagOf(graphic, SupportInfo::kBearsFloorAbove); }

// dx and dy lead from the graphic to its neighbour. Facing sides have to carry the same letter:
// for a neighbour to the east (1, 0), EastA here needs WestA there, or EastB needs WestB.
// Diagonals, empty slots and graphics without a row don't attach.
bool SupportInfoTable::Attaches(uint16_t graphic, uint16_t neighbour, int32_t dx, int32_t dy) {
  const SupportInfo* own = graphic ? Find(graphic) : nullptr;
  const SupportInfo* other = neighbour ? Find(neighbour) : nullptr;
  if (!own || !other) return false;
  using F = SupportInfo;
  auto pair = [&](F::Flag a, F::Flag b, F::Flag c, F::Flag d) {
    return (own->Has(a) && other->Has(b)) || (own->Has(c) && other->Has(d));
  };
  if (dx == -1 && dy == 0) return pair(F::kWestA, F::kEastA, F::kWestB, F::kEastB);
  if (dx == 1 && dy == 0) return pair(F::kEastA, F::kWestA, F::kEastB, F::kWestB);
  if (dx == 0 && dy == -1) return pair(F::kNorthA, F::kSouthA, F::kNorthB, F::kSouthB);
  if (dx == 0 && dy == 1) return pair(F::kSouthA, F::kNorthA, F::kSouthB, F::kNorthB);
  return false;
}

// The bounds are world coordinates and both ends count: x0 = 100 and x1 = 106 give a width of 7.
HouseDesignGrid::HouseDesignGrid(int32_t hx, int32_t hy, int32_t hz, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                                 int32_t floors)
    : width(x1 - x0 + 1),
      depth(y1 - y0 + 1),
      floorCount(floors),
      houseX(hx),
      houseY(hy),
      houseZ(hz),
      minX(x0),
      maxX(x1),
      minY(y0),
      maxY(y1) {
  SupportInfoTable::LoadSupportInfo();
}

// The passes of Evaluate index cells by width, depth and floorCount, so this gate keeps them
// within the array.
bool HouseDesignGrid::SizeValid() const {
  return width >= 1 && width <= kSize && depth >= 1 && depth <= kSize && floorCount >= 1 && floorCount <= kFloors;
}

// Storeys are 20 apart from 27 up: a height of 46 is still index 1 and 47 is index 2. There is no
// upper limit, so anything from 67 on is index 3.
int32_t HouseDesignGrid::FloorIndexOf(int32_t h) {
  if (h >= 67) return 3;
  if (h >= 47) return 2;
  if (h >= 27) return 1;
  if (h >= kLowestFloorZ) return 0;
  return -1;
}

// Takes world coordinates, or offsets from the house when relative is set. The outputs are written
// only on success.
bool HouseDesignGrid::CellOf(int32_t x, int32_t y, int32_t z, int32_t* cellX, int32_t* cellY, int32_t* floor,
                             bool relative) const {
  if (!relative) {
    x -= houseX;
    y -= houseY;
    z -= houseZ;
  }
  // Cells count from the low corner, not from the house's own position. With houseX 100 and minX
  // 97, world x 99 is offset -1 and lands in cell 2.
  const int32_t cx = x - (minX - houseX), cy = y - (minY - houseY), f = FloorIndexOf(z);
  if (f < 0 || !Inside(cx, cy)) return false;
  *cellX = cx;
  *cellY = cy;
  *floor = f;
  return true;
}

bool HouseDesignGrid::TallSurface(uint16_t graphic) const {
  const ItemTileData& t = GetItemTileData(graphic);
  return t.height >= 2 && (t.flags & kTileFlagSurface);
}

// Empties the piece slots and the blocks AddComponent set. The verdicts stay as they were until
// the next Evaluate.
void HouseDesignGrid::Clear() {
  for (auto& floor : cells_)
    for (auto& row : floor)
      for (HouseGridCell& c : row) c.floor = c.object = c.noFloor = c.noObject = 0;
}

// Coordinates are relative to the house. Pieces outside the grid are dropped silently, and a
// second piece for the same slot replaces the first.
void HouseDesignGrid::AddComponent(int16_t x, int16_t y, int16_t z, uint16_t graphic) {
  int32_t cx = 0, cy = 0, f = 0;
  if (!CellOf(x, y, z, &cx, &cy, &f, true)) return;
  HouseGridCell& c = Cell(cx, cy, f);
  const ItemTileData& t = GetItemTileData(graphic);
  const bool surface = (t.flags & kTileFlagSurface) != 0;
  // Tall and without a surface makes an object, such as a wall. Flat pieces and tall surfaces go
  // on to the floor slot.
  if (t.height >= 2 && !surface) {
    c.object = graphic;
    return;
  }
  c.floor = graphic;
  if (graphic >= kFirstNoObjectFloor && graphic <= kLastNoObjectFloor) {
    c.noObject = 1;
  } else if (t.height >= 2) {
    // A staircase block: nothing stands in its cell, and the floor above
    // it is where the stairs come out.
    c.noObject = 1;
    // The test against kFloors protects the array even when floorCount is out of range, because
    // pieces are added before the size is checked. The blocks are separate from the slots, so a
    // piece added later to the cell above doesn't lift them.
    if (f + 1 < kFloors && f + 1 < floorCount) {
      HouseGridCell& above = Cell(cx, cy, f + 1);
      above.noObject = above.noFloor = 1;
    }
  }
}

// An unknown serial or an object without components leaves the grid and its verdicts untouched.
void HouseDesignGrid::BuildFromMulti(uint32_t serial) {
  CDynamicObj* house = FindObjectBySerial(serial);
  if (!house || !house->multiComponents) return;
  BuildFromList(*house->multiComponents);
}

void HouseDesignGrid::BuildFromList(const MultiComponentList& list) {
  list.exportTo(this);
  Evaluate();
}

// Floors go bottom up because each one rests on the object verdicts of the floor below. Within a
// floor the order matters too: support first, then floors, which need it, then objects, which may
// stand on legal floors, and last the objects that attach to those.
void HouseDesignGrid::Evaluate() {
  if (!SizeValid()) return;
  for (int32_t n = 0; n < floorCount; ++n) {
    // The whole floor is reset before support is gathered, since SupportFromBelow also marks
    // neighbouring cells that its loop has yet to reach.
    ResetFloor(n);
    SupportFromBelow(n);
    SpreadSpans(n);
    for (int32_t x = 0; x < width; ++x)
      for (int32_t y = 0; y < depth; ++y) Cell(x, y, n).floorLegal = 0;
    MarkLegalFloors(n);
    for (int32_t x = 0; x < width; ++x)
      for (int32_t y = 0; y < depth; ++y) Cell(x, y, n).objectLegal = 0;
    MarkHeldObjects(n);
    MarkAttachedObjects(n);
  }
}

void HouseDesignGrid::ResetFloor(int32_t n) {
  const uint8_t ground = n == 0 ? 1 : 0;
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < depth; ++y) {
      HouseGridCell& c = Cell(x, y, n);
      c.done = c.floorLegal = c.objectLegal = 0;
      c.below = c.span = ground;
    }
}

void HouseDesignGrid::SupportFromBelow(int32_t n) {
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < depth; ++y) {
      HouseGridCell& c = Cell(x, y, n);
      // The ground carries everything. Setting done as well leaves these cells nothing to spread.
      if (n == 0) {
        c.done = c.below = c.span = 1;
        continue;
      }
      const HouseGridCell& under = Cell(x, y, n - 1);
      // The object below must itself be legal, held directly or attached, so a failure on one
      // storey takes away support on the next.
      if (!under.object || !under.objectLegal || !SupportInfoTable::BearsFloorAbove(under.object)) continue;
      c.below = 1;
      // A leaning wall also carries the cell it leans over. East is tried first, so a graphic with
      // both flags supports only the eastern one.
      if (SupportInfoTable::LeansEast(under.object)) {
        if (Inside(x + 1, y)) Cell(x + 1, y, n).span = 1;
      } else if (SupportInfoTable::LeansSouth(under.object)) {
        if (Inside(x, y + 1)) Cell(x, y + 1, n).span = 1;
      }
      // Support passes to the four neighbours only through a floor piece lying directly on the
      // bearing object.
      if (!c.floor) continue;
      static constexpr int32_t kAround[4][2] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};
      for (const auto& d : kAround)
        if (Inside(x + d[0], y + d[1])) Cell(x + d[0], y + d[1], n).span = 1;
    }
}

// Walks from a held cell to the next held one over unbroken floor, at most kMaxSpan steps, and
// marks the cells between as spanned. From x = 2 with cells 3 and 4 unheld and 5 held, it marks 3,
// 4 and 5. A gap in the floor or the edge of the grid ends the walk with nothing marked.
bool HouseDesignGrid::CastRay(int32_t x, int32_t y, int32_t n, int32_t dx, int32_t dy) {
  for (int32_t k = 1; k <= kMaxSpan; ++k) {
    const int32_t cx = x + dx * k, cy = y + dy * k;
    if (!Inside(cx, cy)) return false;
    const HouseGridCell& c = Cell(cx, cy, n);
    if (!c.floor) return false;
    if (!c.Held()) continue;
    for (int32_t i = 1; i <= k; ++i) Cell(x + dx * i, y + dy * i, n).span = 1;
    return true;
  }
  return false;
}

void HouseDesignGrid::SpreadSpans(int32_t n) {
  if (n == 0) return;
  // South, east, west, north: the order decides nothing about the result
  // but is the order in which the cells are marked.
  static constexpr int32_t kRays[4][2] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};
  // Repeats until a pass has no successful ray, because a cell that has just become held can start
  // rays of its own.
  bool succeeded = true;
  while (succeeded) {
    succeeded = false;
    for (int32_t x = 0; x < width; ++x)
      for (int32_t y = 0; y < depth; ++y) {
        HouseGridCell& c = Cell(x, y, n);
        if (c.done || !c.Held() || !c.floor) continue;
        // Each cell casts its rays once, which guarantees the loop ends. A ray that failed is not
        // lost: if its far end becomes held later, that cell casts back along the same line.
        c.done = 1;
        for (const auto& r : kRays)
          if (CastRay(x, y, n, r[0], r[1])) succeeded = true;
      }
  }
}

void HouseDesignGrid::MarkLegalFloors(int32_t n) {
  // Starts at 1, so a floor piece in the first row or column stays illegal. Those cells are for
  // objects that lean inwards.
  for (int32_t x = 1; x < width; ++x)
    for (int32_t y = 1; y < depth; ++y) {
      HouseGridCell& c = Cell(x, y, n);
      if (!c.floor || c.noFloor) continue;
      // Tall surfaces such as staircase blocks are refused on the top storey, which in a house of
      // one floor is the ground storey.
      if (n == floorCount - 1 && TallSurface(c.floor)) continue;
      if (n == 0 || c.Held()) c.floorLegal = 1;
    }
}

// Objects in column 0 must lean east and those in row 0 south. The corner cell takes only a
// graphic with all three lean flags.
bool HouseDesignGrid::PassesEdgeGate(int32_t x, int32_t y, uint16_t object) const {
  if (x == 0 && y == 0)
    return SupportInfoTable::LeansSouthEast(object) && SupportInfoTable::LeansEast(object) &&
           SupportInfoTable::LeansSouth(object);
  if (x == 0) return SupportInfoTable::LeansEast(object);
  if (y == 0) return SupportInfoTable::LeansSouth(object);
  return true;
}

// Callers pass x + 1 or y + 1 at the far edge, so the bounds test has to come first.
bool HouseDesignGrid::FloorLegalAt(int32_t x, int32_t y, int32_t n) const {
  return Inside(x, y) && Cell(x, y, n).floorLegal;
}

void HouseDesignGrid::MarkHeldObjects(int32_t n) {
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < depth; ++y) {
      HouseGridCell& c = Cell(x, y, n);
      const uint16_t o = c.object;
      if (!o || c.noObject || !PassesEdgeGate(x, y, o) || !SupportInfoTable::Standable(o)) continue;
      // On the ground below is set everywhere, so a standable object needs no floor there. Higher
      // up, a wall at (0, 4) that leans east can stand on a legal floor at (1, 4).
      if (c.below || c.floorLegal || (SupportInfoTable::LeansSouth(o) && FloorLegalAt(x, y + 1, n)) ||
          (SupportInfoTable::LeansEast(o) && FloorLegalAt(x + 1, y, n)) ||
          (SupportInfoTable::LeansSouthEast(o) && FloorLegalAt(x + 1, y + 1, n)))
        c.objectLegal = 1;
    }
}

void HouseDesignGrid::MarkAttachedObjects(int32_t n) {
  // West, north, south, east. Only a neighbour held directly (1) holds:
  // an attached object holds nothing, so attachment never chains.
  static constexpr int32_t kNeighbours[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < depth; ++y) {
      HouseGridCell& c = Cell(x, y, n);
      // Standable is not asked for here: attachment is the way for pieces that can't stand alone,
      // but blocked cells and the edge rule still apply.
      if (!c.object || c.objectLegal || c.noObject || !PassesEdgeGate(x, y, c.object)) continue;
      for (const auto& d : kNeighbours) {
        const int32_t nx = x + d[0], ny = y + d[1];
        if (!Inside(nx, ny)) continue;
        const HouseGridCell& other = Cell(nx, ny, n);
        if (other.objectLegal == 1 && SupportInfoTable::Attaches(c.object, other.object, d[0], d[1])) {
          // 2 counts as legal like 1, but keeps this object from holding others. Without the
          // difference the result would depend on the scan order.
          c.objectLegal = 2;
          break;
        }
      }
    }
}

// Reads the verdicts of the last Evaluate. It stops at the first bad piece, so the player gets one
// message, and a floor index outside the house passes because there is nothing in it to check.
bool HouseDesignGrid::CheckHouseLegal(int32_t n) {
  if (!SizeValid()) return false;
  if (n < 0 || n >= floorCount) return true;
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < depth; ++y) {
      const HouseGridCell& c = Cell(x, y, n);
      if (c.object && !c.objectLegal) {
        SpeechOut().SystemMessage("Illegal Object!", kMessageHue, kMessageFont);
        return false;
      }
      if (c.floor && !c.floorLegal) {
        SpeechOut().SystemMessage("Illegal Floor!", kMessageHue, kMessageFont);
        return false;
      }
    }
  return true;
}

bool HouseDesignGrid::Validate() {
  // A grid of a size the rules cannot cover is never passed.
  if (!SizeValid()) return false;
  for (int32_t n = 0; n < floorCount; ++n)
    if (!CheckHouseLegal(n)) return false;
  return true;
}

// Answers true whenever the grid has no verdict on the piece: an invalid size, a place outside the
// house, or a graphic that isn't the one stored in the cell. Validate, in contrast, refuses an
// invalid size.
bool HouseDesignGrid::IsLegal(uint16_t graphic, int32_t worldX, int32_t worldY, int32_t worldZ) const {
  int32_t cx = 0, cy = 0, f = 0;
  if (!SizeValid() || !CellOf(worldX, worldY, worldZ, &cx, &cy, &f, false)) return true;
  // Cells outside the house are never evaluated, so they hold no verdict.
  if (cx >= width || cy >= depth || f >= floorCount) return true;
  const HouseGridCell& c = Cell(cx, cy, f);
  // The slot alone isn't enough: the graphic must also be of the kind stored as a floor before the
  // floor verdict is used.
  if (c.floor == graphic && SupportInfoTable::IsFlatOrSurface(graphic)) return c.floorLegal != 0;
  if (c.object == graphic) return c.objectLegal != 0;
  return true;
}
