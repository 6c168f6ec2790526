// The map manager on the data kit's world: land heights, ids and the
// stretched-or-flat choice at chosen cells, statics following the block
// window, the wrap edge of facet 0, distances, line of sight and the block
// digest check.
#include <gtest/gtest.h>

#include "app/KOReport.h"
#include "data/CDHDCache.h"
#include "data/DataSettings.h"
#include "data/FileManager.h"
#include "platform/platform.h"
#include "support/TestSupport.h"
#include "tools/datakit/DataKit.h"
#include "tools/datakit/TileDataWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/KitDataFixture.h"
#include "world/ManagerFixture.h"
#include "world/WorldServices.h"

namespace {

using namespace datakit;
using test::ManagerTest;


class MapManagerTest : public ManagerTest {
 protected:
  // One installation for the whole suite: the large world, with the wrap
  // edge, written sparse.
  static void SetUpTestSuite() {
    KitOptions options;
    options.seed = 3;
    folder = test::OpenKitData(options);
  }
  static void TearDownTestSuite() { test::CloseKitData(folder); }

  void SetUp() override {
    ManagerTest::SetUp();
    ASSERT_TRUE(CObjectManager::LoadTileData());
    MapManager::startup();
    MapManager::blockCheck.enabled = false;
    MapManager::blockCheck.digested.clear();
  }

  // The player placed at a tile and the view built around it.
  CPlayerMobile* Centre(int16_t x, int16_t y, int16_t z = 0) {
    CPlayerMobile* p = WorldLists::player ? WorldLists::player : new CPlayerMobile(5, 400, 0);
    p->PlaceAt(x, y, z);
    MapManager::SetCenter(x, y, z, 0);
    return p;
  }

  static CLandTile* LandAt(int32_t x, int32_t y) {
    for (CDrawItem* r = DrawMapThingie::table[y & 63][x & 63]; r; r = r->nextDraw)
      if (r->IsLand() && r->x == x && r->y == y) return static_cast<CLandTile*>(r);
    return nullptr;
  }

  static std::vector<CObj*> StaticsOf(uint16_t graphic) {
    std::vector<CObj*> out;
    for (CObj* o = WorldLists::world.head; o; o = o->next)
      if (!o->IsDropOnScroll() && o->graphic == graphic) out.push_back(o);
    return out;
  }

  static int LoadedBlocks() {
    int n = 0;
    for (int32_t id : MapManager::view.blockIds) n += id != -1;
    return n;
  }

  static inline test::TempFolder* folder = nullptr;
};

TEST_F(MapManagerTest, LandHeightsAndIdsAtChosenCells) {
  struct Case {
    int32_t x, y;
    int8_t z;
    uint16_t land;
  } cases[] = {
      {5, 5, 0, kKitGrass},         {27, 26, 6, kKitGrass},   {31, 30, 14, kKitGrass},
      {28, 40, 25, kKitDirt},       {27, 40, 0, kKitGrass},   {29, 45, 21, kKitDirt},
      {41, 25, -5, kKitWater},      {44, 24, 10, kKitRock},   {50, 25, 3, kKitSand},
      {5119, 10, 4, kKitSand},      {5120, 3, 7, kKitRock},   {5000, 10, 0, 0},   // a hole reads as zeros
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapManager::GetLandZ(c.x, c.y), c.z) << c.x << "," << c.y;
    EXPECT_EQ(MapManager::GetLandId(c.x, c.y), c.land) << c.x << "," << c.y;
  }
  // Heights wrap by the map size, ids do not.
  EXPECT_EQ(MapManager::GetLandZ(5119 - 6144, 10), 4);
  EXPECT_EQ(MapManager::GetLandId(-1, 10), MapManager::kUnreadableLand);
  EXPECT_EQ(MapManager::GetLandId(6144, 0), MapManager::kUnreadableLand);
  int8_t corners[4];
  MapManager::GetCornerHeights(56, 24, corners);
  EXPECT_EQ(std::vector<int>(corners, corners + 4), (std::vector<int>{1, 2, 2, 2}));
  MapManager::GetCornerHeights(-1, 0, corners);
  EXPECT_EQ(std::vector<int>(corners, corners + 4), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(MapManagerTest, StretchedOrFlatByTextureCornersAndTheSquareAround) {
  struct Case {
    int32_t x, y;
    bool stretched;
    int16_t z;
    uint16_t land;
  } cases[] = {
      {5, 5, false, 0, kKitGrass},         // flat ground
      {25, 25, true, 3, kKitGrass},        // slope corners 2, 4, 4, 2
      {48, 25, true, 0, kKitSand},         // equal corners, a higher cell two tiles east
      {49, 27, false, 0, kKitSand},        // the bump lies outside its square
      {56, 24, true, 1, kKitGrass},        // corners 1, 2, 2, 2: (7) >> 2
      {60, 24, true, -1, kKitGrass},       // corners -1, -1, -1, 0: (-3) >> 2
      {41, 25, false, -5, kKitWater},      // no texture: flat whatever the heights
      {39, 24, true, -3, kKitGrass},       // beside the pool: 0, -5, -5, 0, (-10) >> 2
      {30, 40, true, 25, kKitDirt},        // a ledge's top, ground at 0 below it
  };
  for (const Case& c : cases) {
    CLandTile* t = MapManager::GetWrappedLandTile(c.x, c.y);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->IsStretchedLand(), c.stretched) << c.x << "," << c.y;
    EXPECT_EQ(t->z, c.z) << c.x << "," << c.y;
    EXPECT_EQ(t->landId, c.land) << c.x << "," << c.y;
    EXPECT_EQ(t->inDrawList, 1);
    EXPECT_EQ(LandAt(c.x, c.y), t);
  }
  auto* up = static_cast<CStretchedLandTile*>(LandAt(56, 24));
  EXPECT_EQ(std::vector<int>(up->cornerZ, up->cornerZ + 4), (std::vector<int>{1, 2, 2, 2}));
  // An unreadable cell: land id 1, height 0.
  CLandTile* hole = MapManager::GetWrappedLandTile(2000, 4096 + 5000);
  EXPECT_EQ(hole->landId, 1);
}

TEST_F(MapManagerTest, StaticsFollowTheBlockWindow) {
  Centre(12, 12);
  // (12 - 18) >> 3 = -1: that column and row are skipped, not wrapped.
  EXPECT_EQ(MapManager::view.firstBlockX, -1);
  EXPECT_EQ(MapManager::view.firstBlockY, -1);
  EXPECT_EQ(LoadedBlocks(), 25);
  EXPECT_EQ(StaticsOf(kKitWall).size(), 5u);
  EXPECT_EQ(StaticsOf(kKitFloor).size(), 16u);
  std::vector<CObj*> stairs = StaticsOf(kKitStairs);
  ASSERT_EQ(stairs.size(), 4u);
  std::vector<CObj*> candles = StaticsOf(kKitCandle);
  ASSERT_EQ(candles.size(), 1u);
  EXPECT_EQ(candles[0]->direction, 1);   // the light id
  EXPECT_TRUE(WorldLists::OnLights(candles[0]));
  EXPECT_TRUE(candles[0]->IsAt(kKitCandleX, kKitCandleY));
  // Land for every cell of the 37 x 37 square, made once.
  const auto landCount = [] {
    return GetPoolStats(PoolKind::kLandTiles).inUse + GetPoolStats(PoolKind::kStretchedLandTiles).inUse;
  };
  EXPECT_EQ(landCount(), 37 * 37);
  MapManager::SetCenter(12, 12, 0, 0);
  EXPECT_EQ(landCount(), 37 * 37);

  // Far away: the statics leave with their blocks.
  Centre(300, 300);
  EXPECT_TRUE(StaticsOf(kKitWall).empty());
  EXPECT_TRUE(StaticsOf(kKitCandle).empty());
  EXPECT_EQ(LoadedBlocks(), 36);
  EXPECT_EQ(MapManager::view.firstBlockX, (300 - 18) >> 3);
}

TEST_F(MapManagerTest, AStepAcrossTheWrapEdgeShiftsEverythingByTheWrapWidth) {
  CPlayerMobile* player = Centre(5119, 10);
  // The band's wall stays out of the wrapping view.
  ASSERT_EQ(StaticsOf(kKitWall).size(), 1u);
  CObj* wall = StaticsOf(kKitWall)[0];
  EXPECT_EQ(wall->x, kKitEdgeWallX);
  ASSERT_NE(LandAt(5119, 10), nullptr);
  EXPECT_EQ(LandAt(5119, 10)->landId, kKitSand);
  ASSERT_NE(LandAt(5130, 10), nullptr);   // wrapped: land of x 10
  EXPECT_EQ(LandAt(5130, 10)->landId, kKitGrass);

  MapManager::Scroll(1, 0, 0);
  EXPECT_EQ(MapManager::view.centreX, 0);
  EXPECT_EQ(DrawView::centreX, 0);
  EXPECT_EQ(wall->x, kKitEdgeWallX - 5120);
  EXPECT_EQ(wall->inDrawList, 1);
  // The edge wall stays beside the new centre; the walls at x 20 joined.
  for (CObj* w : StaticsOf(kKitWall)) EXPECT_TRUE(w == wall || w->x == kKitWallX) << w->x;
  EXPECT_EQ(StaticsOf(kKitWall).size(), 6u);
  EXPECT_EQ(player->x, 5119 - 5120);
  ASSERT_NE(LandAt(-1, 10), nullptr);
  EXPECT_EQ(LandAt(-1, 10)->landId, kKitSand);
  for (auto& row : DrawMapThingie::table)
    for (CDrawItem* r = row[0]; r; r = r->nextDraw) EXPECT_LT(r->x, 5000);
  ExpectTableConsistent();

  // And back west: +5120.
  player->MoveTo(0, 10, 0);
  MapManager::Scroll(-1, 0, 0);
  EXPECT_EQ(MapManager::view.centreX, 5119);
  EXPECT_EQ(wall->x, kKitEdgeWallX);
  ExpectTableConsistent();
}

TEST_F(MapManagerTest, TheBandNeverWrapsAndShowsOutsideLandBeforeIt) {
  Centre(5125, 10, 7);
  ASSERT_NE(LandAt(5119, 10), nullptr);
  EXPECT_EQ(LandAt(5119, 10)->landId, MapManager::kOutsideLand);
  EXPECT_EQ(LandAt(5125, 10)->landId, kKitRock);
  ASSERT_EQ(StaticsOf(kKitWall).size(), 1u);   // the band's own wall only
  EXPECT_EQ(StaticsOf(kKitWall)[0]->x, kKitBandWallX);
  MapManager::Scroll(1, 0, 7);
  EXPECT_EQ(MapManager::view.centreX, 5126);
  // Placed back one tile west, in the wrapping part: the same first block,
  // the other part's statics.
  Centre(5119, 10);
  ASSERT_EQ(StaticsOf(kKitWall).size(), 1u);
  EXPECT_EQ(StaticsOf(kKitWall)[0]->x, kKitEdgeWallX);
  EXPECT_EQ(LandAt(5125, 10)->x, 5125);
}

TEST_F(MapManagerTest, DistancesWrapOnlyInTheWrappingPart) {
  struct Case {
    int16_t x1, y1, x2, y2;
    int32_t distance;
  } cases[] = {
      {5119, 10, 0, 10, 1},     {5120, 10, 5119, 10, 9999}, {0, 0, 5119, 4095, 1},
      {10, 10, 13, 14, 4},      {5120, 0, 5130, 5, 10},     {0, 0, 2560, 0, 2560},
      {0, 0, 2561, 0, 2559},    {7, 7, 7, 7, 0},            {6000, 10, 5121, 12, 879},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapManager::GetDistance(MapPoint{c.x1, c.y1, 0}, MapPoint{c.x2, c.y2, 0}), c.distance)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(MapManager::GetDistanceTo(MapPoint{c.x1, c.y1, 0}, c.x2, c.y2), c.distance);
  }
}

TEST_F(MapManagerTest, LineOfSightAgainstTheKitWall) {
  Centre(16, 12);
  struct Case {
    MapPoint from, to;
    uint32_t mask;
    int32_t clear;
  } cases[] = {
      {{18, 12, 0}, {22, 12, 0}, kTileFlagImpassable, 0},    // through the wall
      {{22, 12, 0}, {18, 12, 0}, kTileFlagImpassable, 0},    // the other way
      {{18, 12, 0}, {22, 12, 0}, kTileFlagSurface, 1},       // the mask decides
      {{18, 12, 30}, {22, 12, 30}, kTileFlagImpassable, 1},  // above it
      {{18, 12, 0}, {22, 12, 40}, kTileFlagImpassable, 1},   // z 20 at the wall: its top
      {{20, 9, 0}, {20, 15, 0}, kTileFlagImpassable, 0},     // along it
      {{19, 12, 0}, {20, 12, 0}, kTileFlagImpassable, 1},    // end points are not tested
      {{20, 12, 0}, {20, 12, 0}, kTileFlagImpassable, 1},    // the same point
      {{20, 12, 0}, {20, 12, 9}, kTileFlagImpassable, 1},    // height alone does not count
      {{18, 8, 0}, {22, 16, 0}, kTileFlagImpassable, 0},     // diagonal through (20, 12)
      {{18, 15, 0}, {22, 15, 0}, kTileFlagImpassable, 1},    // past its end
  };
  for (const Case& c : cases)
    EXPECT_EQ(MapManager::LineOfSight(c.from, c.to, c.mask), c.clear)
        << c.from.x << "," << c.from.y << "," << c.from.z << " -> " << c.to.x << "," << c.to.y << "," << c.to.z;
}

TEST_F(MapManagerTest, TheDigestNibbleComesFromTheBlocksMD5) {
  // MD5 of 196 zero bytes: 3d b1 24 5b 13 ...; of the bytes 0-195:
  // 2f 3d 37 c1 10 ...
  uint8_t zeros[196] = {}, counting[196];
  for (int i = 0; i < 196; ++i) counting[i] = uint8_t(i);
  EXPECT_EQ(MapManager::DigestNibble(0, zeros), 0x4);
  EXPECT_EQ(MapManager::DigestNibble(1, zeros), 0x3);
  EXPECT_EQ(MapManager::DigestNibble(6, counting), 0x7);
  EXPECT_EQ(MapManager::DigestNibble(7, counting), 0x0);
}

TEST_F(MapManagerTest, OneCorruptedBlockDigestGivesOneRequest) {
  ASSERT_EQ(MapManager::blockCheck.table.size(), size_t(kBlockDigestTableSize));
  // Off: nothing is digested.
  MapManager::GetLandZ(5, 5);
  EXPECT_TRUE(MapManager::blockCheck.digested.empty());

  MapManager::EnableBlockCheck();
  MapManager::blockCheck.table[0] ^= 0x01;   // block 1 (odd: the low nibble)
  for (int32_t y = 0; y < 24; ++y) MapManager::GetLandZ(3, y);   // blocks 0, 1, 2
  MapManager::GetLandZ(6, 9);
  EXPECT_EQ(MapManager::blockCheck.digested, (std::set<uint32_t>{0, 1, 2}));
  ASSERT_EQ(net.sent.size(), 1u);
  const ClientPacket& p = net.sent[0];
  ASSERT_EQ(p.size(), 203u);
  EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 7), Packet({0xC5, 0, 0, 0, 1, 0, 0}));
  const uint8_t* block = CDHDCache::GetFacetMapBlock(0, 1);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(p.begin() + 7, p.end()), std::vector<uint8_t>(block, block + 196));

  // Without a table nothing is checked.
  MapManager::blockCheck.table.clear();
  MapManager::GetLandZ(30, 30);
  EXPECT_EQ(MapManager::blockCheck.digested.size(), 3u);
}

TEST_F(MapManagerTest, LandAboveThePlayerCutsOff) {
  Centre(29, 40, 0);   // on the ledge's land at 25, the player at 0
  EXPECT_EQ(MapManager::view.cutOff, 1);
  EXPECT_EQ(MapManager::view.cutOffZ, 16);
  EXPECT_EQ(managers.rowsCleared, 1);
  EXPECT_TRUE(MapManager::HidesLandAt(25));
  EXPECT_TRUE(MapManager::HidesObjectAt(16));
  EXPECT_FALSE(MapManager::HidesObjectAt(15));
  Centre(29, 40, 5);
  EXPECT_EQ(MapManager::view.cutOffZ, 21);
  EXPECT_EQ(managers.rowsCleared, 1);
  Centre(29, 40, 25);
  EXPECT_EQ(MapManager::view.cutOff, 0);
}

TEST_F(MapManagerTest, FacetSwitches) {
  Centre(12, 12);
  const int32_t first = MapManager::view.firstBlockX;
  MapManager::SetFacet(0);   // the current one: nothing changes
  EXPECT_EQ(MapManager::view.firstBlockX, first);
  EXPECT_FALSE(StaticsOf(kKitWall).empty());

  MapManager::SetFacet(7);
  EXPECT_NE(std::string(KOReport::lastText()).find("facet 7"), std::string::npos);
  EXPECT_EQ(MapManager::geometry.facet, 0);
  EXPECT_EQ(MapManager::view.firstBlockX, first);

  g_Walk.sequence = 9;
  g_Walk.count = 2;
  MapManager::SetFacet(2);
  EXPECT_EQ(MapManager::geometry.facet, 2);
  EXPECT_EQ(g_CurrentFacetId, 2);
  EXPECT_EQ(MapManager::geometry.width, 2304);
  EXPECT_EQ(MapManager::geometry.blocksDown, 200);
  EXPECT_EQ(MapManager::geometry.wrapWidth, 2304);
  EXPECT_EQ(DrawView::viewColumn, 2304);
  EXPECT_EQ(MapManager::view.firstBlockX, MapManager::kNoWindow);
  EXPECT_EQ(LoadedBlocks(), 0);
  EXPECT_TRUE(StaticsOf(kKitWall).empty());
  EXPECT_EQ(WorldLists::player->notInWorld, 1);
  // The walk requests start again.
  EXPECT_EQ(g_Walk.sequence, 0);
  EXPECT_EQ(g_Walk.count, 0);

  // The application's resets reach the managers through WorldServices.
  InstallWorldServices();
  WorldServicesSlot::Get().SetFacet(0);
  EXPECT_EQ(MapManager::geometry.facet, 0);
  WorldServicesSlot::Set(nullptr);
}

TEST_F(MapManagerTest, TheCentreAloneAndTheArea) {
  MapManager::SetCenter(-1, -1, -1, 42);
  EXPECT_EQ(MapManager::view.area, 42);
  EXPECT_EQ(MapManager::view.centreX, 0);
  EXPECT_EQ(LoadedBlocks(), 0);
  // Without a player in the world nothing is built.
  MapManager::SetCenter(12, 12, 0, 42);
  EXPECT_EQ(MapManager::view.centreX, 12);
  EXPECT_EQ(LoadedBlocks(), 0);
  EXPECT_EQ(managers.effectsDeleted, 0);
  Centre(12, 12);
  EXPECT_EQ(managers.effectsDeleted, 1);
  EXPECT_GE(services.radarRebuilds, 1);
}

}  // namespace
