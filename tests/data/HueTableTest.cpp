// The hue table: loading and its fix-ups, the one accessor, the nearest-hue
// search, the highlight conversion and the patch file's hue groups.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "data/DataTestSupport.h"
#include "data/HueManager.h"
#include "tools/datakit/HueWriter.h"

namespace {

using datatest::Fixture;
using datatest::LogContains;

// One 88-byte record written by hand: the first two ramp colours, the same
// colour for the other 30, table start, table end and the name.
void Record(Fixture& f, uint16_t first, uint16_t second, uint16_t colour, uint16_t start, uint16_t end) {
  f.u16(first).u16(second);
  for (int c = 2; c < 32; ++c) f.u16(colour);
  f.u16(start).u16(end).raw("twenty-char-hue-name");
}
void Record(Fixture& f, uint16_t colour, uint16_t start, uint16_t end) { Record(f, colour, colour, colour, start, end); }

class HueTableTest : public datatest::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    HueManager::ResetForTests();
  }
  void TearDown() override {
    HueManager::ResetForTests();
    SetHuePatchHook(nullptr);
    DataFixture::TearDown();
  }
};

TEST_F(HueTableTest, LoadingSkipsGroupHeadersAndFixesColours) {
  Fixture f;
  f.i32(0x11111111);   // group 0's header
  Record(f, 0x0000, 0x8000, 0x1234, 5, 6);   // entry 0: a 0 and a flagged colour
  for (int e = 1; e < 8; ++e) Record(f, uint16_t(e), 0, 0);
  f.i32(0x22222222);   // group 1's header
  Record(f, 0x7FFF, 7, 8);   // entry 8
  f.u16(0x0042);             // entry 9 ends after its first colour
  HueManager::LoadTable(reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size());

  const HueEntry* first = HueManager::GetHue(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->colours[0], 1);        // 0 becomes 1
  EXPECT_EQ(first->colours[1], 1);        // bit 15 set becomes 1
  EXPECT_EQ(first->colours[2], 0x1234);
  EXPECT_EQ(first->start, 5);
  EXPECT_EQ(first->end, 6);
  EXPECT_EQ(std::string(first->name), "twenty-char-hue-nam");   // the last byte is the terminator

  EXPECT_EQ(HueManager::GetHue(9)->colours[31], 0x7FFF);
  EXPECT_EQ(HueManager::GetHue(9)->end, 8);
  // The short entry keeps what was read; the rest reads as zero, then 1.
  EXPECT_EQ(HueManager::GetHue(10)->colours[0], 0x42);
  EXPECT_EQ(HueManager::GetHue(10)->colours[1], 1);
  EXPECT_EQ(HueManager::GetHue(3000)->colours[31], 1);
  EXPECT_EQ(HueManager::GetHue(3000)->end, 0);
}

TEST_F(HueTableTest, OneAccessorForEveryHueNumber) {
  HueManager::LoadTable(nullptr, 0);
  struct Case {
    uint32_t number;
    int entry;   // -1: no hue
  } cases[] = {
      {0, -1},    {1, 0},          {2, 1},          {3000, 2999}, {3001, -1},
      {0x3FFF, -1}, {0x8000 | 5, -1}, {0xFFFF, -1}, {UINT32_MAX, -1}, {0x80000001u, -1},
  };
  for (const Case& c : cases) {
    const HueEntry* h = HueManager::GetHue(c.number);
    const uint16_t* colours = HueManager::GetHueColours(c.number);
    if (c.entry < 0) {
      EXPECT_EQ(h, nullptr) << c.number;
      EXPECT_EQ(colours, nullptr) << c.number;
    } else {
      EXPECT_EQ(h, HueManager::GetHue(1) + c.entry) << c.number;
      EXPECT_EQ(colours, h->colours) << c.number;
    }
  }
}

// A table whose entries all have start and end 0 except those given.
void TableWithEnds(const std::vector<std::pair<int, uint16_t>>& ends) {
  Fixture f;
  std::vector<uint16_t> end(kHueCount, 0);
  for (auto [entry, colour] : ends) end[size_t(entry)] = colour;
  for (int e = 0; e < kHueCount; ++e) {
    if (e % 8 == 0) f.i32(0);
    Record(f, 0x0421, 0, end[size_t(e)]);
  }
  HueManager::LoadTable(reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size());
}

TEST_F(HueTableTest, NearestHue) {
  // Entry 0 and entries from 1001 on never answer, whatever their colour.
  TableWithEnds({{0, 0x7C00}, {1001, 0x7C00}, {2999, 0x7C00}, {10, 0x001F}, {20, 0x001F}, {30, 0x7BDE}});
  struct Case {
    uint16_t colour;
    uint16_t hue;
  } cases[] = {
      {0x001F, 11},   // equal to entries 10 and 20: the lower wins
      {0x7C00, 31},   // pure red: 1801 from entry 30's grey, 1922 from the blues
      {0x7BDE, 31},
      {0x001E, 11},
  };
  for (const Case& c : cases) EXPECT_EQ(HueManager::FindNearestHue(c.colour), c.hue) << std::hex << c.colour;

  TableWithEnds({{0, 0x7C00}, {1001, 0x7C00}});
  EXPECT_EQ(HueManager::FindNearestHue(0x7C00), 0);
}

TEST_F(HueTableTest, HighlightColoursBecomeNotorietyHues) {
  TableWithEnds({{40, 0x7C00}, {41, 0x03E0}});
  const ConfigState saved = g_Config;
  g_Config.highlightColorInnocent = 89;
  g_Config.highlightColorFriend = 63;
  g_Config.highlightColorEnemy = 144;
  for (int32_t& c : g_Config.highlightColors) c = 0;
  g_Config.highlightColors[1] = ParseColorString("-1153") | 1;
  g_Config.highlightColors[2] = ParseColorString("#00ff00") | 1;
  g_Config.highlightColors[0] = 77;   // entry 0 has no notoriety storage
  HueManager::ConvertHighlightColors();
  EXPECT_EQ(g_Config.highlightColorInnocent, 1153);
  EXPECT_EQ(g_Config.highlightColorFriend, 42);   // entry 41's end is green
  EXPECT_EQ(g_Config.highlightColorEnemy, 144);   // no colour configured: unchanged
  for (int32_t c : g_Config.highlightColors) EXPECT_EQ(c, 0);
  g_Config = saved;
}

TEST_F(HueTableTest, StartupWithoutTheFile) {
  ASSERT_TRUE(Start());
  HueManager::startup();
  EXPECT_TRUE(LogContains("HueManager::startup: begin."));
  EXPECT_TRUE(LogContains("File:hue, Function:HueManager::CHueManager(): cannot open file ''. in-game colours may no "
                          "be correct.\n"));
  // Every ramp colour is 1: hued objects draw near black, nothing fails.
  for (uint32_t n : {1u, 1500u, 3000u}) EXPECT_EQ(HueManager::GetHueColours(n)[17], 1) << n;
}

TEST_F(HueTableTest, StartupReadsTheKitsFile) {
  Write("hues.mul", datakit::BuildHues(5));
  ASSERT_EQ(datakit::BuildHues(5).size(), kHueFileSize);
  ASSERT_TRUE(Start());
  HueManager::startup();
  for (int e : {0, 7, 8, 97, 1000, 2999}) {
    const HueEntry expected = datakit::KitHue(5, e);
    const HueEntry* h = HueManager::GetHue(uint32_t(e + 1));
    ASSERT_NE(h, nullptr);
    for (int c = 0; c < 32; ++c) EXPECT_EQ(h->colours[c], expected.colours[c]) << e;
    EXPECT_EQ(h->end, expected.end) << e;
    EXPECT_EQ(std::string(h->name), expected.name);
  }
  // The presentation's partial-hue span reaches the same table.
  ASSERT_NE(g_HueColours, nullptr);
  EXPECT_EQ(g_HueColours(3000), HueManager::GetHueColours(3000));
  EXPECT_EQ(g_HueColours(3001), nullptr);
}

TEST_F(HueTableTest, PatchFileGroupsReplaceEntriesAsStored) {
  Fixture group;
  group.i32(0);
  for (int h = 0; h < 8; ++h) Record(group, uint16_t(h * 100), 1, 2);   // hue 0 of the group holds colour 0
  Fixture verdata;
  const int32_t data = 4 + 2 * 20;
  verdata.i32(2)
      .i32(kVerdataHues).i32(3).i32(data).i32(int32_t(group.bytes.size())).i32(0)
      .i32(kVerdataHues).i32(375).i32(data).i32(int32_t(group.bytes.size())).i32(0)   // past the table
      .raw(group.bytes);
  Write("verdata.mul", verdata.bytes);
  ASSERT_TRUE(Start());
  HueManager::startup();
  LoadVersionFile();
  // Group 3: entries 24 to 31, hue numbers 25 to 32, taken without fix-up.
  EXPECT_EQ(HueManager::GetHue(25)->colours[5], 0);
  EXPECT_EQ(HueManager::GetHue(32)->colours[5], 700);
  EXPECT_EQ(HueManager::GetHue(32)->end, 2);
  EXPECT_EQ(HueManager::GetHue(24)->colours[5], 1);   // group 2 untouched
  EXPECT_EQ(HueManager::GetHue(33)->colours[5], 1);
  EXPECT_TRUE(LogContains("verdata.mul: hue group 375: expected a group of 0 to 374; patch ignored.\n"));
}

}  // namespace
