/*
 * Builds the text tables, multi layouts and tile records of the house kit from one set of graphic
 * constants, so a piece keeps the same number wherever it appears. KitHouseFileText picks the
 * builder for a file name, and WriteHouseFiles runs it over KitHouseFileNames and writes each
 * result into a folder. KitHouseMultiLayout supplies the multis, including the four staircases
 * whose numbers the stairs row lists. KitHouseTiles and FindKitHouseTile serve the tile records
 * from one table built on first use. A piece added to a list also needs its support row and its
 * tile here.
 */
#include "tools/datakit/HouseKit.h"

#include <cstdio>

#include "platform/platform.h"
#include "world/TileData.h"

namespace datakit {

namespace {

// suppinfo.txt's integers after the graphic: reserved, standable, north A,
// north B, east A, east B, south A, south B, west A, west B, bears the floor
// above, rests east, rests south, rests south-east.
struct Support {
  // Everything defaults to 0, so a caller sets just what applies to its piece. The B connectors
  // stay 0 in every row the kit writes.
  int standable = 0, northA = 0, northB = 0, eastA = 0, eastB = 0, southA = 0, southB = 0, westA = 0, westB = 0,
      bears = 0, restsEast = 0, restsSouth = 0, restsSouthEast = 0;
};

// The eight pieces of a wall set (see the header), then its four
// alternates (windows of pieces 1 to 4).
Support WallSupport(int piece) {
  Support s;
  s.standable = s.bears = 1;
  // The index is zero-based and repeats its shape every four pieces. Index 6 gives 6 % 4 = 2, the
  // corner's connectors, and then loses its three rests below; index 10, an alternate, has the
  // same connectors and keeps the rests.
  switch (piece % 4) {
    case 0: s.northA = s.southA = s.restsEast = 1; break;
    case 1: s.eastA = s.westA = s.restsSouth = 1; break;
    case 2: s.eastA = s.southA = s.restsEast = s.restsSouth = s.restsSouthEast = 1; break;
    case 3: s.northA = s.eastA = s.southA = s.westA = 1; break;
  }
  // Pieces 5 to 8 rest nowhere: they stand only inside the house.
  if (piece >= 4 && piece < 8) s.restsEast = s.restsSouth = s.restsSouthEast = 0;
  return s;
}

// Writes the 0 of the reserved column itself, then the thirteen values in the order of the header
// line. The buffer fits the short names and one-digit values used here; a much longer name would
// be cut off and take the line's newline with it.
void Row(std::string* out, const char* name, int graphic, const Support& s) {
  char line[160];
  snprintf(line, sizeof line, "%s %d 0 %d %d %d %d %d %d %d %d %d %d %d %d %d\n", name, graphic, s.standable,
           s.northA, s.northB, s.eastA, s.eastB, s.southA, s.southB, s.westA, s.westB, s.bears, s.restsEast,
           s.restsSouth, s.restsSouthEast);
  *out += line;
}

// Separates the values by single spaces and ends the line, unlike Pieces, which leaves the line
// open.
void Ints(std::string* out, std::initializer_list<int> values) {
  bool first = true;
  for (int v : values) {
    *out += first ? "" : " ";
    *out += std::to_string(v);
    first = false;
  }
  *out += "\n";
}

// Puts a space before each number, so it can follow an id directly and calls can be chained on one
// row; the caller ends the line.
void Pieces(std::string* out, int first, int count) {
  for (int i = 0; i < count; ++i) *out += " " + std::to_string(first + i);
}

std::string WallsText() {
  std::string t = "category id head pieces1-8 alternates1-4\n-- walls --\n";
  // Each row has fifteen numbers. The first call gives 0 0 1, then pieces 144 to 151 and
  // alternates 152 to 155. A set without an alternate passes 0 in that place, which keeps the
  // later columns in position.
  auto set = [&](int category, int id, int head, int first, std::initializer_list<int> alternates) {
    t += std::to_string(category) + " " + std::to_string(id) + " " + std::to_string(head);
    Pieces(&t, first, 8);
    for (int a : alternates) t += " " + std::to_string(a);
    t += "\n";
  };
  set(0, 0, 1, kKitWallPiece, {kKitWallAlternate, kKitWallAlternate + 1, kKitWallAlternate + 2, kKitWallAlternate + 3});
  set(0, 1, 0, kKitWallSet1, {0, kKitWallSet1 + 8, kKitWallSet1 + 9, kKitWallSet1 + 10});
  set(1, 0, 1, kKitWallCategory1, {0, 0, 0, 0});
  return t;
}

std::string FloorsText() {
  std::string t = "id pieces1-16\n-- floors --\n0";
  Pieces(&t, kKitFloorPiece, 16);
  t += "\n1";
  // Set 1 joins two separate graphic ranges to reach sixteen pieces: 6173 to 6184, then 1328 to
  // 1331.
  Pieces(&t, kKitNoObjectFloor, 12);
  Pieces(&t, kKitFloorSet1Extra, 4);
  return t + "\n";
}

std::string DoorsText() {
  std::string t = "id pieces1-8\n-- doors --\n0";
  Pieces(&t, kKitDoorPiece, 8);
  return t + "\n";
}

std::string StairsText() {
  std::string t = "id block pieces1-8 multis1-4\n-- stairs --\n";
  // The last four numbers are multis, not graphics: KitHouseMultiLayout must return a staircase
  // for each, in the order north, east, south, west.
  Ints(&t, {0, kKitStairBlock, kKitStairPiece, kKitStairPiece + 1, kKitStairPiece + 2, kKitStairPiece + 3,
            kKitStairPiece + 4, kKitStairPiece + 5, kKitStairPiece + 6, kKitStairPiece + 7, kKitStairMultiNorth,
            kKitStairMultiEast, kKitStairMultiSouth, kKitStairMultiWest});
  return t;
}

std::string MiscText() {
  std::string t = "category id head pieces1-8\n-- misc --\n0 0 1";
  Pieces(&t, kKitMiscPiece, 8);
  return t + "\n";
}

std::string TeleportersText() {
  std::string t = "id pieces1-16\n-- teleporters --\n0";
  Pieces(&t, kKitTeleporterPiece, 16);
  return t + "\n";
}

std::string SupportText() {
  std::string t = "name graphic reserved standable nA nB eA eB sA sB wA wB bears restsE restsS restsSE\n"
                  "-- suppinfo --\n";
  for (int i = 0; i < 12; ++i) Row(&t, "wall", kKitWallPiece + i, WallSupport(i));
  for (int i = 0; i < 11; ++i) Row(&t, "wall", kKitWallSet1 + i, WallSupport(i));
  for (int i = 0; i < 8; ++i) Row(&t, "wall", kKitWallCategory1 + i, WallSupport(i));
  // A second row for a wall: the first row of a graphic is the one read.
  Row(&t, "wall", kKitWallPiece, Support{});
  // Doors alternate: even indexes connect north and south, odd ones east and west.
  for (int i = 0; i < 8; ++i) {
    Support door;
    door.standable = 1;
    (i % 2 ? door.eastA : door.northA) = 1;
    (i % 2 ? door.westA : door.southA) = 1;
    Row(&t, "door", kKitDoorPiece + i, door);
  }
  for (int i = 0; i < 8; ++i) {
    // The lamp's case replaces the whole record instead of adding to it, which is what sets
    // standable back to 0.
    Support s;
    s.standable = 1;
    // Piece 7 is a lamp that hangs on whatever holds it to the west or
    // east; it does not stand by itself.
    if (i == 6) s = Support{.eastA = 1, .westA = 1};
    Row(&t, "deco", kKitMiscPiece + i, s);
  }
  // The stair block, the stair pieces and the teleporters share this record: standable, with no
  // connectors and no rests.
  Support step;
  step.standable = 1;
  Row(&t, "stairs", kKitStairBlock, step);
  for (int i = 0; i < 8; ++i) Row(&t, "stairs", kKitStairPiece + i, step);
  for (int i = 0; i < 16; ++i) Row(&t, "teleporter", kKitTeleporterPiece + i, step);
  return t;
}

// Both bounds are inclusive: x -3..4 and y -3..4 give 64 foundation cells, 65 records with the
// leading one at the origin.
std::vector<MultiRecord> HouseOn(int16_t x0, int16_t x1, int16_t y0, int16_t y1) {
  std::vector<MultiRecord> out;
  out.push_back(MultiRecord{1, 0, 0, 0, 0});
  for (int16_t y = y0; y <= y1; ++y)
    for (int16_t x = x0; x <= x1; ++x) out.push_back(MultiRecord{kKitFoundation, x, y, 0, 1});
  return out;
}

// Four steps of 5 along the run, each on a column of blocks; the top piece
// of every cell is the direction's stair piece.
std::vector<MultiRecord> Staircase(int direction) {
  std::vector<MultiRecord> out;
  out.push_back(MultiRecord{1, 0, 0, 0, 0});
  for (int16_t step = 0; step < 4; ++step) {
    // Whatever the direction, the run covers cells 0 to 3 of one axis; north and west count down
    // from 3 so that the highest step ends at cell 0.
    int16_t x = 0, y = 0;
    switch (direction) {
      case 1: y = int16_t(3 - step); break;   // climbs north
      case 2: x = step; break;                // climbs east
      case 3: y = step; break;                // climbs south
      case 4: x = int16_t(3 - step); break;   // climbs west
    }
    // Fills the column below the step's top piece. Step 0 gets no block; step 3 gets blocks at z
    // 0, 5 and 10 and its stair piece at 15. The spacing of 5 matches the tile height MakeTiles
    // gives blocks and stair pieces.
    for (int16_t z = 0; z < 5 * step; z = int16_t(z + 5)) out.push_back(MultiRecord{kKitStairBlock, x, y, z, 1});
    out.push_back(MultiRecord{uint16_t(kKitStairPiece + direction - 1), x, y, int16_t(5 * step), 1});
  }
  return out;
}

std::vector<KitItemTile> MakeTiles() {
  std::vector<KitItemTile> t;
  auto add = [&](uint16_t g, uint32_t flags, uint8_t height, const char* name) {
    t.push_back(KitItemTile{g, flags, 255, 0, height, 0, 0, name});
  };
  add(kKitFoundation, kTileFlagSurface, 7, "foundation");
  // The twelve graphics are the eight pieces and the four alternates that follow them directly.
  // The next set has eleven, since its first alternate is 0.
  for (uint16_t g = kKitWallPiece; g < kKitWallPiece + 12; ++g) add(g, kTileFlagImpassable, 20, "stone wall");
  for (uint16_t g = kKitWallSet1; g < kKitWallSet1 + 11; ++g) add(g, kTileFlagImpassable, 20, "stone wall");
  for (uint16_t g = kKitWallCategory1; g < kKitWallCategory1 + 8; ++g) add(g, kTileFlagImpassable, 20, "stone wall");
  // Twenty graphics, not sixteen: the four extra pieces of floor set 1 follow set 0 directly.
  for (uint16_t g = kKitFloorPiece; g < kKitFloorPiece + 20; ++g) add(g, kTileFlagSurface, 0, "cobblestones");
  for (uint16_t g = kKitNoObjectFloor; g < kKitNoObjectFloor + 12; ++g) add(g, kTileFlagSurface, 0, "cobblestones");
  add(kKitUpperFloorPiece, kTileFlagSurface, 0, "cobblestones");
  for (uint16_t g = kKitDoorPiece; g < kKitDoorPiece + 8; ++g) add(g, kTileFlagImpassable, 20, "door");
  add(kKitStairBlock, kTileFlagSurface, 5, "stairs");
  for (uint16_t g = kKitStairPiece; g < kKitStairPiece + 8; ++g)
    add(g, kTileFlagSurface | kTileFlagBridge, 5, "stairs");
  for (uint16_t g = kKitMiscPiece; g < kKitMiscPiece + 8; ++g) add(g, kTileFlagImpassable, 12, "lamp post");
  for (uint16_t g = kKitTeleporterPiece; g < kKitTeleporterPiece + 16; ++g)
    add(g, kTileFlagNotObstacle, 0, "moongate");
  add(kKitFloorMarker, kTileFlagSpriteMode08, 0, "floor marker");
  return t;
}

}  // namespace

// An unknown number gives an empty layout. A known one has at least its origin record, so empty
// means the multi is not from here.
std::vector<MultiRecord> KitHouseMultiLayout(int32_t multi) {
  switch (multi) {
    case kKitCustomHouseMulti: return HouseOn(-3, 4, -3, 4);
    case kKitWideHouseMulti: return HouseOn(-7, 6, -3, 4);
    case kKitStairMultiNorth: return Staircase(1);
    case kKitStairMultiEast: return Staircase(2);
    case kKitStairMultiSouth: return Staircase(3);
    case kKitStairMultiWest: return Staircase(4);
  }
  return {};
}

// The order here is the order of writing. Each name must also have a branch in KitHouseFileText,
// or WriteHouseFiles would write it as an empty file.
const std::vector<std::string>& KitHouseFileNames() {
  static const std::vector<std::string> names = {"walls.txt", "floors.txt", "doors.txt",   "stairs.txt",
                                                 "misc.txt",  "teleprts.txt", "suppinfo.txt"};
  return names;
}

std::string KitHouseFileText(const std::string& name) {
  if (name == "walls.txt") return WallsText();
  if (name == "floors.txt") return FloorsText();
  if (name == "doors.txt") return DoorsText();
  if (name == "stairs.txt") return StairsText();
  if (name == "misc.txt") return MiscText();
  if (name == "teleprts.txt") return TeleportersText();
  if (name == "suppinfo.txt") return SupportText();
  return {};
}

// Stops at the first file that fails; those written before it stay in the folder.
bool WriteHouseFiles(const std::string& folder) {
  for (const std::string& name : KitHouseFileNames()) {
    const std::string text = KitHouseFileText(name);
    if (!plat::WriteWholeFile(plat::JoinPath(folder, name), text.data(), text.size())) return false;
  }
  return true;
}

// Built once and not changed afterwards, so the pointers FindKitHouseTile returns into it stay
// valid until the program ends.
const std::vector<KitItemTile>& KitHouseTiles() {
  static const std::vector<KitItemTile> tiles = MakeTiles();
  return tiles;
}

// Searches from the front, so the first entry added for a graphic decides; null means the kit has
// no house tile for it.
const KitItemTile* FindKitHouseTile(uint16_t graphic) {
  for (const KitItemTile& t : KitHouseTiles())
    if (t.graphic == graphic) return &t;
  return nullptr;
}

}  // namespace datakit
