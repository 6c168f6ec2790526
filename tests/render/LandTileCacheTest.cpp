// The kept pixels of stretched land tiles: whatever the clip, the position
// and the look, drawing through the cache writes exactly the pixels the
// triangles write; equal looks share one image and a changed light, height
// or texture makes a new one.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "render/DrawManager.h"
#include "render/LandRaster.h"
#include "render/LandTileCache.h"
#include "render/RunCopy.h"

namespace {

constexpr int32_t kWidth = 160, kHeight = 200;
constexpr uint16_t kUntouched = 0xFFFF;

std::vector<uint8_t> RandomTexture(int32_t size) {
  std::vector<uint8_t> bytes(size_t(size) * size_t(size) * 2);
  for (uint8_t& b : bytes) b = uint8_t(plat::Random());
  return bytes;
}

class LandTileCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DrawManager::BuildBlendTables();
    ClearLandTileImages();
    plat::SeedRandom(77);
    small = RandomTexture(64);
    large = RandomTexture(128);
  }
  void TearDown() override { ClearLandTileImages(); }

  // A tile as the map makes them: corners top, right, bottom, left at
  // their heights, cut along either diagonal, one or both triangles.
  LandTileLook RandomLook() {
    LandTileLook look;
    const bool big = plat::Random() % 2;
    look.texture = LandTexture{big ? large.data() : small.data(), big ? 1 : 0};
    look.textureId = 1 + big;
    look.grey = plat::Random() % 4 == 0;
    int32_t z[4];
    for (int32_t& c : z) c = plat::Random() % 3 == 0 ? 0 : int32_t(plat::Random() % 41) - 20;
    const TriangleVertex v[4] = {{22, -1, 1},
                                 {46, 4 * (z[0] - z[1]) + 22, 2},
                                 {23, 4 * (z[0] - z[2]) + 45, 3},
                                 {0, 4 * (z[0] - z[3]) + 22, 4}};
    const bool split = plat::Random() % 2;
    const int a[3] = {0, 1, split ? 2 : 3}, b[3] = {split ? 2 : 1, split ? 3 : 2, split ? 0 : 3};
    look.triangleCount = 1 + plat::Random() % 2;
    for (int t = 0; t < look.triangleCount; ++t)
      for (int i = 0; i < 3; ++i) {
        look.vertices[t][i] = v[(t == 0 ? a : b)[i]];
        look.lights[t][i] = int32_t(plat::Random() % 20);
      }
    return look;
  }

  static void DrawDirect(const LandTileLook& look, uint16_t* pixels, int32_t x, int32_t y, const ScreenRect& clip) {
    for (int t = 0; t < look.triangleCount; ++t) {
      TriangleVertex v[3];
      for (int i = 0; i < 3; ++i)
        v[i] = {look.vertices[t][i].x + x, look.vertices[t][i].y + y, look.vertices[t][i].corner};
      (look.grey ? DrawTexturedTriangleGrey : DrawTexturedTriangle)(pixels, kWidth, look.texture, v[0], v[1], v[2],
                                                                     look.lights[t][0], look.lights[t][1],
                                                                     look.lights[t][2], clip);
    }
  }

  std::vector<uint8_t> small, large;
};

TEST_F(LandTileCacheTest, DrawsTheTrianglesPixelsUnderAnyClipAndPosition) {
  for (int round = 0; round < 300; ++round) {
    const LandTileLook look = RandomLook();
    // Twice each: the first draw rasterises, the second copies the image.
    for (int pass = 0; pass < 2; ++pass) {
      const int32_t x = int32_t(plat::Random() % 200) - 40, y = int32_t(plat::Random() % 260) - 40;
      ScreenRect clip{0, 0, kWidth, kHeight};
      if (plat::Random() % 3) {
        clip.left = int32_t(plat::Random() % kWidth);
        clip.top = int32_t(plat::Random() % kHeight);
        clip.right = clip.left + 1 + int32_t(plat::Random() % uint32_t(kWidth - clip.left));
        clip.bottom = clip.top + 1 + int32_t(plat::Random() % uint32_t(kHeight - clip.top));
      }
      std::vector<uint16_t> direct(kWidth * kHeight, kUntouched), kept(kWidth * kHeight, kUntouched);
      DrawDirect(look, direct.data(), x, y, clip);
      DrawLandTileLook(look, kept.data(), kWidth, x, y, clip);
      ASSERT_EQ(kept, direct) << "round " << round << ", pass " << pass << " at " << x << "," << y;
    }
  }
  EXPECT_GT(LandTileImageCount(), 100u);
}

TEST_F(LandTileCacheTest, DrawsTheTrianglesPixelsWithTheClipAtEveryEdgeOfTheTile) {
  // A tile moved across each edge of a fixed clip one pixel at a time: it
  // lies inside the clip (its runs copied whole), touches an edge, or is
  // cut, and every draw writes what the triangles write.
  const ScreenRect clip{30, 40, 130, 160};
  for (int round = 0; round < 20; ++round) {
    const LandTileLook look = RandomLook();
    for (int32_t step = -60; step <= 60; ++step)
      for (int32_t axis = 0; axis < 2; ++axis) {
        const int32_t x = axis == 0 ? 30 + step : 60, y = axis == 1 ? 40 + step : 80;
        std::vector<uint16_t> direct(kWidth * kHeight, kUntouched), kept(kWidth * kHeight, kUntouched);
        DrawDirect(look, direct.data(), x, y, clip);
        DrawLandTileLook(look, kept.data(), kWidth, x, y, clip);
        ASSERT_EQ(kept, direct) << "round " << round << " at " << x << "," << y;
      }
  }
}

TEST_F(LandTileCacheTest, ANarrowClipSlidAcrossTheTileDrawsTheTrianglesPixelsWithEitherMoves) {
  // A clip a few columns wide (a walking step's upright strip) moved one
  // column at a time across kept tiles: with masked moves each run is one
  // masked copy of the clip's window, whatever part of it the run covers.
  const bool wide = WideMovesChoice(), masked = MaskedMovesChoice();
  for (int round = 0; round < 6; ++round) {
    const LandTileLook look = RandomLook();
    for (int32_t width : {1, 5, 8, 16, 17})
      for (int32_t left = 36; left <= 110; ++left)
        for (int32_t choice = 0; choice < 3; ++choice) {
          WideMovesChoice() = choice > 0 && wide;
          MaskedMovesChoice() = choice > 1 && masked;
          const ScreenRect clip{left, 20 + round, left + width, kHeight - round};
          std::vector<uint16_t> direct(kWidth * kHeight, kUntouched), kept(kWidth * kHeight, kUntouched);
          DrawDirect(look, direct.data(), 60, 80, clip);
          DrawLandTileLook(look, kept.data(), kWidth, 60, 80, clip);
          ASSERT_EQ(kept, direct) << "round " << round << ", clip " << clip.left << "-" << clip.right << ", moves "
                                  << choice;
        }
  }
  WideMovesChoice() = wide;
  MaskedMovesChoice() = masked;
}

TEST_F(LandTileCacheTest, EqualLooksShareAnImageAndChangesMakeNewOnes) {
  LandTileLook look = RandomLook();
  std::vector<uint16_t> pixels(kWidth * kHeight, kUntouched);
  const ScreenRect whole{0, 0, kWidth, kHeight};
  DrawLandTileLook(look, pixels.data(), kWidth, 40, 60, whole);
  DrawLandTileLook(look, pixels.data(), kWidth, 90, 10, whole);
  EXPECT_EQ(LandTileImageCount(), 1u);
  look.lights[0][1] += 1;   // a corner's light
  DrawLandTileLook(look, pixels.data(), kWidth, 40, 60, whole);
  look.vertices[0][2].y += 4;   // a corner's height
  DrawLandTileLook(look, pixels.data(), kWidth, 40, 60, whole);
  look.textureId += 10;   // another texture
  DrawLandTileLook(look, pixels.data(), kWidth, 40, 60, whole);
  look.grey = !look.grey;
  DrawLandTileLook(look, pixels.data(), kWidth, 40, 60, whole);
  EXPECT_EQ(LandTileImageCount(), 5u);
  EXPECT_GT(LandTileImageBytes(), 0u);
  ClearLandTileImages();
  EXPECT_EQ(LandTileImageCount(), 0u);
  EXPECT_EQ(LandTileImageBytes(), 0u);
}

TEST_F(LandTileCacheTest, AResolvedImageDrawsItsLookUntilTheCacheIsEmptied) {
  const ScreenRect whole{0, 0, kWidth, kHeight};
  for (int round = 0; round < 20; ++round) {
    const LandTileLook look = RandomLook();
    const LandTileImageRef ref = ResolveLandTileLook(look);
    ASSERT_NE(ref.image, nullptr);
    EXPECT_FALSE(ref.direct);
    std::vector<uint16_t> direct(kWidth * kHeight, kUntouched), kept(kWidth * kHeight, kUntouched);
    DrawDirect(look, direct.data(), 50, 70, whole);
    DrawLandTileImage(ref, kept.data(), kWidth, 50, 70, whole);
    ASSERT_EQ(kept, direct) << round;
    // Emptied: the old reference draws nothing (its image is gone); a new
    // one draws the look again.
    ClearLandTileImages();
    std::vector<uint16_t> stale(kWidth * kHeight, kUntouched);
    DrawLandTileImage(ref, stale.data(), kWidth, 50, 70, whole);
    EXPECT_EQ(stale, std::vector<uint16_t>(kWidth * kHeight, kUntouched));
    const LandTileImageRef again = ResolveLandTileLook(look);
    EXPECT_EQ(again.generation, LandTileImageGeneration());
    std::fill(kept.begin(), kept.end(), kUntouched);
    DrawLandTileImage(again, kept.data(), kWidth, 50, 70, whole);
    ASSERT_EQ(kept, direct) << round;
  }
  // A look the cache can not keep (a vertex beyond what its key holds) is
  // drawn directly; one with nothing to draw resolves to nothing.
  LandTileLook far = RandomLook();
  far.vertices[0][0].x = 300;
  EXPECT_TRUE(ResolveLandTileLook(far).direct);
  LandTileLook none = RandomLook();
  none.triangleCount = 0;
  const LandTileImageRef nothing = ResolveLandTileLook(none);
  EXPECT_EQ(nothing.image, nullptr);
  EXPECT_FALSE(nothing.direct);
}

TEST_F(LandTileCacheTest, NoTextureOrNoTriangleDrawsNothing) {
  std::vector<uint16_t> pixels(kWidth * kHeight, kUntouched);
  LandTileLook look = RandomLook();
  look.triangleCount = 0;
  DrawLandTileLook(look, pixels.data(), kWidth, 40, 60, ScreenRect{0, 0, kWidth, kHeight});
  look = RandomLook();
  look.texture.texels = nullptr;
  DrawLandTileLook(look, pixels.data(), kWidth, 40, 60, ScreenRect{0, 0, kWidth, kHeight});
  EXPECT_EQ(pixels, std::vector<uint16_t>(kWidth * kHeight, kUntouched));
  EXPECT_EQ(LandTileImageCount(), 0u);
}

}  // namespace
