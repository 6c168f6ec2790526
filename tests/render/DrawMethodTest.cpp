// The draw methods' decisions that need no art: the mode-to-span table, the
// art an object draws, the hidden tests under the land and roof cut-offs,
// the stretched tile's lighting, triangles and facing, and the see-through
// draw that passes its mode instead of changing the tile data.
#include <gtest/gtest.h>

#include "app/KOCfg.h"
#include "render/LandTile.h"
#include "render/ObjectDraw.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/TileData.h"
#include "world/WorldObjectFixture.h"

namespace {

class DrawMethodTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    MapManager::view.cutOff = 0;
    RoofCut::cutHeight = RoofCut::kNothingCut;
  }
  void TearDown() override {
    MapManager::view.cutOff = 0;
    RoofCut::cutHeight = RoofCut::kNothingCut;
    g_Config.censorFlesh = 0;
    WorldTest::TearDown();
  }
  CPlayerMobile* Player() {
    auto* p = new CPlayerMobile(7, 400, 0);
    p->PlaceAt(40, 40, 0);
    return p;
  }
};

TEST(DrawModeTest, EveryModeValueHasItsSpan) {
  struct Case {
    uint32_t mode;
    SpanRoutine span;
  } cases[] = {
      {0x0, SpanCopy},          {0x2, SpanHueOpaque},          {0x20002, SpanHueOpaque},
      {0x8, SpanTranslucent75}, {0x40008, SpanTranslucent75},  {0xA, SpanHueTranslucent75},
      {0x10, SpanRecolourBlood}, {0x20008, SpanTranslucent25}, {0x60008, SpanTranslucent25},
      {0x40002, SpanPartialHueOpaque}, {0x60002, SpanPartialHueOpaque},
      {0x4000A, SpanPartialHueTranslucent75}, {0x2000A, SpanCopy}, {0x20000, SpanCopy},
      {0x4, nullptr},           {0x6, nullptr},                {0x4000E, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(SpanForDrawMode(c.mode), c.span) << std::hex << c.mode;
}

TEST_F(DrawMethodTest, CoinsByAmountCensoredArtAndGraphicsWithoutArt) {
  CObj* coin = NewStaticObj(0x0EED);
  struct Case {
    uint16_t amount;
    int32_t art;
  } cases[] = {{1, 0x4000 + 0x0EED}, {2, 0x4000 + 0x0EEE}, {5, 0x4000 + 0x0EEE}, {6, 0x4000 + 0x0EEF}};
  for (const Case& c : cases) {
    coin->amount = c.amount;
    EXPECT_EQ(coin->DrawnArt(), c.art) << c.amount;
  }
  CObj* flesh = NewStaticObj(7390);
  EXPECT_EQ(flesh->DrawnArt(), 0x4000 + 7390);
  g_Config.censorFlesh = 1;
  EXPECT_EQ(flesh->DrawnArt(), kCensoredArt);
  // Above 0x4000 there is no art: the rectangle is a land diamond's.
  CObj* none = NewStaticObj(0x3FFF);
  none->remappedGraphic = 0x4001;
  EXPECT_EQ(none->DrawnArt(), -1);
  none->PlaceAt(3, 2, 1);
  EXPECT_EQ(none->right - none->left, 44);
  EXPECT_EQ(none->bottom - none->top, 44);
  EXPECT_EQ(none->left, none->isoColumn * 22);
  coin->Release();
  flesh->Release();
  none->Release();
}

TEST_F(DrawMethodTest, TheLandCutOffHidesLandAboveAndObjectsAtItsLimit) {
  Player();
  CLandTile* low = NewLandTile(3, 5, 5, 20);
  CLandTile* high = NewLandTile(3, 6, 5, 21);
  low->AddToDrawList();
  high->AddToDrawList();
  CObj* onLow = NewStaticObj(5);
  onLow->PlaceAt(5, 5, 20);
  CObj* below = NewStaticObj(5);
  below->PlaceAt(7, 5, 19);
  EXPECT_FALSE(high->IsHidden());
  EXPECT_FALSE(onLow->IsHidden());
  MapManager::view.cutOff = 1;
  MapManager::view.cutOffZ = 20;
  EXPECT_FALSE(low->IsHidden());
  EXPECT_TRUE(high->IsHidden());
  EXPECT_TRUE(onLow->IsHidden());
  EXPECT_FALSE(below->IsHidden());
  // The roof cut: at or above the cut height, and roofs while a cut is on.
  MapManager::view.cutOff = 0;
  RoofCut::cutHeight = 19;
  EXPECT_TRUE(below->IsHidden());
  SetTile(9, kTileFlagRoof, 0);
  CObj* roof = NewStaticObj(9);
  roof->PlaceAt(8, 5, 0);
  EXPECT_TRUE(roof->IsHidden());
  RoofCut::cutHeight = RoofCut::kNothingCut;
  EXPECT_FALSE(roof->IsHidden());
  low->Release();
  high->Release();
}

TEST_F(DrawMethodTest, WithoutAPlayerObjectsAreHidden) {
  CObj* obj = NewStaticObj(5);
  obj->PlaceAt(5, 5, 0);
  EXPECT_TRUE(obj->IsHidden());
  Player();
  EXPECT_FALSE(obj->IsHidden());
}

TEST_F(DrawMethodTest, StretchedTilesFaceLightAndSplit) {
  struct Case {
    int8_t corners[4];
    uint8_t facesAway;
    int32_t triangleA[3], triangleB[3];
    int32_t highA, highB;
  } cases[] = {
      {{0, 0, 11, 0}, 1, {0, 1, 3}, {1, 2, 3}, 0, 2},   // bottom 11 above the top
      {{0, 0, 10, 0}, 0, {0, 1, 3}, {1, 2, 3}, 0, 2},   // 10: still drawn
      {{0, 5, 0, 5}, 0, {0, 1, 2}, {2, 3, 0}, 1, 3},    // split along top-bottom
      {{3, 3, 3, 3}, 0, {0, 1, 2}, {2, 3, 0}, 0, 2},    // ties keep the earlier corner
      {{2, 1, 0, 9}, 0, {0, 1, 2}, {2, 3, 0}, 0, 3},    // |1 - 9| >= |2 - 0|: split
      {{9, 0, 0, 2}, 0, {0, 1, 3}, {1, 2, 3}, 0, 3},
      {{0, 4, 1, 0}, 0, {0, 1, 2}, {2, 3, 0}, 1, 2},
  };
  for (const Case& c : cases) {
    CStretchedLandTile* t = NewStretchedLandTile(3, 100, 100, 0, c.corners);
    EXPECT_EQ(t->facesAway, c.facesAway);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(t->triangleA[i], c.triangleA[i]);
      EXPECT_EQ(t->triangleB[i], c.triangleB[i]);
    }
    EXPECT_EQ(t->highCornerA, c.highA);
    EXPECT_EQ(t->highCornerB, c.highB);
    t->Release();
  }
}

TEST_F(DrawMethodTest, CornerLightFromTheNormalsOfTheTilesAround) {
  struct Heights : test::RecordingServices {
    bool LandCornerHeights(int32_t x, int32_t, int8_t c[4]) override {
      // A slope rising 2 per tile eastwards (x): left corner x, right x + 1.
      c[0] = c[3] = int8_t(2 * x);
      c[1] = c[2] = int8_t(2 * (x + 1));
      return true;
    }
  } heights;
  test::InstallObjectServices(&heights);
  // Flat: normal (0, 0, 968) scaled to (0, 0, 256): 23 * 256 / 1000 = 5.
  const int8_t flat[4] = {0, 0, 0, 0};
  struct FlatAround : test::RecordingServices {
    bool LandCornerHeights(int32_t, int32_t, int8_t c[4]) override {
      c[0] = c[1] = c[2] = c[3] = 0;
      return true;
    }
  } flatAround;
  test::InstallObjectServices(&flatAround);
  CStretchedLandTile* t = NewStretchedLandTile(3, 10, 10, 0, flat);
  for (int corner = 0; corner < 4; ++corner) EXPECT_EQ(t->cornerLight[corner], 5);
  t->Release();
  // Rising with map x, the left and top corners are 2 below the right and
  // bottom ones: every normal is (-176, -176, 968), length 999.49, scaled
  // (truncated) to (-45, -45, 247): (-4500 + 1350 + 5681) / 1000 = 2.
  test::InstallObjectServices(&heights);
  const int8_t slope[4] = {20, 22, 22, 20};
  t = NewStretchedLandTile(3, 10, 10, 0, slope);
  for (int corner = 0; corner < 4; ++corner) EXPECT_EQ(t->cornerLight[corner], 2);
  t->Release();
  test::InstallObjectServices(&services);
}

TEST_F(DrawMethodTest, SeeThroughStateIsKeptUntilTheRefresh) {
  CPlayerMobile* p = Player();
  p->left = -100000;
  p->right = 100000;
  p->top = -100000;
  p->bottom = 100000;
  SetTile(0x0CCA, kTileFlagFoliage, 20);
  CObj* leaves = NewStaticObj(0x0CCA);
  leaves->PlaceAt(41, 41, 0);   // in front of the player
  CObj* behind = NewStaticObj(0x0CCA);
  behind->PlaceAt(39, 39, 0);
  EXPECT_FALSE(leaves->IsHidden());   // not computed yet
  RoofCut::refreshSeeThrough = true;
  EXPECT_TRUE(leaves->IsHidden());
  EXPECT_FALSE(behind->IsHidden());
  RoofCut::refreshSeeThrough = false;
  p->left = p->right = 0;
  EXPECT_TRUE(leaves->IsHidden());   // the stored state until the next refresh
  // Drawing it see-through leaves the tile data alone.
  const ScreenRect clip{0, 0, 10, 10};
  leaves->DrawSeeThrough(&clip);
  EXPECT_EQ(GetItemTileFlags(0x0CCA), kTileFlagFoliage);
}

}  // namespace
