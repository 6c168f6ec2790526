// The three 1-bit Unicode fonts ("unifont.mul", "unifont1.mul",
// "unifont2.mul") and the program-wide text state that goes with them:
// speech, names, chat, mail, books, tooltips and HTML gumps draw and measure
// UTF-16 text here.
//
// A font file, mapped read-only on first use and read in place, starts with
// u32 offset[65536]: per UTF-16 unit the file offset of its glyph, 0 for
// none. A glyph is {s8 x offset (pen to left edge), s8 y offset (text top to
// glyph top), s8 width, s8 height}, then height rows of ceil(width / 8)
// bytes, bit 7 the leftmost pixel. Offsets and rows that lie outside the file
// read as no glyph and as fewer rows.
//
// The state is shared by every caller, which selects a font and style,
// draws, and restores (`UnicodeSetStyle` / `UnicodeRestoreStyle`, one saved
// level). The shaded-text flag and the space width belong to the wide-text
// routines (app/WideText.h). Lines are 18 rows apart in every font and
// style. Colours are 16-bit pixel values written as given. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/DirtyRect.h"

constexpr int32_t kUniFontCount = 3;
constexpr int32_t kUniLineHeight = 18;
constexpr int32_t kUniUnderlineRow = 14;
// UnicodeFindWrapPoint: the whole text fits.
constexpr int32_t kUniTextFits = -2;

// Style bits.
constexpr uint32_t kUniStyleFont2 = 0x0002;       // selects font 2
constexpr uint32_t kUniStyleFont0 = 0x0704;       // selects font 0 (without 0x0002); neither: font 1
constexpr uint32_t kUniStyleItalic = 0x1048;
constexpr uint32_t kUniStyleBold = 0x0B90;
constexpr uint32_t kUniStyleUnderline = 0x10120;
constexpr uint32_t kUniStyleBit14 = 0x4000;       // read by the HTML layout only
constexpr uint32_t kUniStyleBit15 = 0x8000;

// Maps the three files; a file that cannot be opened is fatal. Called by the
// first operation that needs glyphs.
void LoadUnicodeFont();
bool UnicodeFontLoaded();

int32_t UnicodeGetFont();
// A font that did not load selects 0.
void UnicodeSetFont(int32_t font);
// Saves font and style, sets the style and selects its font.
void UnicodeSetStyle(uint32_t style);
void UnicodeRestoreStyle();
uint32_t UnicodeGetStyle();
bool UnicodeStyleIsItalic();
bool UnicodeStyleIsBold();
bool UnicodeStyleIsUnderline();
bool UnicodeStyleTestBit14();
bool UnicodeStyleTestBit15();
bool UnicodeGetShadedFonts();
// The colour-code switch: while not 0, UnicodeDrawString reads "^" codes.
void UnicodeSetColorCodes(int32_t on);
int32_t UnicodeGetColorCodes();

// The glyph's bits in the current font, or null. U+0020 gives the space
// width and null; a unit without a glyph gives zeros.
const uint8_t* UnicodeGetGlyph(char16_t unit, int32_t* xOffset, int32_t* yOffset, int32_t* width, int32_t* height);
bool UnicodeHasGlyph(char16_t unit);
// x offset + width + 1, -1 shaded, +1 slanted, +1 bold; a space advances by
// the space width; a unit without a glyph counts as 1 with the corrections.
int32_t UnicodeCharAdvance(char16_t unit);
int32_t UnicodeStringWidth(const char16_t* text);
int32_t UnicodeStringWidthN(int32_t count, const char16_t* text);
int32_t UnicodeCharsInWidth(const char16_t* text, int32_t width);
// A one-line label cut to a box `width` wide: the whole text when its width
// is not above the box's; otherwise its longest beginning whose width, with
// that of "...", stays below the box's, followed by "...".
std::u16string UnicodeCropWithDots(const char16_t* text, int32_t width);
// The cut of UnicodeCropWithDots with the measure of a unit given: the units
// kept before the dots, or -1 when the whole text fits. Each unit is
// measured once, so that a server's line of thousands of units is cut in
// one pass; the beginnings are tried from the longest down, as widths need
// not grow with every unit.
template <class Measure>
int32_t UnicodeUnitsBeforeDots(const char16_t* text, int32_t width, int32_t dotsWidth, Measure&& measure) {
  std::vector<int32_t> widths(1, 0);
  for (const char16_t* p = text; p && *p; ++p) widths.push_back(widths.back() + measure(*p));
  if (widths.back() <= width) return -1;
  size_t n = widths.size() - 1;
  while (n > 0 && widths[n] + dotsWidth >= width) --n;
  return int32_t(n);
}
// Width with units without a glyph counting 0, height 18, baseline 0.
void UnicodeCalcInfo(const char16_t* text, int32_t* width, int32_t* height, int32_t* baseline);
// Index of the last unit of the first line, or kUniTextFits; -1 when the text
// starts with a line break (an empty first line).
int32_t UnicodeFindWrapPoint(const char16_t* text, int32_t width);
void UnicodeCalcInfoWrap(const char16_t* text, int32_t width, int32_t* maxWidth, int32_t* height, int32_t* baseline);
void UnicodeGetStringWrapEndXY(int32_t position, const char16_t* text, int32_t width, int32_t* x, int32_t* y);
int32_t UnicodeTruncateToFit(const char16_t* text, int32_t width, int32_t maxX, int32_t maxY);
// How many units of the text wrapped in `width` lie before the point (x, y):
// where a press puts the caret of a multi-line field.
inline int32_t UnicodeCharsBeforePoint(const char16_t* text, int32_t width, int32_t x, int32_t y) {
  return UnicodeTruncateToFit(text, width, x, y);
}

// One line with colour codes; 0 when the fonts are not loaded, else 1.
int32_t UnicodeDrawString(uint16_t* destination, int32_t pitch, const char16_t* text, int32_t x, int32_t y,
                          uint16_t colour, const ScreenRect& clip);
// Units first..last (inclusive) in the selection colour; no colour codes.
int32_t UnicodeDrawStringSelected(uint16_t* destination, int32_t pitch, const char16_t* text, int32_t x, int32_t y,
                                  uint16_t colour, const ScreenRect& clip, uint16_t selectionColour, int32_t first,
                                  int32_t last);
// One line cut with "..." at the clip's right edge.
int32_t UnicodeDrawStringEllips(uint16_t* destination, int32_t pitch, const char16_t* text, int32_t x, int32_t y,
                                uint16_t colour, const ScreenRect& clip);
// Wrapped lines 18 rows apart, each centred in the width when asked; returns
// the height of the lines.
int32_t UnicodeDrawStringWrap(uint16_t* destination, int32_t width, int32_t pitch, const char16_t* text, int32_t x,
                              int32_t y, uint16_t colour, const ScreenRect& clip, bool centre);
// Wrapped, with the selection in indexes of the whole text.
int32_t UnicodeDrawStringWrapSelected(uint16_t* destination, int32_t width, int32_t pitch, const char16_t* text,
                                      int32_t x, int32_t y, uint16_t colour, const ScreenRect& clip,
                                      uint16_t selectionColour, int32_t first, int32_t last);

// An HTML colour name (compared without case; the name may go on past the
// entry) as RGB555, or -1.
int32_t UnicodeColorFromName(const char16_t* name);
// "#RRGGBB" as RGB555; a text starting with a digit as its decimal value;
// otherwise -1.
int32_t UnicodeColorFromValue(const char16_t* value);

// Unmaps the fonts and clears the state (tests).
void UnicodeFontResetForTests();
