// Rotated sprites: the trigonometric tables, both area kinds, the hue and
// blend variants and the rotated bounding box.
#include <gtest/gtest.h>

#include <vector>

#include "render/DrawManager.h"
#include "render/RotatedSprite.h"
#include "support/HueTestTable.h"

namespace {

// A 4 x 4 image written from the layout: every row one run of four pixels,
// pixel (x, y) = 16 * y + x + 1, except (1, 1), which is 0 inside its run.
std::vector<uint8_t> Image() {
  std::vector<uint16_t> words = {0, 0, 4, 4, 0, 8, 16, 24};
  for (uint16_t y = 0; y < 4; ++y) {
    words.insert(words.end(), {0, 4});
    for (uint16_t x = 0; x < 4; ++x) words.push_back(x == 1 && y == 1 ? 0 : uint16_t(16 * y + x + 1));
    words.insert(words.end(), {0, 0});
  }
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) {
    bytes.push_back(uint8_t(w));
    bytes.push_back(uint8_t(w >> 8));
  }
  return bytes;
}

uint16_t Source(int32_t x, int32_t y) { return x == 1 && y == 1 ? 0 : uint16_t(16 * y + x + 1); }

class SpriteRotatedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes = Image();
    image = SkipImage(bytes.data(), bytes.size());
    pixels.assign(8 * 8, 0x5555);
    SetDrawTarget(pixels.data(), 8);
    test::LoadTestHues();
  }
  void TearDown() override {
    SetDrawTarget(nullptr, 0);
    HueManager::ResetForTests();
    SelectBlendTable(1);
  }
  uint16_t at(int x, int y) const { return pixels[size_t(y) * 8 + size_t(x)]; }

  std::vector<uint8_t> bytes;
  SkipImage image;
  std::vector<uint16_t> pixels;
  const ScreenRect all{0, 0, 8, 8};
};

TEST(SpriteTables, SineAndCosine) {
  EXPECT_EQ(SinTable[0], 0);
  EXPECT_EQ(CosTable[0], 65536);
  EXPECT_EQ(SinTable[64], 65536);
  EXPECT_EQ(CosTable[64], 0);
  EXPECT_EQ(CosTable[128], -65536);
  EXPECT_EQ(SinTable[192], -65536);
  EXPECT_EQ(SinTable[32], 46340);    // 65536 / sqrt(2) = 46340.95, truncated
  EXPECT_EQ(CosTable[160], -46340);  // truncated toward zero
  EXPECT_EQ(SinTable[1], 1608);      // 65536 * sin(2 pi / 256) = 1608.4
}

TEST_F(SpriteRotatedTest, ImageBoxAtAngleZeroShowsTheUpperRightQuarterUpsideDown) {
  for (int32_t angle : {0, 256, -256}) {
    pixels.assign(pixels.size(), 0x5555);
    DrawRotated(image, all, 2, 1, angle);
    for (int32_t j = 0; j < 4; ++j)
      for (int32_t i = 0; i < 4; ++i) {
        const int32_t sx = 2 + i, sy = 2 - j;
        const bool inside = sx < 4 && sy >= 0;
        // A 0 inside a run is drawn.
        EXPECT_EQ(at(2 + i, 1 + j), inside ? Source(sx, sy) : 0x5555) << angle << ": " << i << "," << j;
      }
  }
  // Clipped to one column.
  pixels.assign(pixels.size(), 0x5555);
  DrawRotated(image, ScreenRect{3, 0, 4, 8}, 2, 1, 0);
  EXPECT_EQ(at(2, 1), 0x5555);
  EXPECT_EQ(at(3, 1), Source(3, 2));
}

TEST_F(SpriteRotatedTest, GivenBoxAtAngleZeroIsTheImageWithoutBlack) {
  DrawRotatedInBox(image, ScreenRect{0, 0, 4, 4}, 1, 2, 0, all);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x)
      EXPECT_EQ(at(1 + x, 2 + y), Source(x, y) ? Source(x, y) : 0x5555) << x << "," << y;
  EXPECT_EQ(at(0, 2), 0x5555);
  EXPECT_EQ(at(5, 2), 0x5555);
}

TEST_F(SpriteRotatedTest, QuarterTurn) {
  // Angle 64: s = 1, c = 0. Given box {0, 0, 4, 4}: X = k - 2, Y = 2 - r;
  // sx = 2 - Y = r, sy = 2 - X = 4 - k.
  DrawRotatedInBox(image, ScreenRect{0, 0, 4, 4}, 0, 0, 64, all);
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t k = 0; k < 4; ++k) {
      const int32_t sx = r, sy = 4 - k;
      const uint16_t expected = sy < 4 && Source(sx, sy) ? Source(sx, sy) : 0x5555;
      EXPECT_EQ(at(k, r), expected) << k << "," << r;
    }
}

TEST_F(SpriteRotatedTest, HueAndBlendVariants) {
  // Hue index 4 is hue number 5 (ramp 0x1000 + i). Pixel (3, 3) = 52 = 0x34:
  // green 1, grey level (1 + 0 + 20) / 3 = 7; pixel (0, 3) = 49 = 0x31: green
  // 1, grey level (1 + 17) / 3 = 6.
  DrawRotatedGreyHueInBox(image, ScreenRect{0, 0, 4, 4}, 0, 0, 0, 4, all);
  EXPECT_EQ(at(3, 3), 0x1007);
  EXPECT_EQ(at(0, 3), 0x1006);
  EXPECT_EQ(at(1, 1), 0x5555);   // black: nothing
  // A hue outside the table draws the source.
  pixels.assign(pixels.size(), 0x5555);
  DrawRotatedGreyHueInBox(image, ScreenRect{0, 0, 4, 4}, 0, 0, 0, 5000, all);
  EXPECT_EQ(at(0, 3), 49);
  // Add over black: the hue colour by green, and the source itself.
  SelectBlendTable(2);
  pixels.assign(pixels.size(), 0);
  DrawRotatedHueBlendInBox(image, ScreenRect{0, 0, 4, 4}, 0, 0, 0, 4, all);
  EXPECT_EQ(at(3, 3), 0x1001);
  pixels.assign(pixels.size(), 0);
  DrawRotatedBlendInBox(image, ScreenRect{0, 0, 4, 4}, 0, 0, 0, all);
  EXPECT_EQ(at(3, 3), 52);
  // The image-box forms at angle 0 read (2 + i, 2 - j): (0, 0) is pixel (2, 2).
  pixels.assign(pixels.size(), 0);
  DrawRotatedBlend(image, all, 0, 0, 0);
  EXPECT_EQ(at(0, 0), Source(2, 2));
  pixels.assign(pixels.size(), 0);
  DrawRotatedHueBlend(image, all, 0, 0, 0, 4);
  EXPECT_EQ(at(0, 0), 0x1000 | GreenOf(Source(2, 2)));
  pixels.assign(pixels.size(), 0);
  DrawRotatedGreyHue(image, all, 0, 0, 0, 4);
  EXPECT_EQ(at(0, 0), 0x1000 | GreyLevelTable[Source(2, 2)]);
}

TEST(SpriteBounds, RotatedRectangles) {
  ScreenRect r{0, 0, 40, 10};
  RotateRectBounds(64, &r);
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.top, -15);
  EXPECT_EQ(r.right, 25);
  EXPECT_EQ(r.bottom, 25);
  ScreenRect same{3, 4, 13, 24};
  RotateRectBounds(256, &same);
  EXPECT_EQ(same.left, 3);
  EXPECT_EQ(same.top, 4);
  EXPECT_EQ(same.right, 13);
  EXPECT_EQ(same.bottom, 24);
  RotateRectBounds(0, nullptr);
}

TEST(SpriteEmpty, NothingToDraw) {
  std::vector<uint16_t> pixels(16, 7);
  SetDrawTarget(pixels.data(), 4);
  DrawRotated(SkipImage(), ScreenRect{0, 0, 4, 4}, 0, 0, 10);
  DrawRotatedInBox(SkipImage(), ScreenRect{0, 0, 4, 4}, 0, 0, 10, ScreenRect{0, 0, 4, 4});
  SetDrawTarget(nullptr, 0);
  EXPECT_EQ(pixels, std::vector<uint16_t>(16, 7));
}

}  // namespace
