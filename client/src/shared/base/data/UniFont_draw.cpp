// The Unicode text drawers: one line (with "^" colour codes), a selection,
// the ellipsis and wrapped lines. A glyph's pixel (i, r) lands at pen x + x
// offset + i, y + y offset + r; a lit pixel is drawn only inside the clip,
// and what slant and bold move right of it only left of the clip's right
// edge.
#include <algorithm>
#include <string>

#include "app/WideText.h"
#include "data/HueManager.h"
#include "data/UniFont_local.h"
#include "render/GraphicManager.h"

using namespace unifont;

namespace {

// The hue whose ramp colour turns the colour codes off while it is drawn.
constexpr uint32_t kCodeFreeHue = 54;
constexpr int kCodeFreeRampEntry = 30;

struct Pen {
  uint16_t* destination;
  int32_t pitch;
  int32_t y;
  ScreenRect clip;
  bool italic, bold, underline;

  bool InsideRows(int32_t row) const { return row >= clip.top && row < clip.bottom; }
  void Put(int32_t x, int32_t row, uint16_t colour) const { destination[int64_t(row) * pitch + x] = colour; }

  // The underline row from x0 to x1 (exclusive), within the clip.
  void Underline(int32_t x0, int32_t x1, uint16_t colour) const {
    const int32_t row = y + kUniUnderlineRow;
    if (!underline || !InsideRows(row)) return;
    for (int32_t x = std::max(x0, clip.left); x < std::min(x1, clip.right); ++x) Put(x, row, colour);
  }

  void Glyph(const unifont::Glyph& g, int32_t penX, uint16_t colour, bool shaded) const {
    const uint16_t firstColour = uint16_t((colour >> 1) & 0x3DEF);
    for (int32_t r = 0; r < g.height; ++r) {
      const int32_t row = y + g.yOffset + r;
      const uint8_t* bits = g.bits + size_t(r) * size_t(g.rowBytes);
      const int32_t slant = italic ? (g.height - 1 - r) / 2 : 0;
      bool first = true;
      for (int32_t i = 0; i < g.width; ++i) {
        if (!(bits[i >> 3] & (0x80 >> (i & 7)))) continue;
        const uint16_t c = shaded && first ? firstColour : colour;
        first = false;
        const int32_t px = penX + g.xOffset + i;
        if (!InsideRows(row) || px < clip.left || px >= clip.right) continue;
        const int32_t sx = px + slant;
        if (sx < clip.right) Put(sx, row, c);
        if (bold && sx + 1 < clip.right) Put(sx + 1, row, c);
      }
    }
  }
};

Pen MakePen(uint16_t* destination, int32_t pitch, int32_t y, const ScreenRect& clip) {
  return Pen{destination, pitch, y, clip, UnicodeStyleIsItalic(), UnicodeStyleIsBold(), UnicodeStyleIsUnderline()};
}

uint16_t CodeColour(char16_t code, bool* known) {
  const bool is565 = Use565();
  *known = true;
  switch (code & 0xFF) {
    case 'F': return is565 ? 0x633B : 0x319B;
    case 'L': return is565 ? 0xFFE0 : 0x7FE0;
    case 'M': return is565 ? 0xF800 : 0x7C00;
    case 'R': return is565 ? 0x94B2 : 0x4A52;
    default: *known = false; return 0;
  }
}

// The walk shared by the plain and the selected line. `colourOf` gives the
// colour of unit i (before any colour code).
template <class ColourOf>
void DrawLine(const Pen& pen, const char16_t* text, int32_t x, uint16_t colour, bool codes, ColourOf&& colourOf) {
  const bool shaded = UnicodeGetShadedText();
  const int32_t space = UnicodeGetSpaceWidth();
  const uint16_t* codeFree = HueManager::GetHueColours(kCodeFreeHue);
  uint16_t current = colour;
  int32_t penX = x;
  for (int32_t i = 0; text[i]; ++i) {
    const char16_t u = text[i];
    const uint16_t c = codes ? current : colourOf(i);
    if (u == u' ') {
      pen.Underline(penX, penX + space, c);
      penX += space;
      continue;
    }
    if (u == u'^' && codes) {
      // A "^" that ends the text has no code after it; it is then drawn or
      // skipped like any "^" whose letter is no code.
      const char16_t next = text[i + 1];
      if (next != 0 && (!codeFree || current != codeFree[kCodeFreeRampEntry])) {
        bool known = false;
        const uint16_t code = CodeColour(next, &known);
        if (!known && (next & 0xFF) == 'n') {
          current = colour;
          ++i;
          continue;
        }
        if (known) current = code;
      }
      // A code of the caller's own colour (or no code while that colour is
      // current) shows the "^" as the text wrote it.
      if (current != colour) {
        if (next == 0) break;
        ++i;
        continue;
      }
    }
    unifont::Glyph g;
    if (!FindGlyph(u, &g)) continue;
    pen.Glyph(g, penX, c, shaded);
    const int32_t after = penX + g.xOffset + g.width + 1 + StyleCorrection();
    pen.Underline(penX, after, c);
    penX = after;
  }
}

std::u16string LineText(const char16_t* text, const Line& line) {
  return std::u16string(text + line.start, size_t(line.length));
}

int32_t DrawnWidth(const std::u16string& line) {
  int32_t w = 0;
  for (char16_t u : line) w += Advance(u, false);
  return w;
}

}  // namespace

int32_t UnicodeDrawString(uint16_t* destination, int32_t pitch, const char16_t* text, int32_t x, int32_t y,
                          uint16_t colour, const ScreenRect& clip) {
  if (!EnsureLoaded() || !destination || !text) return 0;
  DrawLine(MakePen(destination, pitch, y, clip), text, x, colour, UnicodeGetColorCodes() != 0,
           [colour](int32_t) { return colour; });
  return 1;
}

int32_t UnicodeDrawStringSelected(uint16_t* destination, int32_t pitch, const char16_t* text, int32_t x, int32_t y,
                                  uint16_t colour, const ScreenRect& clip, uint16_t selectionColour, int32_t first,
                                  int32_t last) {
  if (!EnsureLoaded() || !destination || !text) return 0;
  DrawLine(MakePen(destination, pitch, y, clip), text, x, colour, false,
           [&](int32_t i) { return i >= first && i <= last ? selectionColour : colour; });
  return 1;
}

int32_t UnicodeDrawStringEllips(uint16_t* destination, int32_t pitch, const char16_t* text, int32_t x, int32_t y,
                                uint16_t colour, const ScreenRect& clip) {
  if (!EnsureLoaded() || !destination || !text) return 0;
  if (x + UnicodeStringWidth(text) <= clip.right) return UnicodeDrawString(destination, pitch, text, x, y, colour, clip);
  const Pen pen = MakePen(destination, pitch, y, clip);
  const int32_t dots = UnicodeStringWidth(u"...");
  const int32_t extra = 1 + (pen.bold ? 1 : 0) + (pen.italic ? 1 : 0);
  // In this walk every unit, a space too, advances by its width + x offset
  // + 1 and the style's extra pixels; shading is not applied.
  auto step = [&](char16_t u, int32_t penX, bool draw) {
    unifont::Glyph g;
    const bool found = u != u' ' && FindGlyph(u, &g);
    const int32_t advance = (u == u' ' ? UnicodeGetSpaceWidth() : g.width) + g.xOffset + extra;
    if (draw) {
      if (found) pen.Glyph(g, penX, colour, false);
      pen.Underline(penX, penX + advance, colour);
    }
    return advance;
  };
  int32_t penX = x;
  for (const char16_t* p = text; *p; ++p) {
    const int32_t advance = step(*p, penX, false);
    if (penX + advance <= clip.right - dots) {
      penX += step(*p, penX, true);
      continue;
    }
    for (int i = 0; i < 3; ++i) penX += step(u'.', penX, true);
    break;
  }
  return 1;
}

int32_t UnicodeDrawStringWrap(uint16_t* destination, int32_t width, int32_t pitch, const char16_t* text, int32_t x,
                              int32_t y, uint16_t colour, const ScreenRect& clip, bool centre) {
  if (!EnsureLoaded() || !destination || !text) return 0;
  const std::vector<Line> lines = BreakLines(text, width);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::u16string line = LineText(text, lines[i]);
    const int32_t lineX = centre ? x + (width - DrawnWidth(line)) / 2 : x;
    UnicodeDrawString(destination, pitch, line.c_str(), lineX, y + kUniLineHeight * int32_t(i), colour, clip);
  }
  return kUniLineHeight * int32_t(lines.size());
}

int32_t UnicodeDrawStringWrapSelected(uint16_t* destination, int32_t width, int32_t pitch, const char16_t* text,
                                      int32_t x, int32_t y, uint16_t colour, const ScreenRect& clip,
                                      uint16_t selectionColour, int32_t first, int32_t last) {
  if (!EnsureLoaded() || !destination || !text) return 0;
  const std::vector<Line> lines = BreakLines(text, width);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::u16string line = LineText(text, lines[i]);
    UnicodeDrawStringSelected(destination, pitch, line.c_str(), x, y + kUniLineHeight * int32_t(i), colour, clip,
                              selectionColour, first - lines[i].start, last - lines[i].start);
  }
  return kUniLineHeight * int32_t(lines.size());
}
