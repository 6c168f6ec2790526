// The HTML subset's line breaking, drawing and point queries. One layout
// (gumps/HTMLDocument_local.h) serves them all: the lines of a width are
// made once and kept until the text or the width changes, so the caret
// queries of an edit and the redraw that follows agree to the pixel.
#include <algorithm>
#include <cstdlib>

#include "app/WideText.h"
#include "data/UniFont.h"
#include "gumps/HTMLDocument.h"
#include "gumps/HTMLDocument_local.h"
#include "render/GraphicManager.h"

namespace {

constexpr uint32_t kUnderlined = kHtmlUnderline | kHtmlH1 | kHtmlLink;
constexpr uint16_t kEdgeColour = 1;

// The style's font and effects for the span of one measurement or drawing.
class StyleScope {
 public:
  explicit StyleScope(uint32_t style) { UnicodeSetStyle(style); }
  ~StyleScope() { UnicodeRestoreStyle(); }
  StyleScope(const StyleScope&) = delete;
  StyleScope& operator=(const StyleScope&) = delete;
};

int32_t AdvanceOf(char16_t unit, bool password) {
  if (unit == u'\n') return 0;
  if (password) unit = u'*';
  return unit == u' ' ? UnicodeGetSpaceWidth() : UnicodeCharAdvance(unit);
}

// The widest stretch between line breaks of a text in a style.
int32_t WidestStretch(const std::u16string& text, uint32_t style, bool password) {
  StyleScope scope(style);
  int32_t widest = 0, w = 0;
  for (char16_t u : text) {
    if (u == u'\n') {
      widest = std::max(widest, w);
      w = 0;
      continue;
    }
    w += AdvanceOf(u, password);
  }
  return std::max(widest, w);
}

// The bitmap a document draws into, with its clip.
struct Canvas {
  uint16_t* pixels;
  int32_t pitch;
  ScreenRect clip;

  bool Inside(int32_t x, int32_t y) const {
    return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
  }
  void Put(int32_t x, int32_t y, uint16_t c) const {
    if (Inside(x, y)) pixels[int64_t(y) * pitch + x] = c;
  }
  void Invert(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    const uint16_t mask = Use565() ? 0xFFFF : 0x7FFF;
    for (int32_t y = std::max(y0, clip.top); y < std::min(y1, clip.bottom); ++y)
      for (int32_t x = std::max(x0, clip.left); x < std::min(x1, clip.right); ++x) {
        uint16_t& p = pixels[int64_t(y) * pitch + x];
        p = uint16_t(~p & mask);
      }
  }
};

// One glyph in the current style with its pen at (penX, top): the shaded
// font's first lit pixel of a row at half intensity, bold doubling each
// pixel to the right, italic shifting each row right by (rows from the
// bottom - 1) / 2; the shadow or outline in colour 1 goes under the glyph.
void DrawGlyph(const Canvas& canvas, char16_t unit, int32_t penX, int32_t top, uint16_t colour, uint32_t flags) {
  int32_t xo = 0, yo = 0, w = 0, h = 0;
  const uint8_t* bits = UnicodeGetGlyph(unit, &xo, &yo, &w, &h);
  if (!bits) return;
  const int32_t rowBytes = (w + 7) / 8;
  const bool italic = UnicodeStyleIsItalic(), bold = UnicodeStyleIsBold(), shaded = UnicodeGetShadedFonts();
  const uint16_t half = uint16_t((colour >> 1) & 0x3DEF);
  auto walk = [&](auto&& put) {
    for (int32_t r = 0; r < h; ++r) {
      const uint8_t* row = bits + size_t(r) * size_t(rowBytes);
      const int32_t y = top + yo + r;
      const int32_t x0 = penX + xo + (italic ? (h - r - 1) / 2 : 0);
      bool first = true;
      for (int32_t i = 0; i < w; ++i) {
        if (!(row[i >> 3] & (0x80 >> (i & 7)))) continue;
        put(x0 + i, y, first);
        if (bold) put(x0 + i + 1, y, false);
        first = false;
      }
    }
  };
  if (flags & kHtmlOutline) {
    walk([&](int32_t x, int32_t y, bool) {
      canvas.Put(x - 1, y, kEdgeColour);
      canvas.Put(x + 1, y, kEdgeColour);
      canvas.Put(x, y - 1, kEdgeColour);
      canvas.Put(x, y + 1, kEdgeColour);
    });
  } else if (flags & kHtmlShadow) {
    walk([&](int32_t x, int32_t y, bool) {
      canvas.Put(x + 1, y, kEdgeColour);
      canvas.Put(x, y + 1, kEdgeColour);
    });
  }
  walk([&](int32_t x, int32_t y, bool first) { canvas.Put(x, y, shaded && first ? half : colour); });
}

}  // namespace

// One layout of the runs in a width, in its stages: fit the run styles to
// the width, place the lines (with the dots of an ellipsis where the text
// is cut), then place the carets of the first run.
class HTMLDocument::LayoutPass {
 public:
  LayoutPass(const HTMLDocument& doc, Lines& lines)
      : doc_(doc), L(lines), avail_(lines.width - doc.rightMargin - doc.leftMargin) {}

  // Each run in its own style, or shrunk: without BIG, then with SMALL,
  // while it does not fit on one line.
  void FitRunStyles() {
    L.runStyle.resize(size_t(doc_.RunCount()));
    for (int32_t r = 0; r < doc_.RunCount(); ++r) {
      const HTMLRun& run = doc_.runs_[size_t(r)];
      uint32_t s = run.style;
      if (doc_.flags_ & kHtmlShrink) {
        while (run.indent + WidestStretch(run.text, s, L.password) >= avail_ && !(s & kHtmlSmall))
          s = (s & kHtmlBig) ? (s & ~kHtmlBig) : (s | kHtmlSmall);
      }
      L.runStyle[size_t(r)] = s;
    }
  }

  void PlaceLines() {
    CollectCharacters();
    NewLine();
    int32_t i = 0;
    // A line break that is the very first character of the text starts no
    // new line.
    if (n_ > 0 && IsBreak(0) && (chars_[0].run > 0 || chars_[0].index == 0)) {
      Place(chars_[0], doc_.leftMargin, 0);
      i = 1;
    }
    while (i < n_) {
      const LineMeasure m = MeasureLine(i);
      const int32_t end = (m.stop < n_ && IsBreak(m.stop)) ? m.stop + 1 : m.stop;
      int32_t penX = doc_.leftMargin + LineStart(i, end, m);
      for (int32_t k = i; k < m.stop; ++k) {
        Place(chars_[size_t(k)], penX, chars_[size_t(k)].unit);
        penX += chars_[size_t(k)].advance;
      }
      if (m.ellipsis) penX = AddEllipsis(chars_[size_t(m.stop)], penX);
      L.widest = std::max(L.widest, penX);
      if (m.ellipsis) break;
      if (end > m.stop) Place(chars_[size_t(m.stop)], penX, 0, true);
      if (end < n_ || end > m.stop) NewLine();
      i = end;
    }
    // Only a line break that ends the text leaves an empty last line; it is
    // not counted.
    const bool trailingBreak = L.lines.size() > 1 && L.lines.back().cellCount == 0;
    L.countedLines = int32_t(L.lines.size()) - (trailingBreak ? 1 : 0);
  }

  // Where each run begins, and the caret places of the first run.
  void PlaceCarets() {
    const int32_t firstLength = doc_.runs_.empty() ? 0 : int32_t(doc_.runs_[0].text.size());
    L.runLine.assign(size_t(doc_.RunCount()), -1);
    L.caretX.assign(size_t(firstLength + 1), -1);
    L.caretLine.assign(size_t(firstLength + 1), -1);
    std::vector<int32_t> cellOf(size_t(firstLength + 1), -1);
    for (size_t l = 0; l < L.lines.size(); ++l) {
      const Lines::Line& line = L.lines[l];
      for (int32_t c = line.firstCell; c < line.firstCell + line.cellCount; ++c) {
        const Lines::Cell& cell = L.cells[size_t(c)];
        if (L.runLine[size_t(cell.run)] < 0) L.runLine[size_t(cell.run)] = int32_t(l);
        if (cell.run == 0 && cell.index >= 0) {
          cellOf[size_t(cell.index)] = c;
          L.caretX[size_t(cell.index)] = cell.x;
          L.caretLine[size_t(cell.index)] = int32_t(l);
        }
      }
    }
    // Runs without characters begin where the run before them ended.
    for (size_t r = 0; r < L.runLine.size(); ++r)
      if (L.runLine[r] < 0) L.runLine[r] = r == 0 ? 0 : L.runLine[r - 1];
    // The first run's end, and characters the dots dropped, take the place
    // after the last placed one: after a line break, the next line's start.
    int32_t afterX = LineStartX(0), afterLine = 0;
    for (int32_t k = 0; k <= firstLength; ++k) {
      const int32_t c = cellOf[size_t(k)];
      if (c < 0) {
        L.caretX[size_t(k)] = afterX;
        L.caretLine[size_t(k)] = afterLine;
        continue;
      }
      const Lines::Cell& cell = L.cells[size_t(c)];
      if (cell.breaksLine) {
        afterLine = L.caretLine[size_t(k)] + 1;
        afterX = LineStartX(afterLine);
      } else {
        afterLine = L.caretLine[size_t(k)];
        afterX = cell.x + cell.advance;
      }
    }
  }

 private:
  // A character of a run, measured in the run's fitted style.
  struct Character {
    int32_t run;
    int32_t index;
    char16_t unit;
    int32_t advance;
  };
  // How far a line reaches: `stop` is the first character not on it (a line
  // break, the first word that does not fit, or the end of the text), `x`
  // the advance of what is on it, and whether the dots end it.
  struct LineMeasure {
    int32_t stop;
    int32_t x;
    int32_t indent;
    bool ellipsis;
  };

  // The characters laid out: every run's, or the first run's alone, the
  // first run from `firstChar` on.
  void CollectCharacters() {
    const int32_t runCount =
        (doc_.flags_ & kHtmlFirstRunOnly) ? std::min<int32_t>(1, doc_.RunCount()) : doc_.RunCount();
    for (int32_t r = 0; r < runCount; ++r) {
      const std::u16string& t = doc_.runs_[size_t(r)].text;
      StyleScope scope(L.runStyle[size_t(r)]);
      for (int32_t i = (r == 0 ? std::clamp(L.firstChar, 0, int32_t(t.size())) : 0); i < int32_t(t.size()); ++i)
        chars_.push_back(Character{r, i, t[size_t(i)], AdvanceOf(t[size_t(i)], L.password)});
    }
    n_ = int32_t(chars_.size());
  }

  bool IsBreak(int32_t j) const { return breakLines_ && chars_[size_t(j)].unit == u'\n'; }
  bool BreakBefore(int32_t j) const { return CanBreakBetween(chars_[size_t(j - 1)].unit, chars_[size_t(j)].unit); }
  // The advances of the word from j up to the next break point or line break.
  int32_t WordWidth(int32_t j) const {
    int32_t w = chars_[size_t(j)].advance;
    for (int32_t k = j + 1; k < n_ && !IsBreak(k) && !BreakBefore(k); ++k) w += chars_[size_t(k)].advance;
    return w;
  }

  LineMeasure MeasureLine(int32_t i) const {
    LineMeasure m{i, 0, doc_.runs_[size_t(chars_[size_t(i)].run)].indent, false};
    for (; m.stop < n_ && !IsBreak(m.stop); ++m.stop) {
      const int32_t j = m.stop;
      if (doc_.flags_ & kHtmlEllipsis) {
        int32_t three = 0;
        for (int32_t k = j; k < std::min(n_, j + 3); ++k) three += chars_[size_t(k)].advance;
        if (m.indent + m.x + three >= avail_) {
          m.ellipsis = true;
          break;
        }
      }
      if (wrap_ && j > i && BreakBefore(j) && m.indent + m.x + WordWidth(j) >= avail_) break;
      m.x += chars_[size_t(j)].advance;
    }
    return m;
  }

  // The line's start from the text area's left margin: its alignment from
  // the runs the measurement reached, or the start x given for the first.
  int32_t LineStart(int32_t i, int32_t end, const LineMeasure& m) const {
    bool plain = false;
    uint32_t last = 0;
    for (int32_t k = i; k < std::max(end, i + 1) && k < n_; ++k) {
      const uint32_t s = doc_.runs_[size_t(chars_[size_t(k)].run)].style;
      if (!(s & (kHtmlRight | kHtmlCentre))) plain = true;
      last = s;
    }
    int32_t start = m.indent;
    if (!plain) {
      const int32_t room = avail_ - m.indent - m.x - 1;
      if (last & kHtmlRight)
        start = m.indent + std::max(room, 0);
      else if (last & kHtmlCentre)
        start = m.indent + std::max(room / 2, 0);
    }
    if (L.lines.size() == 1 && L.startX != 0) start = L.startX;
    return start;
  }

  // Three dots in the style of the run the text was cut in; the pen after.
  int32_t AddEllipsis(const Character& at, int32_t penX) {
    StyleScope scope(L.runStyle[size_t(at.run)]);
    const int32_t dot = AdvanceOf(u'.', false);
    for (int d = 0; d < 3; ++d, penX += dot) Place(Character{at.run, -1, u'.', dot}, penX, u'.');
    return penX;
  }

  void Place(const Character& c, int32_t x, char16_t shown, bool breaksLine = false) {
    L.cells.push_back(Lines::Cell{c.run, c.index, x, c.advance, shown, breaksLine});
    ++L.lines.back().cellCount;
  }
  void NewLine() {
    L.lines.push_back(Lines::Line{kLineHeight * int32_t(L.lines.size()), int32_t(L.cells.size()), 0});
  }
  int32_t LineStartX(int32_t l) const {
    const Lines::Line& line = L.lines[size_t(l)];
    return line.cellCount ? L.cells[size_t(line.firstCell)].x : doc_.leftMargin;
  }

  const HTMLDocument& doc_;
  Lines& L;
  const int32_t avail_;
  const bool breakLines_ = !(doc_.flags_ & kHtmlNoLineBreaks);
  const bool wrap_ = !(doc_.flags_ & (kHtmlNoLineBreaks | kHtmlNoWrap | kHtmlEllipsis));
  std::vector<Character> chars_;
  int32_t n_ = 0;
};

const HTMLDocument::Lines& HTMLDocument::LinesFor(int32_t width, int32_t startX, int32_t firstChar, bool password) {
  if (lines_ && lines_->width == width && lines_->startX == startX && lines_->firstChar == firstChar &&
      lines_->password == password)
    return *lines_;
  lines_ = std::make_unique<Lines>();
  Lines& L = *lines_;
  L.width = width;
  L.startX = startX;
  L.firstChar = firstChar;
  L.password = password;
  LayoutPass pass(*this, L);
  pass.FitRunStyles();
  pass.PlaceLines();
  pass.PlaceCarets();
  return L;
}

void HTMLDocument::Measure(int32_t width, int32_t* widest, int32_t* height, int32_t startX, int32_t firstChar,
                           bool password) {
  if (widest) *widest = 0;
  if (height) *height = 0;
  if (runs_.empty()) return;
  UnicodeSetFont(UnicodeGetFont());
  if (!UnicodeFontLoaded()) return;
  const Lines& L = LinesFor(width, startX, firstChar, password);
  if (widest) *widest = L.widest;
  if (height) *height = topMargin + bottomMargin + kLineHeight * L.countedLines;
}

int32_t HTMLDocument::Draw(uint16_t* pixels, int32_t bitmapWidth, int32_t bitmapHeight, const ScreenRect& area,
                           int32_t scrollY, int32_t selectionStart, int32_t selectionEnd, bool fill) {
  if (!pixels || bitmapWidth <= 0 || bitmapHeight <= 0) return 0;
  UnicodeSetFont(UnicodeGetFont());
  if (!UnicodeFontLoaded()) return 0;
  const Canvas canvas{pixels, bitmapWidth,
                      ScreenRect{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, bitmapWidth),
                                 std::min(area.bottom, bitmapHeight)}};
  scrollY = std::max(scrollY, 0);
  // A text area with no inside (a box narrower than its scroll bar) fills
  // and draws nothing: its edges would run the fill backwards past the row.
  const bool empty = canvas.clip.right <= canvas.clip.left || canvas.clip.bottom <= canvas.clip.top;
  if (fill && !empty)
    for (int32_t y = canvas.clip.top; y < canvas.clip.bottom; ++y) {
      uint16_t* row = pixels + int64_t(y) * bitmapWidth;
      std::fill(row + canvas.clip.left, row + canvas.clip.right, uint16_t(backgroundColour));
    }
  for (HTMLLink& link : links_) {
    link.rects.clear();
    link.anchorY = -1;
  }
  if (empty) return 0;
  if (runs_.empty()) return topMargin + bottomMargin + kLineHeight;
  const Lines& L = LinesFor(area.right - area.left, 0, 0, false);
  auto lineTop = [&](int32_t l) { return area.top + topMargin + L.lines[size_t(l)].y - scrollY; };
  for (size_t r = 0; r < runs_.size(); ++r) {
    const int32_t link = runs_[r].link;
    if (link >= 0 && links_[size_t(link)].anchorY < 0) links_[size_t(link)].anchorY = kLineHeight * L.runLine[r];
  }
  // Whether each link shows as visited, asked of the history once a draw.
  std::vector<bool> visited(links_.size());
  for (size_t k = 0; k < links_.size(); ++k) visited[k] = links_[k].visited || InHistory(links_[k].href);
  const int32_t lo = std::min(selectionStart, selectionEnd), hi = std::max(selectionStart, selectionEnd);
  for (size_t l = 0; l < L.lines.size(); ++l) {
    const Lines::Line& line = L.lines[l];
    const int32_t top = lineTop(int32_t(l));
    // Lines outside the clip draw nothing but still give their links'
    // rectangles.
    const bool shown = top + kLineHeight > canvas.clip.top && top < canvas.clip.bottom;
    int32_t segmentRun = -1, segmentStart = 0, segmentEnd = 0;
    // A link run's stretch of a line ends: its rectangle is kept.
    auto closeSegment = [&]() {
      if (segmentRun < 0) return;
      HTMLLink& link = links_[size_t(runs_[size_t(segmentRun)].link)];
      if (link.rects.size() < HTMLLink::kMaxRects)
        link.rects.push_back(ScreenRect{area.left + segmentStart, top, area.left + segmentEnd, top + kLineHeight});
      segmentRun = -1;
    };
    for (int32_t c = line.firstCell; c < line.firstCell + line.cellCount; ++c) {
      const Lines::Cell& cell = L.cells[size_t(c)];
      const HTMLRun& run = runs_[size_t(cell.run)];
      const uint32_t style = L.runStyle[size_t(cell.run)];
      if (segmentRun != cell.run) closeSegment();
      if (run.link >= 0 && segmentRun < 0) {
        segmentRun = cell.run;
        segmentStart = cell.x;
      }
      if (segmentRun >= 0) segmentEnd = cell.x + cell.advance;
      if (cell.shown == 0 || !shown) continue;
      int32_t colour = run.colour < 0 ? textColour : run.colour;
      if (style & kHtmlLink) colour = visited[size_t(run.link)] ? visitedColour : linkColour;
      const int32_t x = area.left + cell.x;
      StyleScope scope(style);
      if (cell.shown != u' ') DrawGlyph(canvas, cell.shown, x, top, uint16_t(colour), flags_);
      if (style & kUnderlined)
        for (int32_t u = x; u < x + cell.advance; ++u) canvas.Put(u, top + kUnderlineRow, uint16_t(colour));
      if (cell.run == 0 && cell.index >= lo && cell.index < hi)
        canvas.Invert(x, top, x + cell.advance, top + kLineHeight);
    }
    closeSegment();
  }
  if (selectionStart >= 0 && selectionStart == selectionEnd && !(flags_ & kHtmlReadOnly)) {
    const size_t k = size_t(std::min<int32_t>(selectionStart, int32_t(L.caretX.size()) - 1));
    const int32_t x = area.left + L.caretX[k];
    const int32_t top = lineTop(L.caretLine[k]);
    canvas.Invert(x, top, x + 1, top + kLineHeight);
  }
  return topMargin + bottomMargin + L.lines.back().y + kLineHeight;
}

int32_t HTMLDocument::CharIndexAt(int32_t x, int32_t y, const ScreenRect& area, int32_t scrollY) {
  if ((flags_ & kHtmlReadOnly) || runs_.empty()) return -1;
  const Lines& L = LinesFor(area.right - area.left, 0, 0, false);
  const int32_t docY = y - area.top - topMargin + std::max(scrollY, 0);
  if (docY < 0) return -1;
  const int32_t l = docY / kLineHeight;
  if (l >= int32_t(L.lines.size())) return -1;
  const int32_t relX = x - area.left;
  const Lines::Line& line = L.lines[size_t(l)];
  const Lines::Cell* lastCell = nullptr;
  for (int32_t c = line.firstCell; c < line.firstCell + line.cellCount; ++c) {
    const Lines::Cell& cell = L.cells[size_t(c)];
    if (cell.run != 0 || cell.index < 0) continue;
    if (relX < cell.x + cell.advance || cell.shown == 0) return cell.index;
    lastCell = &cell;
  }
  if (lastCell) return lastCell->index + 1;
  // A line of the first run without characters: its end is there.
  const int32_t length = int32_t(runs_[0].text.size());
  return L.caretLine[size_t(length)] == l ? length : -1;
}

int32_t HTMLDocument::NearestCharIndex(int32_t x, int32_t y, const ScreenRect& area, int32_t scrollY) {
  const int32_t at = CharIndexAt(x, y, area, scrollY);
  if (at >= 0 || (flags_ & kHtmlReadOnly) || runs_.empty()) return at;
  const Lines& L = LinesFor(area.right - area.left, 0, 0, false);
  const int32_t docY = y - area.top - topMargin + std::max(scrollY, 0);
  const int32_t line = docY < 0 ? -1 : docY / kLineHeight;
  // The caret places of the first run go down its lines in order: the last
  // one of the nearest line is that line's end.
  int32_t best = 0;
  const int32_t length = std::min(int32_t(runs_[0].text.size()), int32_t(L.caretLine.size()) - 1);
  for (int32_t k = 1; k <= length; ++k)
    if (std::abs(L.caretLine[size_t(k)] - line) <= std::abs(L.caretLine[size_t(best)] - line)) best = k;
  return best;
}

bool HTMLDocument::CaretPosition(int32_t index, int32_t* x, int32_t* y, const ScreenRect& area, int32_t scrollY) {
  if ((flags_ & kHtmlReadOnly) || runs_.empty()) return false;
  const Lines& L = LinesFor(area.right - area.left, 0, 0, false);
  const size_t k = size_t(std::clamp<int32_t>(index, 0, int32_t(L.caretX.size()) - 1));
  if (x) *x = area.left + L.caretX[k];
  if (y) *y = area.top + topMargin + kLineHeight * L.caretLine[k] - std::max(scrollY, 0);
  return true;
}
