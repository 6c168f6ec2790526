// The land rasterisers: the flat diamond's rows and clipping against the
// kit's land art, and the textured triangle against pictures worked out by
// hand from the fixed-point rules (the expected texels below were derived
// on paper, step by step, not by running the rasteriser).
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "data/DataTestSupport.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "render/LandRaster.h"
#include "render/RunCopy.h"
#include "render/Spans.h"

namespace {

constexpr uint16_t kUntouched = 0xFFFF;   // never a pixel the drawers write (bit 15)

// A texel that tells its coordinates: blue u mod 32, green v mod 32, red
// the two high bits of u and of v.
uint16_t Tex(int32_t u, int32_t v) { return uint16_t((u & 31) | ((v & 31) << 5) | (((u >> 5) | ((v >> 5) << 2)) << 10)); }

std::vector<uint8_t> Texture(int32_t size, uint16_t (*texel)(int32_t, int32_t)) {
  std::vector<uint8_t> bytes;
  for (int32_t v = 0; v < size; ++v)
    for (int32_t u = 0; u < size; ++u) {
      const uint16_t t = texel(u, v);
      bytes.push_back(uint8_t(t));
      bytes.push_back(uint8_t(t >> 8));
    }
  return bytes;
}

struct Canvas {
  static constexpr int32_t kWidth = 16, kHeight = 8;
  std::vector<uint16_t> pixels = std::vector<uint16_t>(kWidth * kHeight, kUntouched);
  uint16_t at(int32_t x, int32_t y) const { return pixels[size_t(y * kWidth + x)]; }
  std::map<std::pair<int, int>, uint16_t> Drawn() const {
    std::map<std::pair<int, int>, uint16_t> out;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x)
        if (at(x, y) != kUntouched) out[{x, y}] = at(x, y);
    return out;
  }
};

const ScreenRect kWholeCanvas{0, 0, Canvas::kWidth, Canvas::kHeight};

// (column, row) -> (u, v) of the texel that lands there.
using Golden = std::map<std::pair<int, int>, std::pair<int, int>>;

std::map<std::pair<int, int>, uint16_t> Expected(const Golden& golden) {
  std::map<std::pair<int, int>, uint16_t> out;
  for (const auto& [at, uv] : golden) out[at] = Tex(uv.first, uv.second);
  return out;
}

class LandTriangleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DrawManager::BuildBlendTables();
    texels = Texture(64, Tex);
    texture = LandTexture{texels.data(), 0};
  }
  void Draw(TriangleVertex a, TriangleVertex b, TriangleVertex c, int32_t light, const ScreenRect& clip = kWholeCanvas) {
    DrawTexturedTriangle(canvas.pixels.data(), Canvas::kWidth, texture, a, b, c, light, light, light, clip);
  }

  std::vector<uint8_t> texels;
  LandTexture texture;
  Canvas canvas;
};

// Top (2, 0) corner 1; bottom-right (6, 4) corner 3; bottom-left (2, 4)
// corner 4. The middle vertex shares the top's x and the top lies left of
// the bottom, so the middle ends the left edge; the left edge runs at x 1.
const Golden kLowerLeftTriangle = {
    {{1, 0}, {0, 0}},                                                           //
    {{1, 1}, {0, 15}},  {{2, 1}, {5, 15}},                                      //
    {{1, 2}, {0, 31}},  {{2, 2}, {7, 31}},  {{3, 2}, {15, 31}},                 //
    {{1, 3}, {0, 47}},  {{2, 3}, {9, 47}},  {{3, 3}, {18, 47}}, {{4, 3}, {28, 47}},
    {{1, 4}, {0, 63}},  {{2, 4}, {10, 63}}, {{3, 4}, {20, 63}}, {{4, 4}, {31, 63}}, {{5, 4}, {41, 63}},
};

// Flat top from (2, 0) corner 1 to (6, 0) corner 2, bottom (6, 4) corner 3.
const Golden kUpperRightTriangle = {
    {{1, 0}, {0, 0}},   {{2, 0}, {10, 0}},  {{3, 0}, {20, 0}},  {{4, 0}, {31, 0}}, {{5, 0}, {41, 0}},
    {{2, 1}, {15, 15}}, {{3, 1}, {25, 15}}, {{4, 1}, {34, 15}}, {{5, 1}, {44, 15}},
    {{3, 2}, {31, 31}}, {{4, 2}, {39, 31}}, {{5, 2}, {47, 31}},
    {{4, 3}, {47, 47}}, {{5, 3}, {52, 47}},
    {{5, 4}, {63, 63}},
};

TEST_F(LandTriangleTest, LevelZeroDrawsTheTexelsWorkedOutByHand) {
  Draw({2, 0, 1}, {6, 4, 3}, {2, 4, 4}, 0);
  EXPECT_EQ(canvas.Drawn(), Expected(kLowerLeftTriangle));
  canvas = Canvas();
  Draw({2, 0, 1}, {6, 0, 2}, {6, 4, 3}, 0);
  EXPECT_EQ(canvas.Drawn(), Expected(kUpperRightTriangle));
}

TEST_F(LandTriangleTest, TheVertexOrderDoesNotChangeTheHandWorkedPicture) {
  // The same triangles with their vertices given in other orders: the tie
  // rules pick the same top, middle and bottom.
  // With the bottom-left vertex first it wins the tie for the bottom and the
  // bottom-right one becomes the middle, ending the right edge: the edges
  // step through the same values.
  Draw({2, 4, 4}, {2, 0, 1}, {6, 4, 3}, 0);
  EXPECT_EQ(canvas.Drawn(), Expected(kLowerLeftTriangle));
  canvas = Canvas();
  Draw({6, 0, 2}, {6, 4, 3}, {2, 0, 1}, 0);
  EXPECT_EQ(canvas.Drawn(), Expected(kUpperRightTriangle));
}

TEST_F(LandTriangleTest, LevelThirtyOneLeavesAThirtySecondOfEachChannel) {
  // Every channel is at most 31, so a thirty-second of it rounds to 0.
  Draw({2, 0, 1}, {6, 4, 3}, {2, 4, 4}, 31);
  for (const auto& [at, pixel] : canvas.Drawn()) EXPECT_EQ(pixel, 0) << at.first << "," << at.second;
  EXPECT_EQ(canvas.Drawn().size(), 15u);
  // Level 16 halves: texel (31, 31) at column 3, row 2 has blue and green 31.
  canvas = Canvas();
  Draw({2, 0, 1}, {6, 0, 2}, {6, 4, 3}, 16);
  EXPECT_EQ(canvas.at(3, 2), uint16_t((15 << 5) | 15));
}

TEST_F(LandTriangleTest, DegenerateTrianglesDrawNothing) {
  Draw({1, 3, 1}, {9, 3, 2}, {5, 3, 3}, 0);   // all three on one row
  Draw({4, 2, 1}, {4, 2, 2}, {4, 2, 3}, 0);   // one point
  EXPECT_TRUE(canvas.Drawn().empty());
  // A sliver whose middle lies on the long edge draws at most one column per
  // row and stays inside the canvas.
  Draw({2, 0, 1}, {4, 2, 2}, {6, 4, 3}, 0);
  for (const auto& [at, pixel] : canvas.Drawn()) EXPECT_LE(at.first, 6);
}

TEST_F(LandTriangleTest, ClippingSkipsRowsAndColumnsButKeepsTheTexels) {
  const ScreenRect clip{2, 1, 4, 4};
  Draw({2, 0, 1}, {6, 4, 3}, {2, 4, 4}, 0, clip);
  Golden inside;
  for (const auto& [at, uv] : kLowerLeftTriangle)
    if (at.first >= 2 && at.first < 4 && at.second >= 1 && at.second < 4) inside[at] = uv;
  EXPECT_EQ(canvas.Drawn(), Expected(inside));
}

TEST_F(LandTriangleTest, TheGreyTwinPassesEachTexelThroughTheGreyTable) {
  GraphicManager::BuildGreyTable();
  DrawTexturedTriangleGrey(canvas.pixels.data(), Canvas::kWidth, texture, {2, 0, 1}, {6, 4, 3}, {2, 4, 4}, 0, 0, 0,
                           kWholeCanvas);
  for (const auto& [at, uv] : kLowerLeftTriangle)
    EXPECT_EQ(canvas.at(at.first, at.second), GraphicManager::GreyTable[Tex(uv.first, uv.second)]);
}

TEST(LandCornerTest, TexelsOfTheCornersForBothSizes) {
  struct Case {
    int32_t corner, sizeFlag, u, v;
  } cases[] = {{1, 0, 0, 0}, {2, 0, 63, 0}, {3, 0, 63, 63}, {4, 0, 0, 63},
               {1, 1, 0, 0}, {2, 1, 127, 0}, {3, 1, 127, 127}, {4, 1, 0, 127}};
  for (const Case& c : cases) {
    const LandCornerUV uv = LandCornerTexel(c.corner, c.sizeFlag);
    EXPECT_EQ(uv.u, c.u) << c.corner << " " << c.sizeFlag;
    EXPECT_EQ(uv.v, c.v) << c.corner << " " << c.sizeFlag;
  }
}

TEST(LandSplitTest, TheDiagonalFollowsTheGreaterDifference) {
  struct Case {
    int8_t corners[4];
    bool split;
  } cases[] = {{{0, 5, 0, 5}, true}, {{10, 0, 0, 0}, false}, {{0, 0, 0, 0}, true},
               {{0, 7, 3, 0}, true}, {{0, 2, 9, 0}, false}, {{-10, 0, 10, 0}, false}};
  for (const Case& c : cases) EXPECT_EQ(LandTileSplitsLeftRight(c.corners), c.split);
}

TEST(LandRowTableTest, RowsOfTheDiamond) {
  EXPECT_EQ(LandRowTable[0].firstColumn, 21);
  EXPECT_EQ(LandRowTable[0].count, 2);
  EXPECT_EQ(LandRowTable[21].firstColumn, 0);
  EXPECT_EQ(LandRowTable[21].count, 44);
  EXPECT_EQ(LandRowTable[21].firstPixel, 462);   // 2 + 4 + ... + 42
  EXPECT_EQ(LandRowTable[22].firstPixel, 507);   // 506 pixels above, less its end pixel
  EXPECT_EQ(LandRowTable[22].firstColumn, 1);
  EXPECT_EQ(LandRowTable[22].count, 42);
  EXPECT_EQ(LandRowTable[42].firstColumn, 21);
  EXPECT_EQ(LandRowTable[42].count, 2);
  EXPECT_EQ(LandRowTable[43].count, 0);
  int32_t total = 0;
  for (const LandRow& r : LandRowTable) total += r.count;
  EXPECT_EQ(total, 968);
}

// The flat diamond against the kit's land art through the data files.
class LandTileTest : public datatest::DataFixture {
 protected:
  static constexpr int32_t kWidth = 64, kHeight = 64;
  void SetUp() override {
    DataFixture::SetUp();
    ASSERT_TRUE(Start());
    pixels.assign(kWidth * kHeight, kUntouched);
    SetDrawTarget(pixels.data(), kWidth);
  }
  void TearDown() override {
    SetDrawTarget(nullptr, 0);
    DataFixture::TearDown();
  }
  int32_t Drawn() const {
    int32_t n = 0;
    for (uint16_t p : pixels) n += p != kUntouched;
    return n;
  }
  uint16_t Art(int32_t graphic, int32_t index) {
    int32_t length = 0;
    const uint8_t* p = GetArtItem(uint32_t(graphic), &length);
    return uint16_t(p[2 * index] | (p[2 * index + 1] << 8));
  }
  uint16_t At(int32_t x, int32_t y) const { return pixels[size_t(y * kWidth + x)]; }

  std::vector<uint16_t> pixels;
};

TEST_F(LandTileTest, AFlatTileCoversNineHundredSixtyEightPixels) {
  DrawLandTile(3, 10, 5, ScreenRect{-1000, -1000, 1000, 1000});
  EXPECT_EQ(Drawn(), 968);
  // Row 0 holds the art's first two pixels at columns 21 and 22; row 22
  // starts one pixel into its art row; rows 43 and below stay untouched.
  EXPECT_EQ(At(10 + 21, 5), Art(3, 0));
  EXPECT_EQ(At(10 + 22, 5), Art(3, 1));
  EXPECT_EQ(At(10 + 20, 5), kUntouched);
  EXPECT_EQ(At(10 + 0, 5 + 21), Art(3, 462));
  EXPECT_EQ(At(10 + 0, 5 + 22), kUntouched);
  EXPECT_EQ(At(10 + 1, 5 + 22), Art(3, 507));
  EXPECT_EQ(At(10 + 43, 5 + 22), kUntouched);
  EXPECT_EQ(At(10 + 21, 5 + 42), Art(3, 1007));
  for (int32_t x = 0; x < 44; ++x) EXPECT_EQ(At(10 + x, 5 + 43), kUntouched);
}

TEST_F(LandTileTest, AClipEndingAtColumnTwentyTwoDrawsTheLeftHalf) {
  DrawLandTile(3, 10, 5, ScreenRect{0, 0, 10 + 22, kHeight});
  EXPECT_EQ(Drawn(), 968 / 2);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 10 + 22; x < kWidth; ++x) ASSERT_EQ(At(x, y), kUntouched);
  // Clipped at the top and the left: the pixels inside keep their art.
  pixels.assign(kWidth * kHeight, kUntouched);
  DrawLandTile(3, -20, -10, ScreenRect{0, 0, kWidth, kHeight});
  EXPECT_EQ(At(0, 11), Art(3, 462 + 20));   // row 21, column 20 of the art row
  EXPECT_EQ(At(1, 0), Art(3, LandRowTable[10].firstPixel + 21 - LandRowTable[10].firstColumn));
}

TEST_F(LandTileTest, ATileInsideItsClipDrawsWhatItsRowsCutByClipsDraw) {
  // Clips around a tile at (10, 5) whose drawn rows are [10, 54) x [5, 48):
  // the tile's bounds exactly (drawn whole, rows of fixed widths), wider,
  // and one pixel short on each side (drawn row by row, cut). Each must
  // draw the pixels of the art's rows inside the clip, in both moves.
  struct Case {
    ScreenRect clip;
  };
  const Case cases[] = {
      {{10, 5, 54, 48}}, {{0, 0, kWidth, kHeight}}, {{11, 5, 54, 48}}, {{10, 6, 54, 48}},
      {{10, 5, 53, 48}}, {{10, 5, 54, 47}},         {{10, 5, 54, 49}}, {{32, 27, 33, 28}},
  };
  const bool wide = WideMovesChoice();
  for (const Case& c : cases)
    for (bool choice : {false, true}) {
      WideMovesChoice() = choice && wide;
      pixels.assign(kWidth * kHeight, kUntouched);
      DrawLandTile(3, 10, 5, c.clip);
      for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
          const int32_t r = y - 5, column = x - 10;
          uint16_t expected = kUntouched;
          if (r >= 0 && r < kLandRows && x >= c.clip.left && x < c.clip.right && y >= c.clip.top &&
              y < c.clip.bottom) {
            const LandRow& row = LandRowTable[size_t(r)];
            if (column >= row.firstColumn && column < row.endColumn)
              expected = Art(3, row.firstPixel + column - row.firstColumn);
          }
          ASSERT_EQ(At(x, y), expected) << "clip " << c.clip.left << "," << c.clip.top << "," << c.clip.right << ","
                                        << c.clip.bottom << " wide " << WideMovesChoice() << " at " << x << "," << y;
        }
    }
  WideMovesChoice() = wide;
}

TEST_F(LandTileTest, ANarrowClipDrawsTheArtsPixelsInsideItWithEitherMoves) {
  // A clip a few columns wide (a walking step's upright strip) slid across
  // a tile at (10, 5), whole in height or cut to a few rows: the rows
  // meeting it are found without a walk over the 44, and with masked moves
  // each is one masked copy of the clip's window. Each draw must write the
  // art's pixels inside the clip and nothing else, with every choice of
  // moves.
  const bool wide = WideMovesChoice(), masked = MaskedMovesChoice();
  for (int32_t width : {1, 3, 8, 16, 17})
    for (int32_t left = 8; left <= 56; ++left)
      for (const auto& rows : {std::pair{0, kHeight}, std::pair{20, 26}, std::pair{44, 50}})
        for (int32_t choice = 0; choice < 3; ++choice) {
          WideMovesChoice() = choice > 0 && wide;
          MaskedMovesChoice() = choice > 1 && masked;
          const ScreenRect clip{left, rows.first, std::min(left + width, kWidth), rows.second};
          pixels.assign(kWidth * kHeight, kUntouched);
          DrawLandTile(3, 10, 5, clip);
          for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
              const int32_t r = y - 5, column = x - 10;
              uint16_t expected = kUntouched;
              if (r >= 0 && r < kLandRows - 1 && x >= clip.left && x < clip.right && y >= clip.top &&
                  y < clip.bottom) {
                const LandRow& row = LandRowTable[size_t(r)];
                if (column >= row.firstColumn && column < row.endColumn)
                  expected = Art(3, row.firstPixel + column - row.firstColumn);
              }
              ASSERT_EQ(At(x, y), expected) << "clip " << clip.left << "," << clip.top << "," << clip.right << ","
                                            << clip.bottom << " moves " << choice << " at " << x << "," << y;
            }
        }
  WideMovesChoice() = wide;
  MaskedMovesChoice() = masked;
}

TEST_F(LandTileTest, GreyTwinAndAbsentArt) {
  GraphicManager::BuildGreyTable();
  DrawLandTileGrey(3, 0, 0, ScreenRect{0, 0, kWidth, kHeight});
  EXPECT_EQ(At(21, 0), GraphicManager::GreyTable[Art(3, 0) & 0x7FFF]);
  EXPECT_EQ(Drawn(), 968);
  // No target: nothing, and no crash.
  SetDrawTarget(nullptr, 0);
  DrawLandTile(3, 0, 0, ScreenRect{0, 0, kWidth, kHeight});
}

}  // namespace
