// The kit's house customisation data: a customisable house (x -3..4,
// y -3..4 on a foundation: a budget of 302 components on 3 floors) and a
// 14-wide one for 4 floors, four staircase multis (one per direction), the
// six part lists and suppinfo.txt, and the tiles of every piece they name.
//
// Pieces, by their place in the lists:
// - walls: category 0 sets 0 (head) and 1, category 1 set 0 (head). Of each
//   set, piece 1 runs north-south and rests east (the west edge), piece 2
//   runs east-west and rests south (the north edge), piece 3 is the corner
//   that rests south-east, piece 4 a post with every connector, pieces 5-8
//   plain walls that bear the floor above but rest nowhere;
// - floors: set 0 of 16 cobblestones, set 1 the no-object floors 6173-6184
//   and four more;
// - doors: set 0; misc: category 0 set 0 (a lamp that is not standable but
//   hangs on its neighbours, piece 7); stairs: set 0 (block, 8 pieces, the
//   four staircase multis); teleporters: set 0 of 16.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/RecordWriter.h"
#include "tools/datakit/TileDataWriter.h"

namespace datakit {

// Multis beside the house and the boat of RecordWriter.h.
constexpr int32_t kKitCustomHouseMulti = 2;   // x -3..4, y -3..4
constexpr int32_t kKitWideHouseMulti = 3;     // x -7..6, y -3..4: four floors
// Staircases climbing north, east, south and west: the staircase kinds 1
// to 4 of their top pieces.
constexpr int32_t kKitStairMultiNorth = 4, kKitStairMultiEast = 5, kKitStairMultiSouth = 6, kKitStairMultiWest = 7;
static_assert(kKitStairMultiWest + 1 == kKitMultiCount);

constexpr uint16_t kKitFoundation = 0x0511;     // surface, height 7
constexpr uint16_t kKitWallPiece = 0x0090;      // first of category 0 set 0
constexpr uint16_t kKitWallAlternate = 0x0098;  // its alternates 0x98-0x9B
constexpr uint16_t kKitWallSet1 = 0x00A0;       // category 0 set 1; alternates 0, 0xA8, 0xA9, 0xAA
constexpr uint16_t kKitWallCategory1 = 0x00B0;  // category 1 set 0
constexpr uint16_t kKitFloorPiece = 0x0520;     // floors set 0: 0x520-0x52F
constexpr uint16_t kKitFloorSet1Extra = 0x0530; // floors set 1 after 6173-6184: 0x530-0x533
constexpr uint16_t kKitNoObjectFloor = 6173;    // 6173-6184
constexpr uint16_t kKitDoorPiece = 0x0670;      // 0x670-0x677
constexpr uint16_t kKitStairBlock = 0x0750;
constexpr uint16_t kKitStairPiece = 0x0751;     // 0x751-0x758; 0x751-0x754 climb N, E, S, W
constexpr uint16_t kKitMiscPiece = 0x0A20;      // 0xA20-0xA27
constexpr uint16_t kKitTeleporterPiece = 0x1820; // 0x1820-0x182F
constexpr uint16_t kKitUpperFloorPiece = 12788;
constexpr uint16_t kKitFloorMarker = 1174;      // the placeholder; translucent (0x8)

// Every multi layout of the kit beyond RecordWriter's own.
std::vector<MultiRecord> KitHouseMultiLayout(int32_t multi);

// The texts of the six part files (walls.txt ... teleprts.txt) and of
// suppinfo.txt, by file name; empty for another name.
std::string KitHouseFileText(const std::string& fileName);
// The seven file names.
const std::vector<std::string>& KitHouseFileNames();
bool WriteHouseFiles(const std::string& folder);

// The tiles of the pieces, and their graphics (for the art).
const std::vector<KitItemTile>& KitHouseTiles();
const KitItemTile* FindKitHouseTile(uint16_t graphic);

}  // namespace datakit
