// The kit's designed world and the block digest table.
#include "tools/datakit/WorldKit.h"

#include <iterator>
#include <map>
#include <utility>

#include "app/Facet.h"
#include "tools/datakit/HouseKit.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "world/MapManager.h"

namespace datakit {

namespace {

// 393,216 blocks, numbered down each column of 512 before the next column.
constexpr int32_t kBlockDigestBlocks = 768 * 512;
// With the header's values the edge covers x 5112 to 5127 and y 0 to 63; the band begins at its
// second column of blocks.
constexpr int32_t kEdgeX0 = kKitEdgeFirstColumn * 8;
constexpr int32_t kBandX0 = 5120;
constexpr int32_t kEdgeX1 = (kKitEdgeFirstColumn + kKitEdgeColumns) * 8 - 1;
constexpr int32_t kEdgeY1 = kKitEdgeRows * 8 - 1;

// A static in world tiles, before it is sorted into its block.
struct PlacedStatic {
  int32_t x, y;
  uint16_t graphic;
  int8_t z;
  uint16_t hue;
};

// A stall of the market whose counter starts at (x, y): its goods, by the
// stall's number, vary from stall to stall.
void AddStall(std::vector<PlacedStatic>& s, int32_t x, int32_t y, int32_t number) {
  constexpr int8_t kCounterHeight = 7;
  // Hues the goods take in turn (the kit's hue table gives each its own
  // colour).
  constexpr uint16_t kGoodsHues[] = {33, 90, 1150, 1710, 2212, 0};
  // A stall shows entry number % 5 and the one two further on, so its two goods differ: stall 3
  // has a book and, as (3 + 2) % 5 = 0, coins.
  const uint16_t goods[] = {uint16_t(kKitCoins + 2), kKitIngots, kKitChest, kKitBook, kKitBag};
  for (int32_t i = 0; i < kKitStallLength; ++i) {
    s.push_back({x + i, y - 1, kKitWall, 0, 0});
    s.push_back({x + i, y, kKitFoundation, 0, 0});
  }
  s.push_back({x, y, kKitUrn, kCounterHeight, kGoodsHues[number % std::size(kGoodsHues)]});
  s.push_back({x + 1, y, goods[number % std::size(goods)], kCounterHeight, 0});
  s.push_back({x + 2, y, goods[(number + 2) % std::size(goods)], kCounterHeight, 0});
  // The chair stands just past the counter, which makes a stall four tiles long.
  s.push_back({x + kKitStallLength, y, kKitChair, 0, 0});
}

// Lays the floor over the whole square, then the stalls. The numbers run along each row of stalls
// before the next: the stall at column 7, row 114 is number 5, with an urn of hue 0.
std::vector<PlacedStatic> MarketStatics() {
  std::vector<PlacedStatic> s;
  for (int32_t y = kKitMarket.y0; y <= kKitMarket.y1; ++y)
    for (int32_t x = kKitMarket.x0; x <= kKitMarket.x1; ++x) s.push_back({x, y, kKitFloor, 0, 0});
  int32_t number = 0;
  for (int32_t y : kKitStallRows)
    for (int32_t x : kKitStallColumns) AddStall(s, x, y, number++);
  return s;
}

// Lists the town, edge and walking-course statics first and the market last. KitLandAt gives the
// ground under them, so a place moved in the header moves in both.
std::vector<PlacedStatic> DesignedStatics() {
  std::vector<PlacedStatic> s;
  for (int32_t y = 10; y <= 14; ++y) s.push_back({kKitWallX, y, kKitWall, 0, 0});
  for (int32_t y = kKitFloorRect.y0; y <= kKitFloorRect.y1; ++y)
    for (int32_t x = kKitFloorRect.x0; x <= kKitFloorRect.x1; ++x) s.push_back({x, y, kKitFloor, 0, 0});
  // The four steps stand at z 0, 5, 10 and 15.
  for (int32_t step = 0; step < 4; ++step)
    s.push_back({kKitStairsX + step, kKitStairsY, kKitStairs, int8_t(5 * step), 0});
  s.push_back({kKitCandleX, kKitCandleY, kKitCandle, 0, 0});
  s.push_back({kKitEdgeWallX, kKitEdgeWallY, kKitWall, 0, 0});
  s.push_back({kKitBandWallX, kKitEdgeWallY, kKitWall, 7, 0});
  s.push_back({kKitRaised25X, kKitRaised25Y, kKitFloor, 25, 0});
  s.push_back({kKitRaised21X, kKitRaised21Y, kKitFloor, 21, 0});
  s.push_back({kKitBeamX, kKitBeam15Y, kKitWall, 15, 0});
  s.push_back({kKitBeamX, kKitBeam16Y, kKitWall, 16, 0});
  s.push_back({kKitCornerX, kKitCornerY, kKitWall, 0, 0});
  s.push_back({kKitCornerX + 1, kKitCornerY, kKitWall, 0, 0});
  s.push_back({kKitCornerX + 1, kKitCornerY + 1, kKitWall, 0, 0});
  for (const PlacedStatic& m : MarketStatics()) s.push_back(m);
  return s;
}

// The designed statics by block (column, row), made once: the writers ask
// for every block of every facet.
using BlockStatics = std::map<std::pair<int32_t, int32_t>, std::vector<StaticEntry>>;
// Within a block the statics keep the order in which they were placed. Coordinates must not be
// negative, since the division and remainder would give a wrong cell. The wall at (20, 10) goes to
// block (2, 1), cell (4, 2).
const BlockStatics& DesignedStaticsByBlock() {
  static const BlockStatics byBlock = [] {
    BlockStatics out;
    for (const PlacedStatic& s : DesignedStatics())
      out[{s.x / 8, s.y / 8}].push_back(StaticEntry{s.graphic, uint8_t(s.x % 8), uint8_t(s.y % 8), s.z, s.hue});
    return out;
  }();
  return byBlock;
}

}  // namespace

// The first area that holds the tile decides, so where two overlap the earlier test wins; the wrap
// edge comes before the rest. It takes no facet, so the same tile has the same land on all of
// them.
MapCell KitLandAt(int32_t x, int32_t y) {
  if (x >= kEdgeX0 && x <= kEdgeX1 && y >= 0 && y <= kEdgeY1) {
    if (x == kKitEdgeMarkX && y == kKitEdgeMarkY) return MapCell{kKitSand, 4};
    return x >= kBandX0 ? MapCell{kKitRock, 7} : MapCell{kKitDirt, 0};
  }
  // Height 0 at x 24, 6 at x 27 and 14 at x 31, the last column.
  if (kKitSlope.Holds(x, y)) return MapCell{kKitGrass, int8_t(2 * (x - kKitSlope.x0))};
  if (kKitLedge25.Holds(x, y)) return MapCell{kKitDirt, 25};
  if (kKitLedge21.Holds(x, y)) return MapCell{kKitDirt, 21};
  if (kKitWaterPool.Holds(x, y)) return MapCell{kKitWater, -5};
  if (kKitRockPatch.Holds(x, y)) return MapCell{kKitRock, 10};
  if (kKitSandPatch.Holds(x, y)) return MapCell{kKitSand, int8_t(x == kKitSandBumpX && y == kKitSandBumpY ? 3 : 0)};
  // Corners 1, 2, 2, 2 and -1, -1, -1, 0.
  const int32_t ux = x - kKitCornersUpX, uy = y - kKitCornersUpY;
  if (ux >= 0 && ux <= 1 && uy >= 0 && uy <= 1) return MapCell{kKitGrass, int8_t(ux == 0 && uy == 0 ? 1 : 2)};
  const int32_t dx = x - kKitCornersDownX, dy = y - kKitCornersDownY;
  if (dx >= 0 && dx <= 1 && dy >= 0 && dy <= 1) return MapCell{kKitGrass, int8_t(dx == 0 && dy == 1 ? 0 : -1)};
  return MapCell{kKitGrass, 0};
}

// Blocks are numbered down the columns, but cells along the rows. With 512 blocks down, block 1025
// is column 2, row 1, and its cell 10 is the tile (18, 9). The seed plays no part.
MapCell KitLandCell(uint32_t, int32_t facet, uint32_t block, int32_t cell) {
  const int32_t blocksDown = kFacetTable[facet].height / 8;
  const int32_t x = int32_t(block / uint32_t(blocksDown)) * 8 + cell % 8;
  const int32_t y = int32_t(block % uint32_t(blocksDown)) * 8 + cell / 8;
  return KitLandAt(x, y);
}

// Returns a copy the caller may change; a block without designed statics gives an empty list.
std::vector<StaticEntry> KitStaticsOfBlock(int32_t facet, uint32_t block) {
  const int32_t blocksDown = kFacetTable[facet].height / 8;
  const int32_t bx = int32_t(block / uint32_t(blocksDown)), by = int32_t(block % uint32_t(blocksDown));
  const BlockStatics& byBlock = DesignedStaticsByBlock();
  const auto found = byBlock.find({bx, by});
  return found == byBlock.end() ? std::vector<StaticEntry>{} : found->second;
}

// Tests the rectangle around each stall: the one at column 2, row 106 takes x 2 to 5 and y 105 to
// 106.
bool KitMarketStallAt(int32_t x, int32_t y) {
  for (int32_t row : kKitStallRows)
    for (int32_t column : kKitStallColumns)
      if (x >= column && x <= column + kKitStallLength && y >= row - 1 && y <= row) return true;
  return false;
}

std::vector<StaticEntry> KitStatics(uint32_t, int32_t facet, uint32_t block) { return KitStaticsOfBlock(facet, block); }

// Facets 0 and 1 both answer, and both by facet 0's height; other facets have no edge blocks.
bool IsKitEdgeBlock(int32_t facet, uint32_t block) {
  if (facet != 0 && facet != 1) return false;
  const uint32_t blocksDown = uint32_t(kFacetTable[0].height / 8);
  const uint32_t column = block / blocksDown, row = block % blocksDown;
  return column >= uint32_t(kKitEdgeFirstColumn) && column < uint32_t(kKitEdgeFirstColumn + kKitEdgeColumns) &&
         row < uint32_t(kKitEdgeRows);
}

// Packs two digests to a byte, which gives 196,608 bytes whatever the map's size. Blocks past the
// table's end are ignored.
std::string BuildBlockDigestTable(const KitFile& map) {
  const uint8_t zeros[kMapBlockSize] = {};
  // These point into the map's own bytes, or at zeros for a hole, so nothing is copied and the map
  // must stay unchanged until the table is done.
  std::vector<const uint8_t*> blocks(size_t(kBlockDigestBlocks), zeros);
  auto take = [&](uint64_t offset, const std::string& bytes) {
    // Takes whole blocks; a shorter tail is left out. Offsets must fall on a block boundary,
    // because the division drops any remainder.
    for (uint64_t at = 0; at + kMapBlockSize <= bytes.size(); at += kMapBlockSize) {
      const uint64_t block = (offset + at) / kMapBlockSize;
      if (block < blocks.size()) blocks[size_t(block)] = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
    }
  };
  // Extents come second, so they win over the leading bytes where both give a block.
  take(0, map.bytes);
  for (const KitExtent& e : map.extents) take(e.offset, e.bytes);
  // A hole reads as zeros: one digest serves every such block of a parity.
  const uint8_t zeroNibble[2] = {MapManager::DigestNibble(0, zeros), MapManager::DigestNibble(1, zeros)};
  std::string table(size_t(kBlockDigestBlocks / 2), '\0');
  for (uint32_t n = 0; n < uint32_t(kBlockDigestBlocks); ++n) {
    // Compares addresses, not contents: a written block that happens to be all zeros is digested
    // like any other.
    const uint8_t nibble = blocks[n] == zeros ? zeroNibble[n % 2] : MapManager::DigestNibble(n, blocks[n]);
    uint8_t& entry = reinterpret_cast<uint8_t&>(table[n / 2]);
    // The even block takes the high half: blocks 6 and 7 share byte 3, with 6 in its upper four
    // bits.
    entry = n % 2 == 0 ? uint8_t((entry & 0x0F) | (nibble << 4)) : uint8_t((entry & 0xF0) | nibble);
  }
  return table;
}

}  // namespace datakit
