// What the Unicode font's measuring and drawing files share.
#pragma once

#include <cstdint>
#include <vector>

#include "data/UniFont.h"

namespace unifont {

// A glyph of the current font, its rows cut to the file.
struct Glyph {
  int32_t xOffset = 0, yOffset = 0, width = 0, height = 0;
  int32_t rowBytes = 0;
  const uint8_t* bits = nullptr;
};

// Maps the fonts on first use; false when they are not loaded.
bool EnsureLoaded();
// The glyph of a unit in the current font (not for U+0020).
bool FindGlyph(char16_t unit, Glyph* out);
// -1 shaded, +1 slanted, +1 bold.
int32_t StyleCorrection();
// The advance of a unit: `counted` makes a unit without a glyph count as 1
// (with the corrections) instead of 0.
int32_t Advance(char16_t unit, bool counted);

// One line of a wrapped text: units [start, start + length) of the whole.
struct Line {
  int32_t start = 0;
  int32_t length = 0;
};
std::vector<Line> BreakLines(const char16_t* text, int32_t width);

}  // namespace unifont
