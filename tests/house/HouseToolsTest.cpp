// The design tools over the kit's customisable house: the placement check by
// tool at the house's edges and against the budget, a drag that places once
// per cell, the eraser's staircase run found from a block, and the floor put
// back under an erased tile of floor 1.
#include <gtest/gtest.h>

#include <algorithm>

#include "house/HouseDesignManager.h"
#include "house/HouseDesignTools.h"
#include "net/ClientPackets.h"
#include "tools/datakit/HouseKit.h"
#include "world/Mobile.h"
#include "world/MultiFixture.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

namespace {

constexpr uint32_t kHouse = 0x40007001, kPlayer = 0x00007001;
// The house at (13, 15): its components span x 10..17 and y 12..19, so its
// bounds are x 10..17, y 12..20 (the maximum y raised by one).
constexpr int16_t kHouseX = 13, kHouseY = 15, kHouseZ = 0;
constexpr int32_t kMinX = 10, kMaxX = 17, kMinY = 12, kRaisedY = 20;
// Floor 1 of a house on a foundation 7 high.
constexpr int16_t kFloor1 = 7;

class HouseToolsTest : public test::MultiTest {
 protected:
  void SetUp() override {
    MultiTest::SetUp();
    ASSERT_TRUE(datakit::WriteHouseFiles(folder.path()));
    datakit::ApplyKitItemTiles();
    StartHouseDesign();
    ASSERT_NE(g_HouseDesign, nullptr);
    house = MakeHouse(kHouse, kHouseX, kHouseY, kHouseZ);
    ASSERT_TRUE(house->LoadMultiComponents(datakit::kKitCustomHouseMulti));
    player = MakePlayer(kPlayer, kHouseX, kHouseY, kFloor1);
    design().houseSerial = kHouse;
    design().tool = kToolIdle;
    net.sent.clear();
  }
  void TearDown() override {
    StopHouseDesign();
    MultiTest::TearDown();
  }
  HouseDesignManager& design() { return *g_HouseDesign; }

  // The 0xD7 packets sent, by sub-command.
  size_t Sent(uint16_t subCommand) const {
    return size_t(std::count_if(net.sent.begin(), net.sent.end(), [&](const ClientPacket& p) {
      return p.size() > 8 && p[0] == 0xD7 && (p[7] << 8 | p[8]) == subCommand;
    }));
  }
  bool Has(uint16_t graphic, int16_t x, int16_t y, int16_t z) const {
    return house->multiComponents && house->multiComponents->find(x, y, z, graphic) != nullptr;
  }
  void Add(uint16_t graphic, int16_t x, int16_t y, int16_t z) {
    design().AddComponent(kHouse, MultiDesignComponent{graphic, 0, x, y, z});
  }
  CObj* Component(uint16_t graphic, int16_t x, int16_t y, int16_t z) const {
    MultiComponentNode* n = house->multiComponents ? house->multiComponents->find(x, y, z, graphic) : nullptr;
    return n ? n->object.get() : nullptr;
  }

  CDynamicObj* house = nullptr;
  CPlayerMobile* player = nullptr;
};

struct PlaceCase {
  const char* name;
  HouseTool tool;
  uint16_t graphic;
  int32_t x, y;
  bool allowed;
};

// The edges: the west column wants a piece that rests east, the north row
// one that rests south, their corner one that rests south-east; the row
// past the house is for single staircase pieces only, and not at its west
// end.
TEST_F(HouseToolsTest, ThePlacementCheckFollowsTheToolAndTheEdges) {
  const uint16_t restsEast = datakit::kKitWallPiece, restsSouth = uint16_t(datakit::kKitWallPiece + 1);
  const uint16_t restsSouthEast = uint16_t(datakit::kKitWallPiece + 2), plain = uint16_t(datakit::kKitWallPiece + 4);
  const uint16_t stairPiece = datakit::kKitStairPiece;
  const PlaceCase cases[] = {
      {"west column, rests east", kToolWall, restsEast, kMinX, 15, true},
      {"west column, plain", kToolWall, plain, kMinX, 15, false},
      {"north row, rests south", kToolWall, restsSouth, 12, kMinY, true},
      {"north row, rests east only", kToolWall, restsEast, 12, kMinY, false},
      {"corner, rests south-east", kToolWall, restsSouthEast, kMinX, kMinY, true},
      {"corner, rests east only", kToolWall, restsEast, kMinX, kMinY, false},
      {"inside, plain", kToolWall, plain, 12, 15, true},
      {"east of the house", kToolWall, plain, kMaxX + 1, 15, false},
      {"the row past the house, a wall", kToolWall, plain, 12, kRaisedY, false},
      {"the row past the house, a stair piece", kToolStairPiece, stairPiece, 12, kRaisedY, true},
      {"the row past the house at its west end", kToolStairPiece, stairPiece, kMinX, kRaisedY,
       false},
      {"a stair piece inside", kToolStairPiece, stairPiece, 12, 15, false},
      {"the eraser", kToolErase, plain, 12, 15, false},
      {"the pick", kToolPick, plain, 12, 15, false},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    design().tool = c.tool;
    design().selected = c.graphic;
    EXPECT_EQ(design().CanPlaceAt(c.x, c.y), c.allowed);
  }
}

// With the budget spent a new tile is refused where a tile already lying at
// the player's height may still be replaced.
TEST_F(HouseToolsTest, AFullBudgetRefusesANewTileButNotAReplacement) {
  design().tool = kToolPlace;
  design().selected = datakit::kKitFloorPiece;
  Add(datakit::kKitFloorPiece, 0, 0, kFloor1);
  ASSERT_TRUE(design().CanPlaceAt(kHouseX + 1, kHouseY));
  design().componentCount = design().MaxComponents() + design().fixtureCount;
  EXPECT_FALSE(design().CanPlaceAt(kHouseX + 1, kHouseY));
  EXPECT_TRUE(design().CanPlaceAt(kHouseX, kHouseY));
}

// Each call of the world view's placing callback places at its cell: a drag
// over three cells sends three pieces, and a second call on the same cell
// sends nothing more.
TEST_F(HouseToolsTest, ADragAcrossThreeCellsPlacesThreePiecesAndARepeatNone) {
  design().tool = kToolPlace;
  design().selected = datakit::kKitFloorPiece;
  for (int32_t x = 12; x <= 14; ++x) housetools::PlacePieceAt(design(), house, x, 16);
  housetools::PlacePieceAt(design(), house, 14, 16);
  EXPECT_EQ(Sent(HouseDesignManager::kCommandPlace), 3u);
  for (int16_t dx = -1; dx <= 1; ++dx) EXPECT_TRUE(Has(datakit::kKitFloorPiece, dx, 1, kFloor1)) << dx;
  ASSERT_FALSE(net.sent.empty());
  EXPECT_EQ(net.sent.back(), BuildEncodedCommand(kPlayer, HouseDesignManager::kCommandPlace,
                                                 {datakit::kKitFloorPiece, 1, 1}));
}

// A block 10 above floor 1's lowest z: the piece 5 above it (15 above the
// floor) says the staircase climbs north, so the run is the four cells from
// 3 south of the block northward; the floor comes back under it.
TEST_F(HouseToolsTest, ErasingABlockFindsTheStepAboveAndRemovesItsFourCellRun) {
  const uint16_t block = datakit::kKitStairBlock, north = datakit::kKitStairPiece;
  ASSERT_EQ(design().StairKind(north), 1);
  ASSERT_GT(GetItemTileData(north).height, 1);
  const int16_t x = 1, y = -1;
  Add(block, x, y, kFloor1 + 10);
  Add(north, x, y, kFloor1 + 15);
  for (int16_t dy = 1; dy <= 4; ++dy) Add(north, x, int16_t(y + dy), kFloor1);
  design().tool = kToolErase;
  CObj* target = Component(block, x, y, kFloor1 + 10);
  ASSERT_NE(target, nullptr);
  housetools::ErasePiece(design(), house, target);
  EXPECT_EQ(Sent(HouseDesignManager::kCommandErase), 1u);
  EXPECT_FALSE(Has(block, x, y, kFloor1 + 10));
  EXPECT_FALSE(Has(north, x, y, kFloor1 + 15));
  for (int16_t dy = 0; dy <= 3; ++dy) {
    SCOPED_TRACE(dy);
    EXPECT_FALSE(Has(north, x, int16_t(y + dy), kFloor1));
    EXPECT_TRUE(Has(housetools::kFirstFloorFill, x, int16_t(y + dy), kFloor1));
  }
  EXPECT_TRUE(Has(north, x, int16_t(y + 4), kFloor1));
}

TEST_F(HouseToolsTest, ErasingATileOfFloorOnePutsTheFloorBack) {
  Add(datakit::kKitFloorPiece, 2, 2, kFloor1);
  design().tool = kToolErase;
  housetools::ErasePiece(design(), house, Component(datakit::kKitFloorPiece, 2, 2, kFloor1));
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], BuildEncodedCommand(kPlayer, HouseDesignManager::kCommandErase,
                                             {datakit::kKitFloorPiece, 2, 2, kFloor1}));
  EXPECT_FALSE(Has(datakit::kKitFloorPiece, 2, 2, kFloor1));
  EXPECT_TRUE(Has(housetools::kFirstFloorFill, 2, 2, kFloor1));
}

// What the pointer would replace lights up in 52 and the preview turns 38
// where the piece may not go; a move within the cell changes nothing.
TEST_F(HouseToolsTest, HighlightsMarkWhatAPieceWouldReplace) {
  const uint16_t wall = uint16_t(datakit::kKitWallPiece + 4), other = uint16_t(datakit::kKitWallPiece + 5);
  Add(wall, 0, 0, kFloor1);
  design().tool = kToolWall;
  design().selected = other;
  housetools::UpdatePlacementHighlightsAt(design(), house, kHouseX, kHouseY, false);
  CObj* shown = Component(wall, 0, 0, kFloor1);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(housetools::HighlightHue(design(), shown), housetools::kReplacedHue);
  design().highlights.clear();
  housetools::UpdatePlacementHighlightsAt(design(), house, kHouseX, kHouseY, false);
  EXPECT_EQ(housetools::HighlightHue(design(), shown), -1);
  housetools::UpdatePlacementHighlightsAt(design(), house, kHouseX + 1, kHouseY, false);
  EXPECT_EQ(housetools::HighlightHue(design(), shown), -1);
}

}  // namespace
