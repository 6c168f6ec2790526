#include "tools/datakit/UniFontWriter.h"

#include "src/ByteReader.h"
#include "tools/datakit/WriterSeed.h"

namespace datakit {

namespace {

constexpr uint32_t kTableEntries = 65536;
// A few ideographs and the ideographic comma and full stop.
constexpr char16_t kCjkUnits[] = {0x3001, 0x3002, 0x4E00, 0x4E8C, 0x4EBA, 0x65E5, 0x672C, 0x8A9E};

}  // namespace

std::vector<char16_t> KitUniUnits() {
  std::vector<char16_t> units;
  for (char16_t u = 0x21; u <= 0x7E; ++u) units.push_back(u);
  for (char16_t u = 0xC0; u <= 0xFF; ++u) units.push_back(u);
  for (char16_t u : kCjkUnits) units.push_back(u);
  return units;
}

bool KitUniGlyphFor(uint32_t seed, int32_t font, char16_t unit, KitUniGlyph* out) {
  bool known = false;
  for (char16_t u : KitUniUnits()) known = known || u == unit;
  if (!known) return false;
  WriterSeed rng(seed * 31 + uint32_t(font) * 65537u + unit);
  const bool cjk = unit >= 0x3000;
  KitUniGlyph g;
  g.xOffset = int8_t(rng.Below(2));
  g.yOffset = int8_t(2 + rng.Below(3));
  g.width = int8_t(cjk ? 12 + font : 3 + int32_t(rng.Below(6)) + font);
  g.height = int8_t(cjk ? 13 : 8 + int32_t(rng.Below(4)));
  const int32_t rowBytes = (g.width + 7) / 8;
  g.bits.assign(size_t(rowBytes) * size_t(g.height), 0);
  for (int32_t y = 0; y < g.height; ++y)
    for (int32_t x = 0; x < g.width; ++x)
      if (x == 0 || y == g.height - 1 || rng.Chance(40)) g.bits[size_t(y * rowBytes + x / 8)] |= uint8_t(0x80 >> (x & 7));
  *out = g;
  return true;
}

std::string EncodeUniFont(const std::vector<std::pair<char16_t, KitUniGlyph>>& glyphs) {
  std::vector<uint32_t> offsets(kTableEntries, 0);
  ByteWriter body;
  const uint32_t tableSize = kTableEntries * 4;
  for (const auto& [unit, g] : glyphs) {
    offsets[unit] = tableSize + uint32_t(body.size());
    body.U8(uint8_t(g.xOffset));
    body.U8(uint8_t(g.yOffset));
    body.U8(uint8_t(g.width));
    body.U8(uint8_t(g.height));
    body.Bytes(g.bits.data(), g.bits.size());
  }
  ByteWriter w;
  for (uint32_t o : offsets) w.U32LE(o);
  w.Bytes(body.bytes().data(), body.size());
  return w.bytes();
}

std::string BuildUniFont(uint32_t seed, int32_t font) {
  std::vector<std::pair<char16_t, KitUniGlyph>> glyphs;
  for (char16_t u : KitUniUnits()) {
    KitUniGlyph g;
    if (KitUniGlyphFor(seed, font, u, &g)) glyphs.emplace_back(u, g);
  }
  return EncodeUniFont(glyphs);
}

bool WriteUniFonts(const std::string& folder, uint32_t seed) {
  return WriteKitFile(folder, "unifont.mul", BuildUniFont(seed, 0)) &&
         WriteKitFile(folder, "unifont1.mul", BuildUniFont(seed, 1)) &&
         WriteKitFile(folder, "unifont2.mul", BuildUniFont(seed, 2));
}

}  // namespace datakit
