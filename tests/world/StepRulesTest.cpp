// The step test on the data kit's small world (walls, floors, stairs, the
// slope and the walking course) and on hand-built tiles for the rules the
// kit has no place for: skipped land ids, the end marker, a crowded tile.
#include <gtest/gtest.h>

#include "app/Facet.h"
#include "world/WalkFixture.h"

namespace {

using namespace datakit;
using test::WalkTest;

// Where a step from (x, y) at z in direction d ends; -1000 when it cannot.
int32_t StepEnd(int32_t x, int32_t y, int32_t z, int32_t d) {
  int32_t newZ = 0;
  return CanStepTo(x + kStepDx[d], y + kStepDy[d], z, d, &newZ) ? newZ : -1000;
}

class StepRulesTest : public WalkTest {};

TEST_F(StepRulesTest, StepsOnTheKitWorld) {
  struct Case {
    const char* what;
    int32_t x, y, z, d, end;
  } cases[] = {
      {"flat grass", 5, 5, 0, 2, 0},
      {"into the wall", 19, 12, 0, 2, -1000},
      {"along the wall", 19, 12, 0, 4, 0},
      {"onto the floor", 9, 11, 0, 2, 0},
      {"wall hanging 15 above: no room", kKitBeamX - 1, kKitBeam15Y, 0, 2, -1000},
      {"wall hanging 16 above: room", kKitBeamX - 1, kKitBeam16Y, 0, 2, 0},
      {"off the floor raised to 25", kKitRaised25X, kKitRaised25Y, 25, 6, 0},
      {"under the floor raised to 25", kKitRaised25X - 1, kKitRaised25Y, 0, 2, 0},
      {"up the first stair", kKitStairsX - 1, kKitStairsY, 0, 2, 2},
      {"up the second stair", kKitStairsX, kKitStairsY, 2, 2, 7},
      {"up the top stair", kKitStairsX + 2, kKitStairsY, 12, 2, 17},
      {"a stair beyond reach", kKitStairsX + 1, kKitStairsY - 1, 0, 4, -1000},
      {"up the slope", 25, 26, 3, 2, 5},
      {"down the slope", 26, 26, 5, 6, 3},
  };
  for (const Case& c : cases) {
    Stand(int16_t(c.x), int16_t(c.y), int16_t(c.z));
    EXPECT_EQ(StepEnd(c.x, c.y, c.z, c.d), c.end) << c.what;
  }
}

TEST_F(StepRulesTest, StretchedLandGivesItsEdgeAsFloorAndItsSpanAsReach) {
  Stand(25, 26, 3);
  int32_t floor = 0, reach = 0;
  // Slope tile (25, 26): corners 2, 4, 4, 2, top 3. Stepping east its edge
  // is 4; standing on its top, its foot (2) is floor enough.
  GetStepHeights(&floor, &reach, 25, 26, 3, 2, kStepOnFoot);
  EXPECT_EQ(floor, 2);
  EXPECT_EQ(reach, 6);
  // Above the tile: the edge is the floor and the reach.
  GetStepHeights(&floor, &reach, 25, 26, 10, 6, kStepOnFoot);
  EXPECT_EQ(floor, 2);
  EXPECT_EQ(reach, 12);
  // Flat ground.
  GetStepHeights(&floor, &reach, 12, 30, 0, 2, kStepOnFoot);
  EXPECT_EQ(floor, 0);
  EXPECT_EQ(reach, 2);
}

TEST_F(StepRulesTest, DiagonalsNeedBothSideTilesAndFallBackToASideStep) {
  struct Case {
    const char* what;
    int16_t x, y;
    int32_t d;        // 1-8 as the keys give it
    int32_t queued;   // the direction queued, -1 none
  } cases[] = {
      {"open ground", 5, 5, 2, 1},
      {"east side walled: north", 19, 11, 2, 0},
      {"destination walled, both sides free: east", 19, 15, 2, 2},
      {"side walled, destination free: south", 19, 14, 4, 4},
  };
  for (const Case& c : cases) {
    Stand(c.x, c.y, 0, 4);
    net.sent.clear();
    QueueWalkStep(c.d, 0, 1);
    ASSERT_EQ(g_Walk.count, 1) << c.what;
    EXPECT_EQ(g_Walk.queue[0].direction, c.queued) << c.what;
    ASSERT_EQ(WalkRequests().size(), 1u) << c.what;
    EXPECT_EQ(WalkRequests()[0].first, c.queued) << c.what;
  }
}

TEST_F(StepRulesTest, ABlockedStepTurnsThePlayerOnceAndThenDoesNothing) {
  // The corner closes the north, north-east and east of this tile.
  Stand(kKitCornerX, kKitCornerY + 1, 0, 4);
  QueueWalkStep(2, 0, 1);   // north-east
  ASSERT_EQ(g_Walk.count, 1);
  EXPECT_EQ(g_Walk.queue[0].direction, 1);
  EXPECT_FALSE(g_Walk.queue[0].Moves());
  QueueWalkStep(2, 0, 1);   // already facing it
  EXPECT_EQ(g_Walk.count, 1);
  QueueWalkStep(1, 0, 1);   // north: blocked too, another turn
  ASSERT_EQ(g_Walk.count, 2);
  EXPECT_EQ(g_Walk.queue[1].direction, 0);
  EXPECT_EQ(g_Walk.queue[1].facingBefore, 1);
  EXPECT_EQ(WalkRequests().size(), 2u);
}

TEST_F(StepRulesTest, AnotherMobileBlocksOnFacetZeroOnlyWhenStaminaIsShort) {
  CPlayerMobile* player = Stand(5, 5);
  auto* other = new CMobile(0x99, 400, 0);
  other->PlaceAt(6, 5, 0);
  player->maxStamina = 50;
  player->stamina = 50;
  EXPECT_EQ(StepEnd(5, 5, 0, 2), 0);
  player->stamina = 49;
  EXPECT_EQ(StepEnd(5, 5, 0, 2), -1000);
  // A ghost among the living, or a mobile with status 0x10, is no obstacle.
  other->dead = 1;
  EXPECT_EQ(StepEnd(5, 5, 0, 2), 0);
  other->dead = 0;
  other->status = 0x10;
  EXPECT_EQ(StepEnd(5, 5, 0, 2), 0);
  other->status = 0;
  // The player's status 0x10 ignores mobiles.
  player->status = 0x10;
  EXPECT_EQ(StepEnd(5, 5, 0, 2), 0);
  player->status = 0;
  // On other facets mobiles never block.
  g_CurrentFacetId = 1;
  EXPECT_EQ(StepEnd(5, 5, 0, 2), 0);
  g_CurrentFacetId = 0;
  // A ghost player walks through.
  player->dead = 1;
  EXPECT_EQ(StepEnd(5, 5, 0, 2), 0);
  player->dead = 0;
  EXPECT_EQ(StepEnd(5, 5, 0, 2), -1000);
}

TEST_F(StepRulesTest, GhostsPassWhatBlocksOnlyTheLivingAndTheWetMountNeedsWetGround) {
  CPlayerMobile* player = Stand(5, 5);
  // Graphic 1682 blocks the living only.
  SetTile(1682, kTileFlagImpassable, 20);
  CObj* gate = NewStaticObj(1682);
  gate->PlaceAt(6, 5, 0);
  EXPECT_EQ(StepEnd(5, 5, 0, 2), -1000);
  player->SetGraphic(402, 0);
  EXPECT_EQ(PlayerStepMode(), kStepGhost);
  EXPECT_EQ(StepEnd(5, 5, 0, 2), 0);
  // The wall stays a wall for ghosts.
  EXPECT_EQ(StepEnd(19, 12, 0, 2), -1000);
  // Body 987 walks as a ghost.
  player->SetGraphic(987, 0);
  EXPECT_EQ(PlayerStepMode(), kStepGhost);
  player->SetGraphic(400, 0);

  CDynamicObj* mount = NewDynamicObj(0x40000100, 16051, 0);
  mount->EquipOn(player, kMountLayer);
  ASSERT_TRUE(player->IsMounted());
  EXPECT_EQ(PlayerStepMode(), kStepWetMount);
  EXPECT_EQ(StepEnd(3, 5, 0, 2), -1000);   // dry grass
  MutableLandTileData(kKitGrass)->flags |= 0x80;
  EXPECT_EQ(StepEnd(3, 5, 0, 2), 0);
}

TEST_F(StepRulesTest, HouseDesignAllowsEveryStepAtTheSameHeight) {
  Stand(5, 5);
  walk.designActive = true;
  EXPECT_EQ(StepEnd(19, 12, 7, 2), 7);
}

// Hand-built tiles, away from the map manager.
class SurfaceScanTest : public test::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    g_Walk = WalkState{};
    g_CurrentFacetId = 0;
    for (uint16_t id : {uint16_t(3), uint16_t(2), uint16_t(431)}) MutableLandTileData(id)->flags = 0;
    SetTile(kFloor, kTileFlagSurface, 0);
    SetTile(kBlock, kTileFlagImpassable, 10);
  }
  static void Land(int16_t x, int16_t y, int16_t z, int32_t id = 3) { NewLandTile(id, x, y, z)->AddToDrawList(); }
  static CObj* Static(uint16_t graphic, int16_t x, int16_t y, int16_t z) {
    CObj* o = NewStaticObj(graphic);
    o->PlaceAt(x, y, z);
    return o;
  }
  static constexpr uint16_t kFloor = 0x0519;
  static constexpr uint16_t kBlock = 0x0080;
};

TEST_F(SurfaceScanTest, SkippedLandIdsAreNoSurface) {
  Land(1, 1, 0);
  for (int32_t id : {2, 430, 437, 475, 3, 429, 438}) {
    ReleaseWorld();
    Land(1, 1, 0);
    Land(2, 1, 0, id);
    std::vector<SurfaceEntry> entries;
    EXPECT_EQ(ScanSurfaces(&entries, 2, 1, kStepOnFoot), IsSkippedLandId(id) ? 0 : 1) << id;
    int32_t z = 0;
    EXPECT_EQ(CanStepTo(2, 1, 0, 2, &z), !IsSkippedLandId(id)) << id;
  }
}

TEST_F(SurfaceScanTest, KindsFollowTheTileFlags) {
  Land(1, 1, 0);
  SetTile(0x0749, kTileFlagSurface | kTileFlagBridge, 5);
  SetTile(0x0721, kTileFlagBridge, 10);
  SetTile(0x0E00, kTileFlagImpassable | kTileFlagSurface, 7);
  SetTile(0x0E01, 0, 3);
  Static(0x0749, 1, 1, 0);
  Static(0x0721, 1, 1, 0);
  Static(0x0E00, 1, 1, 0);
  Static(0x0E01, 1, 1, 0);   // kind 0: left out
  std::vector<SurfaceEntry> entries;
  ASSERT_EQ(ScanSurfaces(&entries, 1, 1, kStepOnFoot), 4);
  // From the topmost item down: the last placed first.
  std::vector<int> kinds, tops;
  for (const SurfaceEntry& e : entries) kinds.push_back(e.kind), tops.push_back(e.topZ);
  EXPECT_EQ(kinds, (std::vector<int>{1, 4, 7, 7}));
  EXPECT_EQ(tops, (std::vector<int>{7, 5, 2, 0}));
}

TEST_F(SurfaceScanTest, TheEndMarkerLeavesRoomUpTo112) {
  Land(1, 1, 0);
  Land(2, 1, 0);
  Static(kFloor, 1, 1, 112);
  Static(kFloor, 2, 1, 112);
  int32_t z = 0;
  ASSERT_TRUE(CanStepTo(2, 1, 112, 2, &z));
  EXPECT_EQ(z, 112);
  Land(3, 1, 0);
  Static(kFloor, 3, 1, 113);
  EXPECT_FALSE(CanStepTo(3, 1, 112, 2, &z));
}

TEST_F(SurfaceScanTest, TheNearestUsableSurfaceWins) {
  // A floor at 20 over ground at 0: from the ground the step stays below,
  // from the floor it stays on it.
  Land(1, 1, 0);
  Land(2, 1, 0);
  Static(kFloor, 1, 1, 20);
  Static(kFloor, 2, 1, 20);
  int32_t z = 0;
  ASSERT_TRUE(CanStepTo(2, 1, 0, 2, &z));
  EXPECT_EQ(z, 0);
  ASSERT_TRUE(CanStepTo(2, 1, 20, 2, &z));
  EXPECT_EQ(z, 20);
}

TEST_F(SurfaceScanTest, ACrowdedTileKeeps256CellEntriesAndTheMobilesAfterThem) {
  Land(1, 1, 0);
  for (int i = 0; i < 300; ++i) Static(kBlock, 2, 1, int16_t(i % 100));
  auto* player = new CPlayerMobile(0x10, 400, 0);
  player->PlaceAt(1, 1, 0);
  player->maxStamina = 10;
  player->stamina = 5;
  for (uint32_t serial : {0x20u, 0x21u, 0x22u}) (new CMobile(serial, 400, 0))->PlaceAt(2, 1, 0);
  std::vector<SurfaceEntry> entries;
  EXPECT_EQ(ScanSurfaces(&entries, 2, 1, kStepOnFoot), kMaxCellSurfaces + 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(entries[size_t(kMaxCellSurfaces + i)].object, nullptr);
  int32_t z = 0;
  EXPECT_FALSE(CanStepTo(2, 1, 0, 2, &z));
}

}  // namespace
