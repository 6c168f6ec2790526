// The house rules: a custom house may only be committed when every floor
// tile and every object in it is held up. Floors are held by the storey
// below or by spans of floor between held cells; objects by a floor, by a
// supporting neighbour floor or by attaching to a held neighbour. The rules
// are evaluated on a grid that mirrors the designed house, from per-graphic
// support flags read from suppinfo.txt; the grid is rebuilt after every
// change of the design, drawing marks the pieces that break the rules and
// Commit names the first broken rule.
//
// x grows to the east, y to the south. Cell (0, 0) is the house's minimum x
// and minimum y; the west column and the north row never hold a legal floor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "world/MultiComponents.h"

// The flags of one suppinfo.txt row, in flag order. The row's integers 3 to
// 15 are not in flag order: integer 3 is flag 1, 4 and 5 flags 2 and 3, 6
// and 7 flags 8 and 9, 8 and 9 flags 6 and 7, 10 and 11 flags 4 and 5, 12
// flag 13, 13 to 15 flags 10 to 12.
struct SupportInfo {
  enum Flag : int {
    kReserved = 0,
    kStandable = 1,
    kNorthA = 2,
    kNorthB = 3,
    kWestA = 4,
    kWestB = 5,
    kSouthA = 6,
    kSouthB = 7,
    kEastA = 8,
    kEastB = 9,
    kRestsEast = 10,
    kRestsSouth = 11,
    kRestsSouthEast = 12,
    kBearsFloorAbove = 13,
    kFlagCount = 14,
  };
  uint8_t flags[kFlagCount] = {};
  bool Has(Flag f) const { return flags[f] != 0; }
};

class SupportInfoTable {
 public:
  static constexpr const char* kFileName = "suppinfo.txt";
  // A row's name is one word of at most 31 characters.
  static constexpr size_t kMaxNameLength = 31;

  // Empties the table and reads suppinfo.txt into it (no file: empty, so no
  // object is ever standable or attached).
  static void LoadSupportInfo();
  // The same from a file's text (tests and fuzzing).
  static void LoadText(const char* text, size_t size);
  static const SupportInfo* Find(uint16_t graphic);
  static size_t Count();

  // Tile-data height at most 1, or the surface flag (0x200).
  static bool IsFlatOrSurface(uint16_t graphic);
  // Flags 10, 11 and 12; false for graphic 0 or a graphic without a row.
  static bool LeansEast(uint16_t graphic);
  static bool LeansSouth(uint16_t graphic);
  static bool LeansSouthEast(uint16_t graphic);
  static bool Standable(uint16_t graphic);
  static bool BearsFloorAbove(uint16_t graphic);
  // Whether `graphic` holds on to the neighbour at (dx, dy) (one of the four
  // sides): a connector pair of the shared side matches, A with A or B with B.
  static bool Attaches(uint16_t graphic, uint16_t neighbour, int32_t dx, int32_t dy);

 private:
  static bool FlagOf(uint16_t graphic, SupportInfo::Flag flag);
  static std::map<uint16_t, SupportInfo>& Table();
};

struct HouseGridCell {
  uint8_t done = 0;         // the cell has cast its span rays
  uint8_t below = 0;        // held up from below
  uint8_t span = 0;         // held up by a span
  uint8_t floorLegal = 0;
  uint8_t objectLegal = 0;  // 0 not legal, 1 held up directly, 2 attached to a held neighbour
  uint16_t floor = 0;       // last flat-or-surface component entered; 0 none
  uint16_t object = 0;      // last other component entered; 0 none
  uint8_t noFloor = 0;
  uint8_t noObject = 0;

  bool Held() const { return below || span; }
};

class HouseDesignGrid : public MultiExportTarget {
 public:
  static constexpr int32_t kSize = 32;
  static constexpr int32_t kFloors = 4;
  // How far a span ray walks.
  static constexpr int32_t kMaxSpan = 18;
  // A height below this above the house is the ground, which the rules do
  // not check.
  static constexpr int32_t kLowestFloorZ = 7;
  static constexpr uint16_t kFirstNoObjectFloor = 6173, kLastNoObjectFloor = 6184;
  // The message hue and font of the rules' refusals.
  static constexpr int32_t kMessageHue = 946, kMessageFont = 1;

  // Bounds in world coordinates, the maximum y being the raised one. Reloads
  // suppinfo.txt, so that every new grid reads the file as it is now.
  HouseDesignGrid(int32_t houseX, int32_t houseY, int32_t houseZ, int32_t minX, int32_t maxX, int32_t minY,
                  int32_t maxY, int32_t floorCount);

  // Refills the grid from the house's component list and evaluates every
  // floor; nothing without the house or its list.
  void BuildFromMulti(uint32_t serial);
  // The same from a list (tests), and the evaluation alone.
  void BuildFromList(const MultiComponentList& list);
  void Evaluate();

  // Every floor, in order, up to the first failure.
  bool Validate();
  // False without a message for a grid of invalid size; true for an index
  // at or above the floor count; otherwise the first cell (x outer, y inner)
  // with an illegal object ("Illegal Object!") or floor ("Illegal Floor!")
  // gives its message and false.
  bool CheckHouseLegal(int32_t floor);

  // Whether a component at a world position keeps the rules: true off the
  // grid and for a graphic that is neither the cell's floor nor its object.
  bool IsLegal(uint16_t graphic, int32_t worldX, int32_t worldY, int32_t worldZ) const;
  // The cell of a position (world, or relative to the house with
  // `relative`); false below the first floor or outside the grid.
  bool CellOf(int32_t x, int32_t y, int32_t z, int32_t* cellX, int32_t* cellY, int32_t* floor,
              bool relative) const;
  // 67 and up 3, 47 to 66 2, 27 to 46 1, 7 to 26 0, below 7 -1.
  static int32_t FloorIndexOf(int32_t heightAboveHouse);

  // MultiExportTarget: clears the graphics and the no-floor and no-object
  // bytes; enters a component at its offsets from the house.
  void Clear() override;
  void AddComponent(int16_t x, int16_t y, int16_t z, uint16_t graphic) override;

  // Width, depth and floor count within 1..32, 1..32 and 1..4.
  bool SizeValid() const;
  const HouseGridCell& Cell(int32_t x, int32_t y, int32_t floor) const { return cells_[floor][y][x]; }
  HouseGridCell& Cell(int32_t x, int32_t y, int32_t floor) { return cells_[floor][y][x]; }

  int32_t width = 0, depth = 0, floorCount = 0;
  int32_t houseX = 0, houseY = 0, houseZ = 0;
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;

 private:
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < kSize && y < kSize; }
  bool TallSurface(uint16_t graphic) const;
  void ResetFloor(int32_t floor);
  void SupportFromBelow(int32_t floor);
  void SpreadSpans(int32_t floor);
  bool CastRay(int32_t x, int32_t y, int32_t floor, int32_t dx, int32_t dy);
  void MarkLegalFloors(int32_t floor);
  bool PassesEdgeGate(int32_t x, int32_t y, uint16_t object) const;
  bool FloorLegalAt(int32_t x, int32_t y, int32_t floor) const;
  void MarkHeldObjects(int32_t floor);
  void MarkAttachedObjects(int32_t floor);

  HouseGridCell cells_[kFloors][kSize][kSize];
};
