// The font slots, loading, patches and the glyph drawer. The measuring,
// wrapping and string drawers are in FontManager_text.cpp.
#include "data/FontManager.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "data/FileManager.h"
#include "data/FileBytes.h"
#include "data/HueManager.h"
#include "render/GraphicManager.h"
#include "render/Spans.h"
#include "src/ByteReader.h"

namespace {

constexpr const char* kFontFile = "fonts.mul";
constexpr size_t kGlyphRecordHeader = 3;
// These fonts hue only their grey pixels, so their coloured strokes survive.
constexpr int32_t kGreyHuedFonts[] = {0, 1, 2, 3, 7};

std::unique_ptr<CFont> g_fonts[kFontCount];

// The file's bytes, kept from the start until every font has its pixels. The
// start reads each glyph's size and checks every record; a font's pixels
// are copied out the first time the font is asked for, since a start shows
// few of the fonts and copying them all was a good part of its time. The
// installed file is mapped rather than read: the start touches only the
// glyph headers, and a copy of the whole file cost a fresh page per 4 KB.
FileBytes g_fontFile;
// Where each font's first glyph record starts in the file, and how many of
// its records are whole; glyphs from there on stay empty. Null once the
// font has its pixels (or has none to get).
struct PendingFont {
  size_t offset = 0;
  int32_t glyphs = 0;
};
std::optional<PendingFont> g_pending[kFontCount];

// Reads the glyph sizes of every font of the file and checks its records.
void IndexFonts(FileBytes file);

void ForgetFontFile() {
  for (auto& p : g_pending) p.reset();
  g_fontFile = FileBytes();
}

// Copies the pixels of a font read at start-up, once.
void FillPixels(int32_t slot) {
  std::optional<PendingFont>& pending = g_pending[slot];
  if (!pending) return;
  CFont& font = *g_fonts[slot];
  ByteReader r(g_fontFile.data(), g_fontFile.size());
  r.skip(pending->offset);
  for (int32_t i = 0; i < pending->glyphs; ++i) {
    r.skip(kGlyphRecordHeader);
    CFont::Glyph& g = font.glyphs[i];
    g.pixels.resize(size_t(g.width) * g.height);
    r.ReadU16LEArray(g.pixels.data(), g.pixels.size());
  }
  pending.reset();
  if (std::none_of(std::begin(g_pending), std::end(g_pending), [](const auto& p) { return p.has_value(); }))
    ForgetFontFile();
}

uint16_t To565(uint16_t p) { return uint16_t(((p & 0x7FE0) << 1) | (p & 0x1F)); }

// Each channel lowered by u, none below 1.
uint16_t Shade(uint16_t p, uint32_t u) {
  auto lower = [u](uint32_t c) { return c > u + 1 ? c - u : 1u; };
  return uint16_t((lower(RedOf(p)) << 10) | (lower(GreenOf(p)) << 5) | lower(BlueOf(p)));
}

bool ShadedFonts() { return g_Config.shadedFonts != 0; }

}  // namespace

CFont::CFont() { KOReport::message("CFont::CFont(): begin.\n"); }

CFont::~CFont() { KOReport::message("CFont::~CFont()\n"); }

int32_t CFont::GlyphWidth(int32_t ch) const {
  return ch >= kFirstFontChar && ch <= kLastFontChar ? glyphs[ch - kFirstFontChar].width : 0;
}

int32_t CFont::DrawGlyph(int32_t x, int32_t baseline, int32_t hue, int32_t ch, uint16_t* destination,
                         int32_t pitch, const ScreenRect& clip) const {
  const int32_t width = GlyphWidth(ch);
  if (width == 0 || !destination || x < clip.left || x + width - 1 >= clip.right) return 0;
  const Glyph& g = glyphs[ch - kFirstFontChar];
  const int32_t top = baseline + descents[ch - kFirstFontChar] - g.height + 1;
  const int32_t firstRow = std::max(0, clip.top - top);
  const int32_t endRow = std::min<int32_t>(g.height, clip.bottom - top);
  // The hue table's one accessor: a number outside 1..3000 is no hue.
  const uint16_t* ramp = hue ? HueManager::GetHueColours(uint32_t(hue)) : nullptr;
  if (!ShadedFonts()) {
    SpanRoutine span = SpanCopyTransparent;
    if (ramp) {
      CurrentSpanHue = hue - 1;
      span = hueMode == 0 ? SpanHue : SpanPartialHue;
    }
    for (int32_t r = firstRow; r < endRow; ++r)
      span(destination + int64_t(top + r) * pitch + x, g.pixels.data() + size_t(r) * width, width);
    return width;
  }
  // Shading darkens row by row from the first row drawn; hued after.
  const bool is565 = Use565();
  for (int32_t r = firstRow; r < endRow; ++r) {
    const uint32_t u = uint32_t(r - firstRow + 1) / 2;
    const uint16_t* source = g.pixels.data() + size_t(r) * width;
    uint16_t* out = destination + int64_t(top + r) * pitch + x;
    for (int32_t i = 0; i < width; ++i) {
      if (!source[i]) continue;
      uint16_t p = Shade(source[i], u);
      if (ramp && (hueMode == 0 || IsGreyPixel(p))) p = ramp[RedOf(p)];
      out[i] = is565 ? To565(p) : p;
    }
  }
  return width;
}

void FontManager::startup() {
  KOReport::message("FontManager::startup: starting...\n");
  for (auto& f : g_fonts) f.reset();
  ForgetFontFile();
  // The patch file is read after start-up; its fonts replace whole slots.
  SetFontPatchHook(ApplyPatch);
  LoadFonts();
  for (int32_t font : kGreyHuedFonts)
    if (g_fonts[font]) g_fonts[font]->hueMode = 1;
  KOReport::message("FontManager::startup: started.\n");
}

void FontManager::shutdown() {
  KOReport::message("FontManager::shutdown: stopping...\n");
  for (auto& f : g_fonts) f.reset();
  ForgetFontFile();
  KOReport::message("FontManager::shutdown: stopped.\n");
}

void FontManager::LoadFonts() {
  KOFile* file = FileManager::open(kFontFile, "rb");
  if (!file) KOReport::fatal("FontManager::LoadFonts: cannot open '%s'.\n", kFontFile);
  FileBytes bytes = FileBytes::Of(file);
  FileManager::close(file);
  IndexFonts(std::move(bytes));
}

void FontManager::LoadFontsFrom(const uint8_t* bytes, size_t size) {
  IndexFonts(FileBytes::Copy(bytes, size));
}

namespace {

void IndexFonts(FileBytes file) {
  // The fonts of an earlier file get their pixels before its bytes go.
  for (int32_t slot = 0; slot < kFontCount; ++slot) FillPixels(slot);
  ForgetFontFile();
  g_fontFile = std::move(file);
  const uint8_t* bytes = g_fontFile.data();
  const size_t size = g_fontFile.size();
  ByteReader r(bytes, size);
  for (int32_t slot = 0; slot < kFontCount && !r.atEnd(); ++slot) {
    if (r.ReadU8() == 0) continue;
    auto font = std::make_unique<CFont>();
    g_pending[slot] = PendingFont{r.position(), 0};
    for (int32_t i = 0; i < kFontGlyphs; ++i) {
      const size_t at = r.position();
      const uint8_t width = r.ReadU8(), height = r.ReadU8(), descent = r.ReadU8();
      const size_t pixels = size_t(width) * height;
      if (!r.ok() || r.remaining() < 2 * pixels) {
        // The rest of the font keeps empty glyphs; nothing after it is read.
        KOReport::error("FontManager::LoadFonts: %s: font %d, character %d at byte %zu: expected a %zu-byte glyph "
                        "record, found %zu bytes; the file ends here.\n",
                        kFontFile, slot, i + kFirstFontChar, at, kGlyphRecordHeader + 2 * pixels,
                        size - std::min(size, at));
        g_fonts[slot] = std::move(font);
        return;
      }
      CFont::Glyph& g = font->glyphs[i];
      g.width = width;
      g.height = height;
      r.skip(2 * pixels);
      font->descents[i] = descent;
      g_pending[slot]->glyphs = i + 1;
    }
    g_fonts[slot] = std::move(font);
  }
}

}  // namespace

void FontManager::ApplyPatch(const FontPatch& patch) {
  if (patch.font < 0 || patch.font >= kFontCount) {
    KOReport::warning("FontManager: the patch file's font %d is outside fonts 0 to %d; ignored.\n", patch.font,
                      kFontCount - 1);
    return;
  }
  g_fonts[patch.font].reset();
  g_pending[patch.font].reset();
  auto font = std::make_unique<CFont>();
  const size_t glyphs = std::min<size_t>(patch.glyphs.size(), kFontGlyphs);
  for (size_t i = 0; i < glyphs; ++i) {
    const FontPatch::Glyph& in = patch.glyphs[i];
    CFont::Glyph& g = font->glyphs[i];
    g.width = in.width;
    g.height = in.height;
    // A glyph is exactly width x height pixels, whatever the patch carried.
    g.pixels = in.pixels;
    g.pixels.resize(size_t(in.width) * in.height);
    font->descents[i] = in.header;
  }
  g_fonts[patch.font] = std::move(font);
}

bool FontManager::HasFont(int32_t font) { return font >= 0 && font < kFontCount && g_fonts[font]; }

const CFont* FontManager::GetFont(int32_t font) {
  if (!HasFont(font)) return nullptr;
  FillPixels(font);
  return g_fonts[font].get();
}

bool FontManager::HasGlyph(int32_t font, int32_t ch) { return GetGlyphWidth(font, ch) != 0; }

int32_t FontManager::GetGlyphWidth(int32_t font, int32_t ch) {
  const CFont* f = GetFont(font);
  return f ? f->GlyphWidth(ch) : 0;
}

void FontManager::ResetForTests() {
  for (auto& f : g_fonts) f.reset();
  ForgetFontFile();
}
