// Kept animation frames: drawn from their kept form, every frame, hue,
// mirror and clip gives the pixels the run walk gives; what is kept follows
// the data change count and the hue table.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/Presentation.h"
#include "data/DataChanges.h"
#include "render/AnimFrame.h"
#include "render/AnimFrameKeep.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/Spans.h"
#include "support/HueTestTable.h"
#include "tools/datakit/ArtWriter.h"

namespace {

constexpr int32_t kWidth = 120, kHeight = 100;

// A group of hand-made frames, each a list of runs {x, y, count} (the
// indexes count up from the run's place), for the layouts the kit never
// writes: rows that go back, empty runs, a run cut by the group's end.
struct RawRun {
  int32_t x, y, count;
};
std::vector<uint8_t> RawGroup(const std::vector<std::vector<RawRun>>& frames, bool cutLast) {
  std::vector<uint8_t> b;
  auto u16 = [&](uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  // Every third colour grey, so that the partial hue has both kinds.
  for (uint32_t i = 0; i < 256; ++i) u16(i % 3 == 0 ? (i & 31) * 0x421 : (i * 0x9E37u) & 0x7FFF);
  u32(uint32_t(frames.size()));
  const size_t table = b.size();
  for (size_t n = 0; n < frames.size(); ++n) u32(0);
  for (size_t n = 0; n < frames.size(); ++n) {
    const uint32_t at = uint32_t(b.size());
    for (int k = 0; k < 4; ++k) b[table + 4 * n + size_t(k)] = uint8_t(at >> (8 * k));
    u16(10), u16(20), u16(40), u16(40);
    for (const RawRun& r : frames[n]) {
      u32(uint32_t(r.x & 0x3FF) << 22 | uint32_t(r.y & 0x3FF) << 12 | uint32_t(r.count));
      for (int32_t i = 0; i < r.count; ++i) b.push_back(uint8_t(r.x * 7 + r.y * 13 + i + 1));
    }
    if (!cutLast || n + 1 < frames.size()) u32(0x7FFF7FFF);
  }
  if (cutLast) b.resize(b.size() - 3);
  return b;
}

// Every third palette entry of a kit group made grey.
std::vector<uint8_t> KitGroup(uint32_t seed, int32_t group) {
  const std::string item = datakit::BuildAnimItem(seed, 6, group);
  std::vector<uint8_t> b(item.begin(), item.end());
  for (size_t i = 0; i < 256; i += 3) {
    const uint16_t grey = uint16_t((i & 31) * 0x421);
    b[2 * i] = uint8_t(grey);
    b[2 * i + 1] = uint8_t(grey >> 8);
  }
  return b;
}

// The screen state the tests change, put back when they end.
struct SavedScreen {
  ScreenState screen = g_Screen;
  uint16_t* base = g_DrawingBase;
  ~SavedScreen() {
    g_Screen = screen;
    g_DrawingBase = base;
    DrawView::offsetX = DrawView::offsetY = 0;
  }
};

class AnimFrameKeepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Screen.gameAreaWidth = kWidth;
    DrawView::offsetX = DrawView::offsetY = 0;
    BuildSpanBlendTables();
    DrawManager::BuildBlendTables();
    test::LoadTestHues();
    ClearKeptAnimFrames();
  }
  void TearDown() override {
    HueManager::ResetForTests();
    ClearKeptAnimFrames();
  }

  // A background of varied colours, the same for both drawings.
  static std::vector<uint16_t> Background() {
    std::vector<uint16_t> b(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint16_t((i * 2654435761u >> 7) & 0x7FFF);
    return b;
  }

  // Draws `draw(kept)` over the background twice, from the kept form and
  // from the runs, and expects the same pixels.
  template <typename Draw>
  void ExpectSame(Draw draw, const std::string& what) {
    std::vector<uint16_t> kept = Background(), runs = Background();
    g_DrawingBase = kept.data();
    draw(true);
    g_DrawingBase = runs.data();
    draw(false);
    g_DrawingBase = nullptr;
    ASSERT_EQ(kept, runs) << what;
  }

  // Every frame of the group, every hue mode, mirrored or not, at anchors
  // and clips that cut it on each side, frame and shadow.
  void ExpectGroupSame(const std::vector<uint8_t>& bytes, const std::string& name) {
    AnimGroup group;
    ASSERT_TRUE(group.Read(bytes.data(), bytes.size()));
    group.stamp = DataChanges::Count();
    const ScreenRect clips[] = {
        {0, 0, kWidth, kHeight}, {10, 12, 90, 80}, {30, 40, 31, 90}, {0, 45, kWidth, 46},
        {52, 0, 60, kHeight},    {40, 40, 40, 60}, {70, 50, 110, 95},
    };
    const uint32_t hues[] = {0, 1, 5, 1 | kAnimFlagPartial, 5 | kAnimFlagDarken, 1 | kAnimFlagDarken | kAnimFlagPartial,
                             kAnimFlagPartial, 3001, 2};
    const int32_t anchors[][2] = {{60, 70}, {5, 20}, {115, 98}, {60, 30}};
    for (int32_t f = 0; f < group.frameCount; ++f) {
      AnimFrame frame;
      if (!group.Frame(f, &frame)) continue;
      for (const ScreenRect& clip : clips)
        for (const auto& a : anchors)
          for (bool flip : {false, true}) {
            const std::string where = name + " frame " + std::to_string(f) + " at " + std::to_string(a[0]) + "," +
                                      std::to_string(a[1]) + " clip " + std::to_string(clip.left) + "," +
                                      std::to_string(clip.top) + " flip " + std::to_string(flip);
            for (uint32_t hue : hues)
              ExpectSame(
                  [&](bool kept) {
                    (kept ? DrawAnimFrame : DrawAnimFrameRuns)(flip, hue, a[0], a[1], clip, group.palette, frame);
                  },
                  where + " hue " + std::to_string(hue));
            ExpectSame(
                [&](bool kept) { (kept ? DrawAnimFrameShadow : DrawAnimFrameShadowRuns)(flip, a[0], a[1], clip, frame); },
                where + " shadow");
          }
    }
  }

 private:
  SavedScreen saved_;
};

TEST_F(AnimFrameKeepTest, KitFramesDrawAsTheirRuns) {
  for (uint32_t seed : {1u, 5u, 9u})
    for (int32_t group : {0, 3, 7 << 16 | 2}) ExpectGroupSame(KitGroup(seed, group), "kit " + std::to_string(seed));
  EXPECT_GT(KeptAnimFrameCount(), 0u);
}

TEST_F(AnimFrameKeepTest, OddLayoutsDrawAsTheirRuns) {
  const struct {
    const char* name;
    std::vector<std::vector<RawRun>> frames;
    bool cutLast;
  } cases[] = {
      {"rows skipped and shared", {{{-5, -30, 8}, {4, -30, 3}, {-2, -27, 0}, {-9, -27, 12}, {0, -2, 5}}}, false},
      {"rows going back", {{{-5, -10, 8}, {-6, -20, 9}, {-4, -3, 6}}, {{0, 4, 3}, {0, 4, 3}, {1, 2, 1}}}, false},
      {"an empty run below the rest", {{{-3, -8, 4}, {0, 12, 0}, {-3, -5, 4}}}, false},
      {"the last run cut by the group's end", {{{-4, -6, 5}}, {{-4, -6, 5}, {-8, 1, 40}}}, true},
      {"runs wider than the clip, far columns", {{{-300, -40, 600}, {200, -39, 50}, {-512, 0, 20}, {490, 3, 21}}}, false},
      {"an empty frame", {{}}, false},
      // Each length on an even row (the shadow's) and on an odd one: the
      // copies and halvings end in overlapping moves of 2, 4, 8 and 16 bytes.
      {"runs of every length up to 40",
       {[] {
         std::vector<RawRun> runs;
         for (int32_t n = 1; n <= 40; ++n) runs.push_back(RawRun{-n / 2, -90 + 2 * n, n});
         for (int32_t n = 1; n <= 40; ++n) runs.push_back(RawRun{n % 5 - 20, 2 * n - 1, n});
         return runs;
       }()},
       false},
  };
  for (const auto& c : cases) ExpectGroupSame(RawGroup(c.frames, c.cutLast), c.name);
}

TEST_F(AnimFrameKeepTest, ScrolledViewDrawsAsTheRuns) {
  DrawView::offsetX = 37;
  DrawView::offsetY = -21;
  ExpectGroupSame(KitGroup(3, 4), "scrolled");
}

// The data files' memory is reused: once the change count moved, new bytes
// at the same place are drawn as they are, not as the frame kept before.
TEST_F(AnimFrameKeepTest, MovedChangeCountForgetsWhatWasKept) {
  std::vector<uint8_t> bytes = RawGroup({{{-4, -6, 5}, {-2, -5, 3}}}, false);
  std::vector<uint16_t> screen(size_t(kWidth) * kHeight, 0);
  const ScreenRect all{0, 0, kWidth, kHeight};
  auto draw = [&](const std::vector<uint8_t>& b, bool kept) {
    AnimGroup group;
    group.Read(b.data(), b.size());
    group.stamp = DataChanges::Count();
    AnimFrame frame;
    EXPECT_TRUE(group.Frame(0, &frame));
    std::fill(screen.begin(), screen.end(), 0);
    g_DrawingBase = screen.data();
    (kept ? DrawAnimFrame : DrawAnimFrameRuns)(false, 1, 50, 50, all, group.palette, frame);
    g_DrawingBase = nullptr;
    return screen;
  };
  const std::vector<uint16_t> before = draw(bytes, true);
  EXPECT_EQ(KeptAnimFrameCount(), 1u);
  EXPECT_EQ(draw(bytes, true), before);
  EXPECT_EQ(KeptAnimFrameCount(), 1u);

  // The same place now holds another frame of the same length.
  const std::vector<uint8_t> other = RawGroup({{{-1, -9, 5}, {-7, -1, 3}}}, false);
  ASSERT_EQ(other.size(), bytes.size());
  bytes = other;
  DataChanges::Note();
  const std::vector<uint16_t> after = draw(bytes, true);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, draw(bytes, false));
  EXPECT_EQ(KeptAnimFrameCount(), 1u);

  // A frame fetched before the count moved is drawn from its bytes.
  AnimGroup group;
  group.Read(bytes.data(), bytes.size());
  group.stamp = DataChanges::Count();
  AnimFrame frame;
  ASSERT_TRUE(group.Frame(0, &frame));
  DataChanges::Note();
  ClearKeptAnimFrames();
  g_DrawingBase = screen.data();
  DrawAnimFrame(false, 1, 50, 50, all, group.palette, frame);
  g_DrawingBase = nullptr;
  EXPECT_EQ(KeptAnimFrameCount(), 0u);
  EXPECT_EQ(screen, after);
}

// A hue loaded anew under the same number recolours the kept frame.
TEST_F(AnimFrameKeepTest, HueTableChangeRecolours) {
  const std::vector<uint8_t> bytes = KitGroup(2, 1);
  AnimGroup group;
  ASSERT_TRUE(group.Read(bytes.data(), bytes.size()));
  group.stamp = DataChanges::Count();
  AnimFrame frame;
  ASSERT_TRUE(group.Frame(0, &frame));
  const ScreenRect all{0, 0, kWidth, kHeight};
  auto draws = [&] {
    std::vector<uint16_t> kept(size_t(kWidth) * kHeight, 0), runs = kept;
    g_DrawingBase = kept.data();
    DrawAnimFrame(true, 1, 60, 80, all, group.palette, frame);
    g_DrawingBase = runs.data();
    DrawAnimFrameRuns(true, 1, 60, 80, all, group.palette, frame);
    g_DrawingBase = nullptr;
    EXPECT_EQ(kept, runs);
    return kept;
  };
  const std::vector<uint16_t> first = draws();
  HueManager::ResetForTests();
  test::LoadTestHues();
  EXPECT_EQ(draws(), first);
  // Hue 1 takes hue 5's ramp.
  std::vector<uint8_t> table(kHueFileSize, 0);
  const size_t at = HuePatch::kHeaderSize;
  for (int i = 0; i < kHueRampSize; ++i) {
    table[at + 2 * size_t(i)] = uint8_t(test::kHue5Base + i);
    table[at + 2 * size_t(i) + 1] = uint8_t((test::kHue5Base + i) >> 8);
  }
  HueManager::LoadTable(table.data(), table.size());
  EXPECT_NE(draws(), first);
}

TEST_F(AnimFrameKeepTest, DecodeIndexesRowsAndCutsRuns) {
  const std::vector<uint8_t> bytes = RawGroup({{{-4, -6, 5}, {1, -6, 2}, {-2, -3, 3}, {-8, -2, 40}}}, true);
  AnimGroup group;
  ASSERT_TRUE(group.Read(bytes.data(), bytes.size()));
  AnimFrame frame;
  ASSERT_TRUE(group.Frame(0, &frame));
  KeptAnimFrame kept;
  DecodeAnimFrame(frame, &kept);
  EXPECT_TRUE(kept.ordered);
  EXPECT_EQ(kept.firstRow, -6);
  EXPECT_EQ(kept.RowEnd(), -1);
  EXPECT_EQ(kept.rowRuns, (std::vector<uint32_t>{0, 2, 2, 2, 3, 4}));
  ASSERT_EQ(kept.runs.size(), 4u);
  // The last run holds what the group's end leaves of it: 40 announced.
  EXPECT_EQ(kept.runs[3].count, 40 - 3);
  EXPECT_EQ(kept.indexes.size(), size_t(5 + 2 + 3 + 37));
  EXPECT_EQ(kept.runs[2].at, 7u);
}

}  // namespace
