// The circle of transparency (radius, centre, the objects it covers, the
// blend) and the seats (the chair test, the facing, the warp maps).
#include <gtest/gtest.h>

#include "app/Presentation.h"
#include "render/CircleOfTransparency.h"
#include "render/SeatedMobiles.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "world/WorldObjectFixture.h"

namespace {

using test::WorldTest;

// Two fixtures build small worlds of hand-placed objects and check the decisions behind drawing,
// without comparing whole pictures. CircleTest keeps a copy of the global circle around each test;
// limits and blending are asked of local circles, coverage of the global one, which is not handed
// the player. SeatTest puts chairs and people on chosen tiles and asks who sits. The facing checks
// read the shared g_Seated.currentChair, so a row must be stored there before each group of
// questions.
class CircleTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Copied before the window is resized, so TearDown also undoes what resizing may do to the
    // global circle.
    saved_ = g_CircleOfTransparency;
    SetGameWindowSize(640, 480);
  }
  void TearDown() override {
    g_CircleOfTransparency = saved_;
    WorldTest::TearDown();
  }
  CCircleOfTransparency saved_;
};

TEST_F(CircleTest, RadiusAndCentreLimits) {
  CCircleOfTransparency c;
  EXPECT_EQ(c.radius, 64);
  EXPECT_EQ(c.centreX, 320);
  EXPECT_EQ(c.centreY, 240);
  EXPECT_EQ(c.shift, 12);
  EXPECT_EQ(c.left, 320 - 65);
  EXPECT_EQ(c.bottom, 240 + 65);
  // Radii are held to 2..256. A shift replaces the division when the squared radius is a power of
  // two: 2 gives 4 = 1 << 2, 64 gives 1 << 12, 256 gives 1 << 16. 50 gives 2500, so there is none.
  c.SetRadius(1);
  EXPECT_EQ(c.radius, 2);
  EXPECT_EQ(c.radiusSquared, 4);
  EXPECT_EQ(c.shift, 2);
  c.SetRadius(300);
  EXPECT_EQ(c.radius, 256);
  EXPECT_EQ(c.shift, 16);
  c.SetRadius(50);
  EXPECT_FALSE(c.UsesShift());
  c.SetCentre(-5, 10000);
  EXPECT_EQ(c.centreX, 0);
  EXPECT_EQ(c.centreY, 479);
}

TEST_F(CircleTest, BlendRunsFromBackgroundToObject) {
  CCircleOfTransparency c;
  for (int32_t r : {64, 50}) {
    c.SetRadius(r);
    EXPECT_EQ(c.Blend(0x7FFF, 0x0000, 0), 0x0000) << "the centre shows the background";
    EXPECT_EQ(c.Blend(0x7FFF, 0x1234, c.radiusSquared), 0x7FFF) << "the rim shows the object";
    // Only the top five-bit channel is set. Halfway out, 31 / 2 truncates to 15, both by shift
    // (radius 64) and by division (radius 50).
    const uint16_t half = c.Blend(31 << 10, 0, c.radiusSquared / 2);
    EXPECT_EQ(half >> 10, 15) << r;
  }
}

TEST_F(CircleTest, CoversStaticsRisingAboveThePlayer) {
  auto* player = new CPlayerMobile(0x77, 400, 0);
  player->PlaceAt(20, 20, 10);
  SetTile(0x300, 0, 0);
  CObj* obj = NewStaticObj(0x300);
  obj->PlaceAt(21, 21, 15);
  // Put it under the circle whatever its art.
  obj->left = 300, obj->right = 340, obj->top = 200, obj->bottom = 260;
  const CCircleOfTransparency& c = g_CircleOfTransparency;
  // The top equals z here: 15 is 5 above the player's 10 and not enough, 16 is.
  EXPECT_FALSE(c.Covers(obj)) << "top exactly 5 above";
  obj->z = 16;
  EXPECT_TRUE(c.Covers(obj));
  obj->graphic = 6038;
  EXPECT_FALSE(c.Covers(obj));
  obj->graphic = 6066;
  EXPECT_FALSE(c.Covers(obj));
  // The ordinary graphic comes back first, so that only the rectangle can make the next answer
  // false.
  obj->graphic = 0x300;
  obj->left = c.right, obj->right = c.right + 10;   // touching only
  EXPECT_FALSE(c.Covers(obj));
  auto* item = new CDynamicObj();
  item->SetIdentity(0x40000001u, 0x300, 0);
  item->z = 30;
  item->left = 300, item->right = 340, item->top = 200, item->bottom = 260;
  EXPECT_FALSE(c.Covers(item)) << "a server item is never faded";
  EXPECT_FALSE(c.Covers(player));
  item->Release();
}

class SeatTest : public WorldTest {
 protected:
  CObj* Chair(uint16_t graphic, int16_t x, int16_t y, int16_t z) {
    CObj* chair = NewStaticObj(graphic);
    chair->PlaceAt(x, y, z);
    return chair;
  }
  CMobile* Sitter(uint16_t body, int16_t x, int16_t y, int16_t z) {
    auto* m = new CMobile(0x300 + uint32_t(++made_), body, 0);
    m->PlaceAt(x, y, z);
    return m;
  }
  int made_ = 0;
};

TEST_F(SeatTest, FacingTurnsToTheNearestAllowed) {
  // Bit n of the mask allows facing 2n: mask 4 allows only 4, mask 5 allows 0 and 4.
  g_Seated.currentChair = FindChairRow(2862);   // mask 4
  ASSERT_GE(g_Seated.currentChair, 0);
  EXPECT_EQ(ChooseSeatFacing(1), 4);
  EXPECT_EQ(ChooseSeatFacing(4), 4);
  EXPECT_EQ(ChooseSeatFacing(7), 4);   // d - 3
  g_Seated.currentChair = FindChairRow(1113);   // mask 5: facings 0 and 4
  EXPECT_EQ(ChooseSeatFacing(1), 0);
  EXPECT_EQ(ChooseSeatFacing(3), 4);
  EXPECT_EQ(FindChairRow(1), -1);
}

TEST_F(SeatTest, WarpMaps) {
  for (int32_t r = 0; r < 26; ++r)
    for (int32_t k = 0; k < kScratchWidth; ++k) ASSERT_EQ(WarpSource(0, r, k), 0);
  EXPECT_EQ(WarpSource(0, 26, 3), 0);
  // A result is row * width + column. For facing 0, row 30 reads row 30 - 26 = 4 and column 10 - 3
  // = 7; facing 6 shifts columns the other way.
  EXPECT_EQ(WarpSource(0, 30, 10), 4 * kScratchWidth + 7);
  EXPECT_EQ(WarpSource(6, 30, 62), 4 * kScratchWidth + 63);   // clamped column
  EXPECT_EQ(WarpSource(2, 20, 5), 8 * kScratchWidth + 5);
  // Facings 2 and 4 mirror each other: row 60 reads row 49, with column 10 moved to 8 or 12.
  EXPECT_EQ(WarpSource(2, 60, 10), (44 + 4 + 1) * kScratchWidth + 8);
  EXPECT_EQ(WarpSource(4, 60, 10), (44 + 4 + 1) * kScratchWidth + 12);
  EXPECT_EQ(WarpSource(2, 127, 20), 119 * kScratchWidth + 12);
  EXPECT_EQ(WarpSource(4, 100, 60), 92 * kScratchWidth + 63);
}

TEST_F(SeatTest, WhoSits) {
  // Each chair gets its own tile, so none can answer for a later person.
  Chair(2862, 20, 20, 0);
  CMobile* person = Sitter(400, 20, 20, 1);
  EXPECT_TRUE(IsSeatedOnChair(person)) << "a chair 1 z below";
  CMobile* beside = Sitter(400, 21, 20, 0);
  EXPECT_FALSE(IsSeatedOnChair(beside));
  Chair(2862, 30, 30, 2);
  EXPECT_FALSE(IsSeatedOnChair(Sitter(400, 30, 30, 0))) << "2 z away";
  Chair(2862, 32, 32, 0);
  EXPECT_FALSE(IsSeatedOnChair(Sitter(200, 32, 32, 0))) << "not a person";
  Chair(2862, 34, 34, 0);
  EXPECT_FALSE(IsSeatedOnChair(Sitter(402, 34, 34, 0))) << "a ghost";
  Chair(2862, 36, 36, 0);
  CMobile* rider = Sitter(400, 36, 36, 0);
  auto* horse = new CDynamicObj();
  horse->SetIdentity(0x40000010u, 16056, 0);
  horse->EquipOn(rider, kMountLayer);
  EXPECT_FALSE(IsSeatedOnChair(rider)) << "mounted";

  // A bench for idle mobiles only.
  Chair(6001, 40, 40, 0);
  CMobile* busy = Sitter(400, 40, 40, 0);
  busy->idle = 0;
  EXPECT_FALSE(IsSeatedOnChair(busy));
  busy->idle = 1;
  EXPECT_TRUE(IsSeatedOnChair(busy));
}

TEST_F(SeatTest, SeatedFramesAreStandingActions) {
  // The frame starts at -1 so that the expected 0 proves it was written.
  int32_t group = 0, frame = -1;
  GetSeatedFrame(400, 4, &group, &frame);
  EXPECT_EQ(group, 35000 + 5 * 4 + 1);
  EXPECT_EQ(frame, 0);
  GetSeatedFrame(400, 0, &group, &frame);
  EXPECT_EQ(group, 35000 + 5 * 25 + 3);
}

}  // namespace
