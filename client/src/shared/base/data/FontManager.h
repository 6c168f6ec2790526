// The bitmap fonts of "fonts.mul": up to 25 fonts of 224 coloured glyphs, for
// the 8-bit characters 32 to 255. Almost every window draws its 8-bit texts
// through these: single glyphs, lines, word-wrapped texts and lines cut with
// an ellipsis, into 16-bit images, and measures them.
//
// "fonts.mul" is a stream of fonts 0 to 24: a header byte (0: the font is
// absent and nothing follows for it), then for characters 32 to 255 a glyph
// record {u8 width, u8 height, u8 descent, width x height u16 RGB555 pixels
// row by row from the top, 0 transparent}. The descent counts the glyph's
// rows below the baseline row.
//
// A font index is valid when it is 0 to 24 and the slot is loaded; every
// operation treats any other index as no font. A character is taken as its
// unsigned code, so 128 to 255 measure and draw like the others.
//
// Wrapped texts are laid out in growable strings: continuation lines carry
// the indent in front of them, and no line length is bounded by a buffer.
// Texts of more than 254 characters are still cut to 254, with the OVERFLOW
// report, as callers expect of these operations. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/CDHDCache.h"
#include "render/DirtyRect.h"

constexpr int32_t kFontCount = 25;
constexpr int32_t kFontGlyphs = 224;
constexpr int32_t kFirstFontChar = 32;
constexpr int32_t kLastFontChar = 255;
// The wrapping and ellipsis operations use at most this many characters.
constexpr int32_t kFontTextLimit = 254;
constexpr int32_t kWideEllipsisLimit = 256;

class CFont {
 public:
  struct Glyph {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint16_t> pixels;   // width * height, row by row
  };

  CFont();
  ~CFont();
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  // 0: a hue recolours every pixel; 1: only grey pixels.
  int32_t hueMode = 0;
  Glyph glyphs[kFontGlyphs];
  int32_t descents[kFontGlyphs] = {};

  // The glyph width of a character code; 0 outside 32..255.
  int32_t GlyphWidth(int32_t ch) const;
  // Draws one glyph standing on the baseline row; returns its width, or 0
  // when nothing was drawn (a glyph is drawn whole or not at all
  // horizontally). hue is a hue number, 0 for none.
  int32_t DrawGlyph(int32_t x, int32_t baseline, int32_t hue, int32_t ch, uint16_t* destination, int32_t pitch,
                    const ScreenRect& clip) const;
};

// One line of a wrapped text: its characters (indent included), where its
// first character after the indent stands in the whole text, and the number
// of indent spaces in front.
struct FontLine {
  std::string text;
  int32_t start = 0;
  int32_t indent = 0;
};

class FontManager {
 public:
  // Clears the slots, loads "fonts.mul" (fatal when it cannot be opened) and
  // sets the hue modes: fonts 0, 1, 2, 3 and 7 hue only grey pixels.
  static void startup();
  // Frees every font.
  static void shutdown();
  static void LoadFonts();
  // Builds a font from the stream's bytes into the slots (the loader's body;
  // tests feed it bytes of their own).
  static void LoadFontsFrom(const uint8_t* bytes, size_t size);

  static bool HasFont(int32_t font);
  static const CFont* GetFont(int32_t font);
  static bool HasGlyph(int32_t font, int32_t ch);
  static int32_t GetGlyphWidth(int32_t font, int32_t ch);
  static int32_t StringWidthN(int32_t font, int32_t n, const char* text);
  // width = sum of glyph widths; height = largest ascent + largest descent;
  // baseline = largest ascent - 1. 0 (outputs untouched) for no font.
  static int32_t CalcInfo(int32_t font, const char* text, int32_t* width, int32_t* height, int32_t* baseline);
  // Index of the last character of the first line, or -1 when it all fits.
  static int32_t FindWrapPoint(int32_t font, const char* text, int32_t width);
  // Where a server text is cut into lines (the tips window): the same walk,
  // so a line ends at the character before its last blank, or at the last
  // character that fits.
  static int32_t MeasureString(int32_t font, const char* text, int32_t width) {
    return FindWrapPoint(font, text, width);
  }
  static int32_t CharsInWidth(int32_t font, const char* text, int32_t width);
  static int32_t CalcInfoWrap(int32_t font, const char* text, int32_t width, int32_t* maxWidth, int32_t* totalHeight,
                              int32_t* firstBaseline, int32_t indent);
  static void GetStringWrapEndXY(int32_t font, int32_t position, const char* text, int32_t width, int32_t* x,
                                 int32_t* y);
  static int32_t TruncateToFit(int32_t font, const char* text, int32_t width, int32_t maxX, int32_t maxY);

  static int32_t Drawstring(int32_t x, int32_t baseline, int32_t font, int32_t hue, const char* text,
                            uint16_t* destination, int32_t pitch, const ScreenRect& clip);
  static int32_t DrawstringBuf(int32_t x, int32_t y, int32_t font, int32_t hue, const char* text, int32_t width,
                               uint16_t* destination, int32_t pitch, const ScreenRect& clip, int32_t indent,
                               int32_t lineHeight, bool centre);
  static int32_t DrawStringBufEllips(int32_t x, int32_t baseline, int32_t font, int32_t hue, const char* text,
                                     uint16_t* destination, int32_t pitch, const ScreenRect& clip);
  static int32_t DrawWideStringBufEllips(int32_t x, int32_t baseline, int32_t font, int32_t hue,
                                         const char16_t* text, uint16_t* destination, int32_t pitch,
                                         const ScreenRect& clip);

  // The lines a text breaks into at a width (the shared line breaking).
  static std::vector<FontLine> BreakLines(int32_t font, const std::string& text, int32_t width, int32_t indent);

  // A font of the patch file replaces the whole slot; it hues every pixel.
  static void ApplyPatch(const FontPatch& patch);

  static void ResetForTests();
};
