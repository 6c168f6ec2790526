// The house rules: suppinfo.txt's flag order and rows, the floor table, and
// the grid's verdicts on floors and objects (spans, attachment, the
// no-object floors, staircase blocks).
#include <string>

#include "HouseFixture.h"

namespace housetest {
namespace {

using datakit::kKitFloorPiece;
using datakit::kKitWallPiece;

std::string SupportFile(const std::string& rows) { return "name graphic ...\n--\n" + rows; }

void LoadSupport(const std::string& rows) {
  const std::string text = SupportFile(rows);
  SupportInfoTable::LoadText(text.data(), text.size());
}

// A row of graphic 500 with integer `n` (from 1, the graphic) set alone.
std::string RowWithInteger(int n) {
  std::string row = "piece 500";
  for (int i = 2; i <= 15; ++i) row += i == n ? " 1" : " 0";
  return row + "\n";
}

TEST(SupportInfoRows, TheIntegersGoToTheFlagsInTheFilesOrder) {
  const SupportInfo::Flag expected[] = {
      SupportInfo::kReserved,        SupportInfo::kStandable, SupportInfo::kNorthA,     SupportInfo::kNorthB,
      SupportInfo::kEastA,           SupportInfo::kEastB,     SupportInfo::kSouthA,     SupportInfo::kSouthB,
      SupportInfo::kWestA,           SupportInfo::kWestB,     SupportInfo::kBearsFloorAbove,
      SupportInfo::kRestsEast,       SupportInfo::kRestsSouth, SupportInfo::kRestsSouthEast,
  };
  for (int n = 2; n <= 15; ++n) {
    SCOPED_TRACE(n);
    LoadSupport(RowWithInteger(n));
    const SupportInfo* info = SupportInfoTable::Find(500);
    ASSERT_NE(info, nullptr);
    for (int f = 0; f < SupportInfo::kFlagCount; ++f) EXPECT_EQ(info->flags[f] != 0, f == expected[n - 2]) << f;
  }
}

TEST(SupportInfoRows, WhichRowsCount) {
  struct Case {
    const char* name;
    std::string rows;
    bool found;
    bool standable;
  } cases[] = {
      {"a whole row", "wall 500 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n", true, true},
      {"the first of two rows wins", "a 500 0 1 0 0 0 0 0 0 0 0 0 0 0 0\nb 500 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n", true, true},
      {"14 integers", "wall 500 0 1 0 0 0 0 0 0 0 0 0 0 0\n", false, false},
      {"16 integers", "wall 500 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0\n", false, false},
      {"no name", "500 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n", false, false},
      {"a name of 32 characters", std::string(32, 'n') + " 500 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n", false, false},
      {"a name of 31 characters", std::string(31, 'n') + " 500 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n", true, true},
      {"a graphic past 16 bits", "wall 65536 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n", false, false},
      {"any nonzero is true", "wall 500 0 -7 0 0 0 0 0 0 0 0 0 0 0 0\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadSupport(c.rows);
    EXPECT_EQ(SupportInfoTable::Find(500) != nullptr, c.found);
    EXPECT_EQ(SupportInfoTable::Standable(500), c.standable);
  }
  // The header lines are never rows.
  const std::string text = "a 500 0 1 0 0 0 0 0 0 0 0 0 0 0 0\nb 501 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n";
  SupportInfoTable::LoadText(text.data(), text.size());
  EXPECT_EQ(SupportInfoTable::Count(), 0u);
}

TEST(HouseGridFloors, TheFloorIndexOfAHeight) {
  const int32_t heights[] = {-5, 6, 7, 26, 27, 46, 47, 66, 67, 120};
  const int32_t floors[] = {-1, -1, 0, 0, 1, 1, 2, 2, 3, 3};
  for (size_t i = 0; i < std::size(heights); ++i) EXPECT_EQ(HouseDesignGrid::FloorIndexOf(heights[i]), floors[i]);
}

using HouseRules = HouseTest;

// A grid over the kit's house at (100, 200, 10): x 97..104, y 197..205;
// cell (cx, cy) is offset (cx - 3, cy - 3). Heights are offsets from the
// house: 7 is floor index 0, 27 index 1, 47 index 2.
class Grid {
 public:
  Grid() : grid(100, 200, 10, 97, 104, 197, 205, 3) {}
  void Put(int32_t cx, int32_t cy, int32_t z, uint16_t graphic) {
    grid.AddComponent(int16_t(cx - 3), int16_t(cy - 3), int16_t(z), graphic);
  }
  const HouseGridCell& At(int32_t cx, int32_t cy, int32_t floor) {
    return grid.Cell(cx, cy, floor);
  }
  HouseDesignGrid grid;
};

// Walls that bear the floor above, standable, resting nowhere.
constexpr uint16_t kPillar = kKitWallPiece + 4;
constexpr uint16_t kFloor = kKitFloorPiece;

TEST_F(HouseRules, FloorsOnTheGroundStoreyNeedOnlyToBeOffTheWestAndNorthEdges) {
  Grid g;
  g.Put(0, 4, 7, kFloor);
  g.Put(4, 0, 7, kFloor);
  g.Put(4, 4, 7, kFloor);
  g.Put(7, 8, 7, kFloor);
  g.grid.Evaluate();
  EXPECT_EQ(g.At(0, 4, 0).floorLegal, 0);
  EXPECT_EQ(g.At(4, 0, 0).floorLegal, 0);
  EXPECT_EQ(g.At(4, 4, 0).floorLegal, 1);
  EXPECT_EQ(g.At(7, 8, 0).floorLegal, 1);
  EXPECT_FALSE(g.grid.Validate());
}

// Pillars on the ground storey at x 1 and x 1 + d (row 5) hold the floor
// above them; a row of floor joins them on the first storey. Each pillar's
// floor spans its neighbours, so the ray between the inner neighbours walks
// d - 2 cells.
TEST_F(HouseRules, ASpanHoldsOverEighteenCellsAndNotOverNineteen) {
  struct Case {
    int32_t ray;
    bool held;
  } cases[] = {{17, true}, {18, true}, {19, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ray);
    const int32_t d = c.ray + 2;
    // A grid as wide as the span needs.
    HouseDesignGrid grid(100, 200, 10, 97, 97 + d + 2, 197, 205, 3);
    auto put = [&](int32_t cx, int32_t cy, int32_t z, uint16_t graphic) {
      grid.AddComponent(int16_t(cx - 3), int16_t(cy - 3), int16_t(z), graphic);
    };
    put(1, 5, 7, kFloor);
    put(1 + d, 5, 7, kFloor);
    put(1, 5, 7, kPillar);
    put(1 + d, 5, 7, kPillar);
    for (int32_t x = 1; x <= 1 + d; ++x) put(x, 5, 27, kFloor);
    grid.Evaluate();
    EXPECT_EQ(grid.Cell(1, 5, 0).objectLegal, 1);
    EXPECT_EQ(grid.Cell(1, 5, 1).below, 1);
    EXPECT_EQ(grid.Cell(2, 5, 1).span, 1);
    EXPECT_EQ(grid.Cell(1 + d / 2, 5, 1).floorLegal, c.held ? 1 : 0);
    EXPECT_EQ(grid.Validate(), c.held);
  }
}

// A lamp (misc piece 7) stands on nothing but hangs on a neighbour whose
// facing connector matches; a wall running east-west (piece 2) has its east
// and west connectors.
TEST_F(HouseRules, AnObjectAttachesToAHeldNeighbourButNotToAnAttachedOne) {
  const uint16_t lamp = datakit::kKitMiscPiece + 6, eastWest = kKitWallPiece + 1;
  Grid g;
  g.Put(3, 3, 7, kFloor);
  g.Put(3, 3, 7, eastWest);   // on a legal floor: held (1)
  g.Put(4, 3, 7, lamp);       // no floor: attached to the wall (2)
  g.Put(5, 3, 7, lamp);       // attached only to the lamp: not legal
  g.Put(3, 5, 7, lamp);       // alone
  g.grid.Evaluate();
  EXPECT_EQ(g.At(3, 3, 0).objectLegal, 1);
  EXPECT_EQ(g.At(4, 3, 0).objectLegal, 2);
  EXPECT_EQ(g.At(5, 3, 0).objectLegal, 0);
  EXPECT_EQ(g.At(3, 5, 0).objectLegal, 0);
  EXPECT_FALSE(g.grid.IsLegal(lamp, 100 + 5 - 3, 200 + 3 - 3, 10 + 7));
  EXPECT_TRUE(g.grid.IsLegal(lamp, 100 + 4 - 3, 200 + 3 - 3, 10 + 7));
}

TEST_F(HouseRules, NoObjectFloorsEdgesAndStaircaseBlocks) {
  struct Case {
    const char* name;
    std::vector<std::tuple<int32_t, int32_t, int32_t, uint16_t>> pieces;
    int32_t cx, cy, floor;
    bool object;   // the object's verdict, else the floor's
    uint8_t legal;
  } cases[] = {
      {"a wall on a floor", {{4, 4, 7, kFloor}, {4, 4, 7, kPillar}}, 4, 4, 0, true, 1},
      {"6173 keeps its cell's object illegal", {{4, 4, 7, 6173}, {4, 4, 7, kPillar}}, 4, 4, 0, true, 0},
      {"6184 too", {{4, 4, 7, 6184}, {4, 4, 7, kPillar}}, 4, 4, 0, true, 0},
      {"6185 is an ordinary floor", {{4, 4, 7, 6185}, {4, 4, 7, kPillar}}, 4, 4, 0, true, 1},
      {"the west column needs rests east", {{0, 4, 7, kPillar}}, 0, 4, 0, true, 0},
      {"a west wall rests east", {{0, 4, 7, kKitWallPiece}}, 0, 4, 0, true, 1},
      {"the north row needs rests south", {{4, 0, 7, kKitWallPiece}}, 4, 0, 0, true, 0},
      {"a north wall rests south", {{4, 0, 7, kKitWallPiece + 1}}, 4, 0, 0, true, 1},
      {"the corner needs all three", {{0, 0, 7, kKitWallPiece + 1}}, 0, 0, 0, true, 0},
      {"the corner piece has them", {{0, 0, 7, kKitWallPiece + 2}}, 0, 0, 0, true, 1},
      {"a staircase block bars the floor above",
       {{4, 4, 27, datakit::kKitStairBlock}, {4, 3, 7, kPillar}, {4, 4, 7, kPillar}, {4, 5, 7, kPillar},
        {4, 4, 47, kFloor}},
       4, 4, 2, false, 0},
      {"without the block that floor is held",
       {{4, 4, 27, kFloor}, {4, 4, 7, kPillar}, {4, 4, 47, kFloor}, {4, 4, 27, kPillar}}, 4, 4, 2, false, 1},
      {"a tall surface is never legal on the top storey", {{4, 4, 47, datakit::kKitStairBlock}}, 4, 4, 2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g;
    for (const auto& [cx, cy, z, graphic] : c.pieces) g.Put(cx, cy, z, graphic);
    g.grid.Evaluate();
    const HouseGridCell& cell = g.At(c.cx, c.cy, c.floor);
    EXPECT_EQ(c.object ? cell.objectLegal : cell.floorLegal, c.legal);
  }
}

TEST_F(HouseRules, AGridTheRulesCannotCoverIsNeverPassed) {
  // 33 columns.
  HouseDesignGrid wide(100, 200, 10, 80, 112, 197, 205, 3);
  wide.AddComponent(1, 1, 7, kFloor);
  wide.Evaluate();
  EXPECT_FALSE(wide.CheckHouseLegal(0));
  EXPECT_FALSE(wide.Validate());
  HouseDesignGrid noFloors(100, 200, 10, 97, 104, 197, 205, 0);
  EXPECT_FALSE(noFloors.Validate());
  Grid empty;
  empty.grid.Evaluate();
  EXPECT_TRUE(empty.grid.Validate());
  EXPECT_TRUE(empty.grid.CheckHouseLegal(3));
}

}  // namespace
}  // namespace housetest
