// The part lists: which rows count, how a set's columns are read, and the
// queries the components window and the tools ask of them.
#include <cstring>
#include <string>

#include "HouseFixture.h"

namespace housetest {
namespace {

// Checks the part lists at two levels. The first tests parse rows given as text through ListOf and
// look at the sets that result, with no design state at all. The HouseParts tests query the design
// manager that the fixture's SetUp starts over the kit's files, and two of them first replace one
// of its lists with rows of their own, so that duplicates, zeros and overlaps are under the test's
// control.
const char kHeaders[] = "first header\nsecond header\n";

// The loader drops the first two lines of a text unread, so the rows go in behind two headers;
// without them a single-row text would always give an empty list.
HousePartList ListOf(HousePartKind kind, const std::string& rows) {
  const std::string text = kHeaders + rows;
  return HousePartList::LoadText(text.data(), text.size(), kind);
}

struct RowCase {
  const char* name;
  HousePartKind kind;
  // Not owned: longRow must outlive the table that points into it.
  const char* row;
  bool kept;
};

TEST(HousePartRows, ARowCountsOnlyWithExactlyItsKindsIntegers) {
  // Three integers, 300 spaces and twelve more make 15, the right number for walls, so only the
  // cut in mid-line can refuse the row.
  const std::string longRow = "0 0 1" + std::string(300, ' ') + "1 2 3 4 5 6 7 8 9 10 11 12";
  // The door rows with a bad token still have nine tokens, the right number, so they are refused
  // for the token and not for the count. Nine is an id and 8 pieces; the walls' 15 are category,
  // id, head flag, 8 pieces and 4 alternates.
  const RowCase cases[] = {
      {"doors with 9", kPartDoors, "5 1 2 3 4 5 6 7 8", true},
      {"doors with 8", kPartDoors, "5 1 2 3 4 5 6 7", false},
      {"walls with 14", kPartWalls, "0 0 1 1 2 3 4 5 6 7 8 9 10 11", false},
      {"walls with 15 and no head flag", kPartWalls, "0 0 0 1 2 3 4 5 6 7 8 9 10 11 12", true},
      {"walls with 16", kPartWalls, "0 0 1 1 2 3 4 5 6 7 8 9 10 11 12 13", false},
      {"a word for a number", kPartDoors, "5 1 2 three 4 5 6 7 8", false},
      {"a number glued to a word", kPartDoors, "5 1 2 3x 4 5 6 7 8", false},
      {"floors with 17", kPartFloors, "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", true},
      {"stairs with 14", kPartStairs, "0 9 1 2 3 4 5 6 7 8 4 5 6 7", true},
      {"misc with 11", kPartMisc, "0 0 1 1 2 3 4 5 6 7 8", true},
      {"teleporters with 16", kPartTeleporters, "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", false},
      {"a number past 32 bits", kPartDoors, "5 1 2 3 4 5 6 7 4294967296", false},
      {"an empty line", kPartDoors, "", false},
      // Past the 254 characters of the line buffer the rest is a line of its
      // own, so neither half is a whole row.
      {"a 300-character line", kPartWalls, longRow.c_str(), false},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListOf(c.kind, std::string(c.row) + "\n").sets.size(), c.kept ? 1u : 0u);
  }
}

TEST(HousePartRows, ColumnsLandWhereTheirKindPutsThem) {
  const HousePartList doors = ListOf(kPartDoors, "5 1 2 3 4 5 6 7 8\n");
  ASSERT_EQ(doors.sets.size(), 1u);
  EXPECT_EQ(doors.sets[0].id, 5);
  // A door fills only the first 8 of the 16 pieces, and the rest must read 0, which the queries
  // take as no piece.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(doors.sets[0].pieces[i], i < 8 ? i + 1 : 0) << i;

  // The second integer is stored out of row order: 900 goes behind the eight pieces to index 8, 1
  // to 8 take indices 0 to 7, and 40 to 43 become the multis.
  const HousePartList stairs = ListOf(kPartStairs, "3 900 1 2 3 4 5 6 7 8 40 41 42 43\n");
  ASSERT_EQ(stairs.sets.size(), 1u);
  EXPECT_EQ(stairs.sets[0].pieces[8], 900);   // the block
  EXPECT_EQ(stairs.sets[0].pieces[0], 1);
  EXPECT_EQ(stairs.sets[0].multis[3], 43);

  const HousePartList walls = ListOf(kPartWalls, "2 7 1 11 12 13 14 15 16 17 18 21 22 23 24\n");
  ASSERT_EQ(walls.sets.size(), 1u);
  EXPECT_EQ(walls.sets[0].category, 2);
  EXPECT_EQ(walls.sets[0].id, 7);
  EXPECT_EQ(walls.sets[0].headFlag, 1);
  EXPECT_EQ(walls.sets[0].pieces[7], 18);
  EXPECT_EQ(walls.sets[0].alternates[0], 21);

  // The two header lines are never rows, however they read.
  const std::string text = "5 1 2 3 4 5 6 7 8\n6 1 2 3 4 5 6 7 8\n7 1 2 3 4 5 6 7 8\n";
  // Loaded without kHeaders: all three rows are well formed, yet the first two are dropped and
  // only set 7 is left.
  EXPECT_EQ(HousePartList::LoadText(text.data(), text.size(), kPartDoors).sets.size(), 1u);
}

using HouseParts = HouseTest;

TEST_F(HouseParts, TheSixKitFilesAreReadAndAMissingOneIsAnEmptyList) {
  HouseDesignManager& m = *g_HouseDesign;
  EXPECT_EQ(m.walls.sets.size(), 3u);
  EXPECT_EQ(m.floors.sets.size(), 2u);
  EXPECT_EQ(m.doors.sets.size(), 1u);
  EXPECT_EQ(m.misc.sets.size(), 1u);
  EXPECT_EQ(m.stairs.sets.size(), 1u);
  EXPECT_EQ(m.teleporters.sets.size(), 1u);
  EXPECT_EQ(HousePartList::Load("no such list.txt", kPartDoors).sets.size(), 0u);
}

TEST_F(HouseParts, WallCellsWithAndWithoutAlternates) {
  HouseDesignManager& m = *g_HouseDesign;
  // Category 0 has two sets with id 1 to show which one a query finds, and head flags of 0 on
  // both, so neither gives a category icon.
  m.walls = ListOf(kPartWalls,
                   "0 0 1 101 102 103 104 105 106 107 108 0 1001 1002 1003\n"
                   "0 1 0 201 202 203 204 205 206 207 208 2001 2002 2003 2004\n"
                   "0 1 0 301 302 303 304 305 306 307 308 0 0 0 0\n"
                   "1 0 1 401 402 403 404 405 406 407 408 0 0 0 0\n");
  uint32_t cells[16];
  struct Case {
    const char* name;
    // Category -1 asks for the icons instead of a set: 105 and 405 come from the two rows with
    // head flag 1.
    int32_t category, id;
    bool alternates;
    std::vector<uint32_t> first8;
  } cases[] = {
      {"the category icons: piece 5 of each head set", -1, 0, false, {105, 405, 0, 0, 0, 0, 0, 0}},
      {"plain pieces", 0, 0, false, {101, 102, 103, 104, 105, 106, 107, 108}},
      {"alternate 1 zero: cells 2 and 6", 0, 0, true, {101, 1001, 103, 104, 105, 1002, 107, 108}},
      {"alternate 1 set: cells 1, 3, 5, 7", 0, 1, true, {2001, 202, 2002, 204, 2003, 206, 2004, 208}},
      {"the first of two equal sets wins", 0, 1, false, {201, 202, 203, 204, 205, 206, 207, 208}},
      {"no such set", 0, 5, false, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer is shared by the cases and never cleared here, so the query must write zeros
    // itself: "no such set" runs straight after a case that left 201 to 208 in it.
    m.GetWallPieces(c.category, c.id, c.alternates, cells);
    EXPECT_EQ(std::vector<uint32_t>(cells, cells + 8), c.first8);
  }
  // Counts rows and not distinct ids, so both sets with id 1 are in the 3.
  EXPECT_EQ(m.CountWallSets(0), 3);
  EXPECT_EQ(m.CountWallSets(1), 1);
}

TEST_F(HouseParts, TheStairsPageAndItsMultis) {
  HouseDesignManager& m = *g_HouseDesign;
  uint32_t cells[16];
  const uint32_t p = datakit::kKitStairPiece;
  m.GetStairCells(0, false, cells);
  // Cells 4 to 7 and 10 to 13 hold the eight pieces, cell 14 the block, and cell 15 the first
  // piece again.
  const std::vector<uint32_t> pieces = {0, 0, 0, 0, p, p + 1, p + 2, p + 3,
                                        0, 0, p + 4, p + 5, p + 6, p + 7, datakit::kKitStairBlock, p};
  EXPECT_EQ(std::vector<uint32_t>(cells, cells + 16), pieces);
  m.GetStairCells(0, true, cells);
  // On the multis page each filled cell holds its own index, and GetStairMulti turns such an index
  // into the multi, as with 6 below; 0 and 16 lie outside 4 to 7 and give 0.
  const std::vector<uint32_t> multis = {0, 0, 0, 0, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint32_t>(cells, cells + 16), multis);
  EXPECT_EQ(m.GetStairMulti(6, 0), datakit::kKitStairMultiSouth);
  EXPECT_EQ(m.GetStairMulti(0, 0), 0);
  EXPECT_EQ(m.GetStairMulti(16, 0), 0);
  EXPECT_EQ(m.CountStairSets(), 1);
}

TEST_F(HouseParts, WhatAGraphicIs) {
  HouseDesignManager& m = *g_HouseDesign;
  // A graphic that is a floor piece and a misc piece is found as a floor.
  m.misc = ListOf(kPartMisc, "0 0 1 " + std::to_string(datakit::kKitFloorPiece + 3) + " 2 3 4 5 6 7 8\n");
  struct Case {
    const char* name;
    uint16_t graphic;
    bool found;
    HousePartKind kind;
    int32_t category, id;
    bool alternate;
  } cases[] = {
      {"a wall", datakit::kKitWallCategory1 + 2, true, kPartWalls, 1, 0, false},
      {"a wall's alternate", datakit::kKitWallAlternate + 1, true, kPartWalls, 0, 0, true},
      {"floor before misc", datakit::kKitFloorPiece + 3, true, kPartFloors, 0, 0, false},
      {"a no-object floor", datakit::kKitNoObjectFloor + 11, true, kPartFloors, 0, 1, false},
      {"a stairs block", datakit::kKitStairBlock, true, kPartStairs, 0, 0, false},
      {"a teleporter", datakit::kKitTeleporterPiece + 15, true, kPartTeleporters, 0, 0, false},
      {"nothing", 0x3000, false, kPartWalls, 0, 0, false},
      {"the empty piece", 0, false, kPartWalls, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HousePartKind kind = kPartWalls;
    // Starting at -1 proves that the call writes both, since most cases expect 0.
    int32_t category = -1, id = -1;
    bool alternate = false;
    ASSERT_EQ(m.FindPartOfGraphic(c.graphic, &kind, &category, &id, &alternate), c.found);
    // When nothing is found the outputs are left unchecked, so callers should go by the return
    // value alone.
    if (!c.found) continue;
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(category, c.category);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(alternate, c.alternate);
  }
  EXPECT_TRUE(m.IsFixture(datakit::kKitDoorPiece + 7));
  EXPECT_TRUE(m.IsFixture(datakit::kKitTeleporterPiece + 15));
  EXPECT_FALSE(m.IsFixture(datakit::kKitWallPiece));
  // Unused piece slots hold 0, as in the door row above, so a plain search would wrongly match
  // graphic 0.
  EXPECT_FALSE(m.IsFixture(0));
  EXPECT_EQ(m.StairKind(datakit::kKitStairBlock), 0);
  EXPECT_EQ(m.StairKind(datakit::kKitStairPiece + 3), 4);
  // A result of -1 does not mean the graphic is no stair: IsStairPiece still accepts this one.
  EXPECT_EQ(m.StairKind(datakit::kKitStairPiece + 4), -1);   // piece 5: not one of the five
  EXPECT_TRUE(m.IsStairPiece(datakit::kKitStairPiece + 4));
}

}  // namespace
}  // namespace housetest
