// The span routines pixel by pixel, and the tables they read.
#include <gtest/gtest.h>

#include <vector>

#include "app/KOCfg.h"
#include "render/Spans.h"
#include "support/HueTestTable.h"

namespace {

class SpanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSpanStateForTests();
    test::LoadTestHues();
  }
  void TearDown() override {
    ResetSpanStateForTests();
    HueManager::ResetForTests();
    g_Config.censoredBloodColor = 992;
  }
};

struct SpanCase {
  const char* name;
  SpanRoutine span;
  int32_t hue;          // CurrentSpanHue
  uint16_t destination;
  uint16_t source;
  uint16_t expected;
};

TEST_F(SpanTest, OnePixelRules) {
  // Hue index 4 is hue number 5: ramp 0x1000 + i. 0x7FFF has red 31, green
  // 31; 0x4210 is grey 16; 0x7C00 red 31, green 0; 0x03E0 green 31.
  const SpanCase cases[] = {
      {"copy", SpanCopy, 0, 0x1234, 0x0000, 0x0000},
      {"copy", SpanCopy, 0, 0x1234, 0x7C00, 0x7C00},
      {"copy transparent keeps under 0", SpanCopyTransparent, 0, 0x1234, 0x0000, 0x1234},
      {"copy transparent", SpanCopyTransparent, 0, 0x1234, 0x03E0, 0x03E0},
      {"hue by red", SpanHue, 4, 0x1234, 0x7C00, 0x101F},
      {"hue by red, grey 16", SpanHue, 4, 0x1234, 0x4210, 0x1010},
      {"hue keeps under 0", SpanHue, 4, 0x1234, 0x0000, 0x1234},
      {"hue outside the table copies", SpanHue, 3000, 0x1234, 0x7C00, 0x7C00},
      {"hue by red of a pixel with bit 15", SpanHue, 4, 0x1234, 0xFC00, 0x101F},
      {"opaque hue writes 0's colour", SpanHueOpaque, 4, 0x1234, 0x0000, 0x1000},
      {"opaque hue above 2999 reads hue 0", SpanHueOpaque, 3000, 0x1234, 0x7C00, 0x201F},
      {"partial hue of grey", SpanPartialHue, 4, 0x1234, 0x4210, 0x1010},
      {"partial hue of colour", SpanPartialHue, 4, 0x1234, 0x7C00, 0x7C00},
      {"partial hue keeps under 0", SpanPartialHue, 4, 0x1234, 0x0000, 0x1234},
      {"opaque partial hue of 0 (grey)", SpanPartialHueOpaque, 4, 0x1234, 0x0000, 0x1000},
      {"opaque partial hue of colour", SpanPartialHueOpaque, 4, 0x1234, 0x03E0, 0x03E0},
      {"hue by green", SpanHueByGreen, 4, 0x1234, 0x03E0, 0x101F},
      {"hue by green of red", SpanHueByGreen, 4, 0x1234, 0x7C00, 0x1000},
      {"75 % of white over black", SpanTranslucent75, 0, 0x0000, 0x7FFF, 0x5AD7},
      {"25 % of white over black", SpanTranslucent25, 0, 0x0000, 0x7FFF, 0x1CE7},
      {"75 % of black over black is never 0", SpanTranslucent75, 0, 0x0000, 0x0000, 0x0001},
      {"50 % of white over black", SpanBlend50, 0, 0x0000, 0x7FFF, 0x3DEF},
      {"50 % of 0 over 0 is not written", SpanBlend50, 0, 0x0000, 0x0000, 0x0000},
      {"50 % of 0 keeps under", SpanBlend50, 0, 0x1234, 0x0000, 0x1234},
      {"hued 75 %", SpanHueTranslucent75, 4, 0x0000, 0x7C00, 0x0C17},
      {"partial hued 75 % of grey", SpanPartialHueTranslucent75, 4, 0x0000, 0x7FFF, 0x0C17},
      {"partial hued 75 % of colour copies", SpanPartialHueTranslucent75, 4, 0x0000, 0x7C00, 0x7C00},
      {"transparent 75 % keeps under 0", SpanTranslucent75Transparent, 0, 0x1234, 0x0000, 0x1234},
      {"transparent 75 %", SpanTranslucent75Transparent, 0, 0x0000, 0x7FFF, 0x5AD7},
      {"transparent hued 75 %", SpanHueTranslucent75Transparent, 4, 0x0000, 0x7C00, 0x0C17},
      {"transparent partial hued 75 % of colour", SpanPartialHueTranslucent75Transparent, 4, 0x0000, 0x03E0, 0x03E0},
      {"transparent partial hued 75 % keeps under 0", SpanPartialHueTranslucent75Transparent, 4, 0x1234, 0, 0x1234},
  };
  for (const SpanCase& c : cases) {
    CurrentSpanHue = c.hue;
    uint16_t d = c.destination;
    c.span(&d, &c.source, 1);
    EXPECT_EQ(d, c.expected) << c.name << std::hex << " got 0x" << d;
  }
}

TEST_F(SpanTest, TableBlendsPerChannel) {
  // Destination channels (10, 20, 31), source (10, 5, 31).
  const uint16_t d = (10 << 10) | (20 << 5) | 31, s = (10 << 10) | (5 << 5) | 31;
  struct Mode {
    int32_t mode;
    uint16_t r, g, b;
  } modes[] = {
      {1, 3, 3, 30},    // multiply: d * s / 32
      {2, 20, 25, 31},  // add, capped
      {3, 23, 28, 31},  // d + s + d * s / 32, capped
      {4, 13, 15, 31},  // (d + s) / 2 + d * s / 32, capped
      {5, 8, 9, 31},    // (d + s) / 4 + d * s / 32, capped
      {6, 0, 15, 0},    // d - s, not below 0
      {7, 0, 0, 0},     // s - d, not below 0
      {9, 3, 3, 30},    // 8 to 15 multiply
      {15, 3, 3, 30},
  };
  for (const Mode& m : modes) {
    SelectBlendTable(m.mode);
    uint16_t out = d;
    SpanBlendTable(&out, &s, 1);
    EXPECT_EQ(out, (m.r << 10) | (m.g << 5) | m.b) << "mode " << m.mode;
  }
  EXPECT_TRUE(IsBlendModeNone(0));
  EXPECT_TRUE(IsBlendModeNone(16));
  EXPECT_FALSE(IsBlendModeNone(9));
  // Hue by green, then the table: source green 5 picks ramp entry 5.
  SelectBlendTable(2);
  CurrentSpanHue = 4;
  uint16_t out = 0;
  SpanHueByGreenBlend(&out, &s, 1);
  EXPECT_EQ(out, 0x1005);
}

TEST_F(SpanTest, LevelAndGreyTables) {
  EXPECT_EQ(LevelTable[0][31], 31);
  EXPECT_EQ(LevelTable[31][31], 0);   // 31 / 32
  EXPECT_EQ(LevelTable[16][31], 15);
  EXPECT_EQ(LevelTable[8][10], 7);    // 10 * 24 / 32 = 7.5
  EXPECT_EQ(LevelValueTable[10][8], 7);
  EXPECT_EQ(LevelGreenTable[10][8], 7 << 5);
  EXPECT_EQ(LevelRedTable[10][8], 7 << 10);
  EXPECT_EQ(GreyLevelTable[0x7FFF], 25);   // (31 + 15 + 31) / 3
  EXPECT_EQ(GreyLevelTable[0x0000], 0);
  EXPECT_EQ(GreyLevelTable[0x4210], 13);   // (16 + 8 + 16) / 3
  EXPECT_EQ(GreyLevelTable[0xFFFF], 25);   // bit 15 lies outside red / 2
}

TEST_F(SpanTest, CensoredBloodScalesTheConfiguredColour) {
  g_Config.censoredBloodColor = 0x03E0;   // green 31
  const uint16_t source[] = {0x7C00, 0x4000 | (3 << 5) | 3, 0x2108, 0x0000};
  uint16_t out[4] = {9, 9, 9, 9};
  SpanRecolourBlood(out, source, 4);
  EXPECT_EQ(out[0], 31 << 5);   // red 31: the colour at full strength
  EXPECT_EQ(out[1], 16 << 5);   // red 16 > 3 + 3: 31 * 17 / 32 = 16.5
  EXPECT_EQ(out[2], 0x2108);    // grey: not blood
  EXPECT_EQ(out[3], 0x0000);    // opaque
}

TEST_F(SpanTest, StipplePhaseAlternatesPerCall) {
  const uint16_t source[] = {1, 2, 0, 4, 5};
  uint16_t out[5] = {};
  SpanStipplePhase = 0;
  SpanStipple(out, source, 5);   // the word was not all ones: from the second
  EXPECT_EQ(std::vector<uint16_t>(out, out + 5), (std::vector<uint16_t>{0, 2, 0, 4, 0}));
  EXPECT_EQ(SpanStipplePhase, 0xFFFFFFFFu);
  uint16_t again[5] = {};
  SpanStipple(again, source, 5);   // all ones: from the first; 0 skipped
  EXPECT_EQ(std::vector<uint16_t>(again, again + 5), (std::vector<uint16_t>{1, 0, 0, 0, 5}));
  EXPECT_EQ(SpanStipplePhase, 0u);
}

TEST_F(SpanTest, WholeRunsAndEmptyRuns) {
  std::vector<uint16_t> source(300), out(300, 7);
  for (size_t i = 0; i < source.size(); ++i) source[i] = uint16_t(i % 3 ? i : 0);
  SpanCopyTransparent(out.data(), source.data(), 300);
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], i % 3 ? i : 7) << i;
  SpanCopy(out.data(), source.data(), 0);
  SpanHue(out.data(), source.data(), -5);
  EXPECT_EQ(out[1], 1);
}

// The half blends write, pixel for pixel, what the loop that tested each
// source pixel wrote: runs of every length up to a few vectors, starting at
// every alignment, over pixels where about a third of the source is 0.
TEST_F(SpanTest, HalfBlendsWriteWhatTheBranchingLoopWrote) {
  struct Blend {
    const char* name;
    SpanRoutine span;
    uint16_t (*pixel)(uint16_t under, uint16_t over);
  };
  const Blend blends[] = {
      {"555", SpanBlend50, [](uint16_t d, uint16_t c) { return uint16_t((((d & 0x7BDE) + (c & 0x7BDE)) >> 1) | 1); }},
      {"565", SpanHalfBlend565,
       [](uint16_t d, uint16_t c) { return uint16_t((((d >> 1) & 0x7BEF) + ((c >> 1) & 0x7BEF)) | 1); }},
  };
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return uint16_t(seed >> 8);
  };
  constexpr int kLongest = 70;
  std::vector<uint16_t> under(kLongest + 8), over(kLongest + 8);
  for (const Blend& b : blends)
    for (int start = 0; start < 8; ++start)
      for (int count = 0; count <= kLongest; ++count) {
        for (size_t i = 0; i < under.size(); ++i) {
          under[i] = next();
          over[i] = next() % 3 == 0 ? 0 : next();
        }
        std::vector<uint16_t> expected = under;
        for (int i = start; i < start + count; ++i)
          if (over[size_t(i)]) expected[size_t(i)] = b.pixel(under[size_t(i)], over[size_t(i)]);
        b.span(under.data() + start, over.data() + start, count);
        ASSERT_EQ(under, expected) << b.name << " from " << start << ", " << count << " pixels";
      }
}

// A drawer that keeps which image wrote each pixel reads it from the
// image alone for the spans said to leave the transparent pixels: those
// write exactly where the source is not 0, whatever they write there (a hue
// ramp's 0 included). A pixel counts as written when it differs from what
// lay under it in one of two runs over different destinations.
TEST_F(SpanTest, TheSpansThatLeaveTransparentWriteExactlyWhereTheSourceIsNotZero) {
  struct Case {
    const char* name;
    SpanRoutine span;
    int32_t hue;
    bool leaves;   // writes where the source is not 0 and only there
  };
  const Case cases[] = {
      {"copy transparent", SpanCopyTransparent, 0, true},
      {"hue", SpanHue, 4, true},
      {"hue outside the table", SpanHue, 3000, true},
      {"hue of the highlight entry", SpanHue, 53, true},
      {"no hue index", SpanHue, -1, true},
      {"partial hue", SpanPartialHue, 4, true},
      {"partial hue outside the table", SpanPartialHue, 3000, true},
      {"blood recoloured", SpanRecolourBlood, 0, false},
      {"copy", SpanCopy, 0, false},
      {"opaque hue", SpanHueOpaque, 4, false},
  };
  uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return uint16_t(seed >> 8);
  };
  constexpr int kLongest = 40;
  for (uint16_t blood : {uint16_t(0), uint16_t(992)}) {
    g_Config.censoredBloodColor = blood;
    for (const Case& c : cases) {
      EXPECT_EQ(SpanLeavesTransparent(c.span), c.leaves) << c.name;
      for (int count = 0; count <= kLongest; ++count) {
        std::vector<uint16_t> source(size_t(count) + 1), first(size_t(count) + 1), second;
        for (size_t i = 0; i < source.size(); ++i) {
          source[i] = next() % 3 == 0 ? 0 : uint16_t(next() & 0x7FFF);
          first[i] = next();
        }
        second = first;
        for (uint16_t& d : second) d = uint16_t(~d);
        const std::vector<uint16_t> underFirst = first, underSecond = second;
        CurrentSpanHue = c.hue;
        c.span(first.data(), source.data(), count);
        CurrentSpanHue = c.hue;
        c.span(second.data(), source.data(), count);
        for (size_t i = 0; i < source.size(); ++i) {
          const bool written = first[i] != underFirst[i] || second[i] != underSecond[i];
          const bool inRun = i < size_t(count);
          // The others of the table, the blood recolouring among them,
          // write every pixel of their run.
          const bool expected = inRun && (!c.leaves || source[i] != 0);
          ASSERT_EQ(written, expected) << c.name << ", blood colour " << blood << ", pixel " << i << " of " << count;
        }
      }
    }
  }
}

}  // namespace
