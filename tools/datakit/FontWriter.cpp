#include "tools/datakit/FontWriter.h"

#include <cstring>

#include "src/ByteReader.h"
#include "tools/datakit/WriterSeed.h"

namespace datakit {

namespace {

constexpr int32_t kFonts = 25;
constexpr int32_t kFirstChar = 32, kLastChar = 255;

}  // namespace

KitGlyph KitFontGlyph(uint32_t seed, int32_t font, int32_t ch) {
  KitGlyph g;
  g.height = uint8_t(8 + (font + int32_t(seed)) % 5);
  if (ch == ' ') {
    g.width = 4;
    g.pixels.assign(size_t(g.width) * g.height, 0);
    return g;
  }
  g.width = uint8_t(3 + (ch * 7 + font) % 6);
  g.descent = ch < 128 && strchr("gjpqy,;", ch) ? 2 : 0;
  g.pixels.assign(size_t(g.width) * g.height, 0);
  const uint16_t colour = uint16_t(((ch & 31) << 10) | (((ch + font) * 3 & 31) << 5) | 12 | 1);
  // The last column stays empty: it spaces the glyphs.
  for (int32_t y = 0; y < g.height; ++y)
    for (int32_t x = 0; x + 1 < g.width; ++x) {
      if ((x + y + ch) % 3 == 0) continue;
      const uint16_t grey = uint16_t(((20 + y) & 31) * 0x421);
      g.pixels[size_t(y) * g.width + size_t(x)] = y % 2 ? colour : grey;
    }
  return g;
}

std::string EncodeFont(const std::vector<KitGlyph>& glyphs) {
  ByteWriter w;
  w.U8(1);
  for (const KitGlyph& g : glyphs) {
    w.U8(g.width);
    w.U8(g.height);
    w.U8(g.descent);
    for (uint16_t p : g.pixels) w.U16LE(p);
  }
  return w.bytes();
}

std::string BuildFonts(uint32_t seed) {
  std::string out;
  for (int32_t font = 0; font < kFonts; ++font) {
    if (font == kKitAbsentFont) {
      out.push_back('\0');
      continue;
    }
    std::vector<KitGlyph> glyphs;
    for (int32_t ch = kFirstChar; ch <= kLastChar; ++ch) glyphs.push_back(KitFontGlyph(seed, font, ch));
    out += EncodeFont(glyphs);
  }
  return out;
}

bool WriteFonts(const std::string& folder, uint32_t seed) {
  return WriteKitFile(folder, "fonts.mul", BuildFonts(seed));
}

}  // namespace datakit
