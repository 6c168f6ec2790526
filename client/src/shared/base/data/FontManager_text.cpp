// Measuring, line breaking and the string drawers of the 8-bit fonts.
//
// Line breaking, applied to the remaining text R at width W: walk R adding
// glyph widths; a space at index i > 1 makes i - 1 the last break; the first
// index at which the sum exceeds W overflows. The line ends at the last
// break, else before the overflowing character; when even the first
// character is wider than W, R is one line whole. One space after the line
// is dropped, and with an indent n the rest starts with n spaces that are no
// break points. A line that would hold nothing but its indent ends the
// breaking instead (the rest is one line), so a width narrower than the
// indent cannot make lines without end.
#include <algorithm>
#include <cstring>

#include "app/KOReport.h"
#include "data/FontManager.h"
#include "platform/platform.h"

namespace {

int32_t Code(char c) { return uint8_t(c); }

// The text cut to the operations' limit, with the OVERFLOW report.
std::string LimitedText(const char* text, const char* who) {
  const size_t length = strlen(text);
  if (length > size_t(kFontTextLimit))
    KOReport::warning("%s - OVERFLOW: msg is %d bytes\n", who, int(length + 1));
  return std::string(text, std::min(length, size_t(kFontTextLimit)));
}

// The font of a drawing call that shows a missing font in a box (the
// program goes on).
const CFont* FontOrBox(int32_t font) {
  const CFont* f = FontManager::GetFont(font);
  if (!f) plat::MessageBox("Missing Font!", "Error");
  return f;
}

// Draws characters from x on the baseline until one draws nothing.
void DrawRun(const CFont& f, int32_t x, int32_t baseline, int32_t hue, const std::string& text, uint16_t* destination,
             int32_t pitch, const ScreenRect& clip) {
  for (char c : text) {
    const int32_t advance = f.DrawGlyph(x, baseline, hue, Code(c), destination, pitch, clip);
    if (advance == 0) break;
    x += advance;
  }
}

// The shared ellipsis: characters as 8-bit codes or wide units (a unit above
// 255 has no glyph and draws nothing).
template <class Unit>
int32_t DrawEllipsis(const CFont& f, int32_t x, int32_t baseline, int32_t hue, std::basic_string<Unit> text,
                     uint16_t* destination, int32_t pitch, const ScreenRect& clip) {
  auto code = [](Unit u) { return int32_t(std::make_unsigned_t<Unit>(u)); };
  int32_t width = 0;
  for (Unit u : text) width += f.GlyphWidth(code(u));
  bool cut = false;
  if (x + width > clip.right) {
    cut = true;
    const int32_t dot = f.GlyphWidth('.');
    while (x + 3 * dot + width > clip.right && !text.empty()) {
      width -= f.GlyphWidth(code(text.back()));
      text.pop_back();
    }
  }
  for (Unit u : text) x += f.DrawGlyph(x, baseline, hue, code(u), destination, pitch, clip);
  if (cut)
    for (int i = 0; i < 3; ++i) x += f.DrawGlyph(x, baseline, hue, '.', destination, pitch, clip);
  return 1;
}

}  // namespace

int32_t FontManager::StringWidthN(int32_t font, int32_t n, const char* text) {
  const CFont* f = GetFont(font);
  if (!f || !text) return 0;
  int32_t w = 0;
  for (int32_t i = 0; i < n && text[i]; ++i) w += f->GlyphWidth(Code(text[i]));
  return w;
}

int32_t FontManager::CalcInfo(int32_t font, const char* text, int32_t* width, int32_t* height, int32_t* baseline) {
  const CFont* f = GetFont(font);
  if (!f || !text) return 0;
  int32_t w = 0, ascent = 0, descent = 0;
  bool any = false;
  for (const char* p = text; *p; ++p) {
    const int32_t c = Code(*p);
    if (c < kFirstFontChar) continue;
    const CFont::Glyph& g = f->glyphs[c - kFirstFontChar];
    const int32_t d = f->descents[c - kFirstFontChar];
    w += g.width;
    ascent = any ? std::max(ascent, g.height - d) : g.height - d;
    descent = any ? std::max(descent, d) : d;
    any = true;
  }
  if (width) *width = w;
  if (height) *height = any ? ascent + descent : 0;
  if (baseline) *baseline = any ? ascent - 1 : -1;
  return 1;
}

std::vector<FontLine> FontManager::BreakLines(int32_t font, const std::string& text, int32_t width, int32_t indent) {
  std::vector<FontLine> lines;
  const CFont* f = GetFont(font);
  if (!f) return lines;
  std::string rest = text;
  int32_t start = 0, protect = 0;
  for (;;) {
    int32_t sum = 0, brk = -1, overflow = -1;
    for (int32_t i = 0; i < int32_t(rest.size()); ++i) {
      sum += f->GlyphWidth(Code(rest[size_t(i)]));
      if (rest[size_t(i)] == ' ' && i > 1 && i >= protect) brk = i - 1;
      if (sum > width) {
        overflow = i;
        break;
      }
    }
    const int32_t end = overflow < 0 ? -1 : (brk >= 0 ? brk : overflow - 1);
    if (end < protect) {
      lines.push_back(FontLine{rest, start, protect});
      return lines;
    }
    lines.push_back(FontLine{rest.substr(0, size_t(end) + 1), start, protect});
    size_t next = size_t(end) + 1;
    if (rest[next] == ' ') ++next;
    const int32_t consumed = int32_t(next) - protect;
    protect = indent > 0 ? indent : 0;
    rest = std::string(size_t(protect), ' ') + rest.substr(next);
    start += consumed;
  }
}

int32_t FontManager::FindWrapPoint(int32_t font, const char* text, int32_t width) {
  const CFont* f = GetFont(font);
  if (!f || !text) return -1;
  int32_t sum = 0, brk = -1;
  for (int32_t i = 0; text[i]; ++i) {
    sum += f->GlyphWidth(Code(text[i]));
    if (text[i] == ' ' && i > 1) brk = i - 1;
    if (sum > width) return brk >= 0 ? brk : i - 1;
  }
  return -1;
}

int32_t FontManager::CharsInWidth(int32_t font, const char* text, int32_t width) {
  const CFont* f = GetFont(font);
  if (!f || !text) return 0;
  int32_t count = 0, remaining = width;
  for (; text[count]; ++count) {
    const int32_t w = f->GlyphWidth(Code(text[count]));
    if (w >= remaining) break;
    remaining -= w;
  }
  return count;
}

int32_t FontManager::CalcInfoWrap(int32_t font, const char* text, int32_t width, int32_t* maxWidth,
                                  int32_t* totalHeight, int32_t* firstBaseline, int32_t indent) {
  if (!HasFont(font) || !text) return 0;
  int32_t widest = 0, total = 0, baseline = 0;
  bool haveBaseline = false;
  for (const FontLine& line : BreakLines(font, LimitedText(text, "FontManager::CalcInfoWrap"), width, indent)) {
    int32_t w = 0, h = 0, b = 0;
    CalcInfo(font, line.text.c_str(), &w, &h, &b);
    widest = std::max(widest, w);
    total += h;
    // The first line's baseline, or the first that is not 0.
    if (!haveBaseline) {
      baseline = b;
      haveBaseline = b != 0;
    }
  }
  if (maxWidth) *maxWidth = widest;
  if (totalHeight) *totalHeight = total;
  if (firstBaseline) *firstBaseline = baseline;
  return 1;
}

void FontManager::GetStringWrapEndXY(int32_t font, int32_t position, const char* text, int32_t width, int32_t* x,
                                     int32_t* y) {
  if (x) *x = 0;
  if (y) *y = 0;
  if (!HasFont(font) || !text) return;
  KOReport::message("FontManager::GetStringWrapEndXY - msg is %d bytes\n", int(strlen(text) + 1));
  const std::vector<FontLine> lines =
      BreakLines(font, LimitedText(text, "FontManager::GetStringWrapEndXY"), width, 0);
  int32_t above = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const FontLine& line = lines[i];
    const bool last = i + 1 == lines.size();
    const int32_t length = int32_t(line.text.size());
    if (position >= line.start && (last || position < line.start + length)) {
      if (x) *x = StringWidthN(font, std::min(position - line.start, length), line.text.c_str());
      if (y) *y = above;
      return;
    }
    int32_t h = 0;
    CalcInfo(font, line.text.c_str(), nullptr, &h, nullptr);
    above += h;
  }
}

int32_t FontManager::TruncateToFit(int32_t font, const char* text, int32_t width, int32_t maxX, int32_t maxY) {
  if (!text) return 0;
  const std::string whole = text;
  for (int32_t length = int32_t(whole.size()); length > 0; --length) {
    const std::string part = whole.substr(0, size_t(length));
    int32_t x = 0, y = 0;
    GetStringWrapEndXY(font, length, part.c_str(), width, &x, &y);
    if (x <= maxX && y <= maxY) return length;
  }
  return 0;
}

int32_t FontManager::Drawstring(int32_t x, int32_t baseline, int32_t font, int32_t hue, const char* text,
                                uint16_t* destination, int32_t pitch, const ScreenRect& clip) {
  const CFont* f = FontOrBox(font);
  if (!f) return 0;
  if (text) DrawRun(*f, x, baseline, hue, text, destination, pitch, clip);
  return 1;
}

int32_t FontManager::DrawstringBuf(int32_t x, int32_t y, int32_t font, int32_t hue, const char* text, int32_t width,
                                   uint16_t* destination, int32_t pitch, const ScreenRect& clip, int32_t indent,
                                   int32_t lineHeight, bool centre) {
  const CFont* f = GetFont(font);
  if (!f || !text) return 0;
  int32_t offset = 0, lastHeight = 0;
  for (const FontLine& line : BreakLines(font, LimitedText(text, "FontManager::DrawstringBuf"), width, indent)) {
    int32_t w = 0, h = 0, b = -1;
    CalcInfo(font, line.text.c_str(), &w, &h, &b);
    const int32_t lineX = centre ? x + (width - w) / 2 : x;
    DrawRun(*f, lineX, y + offset + b, hue, line.text, destination, pitch, clip);
    lastHeight = h;
    offset += lineHeight ? lineHeight : h;
  }
  return offset + (lineHeight ? lineHeight : lastHeight);
}

int32_t FontManager::DrawStringBufEllips(int32_t x, int32_t baseline, int32_t font, int32_t hue, const char* text,
                                         uint16_t* destination, int32_t pitch, const ScreenRect& clip) {
  const CFont* f = FontOrBox(font);
  if (!f) return 0;
  if (!text) return 1;
  return DrawEllipsis(*f, x, baseline, hue, LimitedText(text, "FontManager::DrawStringBufEllips"), destination,
                      pitch, clip);
}

int32_t FontManager::DrawWideStringBufEllips(int32_t x, int32_t baseline, int32_t font, int32_t hue,
                                             const char16_t* text, uint16_t* destination, int32_t pitch,
                                             const ScreenRect& clip) {
  const CFont* f = FontOrBox(font);
  if (!f) return 0;
  if (!text) return 1;
  std::u16string units(text);
  if (units.size() > size_t(kWideEllipsisLimit)) units.resize(size_t(kWideEllipsisLimit));
  return DrawEllipsis(*f, x, baseline, hue, units, destination, pitch, clip);
}
