// Gump art and painters over hand-written gump-art files: decoding, the size
// query, drawing with clips on every side, raw blits, the pixel query, the
// tiling, frame and bar painters, the fill, the lines, and malformed data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/KOCfg.h"
#include "data/DataTestSupport.h"
#include "render/GumpArt.h"
#include "render/Spans.h"

namespace {

using datatest::Fixture;

constexpr uint16_t R = 0x7C00, G = 0x03E0, B = 0x001F, W = 0x7FFF, K = 0x0421;
constexpr uint16_t kBack = 0x1234;   // what a destination holds before drawing

struct Run {
  uint16_t colour;
  uint16_t length;
};

// One art as its bytes: the row table (positions in 32-bit units), then the
// runs of each row, written field by field.
struct HandArt {
  int32_t number, width, height;
  std::vector<std::vector<Run>> rows;
  std::vector<int32_t> rowPositions;   // when set, used instead of the real ones
  std::string trailer;                 // raw bytes after the runs
};

std::string ArtBytes(const HandArt& art) {
  Fixture f;
  std::vector<int32_t> positions;
  int32_t at = int32_t(art.rows.size());
  for (const auto& row : art.rows) {
    positions.push_back(at);
    at += int32_t(row.size());
  }
  if (!art.rowPositions.empty()) positions = art.rowPositions;
  for (int32_t p : positions) f.i32(p);
  for (const auto& row : art.rows)
    for (const Run& r : row) f.u16(r.colour).u16(r.length);
  return f.raw(art.trailer).bytes;
}

// 4 x 3: a red pair and a clear pair; a clear pixel and three green; blue,
// a zero-length run, white, then two clear.
const HandArt kSmall{1, 4, 3, {{{R, 2}, {0, 2}}, {{0, 1}, {G, 3}}, {{B, 1}, {K, 0}, {W, 1}, {0, 2}}}, {}, ""};
const uint16_t kSmallPixels[3][4] = {{R, R, 0, 0}, {0, G, G, G}, {B, W, 0, 0}};

// 20 x 1: column c has colour c + 1.
HandArt Ramp() {
  HandArt a{2, 20, 1, {{}}, {}, ""};
  for (int c = 0; c < 20; ++c) a.rows[0].push_back({uint16_t(c + 1), 1});
  return a;
}

HandArt Solid(int32_t number, int32_t w, int32_t h, uint16_t colour) {
  HandArt a{number, w, h, {}, {}, ""};
  for (int32_t y = 0; y < h; ++y) a.rows.push_back({{colour, uint16_t(w)}});
  return a;
}

std::vector<HandArt> Arts() {
  std::vector<HandArt> arts{kSmall, Ramp()};
  // Malformed: a run longer than the row, a row position past the bytes, and
  // a row whose runs end early (the bytes stop).
  arts.push_back(HandArt{3, 3, 3, {{{R, 9}}, {}, {{G, 1}}}, {3, 1000, 4}, ""});
  // A row of nothing but zero-length runs: the decoder must move on.
  arts.push_back(HandArt{4, 2, 1, {{{R, 0}, {G, 0}, {B, 0}, {W, 0}}}, {}, ""});
  // A wider art than the stack row buffer.
  HandArt wide{5, 1100, 1, {{{K, 1000}, {R, 100}}}, {}, ""};
  arts.push_back(wide);
  // A nine-piece frame from 100: corners 3 x 3 (red, green, blue, white),
  // edges 2 x 3 / 3 x 2, centre 2 x 2.
  arts.push_back(Solid(100, 3, 3, R));
  arts.push_back(Solid(101, 2, 3, 0x0001));   // top edge
  arts.push_back(Solid(102, 3, 3, G));
  arts.push_back(Solid(103, 3, 2, 0x0002));   // left edge
  arts.push_back(Solid(104, 2, 2, 0x0003));   // centre
  arts.push_back(Solid(105, 3, 2, 0x0004));   // right edge
  arts.push_back(Solid(106, 3, 3, B));
  arts.push_back(Solid(107, 2, 3, 0x0005));   // bottom edge
  arts.push_back(Solid(108, 3, 3, W));
  // A bar from 200: left 2 x 2, middle 3 x 2, right 2 x 2.
  arts.push_back(Solid(200, 2, 2, R));
  arts.push_back(Solid(201, 3, 2, G));
  arts.push_back(Solid(202, 2, 2, B));
  // A bar shape from 300: the left piece's second column is clear in row 1.
  arts.push_back(HandArt{300, 2, 2, {{{K, 2}}, {{K, 1}, {0, 1}}}, {}, ""});
  arts.push_back(HandArt{301, 2, 2, {{{0, 1}, {K, 1}}, {{K, 2}}}, {}, ""});
  return arts;
}

class GumpArtTest : public datatest::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    Fixture index, data;
    const auto arts = Arts();
    int32_t count = 0;
    for (const HandArt& a : arts) count = std::max(count, a.number + 1);
    std::vector<const HandArt*> byNumber(size_t(count), nullptr);
    for (const HandArt& a : arts) byNumber[size_t(a.number)] = &a;
    for (const HandArt* a : byNumber) {
      if (!a) {
        index.i32(-1).i32(0).i32(0);
        continue;
      }
      const std::string bytes = ArtBytes(*a);
      index.i32(int32_t(data.bytes.size())).i32(int32_t(bytes.size())).i32(a->width << 16 | a->height);
      data.raw(bytes);
    }
    Write("gumpidx.mul", index.bytes);
    Write("gumpart.mul", data.bytes);
    Write("verdata.mul", Fixture().i32(0).bytes);
    ASSERT_TRUE(Start());
    g_Config.use565 = 0;
  }
  void TearDown() override {
    g_Config.use565 = 0;
    DataFixture::TearDown();
  }
};

TEST_F(GumpArtTest, SizesFromTheIndexAndAbsentArt) {
  int32_t w = -1, h = -1;
  GetGumpArtSize(1, &w, &h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
  GetGumpArtSize(0, &w, &h);   // absent record
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  GetGumpArtSize(5000, &w, &h);   // past the index
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST_F(GumpArtTest, DrawsTheDecodedRowsThroughTheSpan) {
  Image16 image(6, 5, kBack);
  DrawGumpArt(SpanCopyTransparent, 1, 1, 1, image.data(), image.width, image.height);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x) {
      const bool in = x >= 1 && x < 5 && y >= 1 && y < 4;
      const uint16_t art = in ? kSmallPixels[y - 1][x - 1] : 0;
      EXPECT_EQ(image.at(x, y), art ? art : kBack) << x << "," << y;
    }
  // The opaque copy writes the clear pixels as 0.
  DrawGumpArt(SpanCopy, 1, 1, 1, image.data(), image.width, image.height);
  EXPECT_EQ(image.at(3, 1), 0);
}

TEST_F(GumpArtTest, ClipsOnEverySide) {
  struct Case {
    int32_t x, y;
    ScreenRect clip;
    const char* what;
  } cases[] = {
      {-2, 0, {-100, -100, 100, 100}, "left of the destination"},
      {0, -2, {-100, -100, 100, 100}, "above the destination"},
      {4, 3, {-100, -100, 100, 100}, "past the right and bottom"},
      {1, 1, {2, 2, 4, 3}, "inside a clip"},
      {-1, -1, {0, 1, 2, 100}, "clip and destination together"},
      {0, 0, {4, 0, 6, 5}, "x at the clip's right"},
      {0, 0, {0, 5, 6, 6}, "y at the clip's bottom"},
      {-4, 0, {0, 0, 6, 5}, "ends at the clip's left"},
  };
  for (const Case& c : cases) {
    Image16 image(6, 5, kBack);
    DrawGumpArtClipped(SpanCopy, 1, c.clip, c.x, c.y, image.data(), image.width, image.height);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 6; ++x) {
        const int32_t ax = x - c.x, ay = y - c.y;
        const bool in = ax >= 0 && ax < 4 && ay >= 0 && ay < 3 && x >= c.clip.left && x < c.clip.right &&
                        y >= c.clip.top && y < c.clip.bottom;
        EXPECT_EQ(image.at(x, y), in ? kSmallPixels[ay][ax] : kBack) << c.what << " at " << x << "," << y;
      }
  }
}

TEST_F(GumpArtTest, AnArtLeftOfANarrowDestinationShowsOnlyItsMiddle) {
  // x = -10 into a destination 5 pixels wide: columns 10 .. 14 of the ramp.
  Image16 image(5, 1, kBack);
  DrawGumpArt(SpanCopy, 2, -10, 0, image.data(), image.width, image.height);
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(image.at(x, 0), 10 + x + 1);
}

TEST_F(GumpArtTest, MalformedRowsStayInsideTheirBuffers) {
  Image16 image(4, 3, kBack);
  DrawGumpArt(SpanCopy, 3, 0, 0, image.data(), image.width, image.height);
  // The long run is cut at the width; the row past the bytes is clear; the
  // row whose bytes stop is clear after them.
  EXPECT_EQ(image.at(0, 0), R);
  EXPECT_EQ(image.at(2, 0), R);
  EXPECT_EQ(image.at(3, 0), kBack);
  EXPECT_EQ(image.at(0, 1), 0);
  EXPECT_EQ(image.at(0, 2), G);
  EXPECT_EQ(image.at(1, 2), 0);
  // Zero-length runs write nothing and do not stall the decoder.
  DrawGumpArt(SpanCopy, 4, 0, 0, image.data(), image.width, image.height);
  EXPECT_EQ(image.at(0, 0), 0);
  EXPECT_EQ(image.at(1, 0), 0);
  EXPECT_EQ(GetGumpArtPixel(4, 1, 0), 0);
  // Art wider than the stack row buffer still draws.
  Image16 wide(1100, 1, kBack);
  DrawGumpArt(SpanCopy, 5, 0, 0, wide.data(), wide.width, wide.height);
  EXPECT_EQ(wide.at(999, 0), K);
  EXPECT_EQ(wide.at(1099, 0), R);
}

TEST_F(GumpArtTest, PixelQueryByRuns) {
  struct Case {
    int32_t number, x, y;
    uint16_t pixel;
  } cases[] = {
      {1, 0, 0, R},  {1, 1, 0, R},  {1, 2, 0, 0},   // a transparent run
      {1, 1, 1, G},                                 // the first column of a run
      {1, 0, 2, B},  {1, 1, 2, W},                  // across a zero-length run
      {1, 4, 0, 0},  {1, -1, 0, 0}, {1, 0, 3, 0},   // outside
      {0, 0, 0, 0},                                 // absent
  };
  for (const Case& c : cases) EXPECT_EQ(GetGumpArtPixel(c.number, c.x, c.y), c.pixel) << c.x << "," << c.y;
  g_Config.use565 = 1;
  EXPECT_EQ(GetGumpArtPixel(1, 1, 1), 0x07C0);   // 555 green moved up a bit
  EXPECT_EQ(GetGumpArtPixel(1, 2, 0), 0);
}

TEST_F(GumpArtTest, In565ModeOnlyPixelsFromNonZeroSourcesAreConverted) {
  g_Config.use565 = 1;
  Image16 image(4, 1, kBack);
  DrawGumpArt(SpanCopyTransparent, 1, 0, 0, image.data(), image.width, image.height);
  EXPECT_EQ(image.at(0, 0), 0xF800);   // red moved up
  EXPECT_EQ(image.at(2, 0), kBack);    // a clear pixel leaves the destination as it was
}

TEST_F(GumpArtTest, RawBlitsClipAtEverySide) {
  const uint16_t source[6] = {1, 2, 3, 4, 5, 6};   // 3 x 2
  Image16 image(4, 3, kBack);
  BlitPixels(SpanCopy, source, 3, 2, -1, -1, image.data(), image.width, image.height);
  EXPECT_EQ(image.at(0, 0), 5);
  EXPECT_EQ(image.at(1, 0), 6);
  EXPECT_EQ(image.at(2, 0), kBack);
  EXPECT_EQ(image.at(0, 1), kBack);
  Image16 other(4, 3, kBack);
  BlitPixelsClipped(SpanCopy, source, ScreenRect{2, 0, 3, 3}, 3, 2, 1, 1, other.data(), other.width, other.height);
  EXPECT_EQ(other.at(2, 1), 2);
  EXPECT_EQ(other.at(2, 2), 5);
  EXPECT_EQ(other.at(1, 1), kBack);
  EXPECT_EQ(other.at(3, 1), kBack);
  BlitPixels(SpanCopy, source, 3, 2, 3, 2, other.data(), other.width, other.height);
  EXPECT_EQ(other.at(3, 2), 1);
}

TEST_F(GumpArtTest, TilingCoversTheImageAndStopsAtItsEdges) {
  Image16 image(10, 7, kBack);
  TileGumpArt(1, image);
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      const uint16_t art = kSmallPixels[y % 3][x % 4];
      EXPECT_EQ(image.at(x, y), art ? art : kBack);
    }
  Image16 untouched(10, 7, kBack);
  TileGumpArt(0, untouched);   // absent: unchanged
  EXPECT_EQ(untouched.pixels, std::vector<uint16_t>(70, kBack));

  // A rectangle taller than the image stops at its bottom row.
  Image16 rect(6, 4, kBack);
  TileGumpArtInRect(1, 1, 4, 100, 1, rect, false);
  EXPECT_EQ(rect.at(1, 1), R);
  EXPECT_EQ(rect.at(2, 3), W);   // row 2 of the first tile
  EXPECT_EQ(rect.at(5, 1), kBack);
  EXPECT_EQ(rect.at(0, 1), kBack);
}

TEST_F(GumpArtTest, CheckeredTilingDrawsEverySecondPixelWithAlternatingPhase) {
  ResetSpanStateForTests();
  Image16 image(4, 2, kBack);
  TileGumpArtInRect(0, 0, 4, 2, 2, image, true);   // the ramp, one row per tile row
  // Row 0: the phase word starts at 0, so the run starts at its second
  // pixel; row 1 starts at its first.
  EXPECT_EQ(image.at(0, 0), kBack);
  EXPECT_EQ(image.at(1, 0), 2);
  EXPECT_EQ(image.at(0, 1), 1);
  EXPECT_EQ(image.at(1, 1), kBack);
}

// In 565 mode the stipple converts the pixels it draws and leaves the
// skipped ones as the destination held them.
TEST_F(GumpArtTest, CheckeredTilingIn565ModeConvertsOnlyWhatItDraws) {
  ResetSpanStateForTests();
  g_Config.use565 = 1;
  const uint16_t back = 0x1234;
  Image16 image(4, 2, back);
  TileGumpArtInRect(0, 0, 4, 2, 1, image, true);
  auto To565 = [](uint16_t p) { return uint16_t((p >> 5 << 6) | (p & 0x1F)); };   // green gains a bit
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const uint16_t art = kSmallPixels[y][x];
      const bool drawn = (x + y) % 2 == 1 && art;
      EXPECT_EQ(image.at(x, y), drawn ? To565(art) : back) << x << "," << y;
    }
}

TEST_F(GumpArtTest, NinePieceFrame) {
  Image16 image(10, 9, kBack);
  DrawResizePic(100, image);
  const char* expected[] = {
      // r: red, g: green, b: blue, w: white, 1-5: edges and centre (colour 1-5)
      "rrr1111ggg",  //
      "rrr1111ggg",  //
      "rrr1111ggg",  //
      "2223333444",  //
      "2223333444",  //
      "2223333444",  //
      "bbb5555www",  //
      "bbb5555www",  //
      "bbb5555www",  //
  };
  auto colour = [](char c) -> uint16_t {
    switch (c) {
      case 'r': return R;
      case 'g': return G;
      case 'b': return B;
      case 'w': return W;
      default: return uint16_t(c - '0');
    }
  };
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(image.at(x, y), colour(expected[y][x])) << x << "," << y;

  // Smaller than its corners: the corners overlap, no edge or centre shows.
  Image16 small(4, 4, kBack);
  DrawResizePic(100, small);
  EXPECT_EQ(small.at(0, 0), R);
  EXPECT_EQ(small.at(3, 0), G);
  EXPECT_EQ(small.at(1, 1), W);   // the last corner drawn covers the others
  EXPECT_EQ(small.at(0, 3), B);
  for (uint16_t p : small.pixels) EXPECT_TRUE(p == R || p == G || p == B || p == W);

  // In a rectangle: nothing outside it.
  Image16 framed(14, 12, kBack);
  DrawResizePicInRect(2, 1, 10, 9, 100, framed);
  EXPECT_EQ(framed.at(2, 1), R);
  EXPECT_EQ(framed.at(11, 9), W);
  EXPECT_EQ(framed.at(12, 9), kBack);
  EXPECT_EQ(framed.at(1, 1), kBack);
  EXPECT_EQ(framed.at(6, 5), 3);
}

TEST_F(GumpArtTest, ThreePieceBar) {
  Image16 image(9, 2, kBack);
  DrawThreePieceBar(200, image);
  const uint16_t row[9] = {R, R, G, G, G, G, G, B, B};
  for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(image.at(x, 0), row[x]) << x;
  Image16 absent(9, 2, kBack);
  DrawThreePieceBar(201, absent);   // 203 is absent: nothing
  EXPECT_EQ(absent.pixels, std::vector<uint16_t>(18, kBack));
}

TEST_F(GumpArtTest, TintBarShapeLightensTheShapeOnly) {
  const uint16_t p = 0x0000, t = TintHalfLight(0), tt = TintHalfLight(TintHalfLight(0));
  EXPECT_EQ(t, 0x3DEF);
  // Length 7: left 2, right 2, stretch 3 (columns 2-4); the right piece
  // starts at column 4, so that column's non-clear pixels blend twice.
  Image16 image(9, 3, p);
  TintBarShape(1, 0, 7, 300, image);
  const uint16_t expected[3][9] = {
      {p, t, t, t, t, t, t, p, p},   // right piece row 0: clear, then K
      {p, t, p, t, t, tt, t, p, p},  // left row 1: K then clear; right row 1: K K
      {p, p, p, p, p, p, p, p, p},
  };
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(image.at(x, y), expected[y][x]) << x << "," << y;
  // Partly outside the image: the offsets are clipped, not wrapped.
  Image16 edge(3, 2, p);
  TintBarShape(-2, 1, 7, 300, edge);
  EXPECT_EQ(edge.at(0, 1), t);
  EXPECT_EQ(edge.at(0, 0), p);
}

TEST_F(GumpArtTest, FillRoundsToEvenColumnsAndClips) {
  Image16 image(8, 3, kBack);
  FillImageRect16(3, 1, 6, 1, 7, image);
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(image.at(x, 1), x >= 2 && x <= 5 ? 7 : kBack) << x;
  EXPECT_EQ(image.at(3, 0), kBack);
  FillImageRect16(0, 2, 5, 1, 9, image);   // y1 < y0: nothing
  EXPECT_EQ(image.at(0, 2), kBack);
  // Past every side: clipped.
  Image16 small(3, 2, kBack);
  FillImageRect16(-5, -5, 20, 20, 1, small);
  EXPECT_EQ(small.pixels, std::vector<uint16_t>(6, 1));
}

TEST_F(GumpArtTest, LinesStepAlongTheLongerAxis) {
  Image16 image(6, 4, 0);
  DrawLine16(0, 0, 5, 2, 1, image);
  // dy / steps = 2 / 5 in 16.16 is 26214, truncated: after five steps the
  // row is 131070 / 65536, still row 1, so the far end point stays short.
  const int32_t rows[6] = {0, 0, 0, 1, 1, 1};
  for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(image.at(x, rows[x]), 1) << x;
  int drawn = 0;
  for (uint16_t p : image.pixels) drawn += p == 1;
  EXPECT_EQ(drawn, 6);

  Image16 column(3, 5, 0);
  DrawLine16(1, 4, 1, 1, 2, column);   // end points in either order
  for (int32_t y = 0; y < 5; ++y) EXPECT_EQ(column.at(1, y), y >= 1 ? 2 : 0);
  DrawLine16(-3, 0, 10, 0, 3, column);   // clipped row
  EXPECT_EQ(column.at(0, 0), 3);
  EXPECT_EQ(column.at(2, 0), 3);
  // Coordinates at the ends of the integer range neither overflow nor walk
  // billions of points.
  DrawLine16(INT32_MIN, 2, INT32_MAX, 2, 4, column);
  EXPECT_EQ(column.at(0, 2), 4);
  DrawLine16(2, INT32_MIN, 2, INT32_MAX, 6, column);
  EXPECT_EQ(column.at(2, 4), 6);
  DrawLine16(0, INT32_MAX, 2, INT32_MIN, 5, column);
  TileGumpArtInRect(INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX, 1, column, false);
  DrawResizePicInRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 100, column);

  Image16 blended(3, 1, 0);
  DrawBlendedLine16(0, 0, 1, 0, blended);
  EXPECT_EQ(blended.at(0, 0), 0x3DEF);
  EXPECT_EQ(blended.at(2, 0), 0);

  Image16 source(3, 3, 0), copy(3, 3, 0);
  for (size_t i = 0; i < source.pixels.size(); ++i) source.pixels[i] = uint16_t(i + 1);
  CopyLine16(0, 2, 2, 0, copy, source);
  EXPECT_EQ(copy.at(0, 2), 7);
  EXPECT_EQ(copy.at(1, 1), 5);
  EXPECT_EQ(copy.at(2, 0), 3);
  EXPECT_EQ(copy.at(0, 0), 0);
}

}  // namespace
