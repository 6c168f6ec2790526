// The Unicode fonts on hand-written font files: loading, styles, advances,
// wrapping, colour codes, selection, ellipsis, every style combination drawn.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "app/WideText.h"
#include "data/UniFont.h"
#include "support/HueTestTable.h"
#include "tools/datakit/UniFontWriter.h"

namespace {

using datatest::LogContains;

// One glyph as the file stores it: offsets, size and rows, with the top bit of a row byte as the
// leftmost pixel.
struct UG {
  int8_t xo, yo, w, h;
  std::vector<uint8_t> rows;   // one byte per row (width up to 8)
};

// A font file from the layout: 65536 u32 offsets, then {x offset, y offset,
// width, height, rows}.
std::string UniFile(const std::map<char16_t, UG>& glyphs) {
  datatest::Fixture table, body;
  // An offset of 0 marks a unit without a glyph, so units not in the map stay absent.
  std::vector<int32_t> offsets(65536, 0);
  for (const auto& [unit, g] : glyphs) {
    // The table takes 65536 * 4 = 262144 bytes, so the first glyph starts there and the next ones
    // follow by the size of the body so far.
    offsets[unit] = int32_t(262144 + body.bytes.size());
    body.u8(uint8_t(g.xo)).u8(uint8_t(g.yo)).u8(uint8_t(g.w)).u8(uint8_t(g.h));
    for (uint8_t r : g.rows) body.u8(r);
  }
  // The table is written last, once all offsets are known, yet goes first in the file.
  for (int32_t o : offsets) table.i32(o);
  return table.bytes + body.bytes;
}

const UG kDot1{0, 0, 1, 1, {0x80}};   // one lit pixel: advance 2
// The advance is x offset + width + 1: 1 + 3 + 1 = 5 for A and 1 + 5 + 1 = 7 for B. The tests use
// Z and U+0001 as units without a glyph.
const std::map<char16_t, UG> kGlyphs = {
    {u'A', {1, 0, 3, 3, {0xA0, 0x40, 0xE0}}},   // advance 5
    {u'B', {1, 0, 5, 2, {0xF8, 0x88}}},         // advance 7
    {u'.', {0, 2, 1, 1, {0x80}}},
    {u'^', kDot1}, {u'x', kDot1}, {u'y', kDot1}, {u'q', kDot1}, {u'M', kDot1}, {u'n', kDot1},
    {u'\u4E00', {0, 0, 4, 1, {0xF0}}},           // advance 5
    {u'\u4E8C', {0, 0, 4, 1, {0xF0}}},
};

// Puts the same glyphs in all three font files, so widths do not depend on the font chosen. Space
// width, shading, style and the loaded fonts are shared state outside the fixture, hence the
// resets on both sides of a test.
class UniFontTest : public datatest::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    const std::string file = UniFile(kGlyphs);
    for (const char* name : {"unifont.mul", "unifont1.mul", "unifont2.mul"}) Write(name, file);
    ASSERT_TRUE(Start());
    // Fonts load at first use, so after this reset a test can still replace a font file before it
    // touches the fonts.
    UnicodeFontResetForTests();
    UnicodeSetSpaceWidth(8);
    UnicodeSetShadedText(false);
    test::LoadTestHues();
  }
  void TearDown() override {
    UnicodeFontResetForTests();
    UnicodeSetShadedText(false);
    HueManager::ResetForTests();
    DataFixture::TearDown();
  }
  // Starts a blank canvas; a zero pixel afterwards means that nothing was drawn there.
  void Canvas(int w, int h) {
    width = w;
    pixels.assign(size_t(w * h), 0);
  }
  uint16_t at(int x, int y) const { return pixels[size_t(y * width + x)]; }

  int width = 0;
  std::vector<uint16_t> pixels;
};

TEST_F(UniFontTest, StylesSelectFonts) {
  // Bit 0x0002 selects font 2 even beside 0x0004; without it 0x0004 or 0x0100 selects font 0, and
  // with none of them font 1 is used.
  struct Case {
    uint32_t style;
    int32_t font;
  } cases[] = {{0x0006, 2}, {0x0004, 0}, {0x0000, 1}, {0x0100, 0}, {0x0002, 2}, {0x0010, 1}};
  for (const Case& c : cases) {
    UnicodeSetStyle(c.style);
    EXPECT_EQ(UnicodeGetFont(), c.font) << c.style;
    EXPECT_EQ(UnicodeGetStyle(), c.style);
  }
  // The first three masks include the slant bit 0x0008, the bold bit 0x0010 and the underline bit
  // 0x0020; the last holds bits 14 and 15.
  UnicodeSetStyle(0x1048 | 0x0B90 | 0x10120 | 0xC000);
  EXPECT_TRUE(UnicodeStyleIsItalic());
  EXPECT_TRUE(UnicodeStyleIsBold());
  EXPECT_TRUE(UnicodeStyleIsUnderline());
  EXPECT_TRUE(UnicodeStyleTestBit14());
  EXPECT_TRUE(UnicodeStyleTestBit15());
  UnicodeRestoreStyle();   // one saved level: the style before the last set
  // 0x0010 is the last style the loop set.
  EXPECT_EQ(UnicodeGetStyle(), 0x0010u);
  EXPECT_EQ(UnicodeGetFont(), 1);
  EXPECT_TRUE(UnicodeFontLoaded());
}

TEST_F(UniFontTest, AFontThatDidNotLoadIsNeverCurrent) {
  Write("unifont2.mul", "");   // cannot be mapped
  UnicodeSetStyle(0x0002);
  // Style 0x0002 asks for font 2, and font 0 steps in because that file is empty.
  EXPECT_EQ(UnicodeGetFont(), 0);
  UnicodeSetFont(2);
  EXPECT_EQ(UnicodeGetFont(), 0);
  // Moving to font 1 first makes the next 0 a real fallback and not a leftover; 7 is no font at
  // all.
  UnicodeSetFont(1);
  EXPECT_EQ(UnicodeGetFont(), 1);
  UnicodeSetFont(7);
  EXPECT_EQ(UnicodeGetFont(), 0);
  EXPECT_TRUE(LogContains("LoadUnicodeFont(): cannot map file"));
}

TEST_F(UniFontTest, AMissingFontFileIsFatal) {
  // The file is removed between Stop and Start, so the new start never sees it. Unlike an empty
  // file, which only costs its own font, a missing one ends the program.
  Stop();
  ASSERT_TRUE(plat::RemoveFile(hdFile("unifont1.mul")));
  ASSERT_TRUE(Start());
  try {
    // Measuring is the first use of the fonts and so triggers the load; the test kit turns the
    // exit into an exception.
    UnicodeStringWidth(u"A");
    FAIL() << "no exit";
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_EQ(std::string(KOReport::lastText()), "LoadUnicodeFont(): cannot open file '" + hdFile("unifont1.mul") + "'.\n");
  EXPECT_FALSE(UnicodeFontLoaded());
}

// A font file in capitals is found and mapped, not refused as missing.
TEST_F(UniFontTest, AFontFileInAnotherCaseIsMapped) {
  Stop();
  ASSERT_TRUE(plat::RenamePath(hdFile("unifont1.mul"), hdFile("UNIFONT1.MUL")));
  // Only log lines written after this point count, since the log may already hold the message from
  // another test.
  const size_t before = datatest::LogText().size();
  ASSERT_TRUE(Start());
  UnicodeSetFont(1);
  EXPECT_EQ(UnicodeStringWidth(u"A"), 5);
  EXPECT_TRUE(UnicodeFontLoaded());
  EXPECT_EQ(UnicodeGetFont(), 1);
  const std::string log = datatest::LogText().substr(before);
  EXPECT_EQ(log.find("cannot map file"), std::string::npos) << log;
}

TEST_F(UniFontTest, Advances) {
  UnicodeSetFont(0);
  EXPECT_EQ(UnicodeCharAdvance(u'B'), 7);
  EXPECT_EQ(UnicodeCharAdvance(u' '), 8);
  EXPECT_EQ(UnicodeCharAdvance(u'Z'), 1);   // no glyph counts 1 here...
  int32_t w = 0, h = 0, b = 9;
  UnicodeCalcInfo(u"BZ", &w, &h, &b);
  EXPECT_EQ(w, 7);                          // ...and 0 in the width of a line
  // One line is 18 high, whatever glyphs it holds.
  EXPECT_EQ(h, 18);
  EXPECT_EQ(b, 0);
  UnicodeSetStyle(0x0004 | 0x0008 | 0x0010);   // font 0, slanted, bold
  // Slant and bold add 1 each: B goes from 7 to 9 and the missing Z from 1 to 3, while a space
  // keeps its set width.
  EXPECT_EQ(UnicodeCharAdvance(u'B'), 9);
  EXPECT_EQ(UnicodeCharAdvance(u'Z'), 3);
  EXPECT_EQ(UnicodeCharAdvance(u' '), 8);
  UnicodeSetShadedText(true);
  // Shading takes 1 off again, 9 - 1 = 8.
  EXPECT_EQ(UnicodeCharAdvance(u'B'), 8);
  EXPECT_TRUE(UnicodeGetShadedFonts());
  UnicodeRestoreStyle();
  UnicodeSetShadedText(false);
  EXPECT_EQ(UnicodeStringWidth(u"AB A"), 5 + 7 + 8 + 5);
  EXPECT_EQ(UnicodeStringWidthN(2, u"AB A"), 12);
  EXPECT_EQ(UnicodeStringWidthN(0, u"AB"), 0);
  // A unit counts only while its advance is below the width left. With 11 the second A still
  // passes, 5 < 6, and the third fails against 1.
  EXPECT_EQ(UnicodeCharsInWidth(u"AAA", 10), 1);   // 5 < 10, then 5 < 5 fails
  EXPECT_EQ(UnicodeCharsInWidth(u"AAA", 11), 2);
  int32_t xo = 0, yo = 0, gw = 0, gh = 0;
  EXPECT_NE(UnicodeGetGlyph(u'A', &xo, &yo, &gw, &gh), nullptr);
  EXPECT_EQ(gw, 3);
  // A space has no bitmap, but its width is still reported and it counts as present.
  EXPECT_EQ(UnicodeGetGlyph(u' ', &xo, &yo, &gw, &gh), nullptr);
  EXPECT_EQ(gw, 8);
  EXPECT_TRUE(UnicodeHasGlyph(u' '));
  EXPECT_FALSE(UnicodeHasGlyph(u'Z'));
  // Null text is measured as width 0 and leaves a line in the log.
  UnicodeCalcInfo(nullptr, &w, &h, &b);
  EXPECT_EQ(w, 0);
  EXPECT_TRUE(LogContains("UnicodeCalcInfo: text == 0. code may have crashed. setting width to 0.\n"));
}

// Cuts a text into lines by repeated calls of UnicodeFindWrapPoint, so the wrapping cases can
// compare whole lines. The text must not hold a zero unit, as the search works on a
// zero-terminated string.
std::vector<std::u16string> WrappedLines(const std::u16string& text, int32_t width) {
  // Each line's caret start gives its units: measure line by line.
  std::vector<std::u16string> out;
  int32_t rest = 0;
  for (;;) {
    // The answer is the index of the line's last unit, counted from rest; -1 means an empty line.
    const int32_t k = UnicodeFindWrapPoint(text.c_str() + rest, width);
    if (k == kUniTextFits) {
      out.push_back(text.substr(size_t(rest)));
      return out;
    }
    out.push_back(text.substr(size_t(rest), size_t(k + 1)));
    rest += k + 1;
    const char16_t after = text[size_t(rest)];
    // Exactly one break unit is swallowed. After "AB" that is the CR, so the LF starts the next
    // search, gives -1 and becomes the empty line.
    if (after == u' ' || after == u'\n' || after == u'\r') ++rest;
  }
}

TEST_F(UniFontTest, Wrapping) {
  UnicodeSetFont(0);
  struct Case {
    std::u16string text;
    int32_t width;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"AAA AAA", 100, {u"AAA AAA"}},
      {u"AAA AAA", 17, {u"AAA", u"AAA"}},                           // Latin breaks at spaces
      {u"AAAA", 12, {u"AA", u"AA"}},                                // or before the overflow
      {u"\u4E00\u4E8C\u4E00\u4E8C\u4E00", 12, {u"\u4E00\u4E8C", u"\u4E00\u4E8C", u"\u4E00"}},
      {u"AB\r\nA", 100, {u"AB", u"", u"A"}},                        // CR LF: the LF makes an empty line
      {u"B", 3, {u"B"}},                                            // the first unit alone is too wide
  };
  for (const Case& c : cases) EXPECT_EQ(WrappedLines(c.text, c.width), c.lines) << c.width;
  // -2 says that the rest fits, and -1 that a line break comes first.
  EXPECT_EQ(UnicodeFindWrapPoint(u"AAA AAA", 100), -2);
  EXPECT_EQ(UnicodeFindWrapPoint(u"\nA", 100), -1);
  int32_t maxWidth = 0, height = 0, baseline = 5;
  UnicodeCalcInfoWrap(u"AB\r\nA", 100, &maxWidth, &height, &baseline);
  // The widest line is "AB", 5 + 7 = 12, and three lines of 18 give 54.
  EXPECT_EQ(maxWidth, 12);
  EXPECT_EQ(height, 54);
  EXPECT_EQ(baseline, 0);
  // Position 4 opens the third line at y = 2 * 18 = 36. Position 40 lies past the text and gives
  // the same place as its end, 5.
  struct Caret {
    int32_t position, x, y;
  } carets[] = {{1, 5, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 36}, {5, 5, 36}, {40, 5, 36}};
  for (const Caret& c : carets) {
    int32_t x = -1, y = -1;
    UnicodeGetStringWrapEndXY(c.position, u"AB\r\nA", 100, &x, &y);
    EXPECT_EQ(x, c.x) << c.position;
    EXPECT_EQ(y, c.y) << c.position;
  }
  // The way back from a point to an index: x = 10 on the first line lies after two As. The second
  // line starts at index 4, behind the space, so x = 15 there gives 4 + 3 = 7.
  EXPECT_EQ(UnicodeTruncateToFit(u"AAA AAA", 17, 10, 0), 2);
  EXPECT_EQ(UnicodeTruncateToFit(u"AAA AAA", 17, 15, 18), 7);
}

TEST_F(UniFontTest, ColourCodes) {
  UnicodeSetFont(0);
  const ScreenRect clip{0, 0, 16, 18};
  const uint16_t caller = 0x0002;
  // Each drawn dot advances 2, so the four columns show the drawn units in order, and a colour
  // code that is obeyed takes up no column.
  struct Case {
    const char16_t* text;
    std::vector<uint16_t> row;   // columns 0, 2, 4, 6 of row 0
  } cases[] = {
      {u"x^My", {caller, 0x7C00, 0, 0}},
      {u"^Mx^ny", {0x7C00, caller, 0, 0}},
      {u"^Fx^Lx^Rx", {0x319B, 0x7FE0, 0x4A52, 0}},
      {u"^qx", {caller, caller, caller, 0}},       // no code: "^" and the letter drawn
      {u"^M^qx", {0x7C00, 0, 0, 0}},               // no code while a code colour is current: both skipped
      {u"x^", {caller, caller, 0, 0}},             // a last "^" in the caller's colour is drawn
      {u"^Mx^", {0x7C00, 0, 0, 0}},                // ...and skipped in a code colour
  };
  UnicodeSetColorCodes(1);
  for (const Case& c : cases) {
    Canvas(16, 18);
    EXPECT_EQ(UnicodeDrawString(pixels.data(), 16, c.text, 0, 0, caller, clip), 1);
    EXPECT_EQ((std::vector<uint16_t>{at(0, 0), at(2, 0), at(4, 0), at(6, 0)}), c.row) << std::u16string(c.text).size();
  }
  // In red text, "^M" selects the caller's own colour: both are drawn.
  Canvas(16, 18);
  // Everything is red either way; the third lit column shows that the code was drawn and not
  // obeyed.
  EXPECT_EQ(UnicodeDrawString(pixels.data(), 16, u"^Mx", 0, 0, 0x7C00, clip), 1);
  EXPECT_EQ((std::vector<uint16_t>{at(0, 0), at(2, 0), at(4, 0), at(6, 0)}),
            (std::vector<uint16_t>{0x7C00, 0x7C00, 0x7C00, 0}));
  // Drawn in colour 30 of hue 54 (1 in the test table) the codes are text.
  Canvas(16, 18);
  UnicodeDrawString(pixels.data(), 16, u"^Mx", 0, 0, 0x0001, clip);
  EXPECT_EQ((std::vector<uint16_t>{at(0, 0), at(2, 0), at(4, 0)}), (std::vector<uint16_t>{1, 1, 1}));
  // With codes switched off the same text is plain in any colour.
  UnicodeSetColorCodes(0);
  Canvas(16, 18);
  UnicodeDrawString(pixels.data(), 16, u"^Mx", 0, 0, caller, clip);
  EXPECT_EQ((std::vector<uint16_t>{at(0, 0), at(2, 0), at(4, 0)}), (std::vector<uint16_t>{caller, caller, caller}));
}

TEST_F(UniFontTest, SelectionAndEllipsis) {
  UnicodeSetFont(0);
  Canvas(16, 18);
  // The selection 1 to 2 includes both ends, so columns 2 and 4 take colour 9.
  UnicodeDrawStringSelected(pixels.data(), 16, u"xxxx", 0, 0, 2, ScreenRect{0, 0, 16, 18}, 9, 1, 2);
  EXPECT_EQ((std::vector<uint16_t>{at(0, 0), at(2, 0), at(4, 0), at(6, 0)}), (std::vector<uint16_t>{2, 9, 9, 2}));
  // Just fits: whole, no dots.
  Canvas(16, 18);
  // Two units of 2 fill the box of 4 exactly, which still counts as fitting.
  UnicodeDrawStringEllips(pixels.data(), 16, u"xx", 0, 0, 2, ScreenRect{0, 0, 4, 18});
  EXPECT_EQ(at(2, 0), 2);
  // The dot glyph sits at row 2, so a blank pixel here means no dots.
  EXPECT_EQ(at(2, 2), 0);
  // Cut: dots are 6 wide, so one x fits in 9 - 6; the dots follow it.
  Canvas(16, 18);
  UnicodeDrawStringEllips(pixels.data(), 16, u"xxxxxx", 0, 0, 2, ScreenRect{0, 0, 9, 18});
  EXPECT_EQ(at(0, 0), 2);
  // A second x would have lit row 0 here.
  EXPECT_EQ(at(2, 0), 0);
  for (int x : {2, 4, 6}) EXPECT_EQ(at(x, 2), 2) << x;
  // Wrapped with the selection in whole-text indexes.
  Canvas(16, 40);
  // Lines are 8 wide, so the text breaks at the space and the second line starts at y = 18 with
  // index 4. Selecting 4 to 5 colours its first two units, and the result is the height of both
  // lines.
  EXPECT_EQ(UnicodeDrawStringWrapSelected(pixels.data(), 8, 16, u"xxx xxx", 0, 0, 2, ScreenRect{0, 0, 16, 40}, 9, 4, 5),
            36);
  EXPECT_EQ((std::vector<uint16_t>{at(0, 18), at(2, 18), at(4, 18)}), (std::vector<uint16_t>{9, 9, 2}));
  Canvas(16, 40);
  EXPECT_EQ(UnicodeDrawStringWrap(pixels.data(), 8, 16, u"xx x", 0, 0, 2, ScreenRect{0, 0, 16, 40}, true), 36);
  EXPECT_EQ(at(3, 18), 2);   // "x" centred: (8 - 2) / 2
}

// A label cut to its box: A advances 5, B 7, a dot 2, so "..." is 6 wide;
// the beginning kept with the dots must stay below the box's width.
TEST_F(UniFontTest, CroppingWithDots) {
  UnicodeSetFont(0);
  // At 15 "AAA" fits exactly and stays whole; at 14 one A is kept, as 5 + 6 = 11 but 10 + 6 = 16.
  // The dots appear even where they are wider than the box, as for "BA" at 5. U+0001 counts 1, so
  // at 8 one is kept, 1 + 6 = 7, and not two.
  struct Case {
    const char16_t* text;
    int32_t width;
    const char16_t* shown;
  };
  const Case cases[] = {
      {u"AAA", 15, u"AAA"},      {u"AAA", 14, u"A..."},   {u"AAAA", 16, u"A..."}, {u"AAAA", 17, u"AA..."},
      {u"BA", 5, u"..."},        {u"", 0, u""},           {u"A B", 20, u"A B"},   {u"A BA", 20, u"A ..."},
      {u"\u4E00A", 9, u"..."},  {u"\u0001\u0001AA", 8, u"\u0001..."},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(UnicodeCropWithDots(cases[i].text, cases[i].width), std::u16string(cases[i].shown)) << "case " << i;
  // Against the rule as written, beginning by beginning, on mixed lines.
  const char16_t units[] = {u'A', u'B', u' ', u'.', u'x', u'\u0001'};
  // A fixed seed gives the same lines on every run, so a failing line number can be repeated.
  uint32_t seed = 7;
  for (int line = 0; line < 200; ++line) {
    std::u16string text;
    for (int i = 0; i < line % 23; ++i) {
      seed = seed * 1103515245u + 12345u;
      // The upper bits are used because the low bits of such a generator repeat in short cycles.
      text += units[(seed >> 16) % std::size(units)];
    }
    // Lengths run from 0 to 22 and widths from 0 to 60, so both whole and cut lines occur.
    const int32_t width = int32_t(line % 61);
    std::u16string expected = text;
    if (UnicodeStringWidth(text.c_str()) > width) {
      // Units are dropped from the end until the rest and the dots are narrower than the box,
      // measuring afresh each time; slow, but plainly the rule.
      size_t n = text.size();
      while (n > 0 && UnicodeStringWidthN(int32_t(n), text.c_str()) + UnicodeStringWidth(u"...") >= width) --n;
      expected = text.substr(0, n) + u"...";
    }
    EXPECT_EQ(UnicodeCropWithDots(text.c_str(), width), expected) << line;
  }
  // A server's line of 16,000 units is measured once per unit.
  const std::u16string longLine(16000, u'A');
  int64_t measured = 0;
  // The callback counts its calls, which shows the cost as well as the result.
  const int32_t kept = UnicodeUnitsBeforeDots(longLine.c_str(), 300, 6, [&](char16_t unit) {
    ++measured;
    return UnicodeCharAdvance(unit);
  });
  // 58 * 5 + 6 = 296 is below 300, while 59 would give 301.
  EXPECT_EQ(kept, 58);
  EXPECT_EQ(measured, 16000);
  EXPECT_EQ(UnicodeCropWithDots(longLine.c_str(), 300), std::u16string(58, u'A') + u"...");
}

// Every style combination of "A" at (0, 0): rows 0-2 and the underline row
// 14. '#' the colour, 's' the shaded first pixel of a glyph row ((colour >>
// 1) & 0x3DEF), '.' untouched. The glyph: x offset 1, rows 101 / 010 / 111.
TEST_F(UniFontTest, GoldenStyleCombinations) {
  // Slant moves row 0 one pixel right and leaves rows 1 and 2, and bold repeats each pixel one to
  // the right. The underline is as long as the advance: 5 plain, 6 with slant or bold, 7 with
  // both, and 1 less when shaded.
  struct Case {
    uint32_t style;
    bool shaded;
    const char* rows[4];
  } cases[] = {
      {0x0000, false, {".#.#....", "..#.....", ".###....", "........"}},
      {0x0000, true, {".s.#....", "..s.....", ".s##....", "........"}},
      {0x0008, false, {"..#.#...", "..#.....", ".###....", "........"}},
      {0x0008, true, {"..s.#...", "..s.....", ".s##....", "........"}},
      {0x0010, false, {".####...", "..##....", ".####...", "........"}},
      {0x0010, true, {".ss##...", "..ss....", ".s###...", "........"}},
      {0x0018, false, {"..####..", "..##....", ".####...", "........"}},
      {0x0018, true, {"..ss##..", "..ss....", ".s###...", "........"}},
      {0x0020, false, {".#.#....", "..#.....", ".###....", "#####..."}},
      {0x0020, true, {".s.#....", "..s.....", ".s##....", "####...."}},
      {0x0028, false, {"..#.#...", "..#.....", ".###....", "######.."}},
      {0x0028, true, {"..s.#...", "..s.....", ".s##....", "#####..."}},
      {0x0030, false, {".####...", "..##....", ".####...", "######.."}},
      {0x0030, true, {".ss##...", "..ss....", ".s###...", "#####..."}},
      {0x0038, false, {"..####..", "..##....", ".####...", "#######."}},
      {0x0038, true, {"..ss##..", "..ss....", ".s###...", "######.."}},
  };
  // Halves each 5-bit channel: the mask clears the bit that the shift pushes in from the channel
  // above, which makes 0x3DEF out of 0x7FFF.
  const uint16_t colour = 0x7FFF, shade = (0x7FFF >> 1) & 0x3DEF;
  for (const Case& c : cases) {
    UnicodeSetStyle(c.style);
    UnicodeSetShadedText(c.shaded);
    Canvas(8, 18);
    UnicodeDrawString(pixels.data(), 8, u"A", 0, 0, colour, ScreenRect{0, 0, 8, 18});
    const int rows[4] = {0, 1, 2, 14};
    for (int r = 0; r < 4; ++r) {
      std::string got;
      // A '?' stands for a colour that is neither of the two, so a wrong shade cannot pass as
      // blank.
      for (int x = 0; x < 8; ++x) got += at(x, rows[r]) == colour ? '#' : at(x, rows[r]) == shade ? 's' : at(x, rows[r]) ? '?' : '.';
      EXPECT_EQ(got, c.rows[r]) << "style " << c.style << " shaded " << c.shaded << " row " << rows[r];
    }
    // Only one style level is saved, so each set is paired with its restore.
    UnicodeRestoreStyle();
  }
  // Slant and bold never pass the clip's right edge.
  UnicodeSetStyle(0x0018);
  // The last case of the loop left shading on.
  UnicodeSetShadedText(false);
  Canvas(8, 18);
  // Unclipped, row 0 lights columns 2 to 5; a right edge of 4 must leave only 2 and 3.
  UnicodeDrawString(pixels.data(), 8, u"A", 0, 0, colour, ScreenRect{0, 0, 4, 18});
  EXPECT_EQ(at(3, 0), colour);
  EXPECT_EQ(at(4, 0), 0);
  UnicodeRestoreStyle();
}

TEST_F(UniFontTest, ColourNamesAndValues) {
  // Case is ignored, and a text only has to begin with a name: "Reddish" gives red, while "gree"
  // is too short for green. Black is 1 and not 0, and -1 means no colour.
  struct Name {
    const char16_t* text;
    int32_t colour;
  } names[] = {{u"red", 0x7C00},   {u"RED", 0x7C00},    {u"Reddish", 0x7C00}, {u"darkred", 0x3C00},
               {u"navy", 0x000F},  {u"Grey", 0x3DEF},   {u"black", 0x0001},   {u"pink", -1},
               {u"", -1},          {u"gree", -1},       {u"green", 0x01E0}};
  for (const Name& n : names) EXPECT_EQ(UnicodeColorFromName(n.text), n.colour) << std::u16string(n.text).size();
  EXPECT_EQ(UnicodeColorFromName(nullptr), -1);
  EXPECT_EQ(UnicodeColorFromValue(u"#FF0000"), 0x7C00);
  EXPECT_EQ(UnicodeColorFromValue(u"#ffffff"), 0x7FFF);
  // Each pair of digits keeps its upper five bits: 08 gives 1 and F8 gives 31.
  EXPECT_EQ(UnicodeColorFromValue(u"#0808F8"), (1 << 10) | (1 << 5) | 31);
  // Without "#" the text is read as a decimal number, and names are not accepted here.
  EXPECT_EQ(UnicodeColorFromValue(u"1234"), 1234);
  EXPECT_EQ(UnicodeColorFromValue(u"red"), -1);
}

TEST_F(UniFontTest, TheKitsFontsReadBack) {
  // Replaces the hand-written files before the fonts are first used. The 4 must be the same in
  // KitUniGlyphFor below, or other glyphs would be expected.
  ASSERT_TRUE(datakit::WriteUniFonts(hd(), 4));
  for (int32_t font = 0; font < 3; ++font) {
    UnicodeSetFont(font);
    for (char16_t unit : {u'A', u'z', u'\u00E9', u'\u4E00', u'\u3002'}) {
      datakit::KitUniGlyph k;
      ASSERT_TRUE(datakit::KitUniGlyphFor(4, font, unit, &k));
      int32_t xo = 0, yo = 0, w = 0, h = 0;
      const uint8_t* bits = UnicodeGetGlyph(unit, &xo, &yo, &w, &h);
      ASSERT_NE(bits, nullptr);
      EXPECT_EQ(xo, k.xOffset);
      EXPECT_EQ(yo, k.yOffset);
      EXPECT_EQ(w, k.width);
      // The bitmap pointer carries no length, so the kit's glyph decides how many bytes are
      // compared.
      EXPECT_EQ(std::vector<uint8_t>(bits, bits + k.bits.size()), k.bits);
    }
  }
  // Ideographs break between each other in the kit's fonts too.
  EXPECT_GE(UnicodeFindWrapPoint(u"\u4E00\u4E00\u4E00\u4E00\u4E00\u4E00", 40), 0);
}

}  // namespace
