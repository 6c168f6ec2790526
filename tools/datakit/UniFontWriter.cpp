/*
 * Makes the three font files from one sorted list of units. Each unit gets a glyph rasterised from
 * an outline face or, failing that, a pattern drawn from a seed. The encoder then puts the glyph
 * records behind a table of offsets. A pattern depends on nothing but seed, font and unit, so
 * asking for one glyph gives the same shape as building the whole font.
 */
#include "tools/datakit/UniFontWriter.h"

#include <algorithm>

#include "src/ByteReader.h"
#include "tools/datakit/GlyphRaster.h"
#include "tools/datakit/WriterSeed.h"

namespace datakit {

namespace {

// One entry for each 16-bit value, so any char16_t can index the table unchecked.
constexpr uint32_t kTableEntries = 65536;
// A few ideographs and the ideographic comma and full stop; U+4E0A and
// U+4E0D hold a line end in their low byte, which a text written as UTF-16
// must survive.
constexpr char16_t kCjkUnits[] = {0x3001, 0x3002, 0x4E00, 0x4E0A, 0x4E0D, 0x4E8C, 0x4EBA, 0x65E5, 0x672C, 0x8A9E};

// Runs of units beyond ASCII that the fonts cover: Latin-1 and Latin
// Extended-A, Greek, Cyrillic, the dashes, quotes and ellipsis, the euro.
struct UnitRun {
  char16_t first, last;
};
constexpr UnitRun kRuns[] = {{0x21, 0x7E},     {0xA1, 0x17F},    {0x391, 0x3A9},
                             {0x3B1, 0x3C9},   {0x401, 0x45F},   {0x2010, 0x2026},
                             {0x20AC, 0x20AC}};

// The three fonts' faces and pixel sizes: one-bit hinted shapes whose
// baseline is row 13 of the 18-row line, above the underline on row 14.
struct UniLook {
  KitFace face;
  int32_t size;
};
constexpr UniLook kUniLooks[] = {{KitFace::kSans, 12}, {KitFace::kSans, 13}, {KitFace::kSerif, 13}};
constexpr int32_t kBaselineRow = 13;

// Leaves *out alone on failure, so the caller can fall back to a pattern. Sizes over 127 are
// refused because the record keeps them in signed bytes.
bool RasterUniGlyph(int32_t font, char16_t unit, KitUniGlyph* out) {
  if (font < 0 || font > 2) return false;
  RasterGlyph r;
  if (!RasterGlyphOf(kUniLooks[font].face, kUniLooks[font].size, unit, true, &r)) return false;
  if (r.width <= 0 || r.height <= 0 || r.width > 127 || r.height > 127) return false;
  KitUniGlyph g;
  g.xOffset = int8_t(std::clamp(r.left, 0, 3));
  // Turns a height above the baseline into a row from the line's top: a glyph reaching 9 rows up
  // starts on row 13 - 9 = 4.
  g.yOffset = int8_t(std::clamp(kBaselineRow - r.top, -20, 20));
  g.width = int8_t(r.width);
  g.height = int8_t(r.height);
  // Rows are padded to whole bytes: a width of 9 takes (9 + 7) / 8 = 2.
  const int32_t rowBytes = (g.width + 7) / 8;
  g.bits.assign(size_t(rowBytes) * size_t(g.height), 0);
  // Coverage of 128 or more sets a pixel, leftmost in the high bit: x 10 is bit 0x20 of byte 1.
  for (int32_t y = 0; y < g.height; ++y)
    for (int32_t x = 0; x < g.width; ++x)
      if (r.at(x, y) >= 128) g.bits[size_t(y * rowBytes + x / 8)] |= uint8_t(0x80 >> (x & 7));
  *out = std::move(g);
  return true;
}

const std::vector<char16_t>& UnitList() {
  static const std::vector<char16_t> units = [] {
    std::vector<char16_t> all;
    for (const UnitRun& run : kRuns)
      for (char32_t u = run.first; u <= run.last; ++u) all.push_back(char16_t(u));
    for (char16_t u : kCjkUnits) all.push_back(u);
    // KitUniGlyphFor searches this list by halves and needs it in order, wherever a new run is
    // added.
    std::sort(all.begin(), all.end());
    return all;
  }();
  return units;
}

}  // namespace

std::vector<char16_t> KitUniUnits() { return UnitList(); }

bool KitUniGlyphFor(uint32_t seed, int32_t font, char16_t unit, KitUniGlyph* out, bool patterns) {
  const std::vector<char16_t>& units = UnitList();
  if (!std::binary_search(units.begin(), units.end(), unit)) return false;
  if (!patterns && RasterUniGlyph(font, unit, out)) return true;
  // Units stay below 65537, so no two pairs of font and unit share a generator seed under one kit
  // seed.
  WriterSeed rng(seed * 31 + uint32_t(font) * 65537u + unit);
  const bool cjk = unit >= 0x3000;
  KitUniGlyph g;
  g.xOffset = int8_t(rng.Below(2));
  g.yOffset = int8_t(2 + rng.Below(3));
  g.width = int8_t(cjk ? 12 + font : 3 + int32_t(rng.Below(6)) + font);
  g.height = int8_t(cjk ? 13 : 8 + int32_t(rng.Below(4)));
  const int32_t rowBytes = (g.width + 7) / 8;
  g.bits.assign(size_t(rowBytes) * size_t(g.height), 0);
  // The left column and bottom row are solid, so a pattern fills its stated width and height and
  // is not blank.
  for (int32_t y = 0; y < g.height; ++y)
    for (int32_t x = 0; x < g.width; ++x)
      if (x == 0 || y == g.height - 1 || rng.Chance(40)) g.bits[size_t(y * rowBytes + x / 8)] |= uint8_t(0x80 >> (x & 7));
  *out = g;
  return true;
}

// Offsets count from the start of the file. The first glyph lies at 65536 * 4 = 262144, which
// leaves 0 free to mean no glyph. If a unit comes twice, the table points at the later glyph.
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

std::string BuildUniFont(uint32_t seed, int32_t font, bool patterns) {
  std::vector<std::pair<char16_t, KitUniGlyph>> glyphs;
  for (char16_t u : KitUniUnits()) {
    KitUniGlyph g;
    if (KitUniGlyphFor(seed, font, u, &g, patterns)) glyphs.emplace_back(u, g);
  }
  return EncodeUniFont(glyphs);
}

// Stops at the first file that fails; those written before it stay.
bool WriteUniFonts(const std::string& folder, uint32_t seed, bool patterns) {
  return WriteKitFile(folder, "unifont.mul", BuildUniFont(seed, 0, patterns)) &&
         WriteKitFile(folder, "unifont1.mul", BuildUniFont(seed, 1, patterns)) &&
         WriteKitFile(folder, "unifont2.mul", BuildUniFont(seed, 2, patterns));
}

}  // namespace datakit
