// The Unicode fonts' files, the text state, glyph lookup, measuring,
// wrapping and the colour parsers. The drawers are in UniFont_draw.cpp.
#include "data/UniFont.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/KOReport.h"
#include "app/WideText.h"
#include "data/DataSettings.h"
#include "data/FileManager.h"
#include "data/MMF.h"
#include "data/UniFont_local.h"

namespace {

constexpr uint32_t kGlyphTableEntries = 65536;
constexpr size_t kGlyphHeaderSize = 4;

// The program-wide text state; lives for the program, reset by tests only.
struct TextState {
  // A slot can hold a file that could not be mapped, so FontMapped tests the view as well as the
  // pointer.
  std::unique_ptr<CMMF> files[kUniFontCount];
  bool loaded = false;
  int32_t font = 0;
  uint32_t style = 0;
  // Kept apart from the saved style, because UnicodeSetFont can select a font that the style does
  // not imply.
  int32_t savedFont = 0;
  uint32_t savedStyle = 0;
  int32_t colorCodes = 0;
} g_text;

bool FontMapped(int32_t font) {
  return font >= 0 && font < kUniFontCount && g_text.files[font] && g_text.files[font]->view();
}

// Font 0 is the fallback even when it is not mapped itself; FindGlyph tests again and then finds
// nothing.
int32_t UsableFont(int32_t font) { return FontMapped(font) ? font : 0; }

// One bit of a mask is enough, and the order decides: 0x0006 has bits of both masks and selects
// font 2. Bits are also shared with other attributes, so 0x0100 alone means font 0, bold and
// underlined.
int32_t FontOfStyle(uint32_t style) {
  if (style & kUniStyleFont2) return UsableFont(2);
  if (style & kUniStyleFont0) return 0;
  return UsableFont(1);
}

// Put together byte by byte, so neither the alignment of the offset nor the host's byte order
// matters.
uint32_t U32At(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// ASCII letters only, which is enough for the colour names.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

}  // namespace

namespace unifont {

// LoadUnicodeFont sets the flag even when a file could not be mapped, so a failed mapping is not
// tried again on every glyph.
bool EnsureLoaded() {
  if (!g_text.loaded) LoadUnicodeFont();
  return g_text.loaded;
}

bool FindGlyph(char16_t unit, Glyph* out) {
  *out = Glyph{};
  if (!EnsureLoaded() || !FontMapped(g_text.font)) return false;
  const CMMF& file = *g_text.files[g_text.font];
  const uint8_t* base = file.view();
  const size_t size = file.size();
  const size_t entry = 4 * size_t(unit);
  // A file shorter than the full table is accepted at loading, so each entry is checked against
  // the real size before it is read.
  if (entry + 4 > size) return false;
  const uint32_t offset = U32At(base + entry);
  // The offset is compared with the size before the subtraction, which therefore cannot wrap
  // around; the four header bytes must fit in what is left.
  if (offset == 0 || offset > size || size - offset < kGlyphHeaderSize) return false;
  const uint8_t* g = base + offset;
  // The header bytes are signed: 0x80 and above read as negative, and such a glyph is refused.
  const int32_t width = int8_t(g[2]), height = int8_t(g[3]);
  if (width < 0 || height < 0) return false;
  out->xOffset = int8_t(g[0]);
  out->yOffset = int8_t(g[1]);
  out->width = width;
  // Rows are padded to whole bytes: a width of 9 takes 2 bytes.
  out->rowBytes = (width + 7) / 8;
  // Rows past the file's end are not there.
  const size_t rowsInFile = out->rowBytes ? (size - offset - kGlyphHeaderSize) / size_t(out->rowBytes) : size_t(height);
  // For a glyph of width 0 the row count above is the height itself, which avoids a division by
  // zero.
  out->height = int32_t(std::min<size_t>(size_t(height), rowsInFile));
  // Points into the mapped file, so it is valid only as long as that font stays mapped.
  out->bits = g + kGlyphHeaderSize;
  return true;
}

int32_t StyleCorrection() {
  return (UnicodeGetShadedText() ? -1 : 0) + (UnicodeStyleIsItalic() ? 1 : 0) + (UnicodeStyleIsBold() ? 1 : 0);
}

// A space takes its width without the style correction. A glyph with x offset 1 and width 6
// advances by 1 + 6 + 1 = 8, or 9 when bold. `counted` decides whether a unit without a glyph
// takes room or gives 0.
int32_t Advance(char16_t unit, bool counted) {
  if (unit == u' ') return UnicodeGetSpaceWidth();
  Glyph g;
  if (FindGlyph(unit, &g)) return g.xOffset + g.width + 1 + StyleCorrection();
  return counted ? 1 + StyleCorrection() : 0;
}

// With 8 pixels per unit and a width of 20, "ab cd" wraps after index 1: the lines are {0, 2} and
// {3, 2}, and the space at index 2 belongs to neither. An empty text gives one empty line.
std::vector<Line> BreakLines(const char16_t* text, int32_t width) {
  std::vector<Line> lines;
  const int32_t length = int32_t(std::char_traits<char16_t>::length(text));
  int32_t rest = 0;
  for (;;) {
    const int32_t k = UnicodeFindWrapPoint(text + rest, width);
    if (k == kUniTextFits) {
      lines.push_back(Line{rest, length - rest});
      return lines;
    }
    lines.push_back(Line{rest, k + 1});
    // A wrap point of -1 gives an empty line and leaves `next` on the line break, which the test
    // below steps over; without that step the loop would not advance.
    int32_t next = rest + k + 1;
    const char16_t after = text[next];
    // One separator is dropped per line, so a second line break straight after it makes an empty
    // line.
    if (after == u' ' || after == u'\n' || after == u'\r') ++next;
    rest = next;
  }
}

}  // namespace unifont

using namespace unifont;

void LoadUnicodeFont() {
  for (int32_t i = 0; i < kUniFontCount; ++i) {
    char name[32];
    if (i == 0)
      snprintf(name, sizeof name, "unifont.mul");
    else
      snprintf(name, sizeof name, "unifont%d.mul", i);
    const std::string path = DataHDPath(name);
    // Opened just to learn whether the file exists: a missing file is fatal, while one that cannot
    // be mapped costs only its glyphs.
    KOFile* probe = FileManager::open(name, "rb");
    if (!probe) KOReport::fatal("LoadUnicodeFont(): cannot open file '%s'.\n", path.c_str());
    FileManager::close(probe);
    auto file = std::make_unique<CMMF>(path.c_str());
    if (!file->Open(false))
      KOReport::error("LoadUnicodeFont(): cannot map file '%s'; font %d has no glyphs.\n", path.c_str(), i);
    else if (file->size() < kGlyphTableEntries * 4)
      KOReport::warning("LoadUnicodeFont(): '%s' holds %zu bytes, less than its %u-byte glyph table; the units past "
                        "its end have no glyph.\n",
                        path.c_str(), file->size(), unsigned(kGlyphTableEntries * 4));
    g_text.files[i] = std::move(file);
  }
  g_text.loaded = true;
  // Loading again may leave the selected font unmapped, so the selection is checked once more.
  g_text.font = UsableFont(g_text.font);
}

bool UnicodeFontLoaded() { return g_text.loaded; }

int32_t UnicodeGetFont() { return g_text.font; }
// Which fonts exist decides the selection, so the setters map the files.
void UnicodeSetFont(int32_t font) {
  EnsureLoaded();
  g_text.font = UsableFont(font);
}

void UnicodeSetStyle(uint32_t style) {
  EnsureLoaded();
  // There is one saved level: a second call before the restore overwrites it, and the restore then
  // returns to the first call's style.
  g_text.savedFont = g_text.font;
  g_text.savedStyle = g_text.style;
  g_text.style = style;
  g_text.font = FontOfStyle(style);
}

void UnicodeRestoreStyle() {
  EnsureLoaded();
  g_text.font = UsableFont(g_text.savedFont);
  g_text.style = g_text.savedStyle;
}

uint32_t UnicodeGetStyle() { return g_text.style; }
bool UnicodeStyleIsItalic() { return (g_text.style & kUniStyleItalic) != 0; }
bool UnicodeStyleIsBold() { return (g_text.style & kUniStyleBold) != 0; }
bool UnicodeStyleIsUnderline() { return (g_text.style & kUniStyleUnderline) != 0; }
bool UnicodeStyleTestBit14() { return (g_text.style & kUniStyleBit14) != 0; }
bool UnicodeStyleTestBit15() { return (g_text.style & kUniStyleBit15) != 0; }
bool UnicodeGetShadedFonts() { return UnicodeGetShadedText(); }
void UnicodeSetColorCodes(int32_t on) { g_text.colorCodes = on; }
int32_t UnicodeGetColorCodes() { return g_text.colorCodes; }

const uint8_t* UnicodeGetGlyph(char16_t unit, int32_t* xOffset, int32_t* yOffset, int32_t* width, int32_t* height) {
  Glyph g;
  // A space is never looked up, so it gives no bits even if the font file has a glyph for it.
  const bool found = unit != u' ' && FindGlyph(unit, &g);
  if (xOffset) *xOffset = g.xOffset;
  if (yOffset) *yOffset = g.yOffset;
  if (width) *width = unit == u' ' ? UnicodeGetSpaceWidth() : g.width;
  if (height) *height = g.height;
  return found ? g.bits : nullptr;
}

bool UnicodeHasGlyph(char16_t unit) {
  Glyph g;
  return unit == u' ' || FindGlyph(unit, &g);
}

int32_t UnicodeCharAdvance(char16_t unit) { return Advance(unit, true); }

int32_t UnicodeStringWidth(const char16_t* text) {
  int32_t w = 0;
  for (const char16_t* p = text; p && *p; ++p) w += Advance(*p, true);
  return w;
}

int32_t UnicodeStringWidthN(int32_t count, const char16_t* text) {
  int32_t w = 0;
  for (int32_t i = 0; text && i < count && text[i]; ++i) w += Advance(text[i], true);
  return w;
}

int32_t UnicodeCharsInWidth(const char16_t* text, int32_t width) {
  int32_t count = 0, remaining = width;
  for (; text && text[count]; ++count) {
    const int32_t a = Advance(text[count], true);
    // A unit that would fill the width exactly is left out: three units of 10 in a width of 30
    // give 2.
    if (a >= remaining) break;
    remaining -= a;
  }
  return count;
}

std::u16string UnicodeCropWithDots(const char16_t* text, int32_t width) {
  if (!text) return std::u16string();
  // With six units of 10, dots of 9 and a width of 50, the text is too wide at 60; five units and
  // the dots make 59, four make 49, so 4 are kept. When not even one unit fits, the result is the
  // dots alone.
  const int32_t kept = UnicodeUnitsBeforeDots(text, width, UnicodeStringWidth(u"..."),
                                              [](char16_t unit) { return Advance(unit, true); });
  if (kept < 0) return text;
  return std::u16string(text, size_t(kept)) + u"...";
}

void UnicodeCalcInfo(const char16_t* text, int32_t* width, int32_t* height, int32_t* baseline) {
  if (baseline) *baseline = 0;
  if (!text) {
    KOReport::error("UnicodeCalcInfo: text == 0. code may have crashed. setting width to 0.\n");
    if (width) *width = 0;
    if (height) *height = 0;
    return;
  }
  int32_t w = 0;
  for (const char16_t* p = text; *p; ++p) w += Advance(*p, false);
  if (width) *width = w;
  if (height) *height = kUniLineHeight;
}

int32_t UnicodeFindWrapPoint(const char16_t* text, int32_t width) {
  if (!text) return kUniTextFits;
  int32_t sum = 0, brk = -1;
  for (int32_t j = 0; text[j]; ++j) {
    const char16_t u = text[j];
    sum += Advance(u, true);
    // The break falls before unit j, so the line ends at j - 1. It is noted before the width test,
    // so a space that itself overflows still ends the line at the word before it.
    if (j >= 2 && (u == u' ' || CanBreakBetween(text[j - 1], u))) brk = j - 1;
    // Tested before the width, so a line break ends the line even when the sum is already too
    // large.
    if (u == u'\n' || u == u'\r') return j - 1;
    // Without a noted break the word is cut before the unit that overflows. If that is the first
    // unit, the text counts as fitting; a -1 here would keep BreakLines at the same place forever.
    if (sum > width) return brk >= 0 ? brk : (j > 0 ? j - 1 : kUniTextFits);
  }
  return kUniTextFits;
}

void UnicodeCalcInfoWrap(const char16_t* text, int32_t width, int32_t* maxWidth, int32_t* height, int32_t* baseline) {
  if (baseline) *baseline = 0;
  if (!text) {
    KOReport::error("UnicodeCalcInfo: text == 0. code may have crashed. setting width to 0.\n");
    if (maxWidth) *maxWidth = 0;
    if (height) *height = 0;
    return;
  }
  int32_t widest = 0;
  const std::vector<Line> lines = BreakLines(text, width);
  for (const Line& line : lines) {
    int32_t w = 0;
    // Units without a glyph give 0 here, as in UnicodeCalcInfo, although they took room when the
    // lines were broken.
    for (int32_t i = 0; i < line.length; ++i) w += Advance(text[line.start + i], false);
    widest = std::max(widest, w);
  }
  if (maxWidth) *maxWidth = widest;
  if (height) *height = kUniLineHeight * int32_t(lines.size());
}

void UnicodeGetStringWrapEndXY(int32_t position, const char16_t* text, int32_t width, int32_t* x, int32_t* y) {
  if (x) *x = 0;
  if (y) *y = 0;
  if (!text) {
    KOReport::error("UnicodeCalcInfo: text == 0. code may have crashed. setting width to 0.\n");
    return;
  }
  const std::vector<Line> lines = BreakLines(text, width);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const bool last = i + 1 == lines.size();
    // A position where the next line starts belongs to that line; the last line takes everything
    // from its start on, and the clamp below holds x at its end.
    if (position >= line.start && (last || position < line.start + line.length)) {
      if (x) *x = UnicodeStringWidthN(std::min(position - line.start, line.length), text + line.start);
      if (y) *y = kUniLineHeight * int32_t(i);
      return;
    }
  }
}

// Tries each beginning from the longest down and wraps it anew, since a shorter text can break
// differently. The y compared is the top of the last line: a maxY of 20 admits lines at 0 and 18,
// but not at 36.
int32_t UnicodeTruncateToFit(const char16_t* text, int32_t width, int32_t maxX, int32_t maxY) {
  if (!text) return 0;
  const std::u16string whole = text;
  for (int32_t length = int32_t(whole.size()); length > 0; --length) {
    const std::u16string part = whole.substr(0, size_t(length));
    int32_t x = 0, y = 0;
    UnicodeGetStringWrapEndXY(length, part.c_str(), width, &x, &y);
    if (x <= maxX && y <= maxY) return length;
  }
  return 0;
}

int32_t UnicodeColorFromName(const char16_t* name) {
  struct Named {
    const char* name;
    int32_t colour;
  };
  // Searched in this order; the first entry the name begins with wins.
  static constexpr Named kNames[] = {
      {"BLACK", 0x0001},      {"RED", 0x7C00},        {"LIME", 0x03E0},      {"BLUE", 0x001F},
      {"YELLOW", 0x7FE0},     {"MAGENTA", 0x7C1F},    {"FUCHSIA", 0x7C1F},   {"CYAN", 0x03FF},
      {"AQUA", 0x03FF},       {"WHITE", 0x7BDE},      {"DARKRED", 0x3C00},   {"MAROON", 0x3C00},
      {"GREEN", 0x01E0},      {"DARKGREEN", 0x0168},  {"DARKBLUE", 0x000F},  {"NAVY", 0x000F},
      {"DARKYELLOW", 0x3DE0}, {"OLIVE", 0x3DE0},      {"DARKMAGENTA", 0x3C0F}, {"PURPLE", 0x3C0F},
      {"DARKCYAN", 0x01EF},   {"TEAL", 0x01EF},       {"GRAY", 0x3DEF},      {"GREY", 0x3DEF},
  };
  if (!name) return -1;
  for (const Named& n : kNames) {
    size_t i = 0;
    while (n.name[i] && name[i] && Upper(name[i]) == char16_t(n.name[i])) ++i;
    // The whole entry was matched, so "Lime green" gives LIME, while a name that stops short, such
    // as "DAR", matches nothing.
    if (!n.name[i]) return n.colour;
  }
  return -1;
}

int32_t UnicodeColorFromValue(const char16_t* value) {
  if (!value) return -1;
  if (value[0] == u'#') {
    const uint32_t rgb = uint32_t(WideHexToInt(value + 1));
    // Each channel keeps its top 5 bits: 0xFF8000 gives 31 << 10 | 16 << 5 | 0 = 0x7E00.
    return int32_t((((rgb >> 16) & 0xFF) >> 3) << 10 | (((rgb >> 8) & 0xFF) >> 3) << 5 | ((rgb & 0xFF) >> 3));
  }
  if (value[0] >= u'0' && value[0] <= u'9') return WideToInt(value);
  return -1;
}

void UnicodeFontResetForTests() {
  for (auto& f : g_text.files) f.reset();
  // Clears `loaded` too, so the next glyph lookup maps the files again; glyph pointers handed out
  // earlier are no longer valid.
  g_text = TextState{};
}
