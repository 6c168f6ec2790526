// The data kit's "fonts.mul": 25 font slots (one left absent) of 224 glyphs
// for the characters 32 to 255, with grey and coloured strokes so that both
// hue modes show, and descents on the letters that hang below the line.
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

// The glyph of character ch (32 to 255) of a font as the kit writes it.
KitGlyph KitFontGlyph(uint32_t seed, int32_t font, int32_t ch);
// Header byte, then per character {u8 width, u8 height, u8 descent, pixels}.
std::string EncodeFont(const std::vector<KitGlyph>& glyphs);
// The whole file: 25 slots, kKitAbsentFont written as a lone 0 byte.
std::string BuildFonts(uint32_t seed);
bool WriteFonts(const std::string& folder, uint32_t seed);

}  // namespace datakit
