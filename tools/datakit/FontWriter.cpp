#include "tools/datakit/FontWriter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

#include "src/ByteReader.h"
#include "tools/datakit/DataKit.h"
#include "tools/datakit/GlyphRaster.h"
#include "tools/datakit/WriterSeed.h"

namespace datakit {

namespace {

constexpr int32_t kFonts = 25;
constexpr int32_t kFirstChar = 32, kLastChar = 255;

// How each font's letters look: face, pixel size and fill colour. The fonts
// whose hue recolours only grey pixels (0 to 3 and 7) are grey so that a hue
// reaches them; the others carry a colour whose red channel is high, since a
// hue picks its ramp colour by the red channel. Every letter has a dark
// one-pixel outline so that it reads on any background. A compact font's
// line is as tall as its letters' ink rather than the face's full line, so
// that small fixed text areas (the message box's 33 rows) hold three lines.
// Font 8 is the spellbook's line of syllables, which the book starts twice
// the font-6 line height below the spell's name: at 12 pixels its capitals
// stand above the rule under the spell's icon.
// Its letters are the plain face narrowed (`width`, the pixel width asked
// of the face; 0 for square), which keeps their shapes where a condensed
// face hinted that small merges strokes, and leaves room for the column
// that parts each letter from the next. Font 1 is that compact font: its
// line keeps two rows below the baseline (`deepest`), which hold the
// descenders' ink; the face's faint third row is cut, so that its capitals
// stand eight rows tall in an eleven-row line, and three lines still fill
// the message box's 33 rows.
struct FontLook {
  KitFace face;
  int32_t size;
  uint16_t fill;
  bool compact = false;
  int32_t width = 0;
  int32_t deepest = 0;
};
const FontLook kLooks[kFonts] = {
    {KitFace::kSansBold, 12, Rgb(29, 29, 29)},  {KitFace::kSans, 11, Rgb(29, 29, 29), true, 7, 2},
    {KitFace::kSansBold, 13, Rgb(29, 29, 29)},  {KitFace::kSans, 11, Rgb(29, 29, 29)},
    {KitFace::kSerif, 13, Rgb(31, 27, 12)},     {KitFace::kSerifBold, 14, Rgb(31, 24, 8)},
    {KitFace::kSans, 10, Rgb(30, 30, 26)},      {KitFace::kSansBold, 12, Rgb(29, 29, 29)},
    {KitFace::kSerifBold, 12, Rgb(31, 26, 10)}, {KitFace::kSans, 12, Rgb(28, 30, 31)},
    {KitFace::kSansBold, 11, Rgb(31, 29, 20)},  {KitFace::kSerif, 12, Rgb(30, 30, 28)},
    {KitFace::kMono, 12, Rgb(28, 31, 28)},      {KitFace::kSans, 13, Rgb(31, 28, 22)},
    {KitFace::kSerifBold, 12, Rgb(31, 26, 18)}, {KitFace::kSansBold, 14, Rgb(30, 30, 31)},
    {KitFace::kSerif, 14, Rgb(31, 30, 24)},     {KitFace::kSans, 14, Rgb(29, 30, 31)},
    {KitFace::kSansBold, 10, Rgb(31, 31, 26)},  {KitFace::kSerif, 11, Rgb(31, 28, 26)},
    {KitFace::kSans, 12, Rgb(29, 29, 29)},      {KitFace::kMono, 11, Rgb(30, 30, 30)},
    {KitFace::kSerifBold, 13, Rgb(31, 27, 14)}, {KitFace::kSansBold, 15, Rgb(31, 30, 28)},
    {KitFace::kSans, 16, Rgb(30, 30, 30)},
};
// The outline is not grey and has no red, so that neither hue mode makes it
// bright: a hue leaves it alone (mode 1) or gives it its darkest colour, 0
// (mode 0).
constexpr uint16_t kOutline = Rgb(0, 0, 1);

// The colour between the outline and the fill for a coverage of 0..255.
uint16_t Shade(uint16_t fill, uint32_t coverage) {
  auto mix = [&](int shift) {
    const uint32_t a = (kOutline >> shift) & 31, b = (fill >> shift) & 31;
    return a + (b - a) * coverage / 255;
  };
  return Rgb(mix(10), mix(5), mix(0));
}

// The code point a character of the 8-bit fonts shows: Latin-1, with the
// range 128..159 read as the Windows Western code page (its five unused
// codes shown as a question mark).
char32_t CodeOf(int32_t ch) {
  static const char16_t kWestern[32] = {0x20AC, '?',    0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, '?',    0x017D, '?',
                                        '?',    0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, '?',    0x017E, 0x0178};
  return ch >= 128 && ch < 160 ? char32_t(kWestern[ch - 128]) : char32_t(ch);
}

// The rows above and below the baseline a font's glyphs take: the face's
// own line, or for a compact font the highest and lowest ink of its plain
// (ASCII) characters.
bool LineMetrics(const FontLook& look, int32_t* ascent, int32_t* descent) {
  if (!look.compact) return RasterMetrics(look.face, look.size, ascent, descent);
  static std::map<std::tuple<KitFace, int32_t, int32_t>, std::pair<int32_t, int32_t>> measured;
  const auto key = std::make_tuple(look.face, look.size, look.width);
  auto found = measured.find(key);
  if (found == measured.end()) {
    int32_t up = 0, down = 0;
    for (int32_t ch = kFirstChar; ch < 127; ++ch) {
      RasterGlyph r;
      if (!RasterGlyphOf(look.face, look.size, CodeOf(ch), true, &r, look.width)) continue;
      up = std::max(up, r.top);
      down = std::max(down, r.height - r.top);
    }
    if (up == 0) return false;
    found = measured.emplace(key, std::make_pair(up, down)).first;
  }
  *ascent = found->second.first;
  *descent = look.deepest > 0 ? std::min(found->second.second, look.deepest) : found->second.second;
  return true;
}

bool RasterFontGlyph(const FontLook& look, int32_t ch, KitGlyph* out) {
  int32_t ascent = 0, descent = 0;
  if (!LineMetrics(look, &ascent, &descent)) return false;
  // A compact font is hinted to whole pixels, which keeps small letters
  // sharp. Its digits keep the face's own width: narrowed, they lose their
  // curves (a 2 reads as a 3), and a number is what a field of it shows.
  const int32_t narrowed = ch >= '0' && ch <= '9' ? 0 : look.width;
  RasterGlyph r;
  if (!RasterGlyphOf(look.face, look.size, CodeOf(ch), look.compact, &r, narrowed) &&
      !RasterGlyphOf(look.face, look.size, U'?', look.compact, &r, narrowed))
    return false;
  // A letter taller or deeper than the line (an accented capital) keeps its
  // ink: its glyph grows, and only a line holding it is taller. A line with
  // a fixed depth cuts below it instead.
  ascent = std::max(ascent, r.top);
  if (look.deepest == 0) descent = std::max(descent, r.height - r.top);
  // One outline pixel on every side. A compact font has none: its letters
  // cast a one-pixel shadow to the right, into a column the glyph always
  // keeps so that no letter touches the next, and below, into the rows they
  // leave free, which gives a light letter an edge on a light window. A
  // glyph reaching left of its pen position is moved right so that nothing
  // is lost.
  const int32_t pad = look.compact ? 0 : 1;
  const int32_t shift = std::max(0, -r.left);
  const int32_t inkWidth = shift + r.left + r.width + (look.compact ? 1 : 0);
  const int32_t width = std::max(r.advance, inkWidth) + 2 * pad;
  const int32_t height = ascent + descent + 2 * pad;
  if (width > 255 || height > 255) return false;
  KitGlyph g;
  g.width = uint8_t(width);
  g.height = uint8_t(height);
  g.descent = uint8_t(descent + pad);
  g.pixels.assign(size_t(width) * size_t(height), 0);
  std::vector<uint8_t> ink(g.pixels.size(), 0);
  for (int32_t y = 0; y < r.height; ++y)
    for (int32_t x = 0; x < r.width; ++x) {
      const int32_t gx = pad + shift + r.left + x, gy = pad + ascent - r.top + y;
      if (gx < 0 || gy < 0 || gx >= width || gy >= height) continue;
      ink[size_t(gy) * size_t(width) + size_t(gx)] = r.at(x, y);
    }
  constexpr uint8_t kInk = 90;
  auto inked = [&](int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < width && y < height && ink[size_t(y) * size_t(width) + size_t(x)] >= kInk;
  };
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = size_t(y) * size_t(width) + size_t(x);
      if (ink[at] >= kInk) {
        g.pixels[at] = Shade(look.fill, std::min(255u, uint32_t(ink[at]) * 3 / 2));
        continue;
      }
      bool edge = false;
      if (look.compact)
        edge = inked(x - 1, y - 1) || inked(x - 1, y) || inked(x, y - 1);
      else
        for (int32_t dy = -1; dy <= 1 && !edge; ++dy)
          for (int32_t dx = -1; dx <= 1 && !edge; ++dx) edge = inked(x + dx, y + dy);
      if (edge) g.pixels[at] = kOutline;
    }
  *out = std::move(g);
  return true;
}

}  // namespace

bool KitFontsRasterised() { return RasterAvailable(kLooks[0].face); }

KitGlyph KitFontGlyph(uint32_t seed, int32_t font, int32_t ch) {
  KitGlyph real;
  if (font >= 0 && font < kFonts && RasterFontGlyph(kLooks[font], ch, &real)) return real;
  return KitPatternGlyph(seed, font, ch);
}

std::string BuildPatchFontGlyphs() {
  // The patch file's font replaces font 1: its letters, compact like them
  // so that the message box still holds its lines, in a cream colour of
  // its own.
  FontLook look = kLooks[1];
  look.fill = Rgb(31, 30, 25);
  ByteWriter w;
  for (int32_t ch = kFirstChar; ch <= kLastChar; ++ch) {
    KitGlyph g;
    if (!RasterFontGlyph(look, ch, &g)) return {};
    w.U8(g.width);
    w.U8(g.height);
    w.U8(g.descent);
    for (uint16_t p : g.pixels) w.U16LE(p);
  }
  return w.bytes();
}

KitGlyph KitPatternGlyph(uint32_t seed, int32_t font, int32_t ch) {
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

std::string BuildFonts(uint32_t seed, bool patterns) {
  std::string out;
  for (int32_t font = 0; font < kFonts; ++font) {
    if (font == kKitAbsentFont) {
      out.push_back('\0');
      continue;
    }
    std::vector<KitGlyph> glyphs;
    for (int32_t ch = kFirstChar; ch <= kLastChar; ++ch) glyphs.push_back(patterns ? KitPatternGlyph(seed, font, ch) : KitFontGlyph(seed, font, ch));
    out += EncodeFont(glyphs);
  }
  return out;
}

bool WriteFonts(const std::string& folder, uint32_t seed, bool patterns) {
  return WriteKitFile(folder, "fonts.mul", BuildFonts(seed, patterns));
}

}  // namespace datakit
