// The data kit's "fonts.mul": 25 font slots (one left absent) of 224 glyphs
// for the characters 32 to 255, grey or coloured so that both hue modes
// show, with descents on the letters that hang below the line. The letters
// are real glyphs of a free outline font when the machine has one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// The slot the kit leaves absent (header byte 0).
constexpr int32_t kKitAbsentFont = 20;

struct KitGlyph {
  uint8_t width = 0;
  uint8_t height = 0;
  uint8_t descent = 0;
  std::vector<uint16_t> pixels;   // width * height, row by row, 0 transparent
};

// The glyph of character ch (32 to 255) of a font as the kit writes it: the
// letter rasterised from an outline font, outlined, when the machine has the
// outline library and font; the drawn pattern otherwise.
KitGlyph KitFontGlyph(uint32_t seed, int32_t font, int32_t ch);
// The drawn pattern glyph (what a machine without outline fonts gets).
KitGlyph KitPatternGlyph(uint32_t seed, int32_t font, int32_t ch);
// True when the fonts are rasterised from real letters.
bool KitFontsRasterised();
// The patch file's font body (224 glyph records, no header byte) in real
// letters; empty when the letters cannot be rasterised.
std::string BuildPatchFontGlyphs();
// Header byte, then per character {u8 width, u8 height, u8 descent, pixels}.
std::string EncodeFont(const std::vector<KitGlyph>& glyphs);
// The whole file: 25 slots, kKitAbsentFont written as a lone 0 byte.
// `patterns` writes the drawn patterns whatever the machine has.
std::string BuildFonts(uint32_t seed, bool patterns = false);
bool WriteFonts(const std::string& folder, uint32_t seed, bool patterns = false);

}  // namespace datakit
