// Skip/draw images: pixel reads, drawing whole and clipped, and images whose
// bytes lie about themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/DataChanges.h"
#include "render/DrawManager.h"
#include "render/RunCopy.h"
#include "render/SkipDraw.h"
#include "render/Spans.h"
#include "support/HueTestTable.h"
#include "tools/datakit/ArtWriter.h"

namespace {

// An image written word by word from the layout: header, width, height, the
// row offsets (u16 units from the table's end), then each row's words.
std::vector<uint8_t> Image(int32_t width, const std::vector<std::vector<uint16_t>>& rows) {
  std::vector<uint16_t> words = {0, 0, uint16_t(width), uint16_t(rows.size())};
  uint16_t offset = 0;
  for (const auto& row : rows) {
    words.push_back(offset);
    offset = uint16_t(offset + row.size());
  }
  for (const auto& row : rows) words.insert(words.end(), row.begin(), row.end());
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) {
    bytes.push_back(uint8_t(w));
    bytes.push_back(uint8_t(w >> 8));
  }
  return bytes;
}

// Row 0: a skip of 1, pixels A B, a skip of 1, pixel C. Row 1: six pixels.
// Row 2: nothing.
const std::vector<uint8_t> kSample = Image(6, {
                                                  {1, 2, 0xA, 0xB, 1, 1, 0xC, 0, 0},
                                                  {0, 6, 1, 2, 3, 4, 5, 6, 0, 0},
                                                  {0, 0},
                                              });

SkipImage View(const std::vector<uint8_t>& bytes) { return SkipImage(bytes.data(), bytes.size()); }

// A target with a guard column on each side of every row.
class Target {
 public:
  Target(int32_t width, int32_t height, uint16_t fill = 0x5555)
      : width(width), height(height), pitch(width + 2), pixels(size_t(pitch) * size_t(height), fill) {}
  ~Target() { SetDrawTarget(nullptr, 0); }
  void Use() { SetDrawTarget(pixels.data() + 1, pitch); }
  uint16_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(pitch) + size_t(x) + 1]; }
  bool GuardsIntact(uint16_t fill = 0x5555) const {
    for (int32_t y = 0; y < height; ++y)
      if (pixels[size_t(y) * size_t(pitch)] != fill || pixels[size_t(y) * size_t(pitch) + size_t(pitch) - 1] != fill)
        return false;
    return true;
  }
  std::vector<uint16_t> Inner() const {
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) out.push_back(at(x, y));
    return out;
  }
  int32_t width, height, pitch;
  std::vector<uint16_t> pixels;
};

TEST(BlitSkipDraw, PixelReads) {
  const SkipImage image = View(kSample);
  ASSERT_EQ(image.width, 6);
  ASSERT_EQ(image.height, 3);
  struct Case {
    int32_t x, y;
    uint16_t expected;
  } cases[] = {
      {0, 0, 0},    // in the first skip
      {1, 0, 0xA}, {2, 0, 0xB},
      {3, 0, 0},    // in the skip between runs
      {4, 0, 0xC},
      {5, 0, 0},    // the first column after the last run
      {6, 0, 0},    // (width, 0)
      {0, 1, 1}, {5, 1, 6},
      {0, 2, 0},    // an empty row
      {-1, 1, 0}, {0, 3, 0}, {0, -1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetSkipImagePixel(image, c.x, c.y), c.expected) << c.x << "," << c.y;
  EXPECT_EQ(GetSkipImagePixel(SkipImage(), 0, 0), 0);
  uint16_t pixel = 99;
  EXPECT_FALSE(SkipImagePixelInRun(image, 3, 0, &pixel));
}

TEST(BlitSkipDraw, WholeImageGoesThroughTheSpan) {
  Target t(8, 4);
  t.Use();
  DrawSkipImage(SpanCopy, View(kSample), 1, 1);
  const uint16_t _ = 0x5555;
  const std::vector<uint16_t> expected = {
      _, _, _, _,   _, _,   _, _,   //
      _, _, 0xA, 0xB, _, 0xC, _, _,   //
      _, 1, 2, 3,   4, 5,   6, _,   //
      _, _, _, _,   _, _,   _, _,   //
  };
  EXPECT_EQ(t.Inner(), expected);
  EXPECT_TRUE(t.GuardsIntact());
  // No target, no image: nothing happens.
  SetDrawTarget(nullptr, 0);
  DrawSkipImage(SpanCopy, View(kSample), 0, 0);
  t.Use();
  DrawSkipImage(SpanCopy, SkipImage(), 0, 0);
}

// Every clip rectangle over two images: the clipped draw equals the whole
// draw inside the clip and leaves everything outside it alone.
TEST(BlitSkipDraw, ClippedEqualsUnclippedInsideTheClip) {
  const std::string kit = datakit::EncodeSkipDraw(datakit::KitStaticPicture(3, 7));
  const std::vector<uint8_t> kitBytes(kit.begin(), kit.end());
  for (const std::vector<uint8_t>* bytes : {&kSample, &kitBytes}) {
    const SkipImage image = View(*bytes);
    const int32_t W = image.width + 4, H = image.height + 4;
    Target whole(W, H, 0x5555);
    whole.Use();
    DrawSkipImage(SpanCopy, image, 2, 2);
    const int32_t step = std::max(1, W / 9);
    for (int32_t l = -1; l <= W; l += step)
      for (int32_t r = l; r <= W + 1; r += step)
        for (int32_t top = -1; top <= H; top += std::max(1, H / 7))
          for (int32_t b = top; b <= H + 1; b += std::max(1, H / 7)) {
            Target clipped(W, H, 0x5555);
            clipped.Use();
            const ScreenRect clip{std::max(l, 0), std::max(top, 0), std::min(r, W), std::min(b, H)};
            DrawSkipImageClipped(SpanCopy, image, clip, 2, 2);
            for (int32_t y = 0; y < H; ++y)
              for (int32_t x = 0; x < W; ++x) {
                const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                ASSERT_EQ(clipped.at(x, y), inside ? whole.at(x, y) : 0x5555)
                    << "clip " << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom << " at " << x
                    << "," << y;
              }
          }
  }
}

std::vector<int32_t> g_counts;
void RecordingSpan(uint16_t*, const uint16_t*, int32_t count) { g_counts.push_back(count); }

TEST(BlitSkipDraw, AClipOnePixelInsideTheRightEdgeShortensTheRun) {
  Target t(6, 3);
  t.Use();
  g_counts.clear();
  DrawSkipImageClipped(RecordingSpan, View(kSample), ScreenRect{0, 1, 5, 2}, 0, 0);
  EXPECT_EQ(g_counts, std::vector<int32_t>{5});
  g_counts.clear();
  // Left clip inside a run: the run starts at the clip.
  DrawSkipImageClipped(RecordingSpan, View(kSample), ScreenRect{2, 0, 6, 3}, 0, 0);
  EXPECT_EQ(g_counts, (std::vector<int32_t>{1, 1, 4}));
  g_counts.clear();
  // A clip that misses the image costs nothing.
  DrawSkipImageClipped(RecordingSpan, View(kSample), ScreenRect{6, 0, 9, 3}, 0, 0);
  EXPECT_TRUE(g_counts.empty());
}

struct Malformed {
  const char* name;
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> expected;   // the 4 x 2 picture drawn at (0, 0)
};

TEST(BlitSkipDraw, RunsAreCutAtTheWidthAndTheBytes) {
  const uint16_t _ = 0x5555;
  std::vector<uint8_t> cut = Image(4, {{0, 0}, {0, 5, 1, 2}});   // 5 pixels announced, 2 present
  std::vector<uint8_t> farRow = Image(4, {{0, 1, 7, 0, 0}, {0, 0}});
  farRow[10] = 0xFF;   // row 1's offset far outside the bytes
  farRow[11] = 0x7F;
  std::vector<uint8_t> noEnd = Image(4, {{0, 0}, {1, 2, 8, 9}});   // row 1 ends with the bytes
  const Malformed cases[] = {
      {"a run longer than the width", Image(4, {{0, 1000, 1, 2, 3, 4}, {0, 0}}), {1, 2, 3, 4, _, _, _, _}},
      {"a run longer than the bytes", cut, {_, _, _, _, 1, 2, _, _}},
      {"a skip past the width", Image(4, {{9, 1, 5, 0, 0}, {2, 1, 6, 0, 0}}), {_, _, _, _, _, _, 6, _}},
      {"a second run past the width", Image(4, {{1, 2, 1, 2, 0, 3, 3, 3, 3, 0, 0}, {0, 0}}),
       {_, 1, 2, 3, _, _, _, _}},
      {"a row offset outside the bytes", farRow, {7, _, _, _, _, _, _, _}},
      {"a row without its end", noEnd, {_, _, _, _, _, 8, 9, _}},
      {"a header cut short", std::vector<uint8_t>{0, 0, 0, 0, 4, 0}, {_, _, _, _, _, _, _, _}},
      {"a row table past the bytes", std::vector<uint8_t>{0, 0, 0, 0, 4, 0, 200, 0, 0, 0}, {_, _, _, _, _, _, _, _}},
  };
  for (const Malformed& c : cases) {
    // Exactly the bytes, so that a read past them is caught.
    std::vector<uint8_t> exact(c.bytes);
    Target t(4, 2);
    t.Use();
    DrawSkipImage(SpanCopy, View(exact), 0, 0);
    EXPECT_EQ(t.Inner(), c.expected) << c.name;
    EXPECT_TRUE(t.GuardsIntact()) << c.name;
    Target u(4, 2);
    u.Use();
    DrawSkipImageClipped(SpanCopy, View(exact), ScreenRect{0, 0, 4, 2}, 0, 0);
    EXPECT_EQ(u.Inner(), c.expected) << c.name << " (clipped)";
    for (int32_t y = -1; y <= 2; ++y)
      for (int32_t x = -1; x <= 4; ++x) GetSkipImagePixel(View(exact), x, y);
  }
}

TEST(BlitSkipDraw, ImagesAtOddAddressesDrawTheSame) {
  std::vector<uint8_t> shifted(kSample.size() + 1);
  memcpy(shifted.data() + 1, kSample.data(), kSample.size());
  const SkipImage odd(shifted.data() + 1, kSample.size());
  Target a(6, 3), b(6, 3);
  a.Use();
  DrawSkipImage(SpanCopy, View(kSample), 0, 0);
  b.Use();
  DrawSkipImage(SpanCopy, odd, 0, 0);
  EXPECT_EQ(a.Inner(), b.Inner());
  EXPECT_EQ(GetSkipImagePixel(odd, 2, 0), 0xB);
}

TEST(BlitSkipDraw, AnImageOfOneRunARowDrawsFromItsKeptRowsWhatItsBytesDraw) {
  // A checked image whose rows hold one run each (or none) keeps its rows;
  // drawn whole or with rows or columns cut, it writes what the walk over
  // its bytes writes. One row of two runs keeps nothing.
  const std::vector<uint8_t> oneRun = Image(5, {{1, 3, 0xA, 0xB, 0xC, 0, 0}, {0, 0}, {0, 5, 1, 2, 3, 4, 5, 0, 0}});
  const std::string kit = datakit::EncodeSkipDraw(datakit::KitStaticPicture(3, 7));
  const std::vector<uint8_t> kitBytes(kit.begin(), kit.end());
  struct Case {
    const std::vector<uint8_t>* bytes;
    bool kept;
  };
  for (const Case& c : {Case{&oneRun, true}, Case{&kitBytes, true}, Case{&kSample, false}}) {
    const bool wide = WideMovesChoice();
    const SkipImage walked = View(*c.bytes);
    SkipImage checked = View(*c.bytes);
    checked.CheckRuns();
    ASSERT_TRUE(checked.runsChecked);
    EXPECT_EQ(checked.rowRuns != nullptr, c.kept);
    const int32_t W = walked.width + 4, H = walked.height + 4;
    for (int32_t top = 0; top <= H; top += 2)
      for (int32_t bottom = top; bottom <= H; bottom += 3)
        for (int32_t left = 0; left <= W; left += 3)
          for (int32_t right : {left + 1, left + 3, W}) {
            const ScreenRect clip{left, top, std::min(right, W), bottom};
            Target a(W, H), b(W, H), copied(W, H);
            a.Use();
            DrawSkipImageClipped(SpanCopy, walked, clip, 2, 2);
            b.Use();
            DrawSkipImageClipped(SpanCopy, checked, clip, 2, 2);
            ASSERT_EQ(a.Inner(), b.Inner())
                << "rows " << top << "-" << bottom << ", columns " << left << "-" << clip.right;
            // The copy a drawer that knows its span calls draws the same.
            copied.Use();
            CopySkipImageClipped(checked, clip, 2, 2);
            ASSERT_EQ(copied.Inner(), b.Inner())
                << "copied, rows " << top << "-" << bottom << ", columns " << left << "-" << clip.right;
            // So does the copy straight from the kept rows, with either moves.
            for (bool wideMoves : {false, wide}) {
              if (!checked.rowRuns) break;
              WideMovesChoice() = wideMoves;
              Target fromRows(W, H);
              fromRows.Use();
              CopyRowRunsClipped(checked.rowRuns, checked.data, checked.height, 2, 2, clip);
              ASSERT_EQ(fromRows.Inner(), b.Inner()) << "from the rows, rows " << top << "-" << bottom << ", columns "
                                                     << left << "-" << clip.right << ", wide " << wideMoves;
              ASSERT_TRUE(fromRows.GuardsIntact());
            }
            WideMovesChoice() = wide;
          }
  }
}

TEST(BlitSkipDraw, ANarrowClipCopiesTheKeptRowsWithEitherMovesAsTheWalkOverTheBytesDoes) {
  // Clips a few columns wide (a walking step's upright strip) at every
  // column across images of one run a row, at an even and an odd address:
  // with masked moves each row is one masked copy of the clip's window,
  // whatever part of it the row's run covers (none, the start, the end,
  // the middle). Each must draw what the walk over the bytes draws.
  const std::string kit = datakit::EncodeSkipDraw(datakit::KitStaticPicture(3, 7));
  const std::vector<uint8_t> kitBytes(kit.begin(), kit.end());
  const std::vector<uint8_t> steps =
      Image(20, {{0, 1, 1, 0, 0}, {3, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0}, {0, 0}, {12, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0},
                 {0, 20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 0, 0}});
  const bool wide = WideMovesChoice(), masked = MaskedMovesChoice();
  for (const std::vector<uint8_t>* source : {&kitBytes, &steps})
    for (size_t shift : {size_t(0), size_t(1)}) {
      std::vector<uint8_t> bytes(source->size() + shift);
      memcpy(bytes.data() + shift, source->data(), source->size());
      const SkipImage walked(bytes.data() + shift, source->size());
      SkipImage checked = walked;
      checked.CheckRuns();
      ASSERT_NE(checked.rowRuns, nullptr);
      const int32_t W = walked.width + 4, H = walked.height + 4;
      for (int32_t width : {1, 2, 7, 8, 16, 17})
        for (int32_t left = 0; left + width <= W; ++left)
          for (int32_t top : {0, 3})
            for (int32_t choice = 0; choice < 3; ++choice) {
              WideMovesChoice() = choice > 0 && wide;
              MaskedMovesChoice() = choice > 1 && masked;
              const ScreenRect clip{left, top, left + width, H - top};
              Target a(W, H), b(W, H);
              a.Use();
              DrawSkipImageClipped(SpanCopy, walked, clip, 2, 2);
              b.Use();
              DrawSkipImageClipped(SpanCopy, checked, clip, 2, 2);
              ASSERT_EQ(a.Inner(), b.Inner()) << "columns " << left << "-" << clip.right << ", top " << top
                                              << ", shift " << shift << ", moves " << choice;
              ASSERT_TRUE(b.GuardsIntact());
            }
    }
  WideMovesChoice() = wide;
  MaskedMovesChoice() = masked;
}

TEST(BlitSkipDraw, TheCopyUnderWrittenPixelsWritesOnlyTheRowsPixelsNothingInFrontWrote) {
  // A walking step's upright strip copies art of one run a row front to
  // back into a window of up to 16 columns, each row's pixels only where no
  // art in front wrote (a bit per column of the row), then marks them
  // written. Rows of runs cut on either side of the window, past it, empty,
  // and row ranges of every start and length, over written bits of several
  // patterns: what is copied and what is marked must be what the rule says,
  // row by row, and nothing outside the window's rows and columns is
  // touched.
  if (!HasMaskedMoves()) GTEST_SKIP() << "no masked moves here";
  constexpr int32_t kArtWidth = 24, kArtRows = 23;
  std::vector<std::vector<uint16_t>> artRows;
  for (int32_t r = 0; r < kArtRows; ++r) {
    const int32_t start = (r * 7) % 13, count = r % 5 == 3 ? 0 : std::min(1 + (r * 5) % 17, kArtWidth - start);
    std::vector<uint16_t> row = {uint16_t(start), uint16_t(count)};
    for (int32_t c = 0; c < count; ++c) row.push_back(uint16_t(0x100 * (r + 1) + start + c));
    row.insert(row.end(), {0, 0});
    artRows.push_back(count ? row : std::vector<uint16_t>{0, 0});
  }
  const std::vector<uint8_t> bytes = Image(kArtWidth, artRows);
  SkipImage art = View(bytes);
  art.CheckRuns();
  ASSERT_NE(art.rowRuns, nullptr);
  const SkipRowRun* rows = art.rowRuns;
  auto pixelOf = [&](int32_t r, int32_t column) {
    uint16_t pixel = 0;
    memcpy(&pixel, art.data + rows[r].offset + 2 * size_t(column - rows[r].start), 2);
    return pixel;
  };
  const uint16_t kPatterns[] = {0x0000, 0xFFFF, 0x5A5A, 0x00F0, 0x8001};
  for (int32_t width : {1, 5, 8, 16})
    for (int32_t columnOffset : {-30, -12, -5, 0, 3, 9, 15, 30})
      for (int32_t first = 0; first < kArtRows; first += 3)
        for (int32_t last = first; last <= kArtRows; ++last)
          for (size_t pattern = 0; pattern < std::size(kPatterns); ++pattern) {
            std::vector<uint16_t> written(kArtRows), expectWritten(kArtRows);
            for (int32_t r = 0; r < kArtRows; ++r)
              written[size_t(r)] = uint16_t((kPatterns[pattern] >> (r % 4)) & ((1u << width) - 1u));
            Target target(width, kArtRows), expect(width, kArtRows);
            expectWritten = written;
            for (int32_t r = first; r < last; ++r) {
              const int32_t from = std::max(rows[r].start + columnOffset, 0);
              const int32_t until = std::min(rows[r].start + rows[r].count + columnOffset, width);
              for (int32_t x = from; x < until; ++x) {
                if (!(expectWritten[size_t(r)] >> x & 1))
                  expect.pixels[size_t(r) * size_t(expect.pitch) + size_t(x) + 1] = pixelOf(r, x - columnOffset);
                expectWritten[size_t(r)] = uint16_t(expectWritten[size_t(r)] | 1u << x);
              }
            }
            CopyRowRunsUnderWritten(rows, art.data, first, last, columnOffset, width,
                                    target.pixels.data() + size_t(first) * size_t(target.pitch) + 1, target.pitch,
                                    written.data() + first);
            ASSERT_EQ(target.pixels, expect.pixels) << "width " << width << ", offset " << columnOffset << ", rows "
                                                    << first << "-" << last << ", pattern " << pattern;
            ASSERT_EQ(written, expectWritten) << "width " << width << ", offset " << columnOffset << ", rows "
                                              << first << "-" << last << ", pattern " << pattern;
          }
}

TEST(BlitSkipDraw, KeptRowsAreNotUsedOnceTheDataChanged) {
  // The art at an address may be other art once the data caches changed:
  // an image still pointing at the rows kept before draws from its bytes.
  std::vector<uint8_t> bytes = Image(5, {{1, 3, 0xA, 0xB, 0xC, 0, 0}, {0, 2, 7, 8, 0, 0}});
  SkipImage image = View(bytes);
  image.CheckRuns();
  ASSERT_NE(image.rowRuns, nullptr);
  DataChanges::Note();
  bytes[Image(5, {{}, {}}).size()] = 2;   // row 0's skip: 1 becomes 2
  Target t(5, 2);
  t.Use();
  DrawSkipImage(SpanCopy, image, 0, 0);
  EXPECT_EQ(t.at(1, 0), 0x5555);
  EXPECT_EQ(t.at(2, 0), 0xA);
  EXPECT_EQ(t.at(4, 0), 0xC);
  // Checked again, it keeps the rows of its bytes now.
  image.CheckRuns();
  ASSERT_NE(image.rowRuns, nullptr);
  EXPECT_EQ(image.rowRunsKey, SkipRowRunsKey());
  Target u(5, 2);
  u.Use();
  DrawSkipImage(SpanCopy, image, 0, 0);
  EXPECT_EQ(u.Inner(), t.Inner());
}

TEST(BlitSkipDraw, KitImagesReadBackAsTheirPictures) {
  for (int32_t graphic : {0, 5, 0xC8, 0x700}) {
    const datakit::KitPicture p = datakit::KitStaticPicture(11, graphic);
    const std::string bytes = datakit::EncodeSkipDraw(p);
    const SkipImage image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(image.width, p.width);
    ASSERT_EQ(image.height, p.height);
    for (int32_t y = 0; y < p.height; ++y)
      for (int32_t x = 0; x < p.width; ++x) ASSERT_EQ(GetSkipImagePixel(image, x, y), p.at(x, y)) << x << "," << y;
  }
}

// A run that ends exactly at the image's width is sound; one pixel past it
// (by its length or by its skip), or one pixel past the bytes, is refused
// when the record is checked, and drawn cut at the width (the bytes) by the
// plain copy and by every span, hued or translucent, whole or clipped: as
// the same image with the run cut by hand draws.
TEST(BlitSkipDraw, ARunOnePixelPastTheWidthIsRefusedWhenCheckedAndCutAtTheWidthWhenDrawn) {
  test::LoadTestHues();
  const uint16_t a = 0x7C00, b = 0x03E0, c = 0x001F, d = 0x4210, e = 0x7FFF, f = 0x1234, g = 0x0421;
  const std::vector<uint8_t> exact = Image(4, {{1, 3, a, b, c, 0, 0}, {0, 4, d, e, f, g, 0, 0}});
  const struct Case {
    const char* name;
    std::vector<uint8_t> bytes, cutByHand;
  } cases[] = {
      {"a run one pixel past the width", Image(4, {{1, 4, a, b, c, 0x7777, 0, 0}, {0, 4, d, e, f, g, 0, 0}}), exact},
      {"a run of the next row one pixel past it", Image(4, {{1, 3, a, b, c, 0, 0}, {0, 5, d, e, f, g, 0x7777, 0, 0}}),
       exact},
      {"a skip to the width", Image(4, {{4, 1, 0x7777, 0, 0}, {0, 4, d, e, f, g, 0, 0}}),
       Image(4, {{0, 0}, {0, 4, d, e, f, g, 0, 0}})},
      {"a second run one pixel past the width", Image(4, {{0, 1, a, 2, 2, c, 0x7777, 0, 0}, {0, 0}}),
       Image(4, {{0, 1, a, 2, 1, c, 0, 0}, {0, 0}})},
      {"a run one pixel past the bytes", Image(4, {{0, 0}, {0, 3, d, e}}), Image(4, {{0, 0}, {0, 2, d, e, 0, 0}})},
  };
  struct Drawing {
    const char* name;
    SpanRoutine span;
    int32_t hue;
  };
  const Drawing drawings[] = {{"the plain copy", SpanCopy, 0},
                              {"a hue", SpanHue, 4},
                              {"an opaque hue", SpanHueOpaque, 4},
                              {"translucency", SpanTranslucent75, 0},
                              {"translucency over the transparent", SpanTranslucent, 0},
                              {"a translucent hue", SpanHueTranslucent75, 4}};
  auto draw = [](const Drawing& how, const SkipImage& image, bool clipped) {
    Target t(4, 2);
    t.Use();
    CurrentSpanHue = how.hue;
    if (clipped)
      DrawSkipImageClipped(how.span, image, ScreenRect{0, 0, 4, 2}, 0, 0);
    else
      DrawSkipImage(how.span, image, 0, 0);
    EXPECT_TRUE(t.GuardsIntact()) << "nothing is drawn past the width";
    return t.Inner();
  };
  {
    SkipImage checked = View(exact);
    checked.CheckRuns();
    EXPECT_TRUE(checked.runsChecked) << "a run ending at the width is sound";
    for (const Drawing& how : drawings)
      for (bool clipped : {false, true}) {
        SCOPED_TRACE(std::string(how.name) + (clipped ? ", clipped" : ""));
        EXPECT_EQ(draw(how, checked, clipped), draw(how, View(exact), clipped));
      }
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SkipImage image = View(k.bytes);
    image.CheckRuns();
    EXPECT_FALSE(image.runsChecked);
    EXPECT_EQ(image.rowRuns, nullptr);
    SkipImage cut = View(k.cutByHand);
    cut.CheckRuns();
    ASSERT_TRUE(cut.runsChecked);
    for (const Drawing& how : drawings)
      for (bool clipped : {false, true}) {
        SCOPED_TRACE(std::string(how.name) + (clipped ? ", clipped" : ""));
        EXPECT_EQ(draw(how, image, clipped), draw(how, cut, clipped));
      }
  }
  CurrentSpanHue = 0;
  ResetSpanStateForTests();
  HueManager::ResetForTests();
}

}  // namespace
