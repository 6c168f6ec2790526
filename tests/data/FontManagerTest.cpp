// The 8-bit fonts: loading a hand-written "fonts.mul", measuring, wrapping,
// the ellipsis and glyphs drawn with every hue mode and with shading.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "DataTestSupport.h"
#include "app/KOCfg.h"
#include "data/FontManager.h"
#include "support/HueTestTable.h"
#include "tools/datakit/FontWriter.h"

namespace {

using datatest::LogContains;

struct G {
  uint8_t w, h, d;
  std::vector<uint16_t> px;   // empty: filled with 0x7FFF
};

// Glyph records from the layout: for characters 32 to 255 {width, height,
// descent, pixels}; characters not given are 0 x 0.
std::string Font(const std::map<int, G>& glyphs) {
  datatest::Fixture f;
  f.u8(1);
  for (int c = 32; c <= 255; ++c) {
    auto it = glyphs.find(c);
    const G g = it == glyphs.end() ? G{0, 0, 0, {}} : it->second;
    f.u8(g.w).u8(g.h).u8(g.d);
    for (int i = 0; i < g.w * g.h; ++i) f.u16(g.px.empty() ? 0x7FFF : g.px[size_t(i)]);
  }
  return f.bytes;
}

const std::map<int, G> kGlyphs = {
    {'a', {2, 10, 2, {}}},
    {'b', {3, 12, 0, {}}},
    {' ', {2, 1, 0, {0, 0}}},
    {'.', {1, 1, 0, {}}},
    {'W', {10, 10, 0, {}}},
    {233, {4, 10, 2, {}}},
    // The glyph of the golden renders: white, nothing, red / grey 16, green,
    // grey 1.
    {'x', {3, 2, 0, {0x7FFF, 0x0000, 0x7C00, 0x4210, 0x03E0, 0x0421}}},
};

// Slots 0, 2 and 4 hold the font; 1 and 3 are absent; the stream ends there.
std::string FontsFile() {
  const std::string font = Font(kGlyphs);
  return font + std::string(1, '\0') + font + std::string(1, '\0') + font;
}

class FontTest : public datatest::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    Write("fonts.mul", FontsFile());
    ASSERT_TRUE(Start());
    test::LoadTestHues();
    FontManager::startup();
  }
  void TearDown() override {
    FontManager::shutdown();
    FontManager::ResetForTests();
    HueManager::ResetForTests();
    g_Config.shadedFonts = 0;
    g_Config.use565 = 0;
    DataFixture::TearDown();
  }

  std::vector<uint16_t> pixels;
  void Canvas(int w, int h) { pixels.assign(size_t(w * h), 0x5555); }
};

TEST_F(FontTest, SlotsAndHueModes) {
  EXPECT_TRUE(LogContains("FontManager::startup: starting...\n"));
  EXPECT_TRUE(LogContains("CFont::CFont(): begin.\n"));
  EXPECT_TRUE(LogContains("FontManager::startup: started.\n"));
  for (int f : {0, 2, 4}) EXPECT_TRUE(FontManager::HasFont(f)) << f;
  for (int f : {1, 3, 5, 24, 25, -1}) EXPECT_FALSE(FontManager::HasFont(f)) << f;
  EXPECT_EQ(FontManager::GetFont(0)->hueMode, 1);
  EXPECT_EQ(FontManager::GetFont(2)->hueMode, 1);
  EXPECT_EQ(FontManager::GetFont(4)->hueMode, 0);
  // Every operation treats 25 and -1 as no font.
  for (int f : {25, -1}) {
    EXPECT_EQ(FontManager::GetGlyphWidth(f, 'a'), 0);
    EXPECT_EQ(FontManager::StringWidthN(f, 3, "aaa"), 0);
    EXPECT_EQ(FontManager::CalcInfoWrap(f, "a", 10, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(FontManager::FindWrapPoint(f, "aaa", 1), -1);
  }
  FontManager::shutdown();
  EXPECT_TRUE(LogContains("CFont::~CFont()\n"));
  EXPECT_TRUE(LogContains("FontManager::shutdown: stopped.\n"));
  EXPECT_FALSE(FontManager::HasFont(0));
}

// The file is read whole, without a short read reported as a failure.
TEST_F(FontTest, AStartReportsNoShortRead) {
  FontManager::shutdown();
  const size_t before = datatest::LogText().size();
  FontManager::startup();
  const std::string log = datatest::LogText().substr(before);
  EXPECT_NE(log.find("FontManager::startup: started.\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("items_read"), std::string::npos) << log;
  EXPECT_TRUE(FontManager::HasFont(0));
}

TEST_F(FontTest, MissingFileIsFatal) {
  FontManager::shutdown();
  Stop();   // a fresh file manager, which has not opened the file before
  ASSERT_TRUE(plat::RemoveFile(hdFile("fonts.mul")));
  ASSERT_TRUE(Start());
  try {
    FontManager::startup();
    FAIL() << "no exit";
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_STREQ(KOReport::lastText(), "FontManager::LoadFonts: cannot open 'fonts.mul'.\n");
}

// A font's pixels come out of the file when the font is first asked for, in
// any order of the fonts, from a file given after fonts of another were used.
TEST_F(FontTest, EachFontGetsItsOwnPixelsWhenFirstAskedFor) {
  std::map<int, G> other = kGlyphs;
  other['x'].px = {1, 2, 3, 4, 5, 6};
  const std::string file = Font(kGlyphs) + Font(other) + std::string(1, '\0') + Font(other);
  ASSERT_NE(FontManager::GetFont(0), nullptr);
  FontManager::LoadFontsFrom(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  for (int font : {3, 0, 1}) {
    SCOPED_TRACE(font);
    const CFont* f = FontManager::GetFont(font);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->glyphs['x' - kFirstFontChar].pixels, font == 0 ? kGlyphs.at('x').px : other.at('x').px);
    EXPECT_EQ(f->glyphs['b' - kFirstFontChar].pixels, std::vector<uint16_t>(36, 0x7FFF));
  }
  EXPECT_EQ(FontManager::GetFont(4)->glyphs['x' - kFirstFontChar].pixels, kGlyphs.at('x').px)
      << "a font of the first file that nothing had asked for yet keeps its pixels";
}

TEST_F(FontTest, ACutFileKeepsTheGlyphsRead) {
  const std::string font = Font(kGlyphs);
  // Cut inside the record of 'a' (character 97): two of its pixels remain.
  size_t at = 1;
  for (int c = 32; c < 'a'; ++c) {
    auto it = kGlyphs.find(c);
    at += 3 + (it == kGlyphs.end() ? 0 : 2 * size_t(it->second.w) * it->second.h);
  }
  const std::string cut = font.substr(0, at + 3 + 4);
  FontManager::LoadFontsFrom(reinterpret_cast<const uint8_t*>(cut.data()), cut.size());
  EXPECT_TRUE(LogContains("fonts.mul: font 0, character 97"));
  EXPECT_TRUE(FontManager::HasFont(0));
  EXPECT_EQ(FontManager::GetGlyphWidth(0, ' '), 2);
  EXPECT_EQ(FontManager::GetGlyphWidth(0, 'a'), 0);
}

TEST_F(FontTest, Measuring) {
  EXPECT_EQ(FontManager::GetGlyphWidth(0, 'a'), 2);
  EXPECT_EQ(FontManager::GetGlyphWidth(0, 233), 4);   // 128 to 255 like the others
  EXPECT_EQ(FontManager::GetGlyphWidth(0, 31), 0);
  EXPECT_EQ(FontManager::GetGlyphWidth(0, 256), 0);
  EXPECT_TRUE(FontManager::HasGlyph(0, 'a'));
  EXPECT_FALSE(FontManager::HasGlyph(0, 'c'));
  EXPECT_EQ(FontManager::StringWidthN(0, 2, "a\xE9" "b"), 6);
  int32_t w = -1, h = -1, b = -5;
  ASSERT_EQ(FontManager::CalcInfo(0, "ab", &w, &h, &b), 1);
  // Ascents 8 and 12, descents 2 and 0.
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 14);
  EXPECT_EQ(b, 11);
  ASSERT_EQ(FontManager::CalcInfo(0, "", &w, &h, &b), 1);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(b, -1);
  w = 77;
  EXPECT_EQ(FontManager::CalcInfo(25, "ab", &w, &h, &b), 0);
  EXPECT_EQ(w, 77);
  // A text that fills the width exactly counts one character less.
  EXPECT_EQ(FontManager::CharsInWidth(0, "aaa", 4), 1);
  EXPECT_EQ(FontManager::CharsInWidth(0, "aaa", 5), 2);
  EXPECT_EQ(FontManager::CharsInWidth(0, "aaa", 100), 3);
}

std::vector<std::string> Lines(const char* text, int32_t width, int32_t indent) {
  std::vector<std::string> out;
  for (const FontLine& l : FontManager::BreakLines(0, text, width, indent)) out.push_back(l.text);
  return out;
}

TEST_F(FontTest, LineBreaking) {
  struct Case {
    const char* text;
    int32_t width, indent;
    std::vector<std::string> lines;
    int32_t wrapPoint;
  } cases[] = {
      // The space at index 1 is no break point; it is dropped.
      {"a a", 2, 0, {"a", "a"}, 0},
      // A word wider than the width breaks before the overflowing character.
      {"aaaa", 5, 0, {"aa", "aa"}, 1},
      // The first character alone is too wide: one line.
      {"W a", 5, 0, {"W a"}, -1},
      {"aa aa", 100, 0, {"aa aa"}, -1},
      {"", 5, 0, {""}, -1},
      // Continuation lines start with the indent, which never breaks.
      {"aa aa aa", 8, 2, {"aa", "  aa", "  aa"}, 1},
      // An indent wider than the room ends the breaking instead of looping.
      {"aaaa", 3, 4, {"a", "    aaa"}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lines(c.text, c.width, c.indent), c.lines) << c.text;
    EXPECT_EQ(FontManager::FindWrapPoint(0, c.text, c.width), c.wrapPoint) << c.text;
  }
  // Long texts are cut to 254 characters; an indented line grows past what
  // a 256-byte buffer would hold.
  std::string longText;
  for (int i = 0; i < 200; ++i) longText += "a ";
  const std::vector<FontLine> lines = FontManager::BreakLines(0, longText.substr(0, 254), 20, 250);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "a a a a a");
  EXPECT_EQ(lines[1].text.size(), 250u + 244u);
  EXPECT_EQ(lines[1].start, 10);
  int32_t widest = 0, total = 0, baseline = 0;
  ASSERT_EQ(FontManager::CalcInfoWrap(0, longText.c_str(), 20, &widest, &total, &baseline, 250), 1);
  EXPECT_TRUE(LogContains("FontManager::CalcInfoWrap - OVERFLOW: msg is 401 bytes\n"));
  EXPECT_EQ(baseline, 7);
  EXPECT_EQ(total, 20);
  std::vector<uint16_t> canvas(40 * 40, 0);
  EXPECT_EQ(FontManager::DrawstringBuf(0, 0, 0, 0, longText.c_str(), 20, canvas.data(), 40, ScreenRect{0, 0, 40, 40},
                                       250, 0, false),
            30);
}

TEST_F(FontTest, WrappedDrawingHeightsAndCaret) {
  Canvas(40, 80);
  const ScreenRect clip{0, 0, 40, 80};
  // Two lines of height 10: offset 20, plus the last line's height.
  EXPECT_EQ(FontManager::DrawstringBuf(0, 0, 0, 0, "a a", 2, pixels.data(), 40, clip, 0, 0, false), 30);
  EXPECT_EQ(FontManager::DrawstringBuf(0, 0, 0, 0, "a a", 2, pixels.data(), 40, clip, 0, 15, false), 45);
  EXPECT_EQ(FontManager::DrawstringBuf(0, 0, 25, 0, "a a", 2, pixels.data(), 40, clip, 0, 0, false), 0);
  // The second line's glyph: top row 10 (baseline offset 7 + descent 2 - 10 + 1).
  EXPECT_EQ(pixels[10 * 40 + 0], 0x7FFF);
  EXPECT_EQ(pixels[9 * 40 + 0], 0x7FFF);   // the first line's last row
  struct Case {
    int32_t position, x, y;
  } cases[] = {{1, 2, 0}, {2, 0, 0}, {3, 0, 10}, {5, 4, 10}, {9, 4, 10}};
  for (const Case& c : cases) {
    int32_t x = -1, y = -1;
    FontManager::GetStringWrapEndXY(0, c.position, "aa aa", 4, &x, &y);
    EXPECT_EQ(x, c.x) << c.position;
    EXPECT_EQ(y, c.y) << c.position;
  }
  EXPECT_TRUE(LogContains("FontManager::GetStringWrapEndXY - msg is 6 bytes\n"));
  EXPECT_EQ(FontManager::TruncateToFit(0, "aa aa", 4, 2, 10), 4);
  EXPECT_EQ(FontManager::TruncateToFit(0, "aa aa", 4, 0, 0), 0);
}

TEST_F(FontTest, GlyphsAreDrawnWholeOrNotAtAll) {
  Canvas(10, 12);
  const ScreenRect clip{1, 0, 6, 12};
  EXPECT_EQ(FontManager::GetFont(0)->DrawGlyph(0, 9, 0, 'a', pixels.data(), 10, clip), 0);   // left of the clip
  EXPECT_EQ(FontManager::GetFont(0)->DrawGlyph(5, 9, 0, 'a', pixels.data(), 10, clip), 0);   // last column at the edge
  EXPECT_EQ(FontManager::GetFont(0)->DrawGlyph(4, 9, 0, 'a', pixels.data(), 10, clip), 2);
  EXPECT_EQ(FontManager::GetFont(0)->DrawGlyph(4, 9, 0, 'c', pixels.data(), 10, clip), 0);   // width 0
  // A line stops at the first glyph that draws nothing.
  Canvas(10, 12);
  EXPECT_EQ(FontManager::Drawstring(1, 9, 0, 0, "aaaa", pixels.data(), 10, clip), 1);
  EXPECT_EQ(pixels[5 * 10 + 4], 0x7FFF);
  EXPECT_EQ(pixels[5 * 10 + 5], 0x5555);
  plat::ClearRecordedBoxes();
  EXPECT_EQ(FontManager::Drawstring(1, 9, 1, 0, "a", pixels.data(), 10, clip), 0);
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_EQ(plat::RecordedBoxes()[0].text, "Missing Font!");
  EXPECT_EQ(plat::RecordedBoxes()[0].caption, "Error");
}

TEST_F(FontTest, Ellipsis) {
  const ScreenRect clip{0, 0, 10, 12};
  // Fits: drawn as it is, no dots.
  Canvas(20, 12);
  EXPECT_EQ(FontManager::DrawStringBufEllips(0, 9, 0, 0, "aaaaa", pixels.data(), 20, clip), 1);
  EXPECT_EQ(pixels[9 * 20 + 8], 0x7FFF);
  EXPECT_EQ(pixels[9 * 20 + 9], 0x7FFF);
  // Ten characters of width 2 at clip right 10: cut to three, then "...".
  Canvas(20, 12);
  FontManager::DrawStringBufEllips(0, 9, 0, 0, "aaaaaaaaaa", pixels.data(), 20, clip);
  EXPECT_EQ(pixels[5 * 20 + 5], 0x7FFF);   // the third character
  EXPECT_EQ(pixels[5 * 20 + 6], 0x5555);
  for (int x : {6, 7, 8}) EXPECT_EQ(pixels[9 * 20 + x], 0x7FFF) << x;   // the dots on the baseline
  EXPECT_EQ(pixels[9 * 20 + 9], 0x5555);
  // Wide: a unit above 255 is no character (not its low byte).
  Canvas(20, 12);
  FontManager::DrawWideStringBufEllips(0, 9, 0, 0, u"\u0161a", pixels.data(), 20, clip);
  EXPECT_EQ(pixels[5 * 20 + 0], 0x7FFF);
  EXPECT_EQ(pixels[5 * 20 + 2], 0x5555);
  plat::ClearRecordedBoxes();
  EXPECT_EQ(FontManager::DrawWideStringBufEllips(0, 9, 3, 0, u"a", pixels.data(), 20, clip), 0);
  EXPECT_EQ(FontManager::DrawStringBufEllips(0, 9, 3, 0, "a", pixels.data(), 20, clip), 0);
  EXPECT_EQ(plat::RecordedBoxes().size(), 2u);
}

// Golden renders of the 3 x 2 glyph 'x' at (0, 0): white, none, red / grey
// 16, green, grey 1. Hue 5 ramps 0x1000 + i; shading lowers each channel of
// the n-th drawn row by (n + 1) / 2, to no less than 1.
TEST_F(FontTest, GoldenGlyphRenders) {
  const uint16_t _ = 0x5555;
  struct Case {
    const char* name;
    int font, hue;
    bool shaded, is565;
    int clipTop;
    std::vector<uint16_t> expected;
  } cases[] = {
      {"plain", 4, 0, false, false, 0, {0x7FFF, _, 0x7C00, 0x4210, 0x03E0, 0x0421}},
      {"hue every pixel by red", 4, 5, false, false, 0, {0x101F, _, 0x101F, 0x1010, 0x1000, 0x1001}},
      {"hue grey pixels only", 0, 5, false, false, 0, {0x101F, _, 0x7C00, 0x1010, 0x03E0, 0x1001}},
      {"hue outside the table", 4, 3001, false, false, 0, {0x7FFF, _, 0x7C00, 0x4210, 0x03E0, 0x0421}},
      // Row 0 keeps its channels but none below 1; row 1 loses 1.
      {"shaded", 4, 0, true, false, 0, {0x7FFF, _, 0x7C21, 0x3DEF, 0x07C1, 0x0421}},
      {"shaded, hue every pixel", 4, 5, true, false, 0, {0x101F, _, 0x101F, 0x100F, 0x1001, 0x1001}},
      {"shaded, hue grey pixels", 0, 5, true, false, 0, {0x101F, _, 0x7C21, 0x100F, 0x07C1, 0x1001}},
      {"shaded 565", 4, 0, true, true, 0, {0xFFDF, _, 0xF841, 0x7BCF, 0x0F81, 0x0841}},
      // The count of drawn rows starts at the first row the clip lets in.
      {"shaded below a clip", 4, 0, true, false, 1, {_, _, _, 0x4210, 0x07E1, 0x0421}},
  };
  for (const Case& c : cases) {
    g_Config.shadedFonts = c.shaded;
    g_Config.use565 = c.is565;
    Canvas(3, 2);
    EXPECT_EQ(FontManager::GetFont(c.font)->DrawGlyph(0, 1, c.hue, 'x', pixels.data(), 3, ScreenRect{0, c.clipTop, 3, 2}), 3);
    EXPECT_EQ(pixels, c.expected) << c.name;
  }
}

TEST_F(FontTest, PatchedFontsReplaceTheirSlot) {
  FontPatch patch;
  patch.font = 0;
  patch.glyphs.assign(FontPatch::kGlyphs, FontPatch::Glyph{});
  patch.glyphs['a' - 32] = FontPatch::Glyph{5, 2, 1, {1, 2, 3}};   // short of pixels: padded
  FontManager::ApplyPatch(patch);
  EXPECT_EQ(FontManager::GetGlyphWidth(0, 'a'), 5);
  EXPECT_EQ(FontManager::GetFont(0)->glyphs['a' - 32].pixels.size(), 10u);
  EXPECT_EQ(FontManager::GetFont(0)->hueMode, 0);
  patch.font = 25;
  FontManager::ApplyPatch(patch);
  EXPECT_TRUE(LogContains("the patch file's font 25 is outside fonts 0 to 24; ignored."));
  // The kit's patch file replaces font 1 through the data-file table's hook.
  EXPECT_FALSE(FontManager::HasFont(1));
  LoadVersionFile();
  EXPECT_TRUE(FontManager::HasFont(1));
}

TEST_F(FontTest, TheKitsFontsReadBack) {
  const std::string kitFonts = datakit::BuildFonts(9);
  FontManager::LoadFontsFrom(reinterpret_cast<const uint8_t*>(kitFonts.data()), kitFonts.size());
  EXPECT_FALSE(FontManager::HasFont(datakit::kKitAbsentFont));
  for (int font : {0, 7, 24})
    for (int ch : {32, int('g'), int('W'), 200, 255}) {
      const datakit::KitGlyph k = datakit::KitFontGlyph(9, font, ch);
      const CFont::Glyph& g = FontManager::GetFont(font)->glyphs[ch - 32];
      EXPECT_EQ(g.width, k.width);
      EXPECT_EQ(g.pixels, k.pixels);
      EXPECT_EQ(FontManager::GetFont(font)->descents[ch - 32], k.descent);
    }
}

}  // namespace
