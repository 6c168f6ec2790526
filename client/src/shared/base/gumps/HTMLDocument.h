// The small HTML subset of help pages, mail, profiles, tooltips and editable
// text fields: a wide text becomes a list of styled runs and links, laid out
// in a width with the Unicode fonts, drawn into a 16-bit bitmap, and asked
// which link or which character lies under a point. The document knows
// nothing of windows; the HTML text box (gumps/HTMLBox.h) gives it a bitmap,
// a text rectangle and a scroll offset.
//
// The markup is not general HTML. Tags are recognised by a case-insensitive
// prefix comparison in a fixed order (so "BIG" before "B", and BLOCKQUOTE
// acts as B); each recognised element parses its content by a recursive call
// that ends at the first closing tag whose name begins with the element's
// keyword; unrecognised tags are skipped; the first closing tag met at the
// top level ends the parsing. There are no entities and no whitespace
// collapsing. Texts come from the server (up to 30,000 characters), so the
// nesting is capped: a tag that would open an element deeper than
// `kMaxDepth` is skipped like an unrecognised one.
//
// Styles are bits of one word that each element copies, changes and passes
// to its content; the Unicode font code maps them to a font and effects.
// Main thread only (the visited history and the font state are shared).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/DirtyRect.h"

// Document flags; the HTML text box passes its own flags word, so the same
// bits serve both.
constexpr uint32_t kHtmlNoLineBreaks = 0x0001;   // newlines start no line, no wrapping
constexpr uint32_t kHtmlReadOnly = 0x0002;       // no caret or character positions
constexpr uint32_t kHtmlNoWrap = 0x0008;
constexpr uint32_t kHtmlEllipsis = 0x0010;       // one line cut with "..."
constexpr uint32_t kHtmlPlainText = 0x0020;      // no tags, no TITLE/BODY
constexpr uint32_t kHtmlNoLinks = 0x0040;        // A tags skipped, no TITLE/BODY
constexpr uint32_t kHtmlFill = 0x0080;           // background filled before drawing
constexpr uint32_t kHtmlShrink = 0x0100;         // a run too wide loses BIG, then gains SMALL
constexpr uint32_t kHtmlFirstRunOnly = 0x0400;
constexpr uint32_t kHtmlAllBold = 0x0800;
constexpr uint32_t kHtmlAllItalic = 0x1000;
constexpr uint32_t kHtmlShadow = 0x4000;         // one pixel of colour 1 right and below
constexpr uint32_t kHtmlOutline = 0x8000;        // one pixel of colour 1 on all four sides

// Style word bits of a run.
constexpr uint32_t kHtmlSmall = 0x00002;
constexpr uint32_t kHtmlBig = 0x00004;
constexpr uint32_t kHtmlItalic = 0x00008;
constexpr uint32_t kHtmlBold = 0x00010;
constexpr uint32_t kHtmlUnderline = 0x00020;
constexpr uint32_t kHtmlEm = 0x00040;
constexpr uint32_t kHtmlStrong = 0x00080;
constexpr uint32_t kHtmlH1 = 0x00100;   // H1..H6 are 0x100 << (n - 1)
constexpr uint32_t kHtmlHeadings = 0x03F00;
constexpr uint32_t kHtmlRight = 0x04000;
constexpr uint32_t kHtmlCentre = 0x08000;
constexpr uint32_t kHtmlLink = 0x10000;

struct HTMLRun {
  std::u16string text;
  int32_t colour = -1;   // RGB555, -1 for the document's text colour
  uint32_t style = 0;
  int32_t link = -1;
  int32_t indent = 0;
};

struct HTMLLink {
  static constexpr size_t kMaxRects = 50;
  std::u16string name;
  std::u16string href;
  bool internal = false;
  bool visited = false;
  // Document y of the line of the link's first run; -1 until drawn.
  int32_t anchorY = 0;
  // Hit rectangles in bitmap coordinates, rebuilt by every Draw.
  std::vector<ScreenRect> rects;
};

class HTMLDocument {
 public:
  static constexpr int32_t kMaxRuns = 2000;
  static constexpr int32_t kMaxLinks = 500;
  static constexpr int32_t kMaxDepth = 64;
  static constexpr int32_t kLineHeight = 18;
  static constexpr int32_t kUnderlineRow = 14;
  static constexpr size_t kMaxTitle = 256;
  static constexpr size_t kMaxAttribute = 256;
  static constexpr int32_t kQuoteColour = 0x01E0;
  static constexpr int32_t kQuoteIndent = 20;
  static constexpr int32_t kDefaultLinkColour = 0x001F;
  static constexpr int32_t kDefaultVisitedColour = 0x7C00;
  static constexpr int32_t kHistorySize = 500;

  HTMLDocument(const char16_t* text, uint32_t flags, int32_t textColour);
  ~HTMLDocument();
  HTMLDocument(const HTMLDocument&) = delete;
  HTMLDocument& operator=(const HTMLDocument&) = delete;

  // Frees every run and link and zeroes the header.
  void Clear();

  // Measures the text as drawn without drawing: the widest line's end x and
  // the height (margins + 18 per line; a text ending in a line break does
  // not count the empty line after it). A non-zero start x replaces the
  // first line's start; `firstChar` skips that many characters of the first
  // run; `password` measures every character as '*'. Both 0 without fonts or
  // runs.
  void Measure(int32_t width, int32_t* widest, int32_t* height, int32_t startX, int32_t firstChar, bool password);

  // Draws into the bitmap inside the text rectangle, scrolled up by
  // `scrollY`; the selection and caret are indexes of the first run. Returns
  // the content height (margins + the last line's bottom), 0 when the bitmap
  // has no size or there are no fonts.
  int32_t Draw(uint16_t* pixels, int32_t bitmapWidth, int32_t bitmapHeight, const ScreenRect& area, int32_t scrollY,
               int32_t selectionStart, int32_t selectionEnd, bool fill);

  // The link under a point of the last Draw. -1: no link, an empty href, a
  // help link handled here, or an anchor not found; an anchor link gives the
  // document y of its named link with an empty text; any other link copies
  // its href into `text` and gives 1 when internal, else 0.
  int32_t LinkAt(int32_t x, int32_t y, std::u16string* text);

  // Over the first run only; -1 / false in a read-only document or one
  // without runs.
  int32_t CharIndexAt(int32_t x, int32_t y, const ScreenRect& area, int32_t scrollY);
  // As CharIndexAt, but a point on no character of the first run (below
  // its text, in its margin, over a later run) gives the end of the first
  // run's line nearest to it: a click anywhere in an editable box places
  // the caret.
  int32_t NearestCharIndex(int32_t x, int32_t y, const ScreenRect& area, int32_t scrollY);
  bool CaretPosition(int32_t index, int32_t* x, int32_t* y, const ScreenRect& area, int32_t scrollY);

  // The first run's text, which the text box edits in place.
  const std::u16string* FirstRunText() const { return runs_.empty() ? nullptr : &runs_[0].text; }
  void SetFirstRunText(const std::u16string& text);
  // Sets or clears document options after parsing (a mail body hides its
  // quoted blocks with kHtmlFirstRunOnly); the lines are laid out again.
  void SetOption(uint32_t option, bool on);

  int32_t RunCount() const { return int32_t(runs_.size()); }
  int32_t LinkCount() const { return int32_t(links_.size()); }
  const HTMLRun& Run(int32_t i) const { return runs_[size_t(i)]; }
  const HTMLLink& Link(int32_t i) const { return links_[size_t(i)]; }
  const std::u16string& Title() const { return title_; }
  uint32_t Flags() const { return flags_; }

  int32_t topMargin = 0, rightMargin = 0, bottomMargin = 0, leftMargin = 0;
  int32_t textColour = 0;
  int32_t backgroundColour = 0;
  int32_t linkColour = kDefaultLinkColour;
  int32_t visitedColour = kDefaultVisitedColour;

  // The program-wide history of followed links (a ring of 500 hrefs).
  static bool InHistory(const std::u16string& href);
  static void RememberVisited(const std::u16string& href);
  static void ForgetHistory();

 private:
  struct Parser;
  struct Lines;
  class LayoutPass;
  void HeadPass(std::u16string* text);
  void AddRun(const std::u16string& text, uint32_t style, int32_t colour, int32_t link, int32_t indent);
  // The lines for a text width, laid out when first asked and kept until the
  // text or the width changes.
  const Lines& LinesFor(int32_t width, int32_t startX, int32_t firstChar, bool password);

  uint32_t flags_ = 0;
  std::u16string title_ = u"KESTRA ONLINE";
  std::vector<HTMLRun> runs_;
  std::vector<HTMLLink> links_;
  std::unique_ptr<Lines> lines_;
};
