// The kit's world: the land and statics of a small designed area near the
// origin of every facet (flat ground, a slope, ledges of 25 and 21, blocking
// land, walls, a floor, stairs, a light source) and the wrap edge of facet 0
// (the last wrapping columns and the first band columns). Everything else is
// flat grass at height 0. Tests name the places below instead of sharing the
// file bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/DataKit.h"

namespace datakit {

// Land ids and graphics of the kit's tile data (TileDataWriter).
constexpr uint16_t kKitGrass = 0x0003;      // textured
constexpr uint16_t kKitDirt = 0x0071;       // textured
constexpr uint16_t kKitSand = 0x0016;       // textured
constexpr uint16_t kKitWater = 0x00A8;      // impassable, no texture
constexpr uint16_t kKitRock = 0x00DC;       // impassable, textured
constexpr uint16_t kKitOutsideLand = 580;    // the land shown beyond the wrapping part; textured
constexpr uint16_t kKitWall = 0x0080;       // impassable, height 20
constexpr uint16_t kKitFloor = 0x0519;      // surface, height 0
constexpr uint16_t kKitStairs = 0x0749;     // surface and bridge, height 5
constexpr uint16_t kKitCandle = 0x0A0F;     // light source, light id 1
// Graphics with art for the world pictures: see-through leaves, coins (three
// pictures by amount), stackable ingots, and a tree with its season-4 look.
constexpr uint16_t kKitLeaves = 0x0CCA;
constexpr uint16_t kKitCoins = 0x0EED;
constexpr uint16_t kKitIngots = 0x1BF2;
constexpr uint16_t kKitSeasonTree = 3248;
// A spire kKitSpireHeight rows tall, taller than the rows of cells the
// redraw looks at below the window are deep.
constexpr uint16_t kKitSpire = 0x0011;
constexpr int32_t kKitSpireHeight = 720;
// Containers: the backpack (worn on layer 21, container window 60), a bag
// (window 61) and a chest (window 62); a spellbook.
constexpr uint16_t kKitBackpack = 0x0E75;
constexpr uint16_t kKitBag = 0x0E76;
constexpr uint16_t kKitChest = 0x0E77;
constexpr uint16_t kKitSpellbook = 0x0EFA;
constexpr uint16_t kKitDesolateTree = 7086;
// A book, and a bulletin board (a container: its messages are items in it).
constexpr uint16_t kKitBook = 0x0FF0;
constexpr uint16_t kKitBoard = 0x1E5E;
// An urn drawn in greys, so that a hue colours it whole.
constexpr uint16_t kKitUrn = 5;

struct KitRect {
  int32_t x0, y0, x1, y1;   // inclusive
  bool Holds(int32_t x, int32_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Land: a slope rising 2 per tile eastwards from z 0 at x 24 to z 14.
constexpr KitRect kKitSlope{24, 24, 31, 31};
// Ledges: ground at 0 meets land at 25 (kKitLedge25) and at 21.
constexpr KitRect kKitLedge25{28, 40, 31, 41};
constexpr KitRect kKitLedge21{28, 44, 31, 45};
constexpr KitRect kKitWaterPool{40, 24, 43, 27};   // z -5
constexpr KitRect kKitRockPatch{44, 24, 45, 25};   // z 10
// Sand at z 0 with one cell at z 3, two tiles east of a tile whose corners
// are all 0.
constexpr KitRect kKitSandPatch{48, 24, 51, 27};
constexpr int32_t kKitSandBumpX = 50, kKitSandBumpY = 25;
// The tile at (56, 24) has corners 1, 2, 2, 2; the one at (60, 24) -1, -1,
// -1, 0.
constexpr int32_t kKitCornersUpX = 56, kKitCornersUpY = 24;
constexpr int32_t kKitCornersDownX = 60, kKitCornersDownY = 24;

// Statics: a wall along x 20, y 10-14; a floor x 10-13, y 10-13; stairs
// x 14-17 at y 16 rising 5 per step; a candle at (12, 12).
constexpr int32_t kKitWallX = 20;
constexpr KitRect kKitFloorRect{10, 10, 13, 13};
constexpr int32_t kKitStairsX = 14, kKitStairsY = 16;
constexpr int32_t kKitCandleX = 12, kKitCandleY = 12;

// The walking course, on flat grass at 0: a floor tile raised to 25 and one
// raised to 21 (steps off them fall), a wall hanging 15 above the ground
// (no room beneath) and one hanging 16 (room enough), and a corner of three
// walls around the tile kKitCornerX, kKitCornerY + 1 that closes its
// north-east.
constexpr int32_t kKitRaised25X = 4, kKitRaised25Y = 66;
constexpr int32_t kKitRaised21X = 4, kKitRaised21Y = 70;
constexpr int32_t kKitBeamX = 9, kKitBeam15Y = 66, kKitBeam16Y = 68;
constexpr int32_t kKitCornerX = 12, kKitCornerY = 66;

// The market square, far south of the town (out of the update range of
// every place near the start): cobblestones over kKitMarket, the arrival
// place kKitMarketX, kKitMarketY in an open plaza, and stalls in rows west
// and east of an open avenue (x 11-20). A stall's counter starts at a
// column and row of the lists below: a stone back wall three tiles long on
// the row before, the counter (foundation, 7 high) with goods on top, and a
// chair at its east end; all of it blocks a walker.
constexpr KitRect kKitMarket{0, 100, 31, 156};
constexpr int32_t kKitMarketX = 16, kKitMarketY = 128;
constexpr int32_t kKitStallLength = 3;
constexpr int32_t kKitStallColumns[] = {2, 7, 21, 26};
constexpr int32_t kKitStallRows[] = {106, 114, 122, 138, 146, 154};
// Whether a stall (its wall, counter or chair) takes the tile.
bool KitMarketStallAt(int32_t x, int32_t y);

// The wrap edge of facet 0 (map columns 639 and 640, rows 0-7): dirt at z 0
// up to x 5119 and rock at z 7 in the band from 5120; a sand cell at z 4 at
// (5119, 10); a wall at (5115, 10) and one in the band at (5122, 10).
constexpr int32_t kKitEdgeFirstColumn = 639;
constexpr int32_t kKitEdgeColumns = 2;
constexpr int32_t kKitEdgeRows = 8;
constexpr int32_t kKitEdgeMarkX = 5119, kKitEdgeMarkY = 10;
constexpr int32_t kKitEdgeWallX = 5115, kKitBandWallX = 5122, kKitEdgeWallY = 10;

// The land cell and statics of a tile and of a block.
MapCell KitLandAt(int32_t x, int32_t y);
std::vector<StaticEntry> KitStaticsOfBlock(int32_t facet, uint32_t block);
// Whether a block of facet 0's map lies in the wrap-edge columns.
bool IsKitEdgeBlock(int32_t facet, uint32_t block);

// The table of expected block digest nibbles (the client's "mapdigest.dat")
// from a map file as written: its bytes from the start and its extents; a
// block in a hole reads as 196 zero bytes.
std::string BuildBlockDigestTable(const KitFile& map);

}  // namespace datakit
