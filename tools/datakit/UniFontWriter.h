// The data kit's Unicode fonts "unifont.mul", "unifont1.mul" and
// "unifont2.mul": a 65536-entry table of u32 glyph offsets (0: no glyph),
// then the glyphs {s8 x offset, s8 y offset, s8 width, s8 height, rows of
// ceil(width / 8) bytes, bit 7 leftmost}. Each font covers the printable
// ASCII units, Latin-1 and Latin Extended-A, Greek, Cyrillic, common
// punctuation and a few CJK units (ideographs and ideographic punctuation),
// so that wrapping between CJK units is exercised. The letters are real
// glyphs of a free outline font when the machine has one, drawn patterns
// otherwise (and for the ideographs, which that font lacks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

struct KitUniGlyph {
  int8_t xOffset = 0;
  int8_t yOffset = 0;
  int8_t width = 0;
  int8_t height = 0;
  std::vector<uint8_t> bits;   // height rows of ceil(width / 8) bytes
};

// The units every kit font has a glyph for (U+0020 has none: it advances by
// the space width).
std::vector<char16_t> KitUniUnits();
// The glyph of a unit in font 0, 1 or 2; false when the kit gives it none.
// `patterns` gives the drawn pattern whatever the machine has.
bool KitUniGlyphFor(uint32_t seed, int32_t font, char16_t unit, KitUniGlyph* out, bool patterns = false);
// A font file from a set of glyphs by unit.
std::string EncodeUniFont(const std::vector<std::pair<char16_t, KitUniGlyph>>& glyphs);
std::string BuildUniFont(uint32_t seed, int32_t font, bool patterns = false);
// Writes the three files.
bool WriteUniFonts(const std::string& folder, uint32_t seed, bool patterns = false);

}  // namespace datakit
