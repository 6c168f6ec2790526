// The HTML subset: what the parser makes of a table of marked-up texts (runs,
// styles, links), the head pass, the limits, and the layout and drawing on
// the data kit's fonts (lines, wrapping, alignment, the ellipsis, glyphs,
// selection, link rectangles and clicks).
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "app/WideText.h"
#include "comm/CommServices.h"
#include "data/UniFont.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/HTMLDocument.h"

namespace gumptest {
namespace {

// Flattens a text to ASCII so that expectations stay plain strings: a line break becomes '|' and a
// unit of 0x80 or more becomes '?', so two different wide characters compare equal here.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) out += u == u'\n' ? '|' : (u < 0x80 ? char(u) : '?');
  return out;
}

// The non-empty runs as "text/style" in hexadecimal, line breaks as '|',
// with "@link" for runs of a link.
std::string Runs(const HTMLDocument& doc) {
  // Empty runs are left out because a tag ends the current run even when no text has gathered in
  // it; the expectations would otherwise depend on how many tags the markup holds.
  std::string out;
  char buffer[32];
  for (int32_t i = 0; i < doc.RunCount(); ++i) {
    const HTMLRun& r = doc.Run(i);
    if (r.text.empty()) continue;
    snprintf(buffer, sizeof buffer, "/%x", unsigned(r.style));
    if (!out.empty()) out += ' ';
    out += Narrow(r.text) + buffer;
    // A run outside a link has link -1, so index 0 must still print: the first link of a document
    // shows as "@0".
    if (r.link >= 0) out += "@" + std::to_string(r.link);
  }
  return out;
}

// One row of the parse table: the markup, the document flags, and the string that Runs() must give
// for it.
struct ParseCase {
  const char16_t* text;
  uint32_t flags;
  const char* runs;
};

TEST(HTMLParse, TagsStylesAndTheirEdges) {
  // Styles are bit sets, so nested tags add up: bold 0x10 with italic 0x8 reads as 18. BIG and
  // SMALL, and the headings, replace each other instead, so the inner one wins. Alignment sits in
  // the high bits (0x8000 centred, 0x4000 right) and 0x10000 marks a link with an href, which is
  // why a name-only anchor shows "@0" but style 0.
  const ParseCase cases[] = {
      {u"<b>x</b>", 0, "x/10"},
      {u"<B>x</b>y", 0, "x/10 y/0"},
      {u"a<br>b", 0, "a/0 |b/0"},
      {u"<blockquote>q</blockquote>", 0, "q/10"},
      {u"<big>x</big><small>y</small>", 0, "x/4 y/2"},
      {u"<big><small>x</small></big>", 0, "x/2"},
      {u"<strong><em>x</em></strong>", 0, "x/40"},
      {u"<em><strong>x</strong></em>", 0, "x/80"},
      {u"<i>x</i><u>y</u>", 0, "x/8 y/20"},
      {u"<h1><h2>x</h2></h1><h6>y</h6>", 0, "x/200 y/2000"},
      {u"<h3>t</h3><h4>u</h4><h5>v</h5>", 0, "t/400 u/800 v/1000"},
      // Text after a stray closing tag at the top level is not shown.
      {u"a</b>b", 0, "a/0"},
      // An I opened inside a B keeps going past the B's closing tag.
      {u"<b>x<i>y</b>z</i>w</b>v", 0, "x/10 y/18 z/18 w/10 v/0"},
      // BASEFONT ends the B around it; the B's closing tag then ends all.
      {u"<b>a<basefont size=7>b</basefont>c</b>d", 0, "a/10 b/14 c/0"},
      {u"<basefont size 1>s", 0, "s/2"},
      {u"<big><basefont size=4>n", 0, "n/0"},
      {u"<basefont size=big>g", 0, "g/4"},
      {u"a\\<b>c", 0, "a\\<b>c/0"},
      {u"a<center>b</center>c", 0, "a/0 |b|/8000 c/0"},
      {u"<div align=\"right\">r</div>", 0, "|r|/4000"},
      {u"<p align=center>c</p>", 0, "|c|/8000"},
      {u"<center><p align=left>l</p></center>", 0, "|/8000 |l|/0 |/8000"},
      {u"<center><p>k</p></center>", 0, "|/8000 |k|/8000 |/8000"},
      {u"<font color=red>x</font>y", 0, "x/0"},
      {u"<hr>x&amp;  y", 0, "x&amp;  y/0"},
      {u"a<b", 0, "a/0"},
      {u"<a href=\"http://e\">l</a>m", 0, "l/10000@0 m/0"},
      {u"<a name=\"top\">t</a>", 0, "t/0@0"},
      {u"<a href=\"1\">x<a href=\"2\">y</a>z</a>", 0, "x/10000@0 y/10000@0 z/0"},
      {u"<a href=\"x\">l</a>m", kHtmlNoLinks, "l/0"},
      {u"<b>x</b>", kHtmlPlainText, "<b>x</b>/0"},
      {u"x", kHtmlAllBold, "x/10"},
      {u"x", kHtmlAllItalic, "x/8"},
      {u"x", kHtmlAllBold | kHtmlAllItalic, "x/10"},
      {u"<title>T</title>rest", 0, "T/0"},
      {u"<html><body>in</body>out", 0, "in/0"},
  };
  // The third constructor argument is the text colour in force before any tag changes it. The
  // failure message prints the markup, since the row number is not reported.
  for (const ParseCase& c : cases) {
    HTMLDocument doc(c.text, c.flags, 1);
    EXPECT_EQ(Runs(doc), c.runs) << Narrow(c.text);
  }
}

TEST(HTMLParse, QuotesLinksAndTheHead) {
  // A quote adds no style bit, so Runs() shows style 0; its colour and indent are stored in the
  // run itself and have to be checked there.
  HTMLDocument quote(u"<bq>q</bq>", 0, 1);
  ASSERT_EQ(Runs(quote), "|q|/0");
  for (int32_t i = 0; i < quote.RunCount(); ++i)
    if (!quote.Run(i).text.empty()) {
      EXPECT_EQ(quote.Run(i).colour, HTMLDocument::kQuoteColour);
      EXPECT_EQ(quote.Run(i).indent, HTMLDocument::kQuoteIndent);
    }

  // The backslash before a quote inside a quoted value keeps the value open and is dropped from
  // the result. The second href holds the letters "int" within "print", which makes it the
  // counter-example for the attribute test below.
  HTMLDocument links(u"<a int href=\"gm \\\"x\\\"\" name=\"n\">a</a><a href=\"http://print\">b</a>", 0, 1);
  ASSERT_EQ(links.LinkCount(), 2);
  EXPECT_EQ(links.Link(0).href, u"gm \"x\"");
  EXPECT_EQ(links.Link(0).name, u"n");
  EXPECT_TRUE(links.Link(0).internal);
  // "INT" inside a quoted value is not the attribute.
  EXPECT_FALSE(links.Link(1).internal);

  // Colours are reduced to five bits a channel: FF becomes 0x1F, and red sits ten bits up, giving
  // 0x7C00. The vlink value 40000 fits in 16 bits but is above 0x7FFF, the largest 15-bit colour.
  HTMLDocument head(
      u"<html><title>Help</title><body text=\"#FF0000\" bgcolor=navy vlink=40000 link=lime leftmargin=5 "
      u"topmargin=\"3\">x</body>y",
      0, 1);
  EXPECT_EQ(head.Title(), u"Help");
  EXPECT_EQ(head.textColour, 0x7C00);
  EXPECT_EQ(head.backgroundColour, 0x000F);
  EXPECT_EQ(head.linkColour, 0x03E0);
  EXPECT_EQ(head.visitedColour, HTMLDocument::kDefaultVisitedColour);   // out of range: kept
  EXPECT_EQ(head.leftMargin, 5);
  EXPECT_EQ(head.topMargin, 3);
  // The title goes to Title() and not into the runs, and the y after the closing BODY tag is
  // dropped.
  EXPECT_EQ(Runs(head), "x/0");

  // A document with no head falls back to the default title and keeps the colour passed to the
  // constructor.
  HTMLDocument untitled(u"x", 0, 7);
  EXPECT_EQ(untitled.Title(), u"KESTRA ONLINE");
  EXPECT_EQ(untitled.textColour, 7);
  // 99999 is out of range, so the second BASEFONT leaves the green of the first in force and both
  // letters are 0x03E0.
  HTMLDocument colour(u"<basefont color=#00FF00>g<basefont color=99999>h", 0, 1);
  ASSERT_GE(colour.RunCount(), 2);
  for (int32_t i = 0; i < colour.RunCount(); ++i)
    if (!colour.Run(i).text.empty()) {
      EXPECT_EQ(colour.Run(i).colour, 0x03E0) << Narrow(colour.Run(i).text);
    }
}

// A malformed #rrggbb would read as 0, the transparent colour: it is
// ignored and the colour in force stays.
TEST(HTMLParse, AMalformedColourKeepsTheColourInForce) {
  // The ways a value can fail: no digits, no hexadecimal digit at all, a bad digit first, a bad
  // digit after a good one, one digit too many, and the bare hash inside quotes.
  const char16_t* values[] = {u"#", u"#zzzzzz", u"#GG0000", u"#0g0000", u"#1234567", u"\"#\""};
  for (const char16_t* value : values) {
    const std::u16string v(value);
    // Each of the four body colours has its own fallback: the constructor's 7 for the text, 0 for
    // the background and the class defaults for the two link colours.
    HTMLDocument body(
        (u"<body text=" + v + u" bgcolor=" + v + u" link=" + v + u" vlink=" + v + u">x</body>").c_str(), 0, 7);
    EXPECT_EQ(body.textColour, 7) << Narrow(v);
    EXPECT_EQ(body.backgroundColour, 0) << Narrow(v);
    EXPECT_EQ(body.linkColour, HTMLDocument::kDefaultLinkColour) << Narrow(v);
    EXPECT_EQ(body.visitedColour, HTMLDocument::kDefaultVisitedColour) << Narrow(v);
    // Green is set first so that a value wrongly read as 0 would show as a change on the second
    // letter.
    HTMLDocument font((u"<basefont color=#00FF00>g<basefont color=" + v + u">h").c_str(), 0, 1);
    for (int32_t i = 0; i < font.RunCount(); ++i)
      if (!font.Run(i).text.empty()) {
        EXPECT_EQ(font.Run(i).colour, 0x03E0) << Narrow(v);
      }
  }
  // Well-formed short and quoted values still read.
  HTMLDocument good(u"<body text=\"#0000ff\" bgcolor=#f>x</body>", 0, 7);
  EXPECT_EQ(good.textColour, 0x001F);
  // A short value is read as a plain number, not stretched to six digits: #f is blue 15, and 15 /
  // 8 leaves 1 in the five-bit channel.
  EXPECT_EQ(good.backgroundColour, 0x0001);
}

TEST(HTMLParse, LimitsOfRunsLinksAndDepth) {
  std::u16string breaks;
  // More breaks than the run limit allows; the count must stop exactly at the limit.
  for (int i = 0; i < 2100; ++i) breaks += u"<br>";
  EXPECT_EQ(HTMLDocument(breaks.c_str(), 0, 1).RunCount(), HTMLDocument::kMaxRuns);

  std::u16string anchors;
  for (int i = 0; i < 501; ++i) anchors += u"<a href=\"h\">l</a>";
  HTMLDocument many(anchors.c_str(), 0, 1);
  EXPECT_EQ(many.LinkCount(), HTMLDocument::kMaxLinks);
  // The 501st link's text is plain.
  const HTMLRun& last = many.Run(many.RunCount() - 1).text.empty() ? many.Run(many.RunCount() - 2)
                                                                    : many.Run(many.RunCount() - 1);
  // The run list may end in an empty run, so the last run with text is the one before it in that
  // case.
  EXPECT_EQ(last.text, u"l");
  EXPECT_EQ(last.link, -1);

  // 30,000 nested tags from a server text: no stack exhaustion; the tags
  // beyond the depth cap are skipped like unrecognised ones (each tag still
  // ends a run, so the runs run out first).
  std::u16string deep;
  for (int i = 0; i < 30000; ++i) deep += u"<b>";
  EXPECT_EQ(HTMLDocument((deep + u"x").c_str(), 0, 1).RunCount(), HTMLDocument::kMaxRuns);
  // Three characters a tag, so this is 1,000 nested tags: few enough that the runs do not run out
  // and the x is still reached, in bold.
  EXPECT_EQ(Runs(HTMLDocument((deep.substr(0, 3 * 1000) + u"x").c_str(), 0, 1)), "x/10");
  std::u16string capped;
  for (int i = 0; i < HTMLDocument::kMaxDepth; ++i) capped += u"<u>";
  // With the depth used up by U tags, CENTER is skipped and adds neither its break nor its
  // alignment bit.
  EXPECT_EQ(Runs(HTMLDocument((capped + u"<center>x").c_str(), 0, 1)), "x/20");
  // Cutting three characters removes one U tag and frees one level, so the same CENTER now counts:
  // 0x8000 with 0x20 gives 8020.
  EXPECT_EQ(Runs(HTMLDocument((capped.substr(3) + u"<center>x").c_str(), 0, 1)), "|x/8020");
  std::u16string closes;
  for (int i = 0; i < 30000; ++i) closes += u"<i><b></i>";
  HTMLDocument(closes.c_str(), 0, 1);
}

TEST(HTMLParse, TheVisitedHistoryIsARingOf500) {
  // The history is static and shared by all documents, so entries from an earlier test would shift
  // the count.
  HTMLDocument::ForgetHistory();
  HTMLDocument::RememberVisited(u"First");
  EXPECT_TRUE(HTMLDocument::InHistory(u"FIRST"));
  // Together with "First" this makes 500 entries. The names repeat after 26, so the eviction below
  // also shows that a repeated href takes a place of its own; if duplicates were merged, the ring
  // would hold just 27 and "First" would survive.
  for (int i = 0; i < 499; ++i) HTMLDocument::RememberVisited(u"n" + std::u16string(1, char16_t(u'a' + i % 26)));
  EXPECT_TRUE(HTMLDocument::InHistory(u"first"));
  // Entry 501 overwrites the oldest place, the one that held "First".
  HTMLDocument::RememberVisited(u"replacement");
  EXPECT_FALSE(HTMLDocument::InHistory(u"first"));
  EXPECT_TRUE(HTMLDocument::InHistory(u"Replacement"));
  HTMLDocument::ForgetHistory();
}

// Layout and drawing on the kit's fonts; expectations are built from the
// font's own advances.
class HTMLDraw : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    HTMLDocument::ForgetHistory();
  }
  void TearDown() override {
    HTMLDocument::ForgetHistory();
    // The slot holds a bare pointer to an object local to a test, which is gone by now; it must be
    // cleared before the base class tears down.
    CommServicesSlot::Set(nullptr);
    HarnessTest::TearDown();
  }
  // Adds up the advances the way a line is laid out, with the space width taken from its own
  // setting. The style must be set before measuring, as it can change the advance, and restored so
  // that it does not leak into the drawing.
  static int32_t Width(const char16_t* text, uint32_t style = 0) {
    UnicodeSetStyle(style);
    int32_t w = 0;
    for (const char16_t* p = text; *p; ++p) w += *p == u' ' ? UnicodeGetSpaceWidth() : UnicodeCharAdvance(*p);
    UnicodeRestoreStyle();
    return w;
  }
  // Starts a blank bitmap of zeros, so any non-zero pixel was written by the draw under test. The
  // size and the buffer must change together, since At() indexes by bw without a bounds check.
  void Canvas(int32_t w, int32_t h) {
    bw = w;
    bh = h;
    pixels.assign(size_t(w * h), 0);
  }
  uint16_t At(int32_t x, int32_t y) const { return pixels[size_t(y * bw + x)]; }
  // A start and end of -1 mean no selection and no caret.
  int32_t Draw(HTMLDocument& doc, const ScreenRect& area, int32_t scroll = 0, int32_t s = -1, int32_t e = -1) {
    return doc.Draw(pixels.data(), bw, bh, area, scroll, s, e, false);
  }

  int32_t bw = 0, bh = 0;
  std::vector<uint16_t> pixels;
};

TEST_F(HTMLDraw, LinesAre18ApartAndATrailingBreakDoesNotCount) {
  struct Case {
    const char16_t* text;
    uint32_t flags;
    int32_t height;
  };
  // A break counts when text follows it on a new line: leading and trailing ones add nothing, so
  // CENTER, which puts a break on both sides, still measures 18.
  const Case cases[] = {
      {u"a\nb", 0, 36},
      {u"a\n", 0, 18},
      {u"\na", 0, 18},
      {u"<center>a</center>", 0, 18},
      {u"a<br>b<br>c", 0, 54},
      {u"a\nb", kHtmlNoLineBreaks, 18},
  };
  for (const Case& c : cases) {
    HTMLDocument doc(c.text, c.flags, 1);
    // Starts at -1 so that a value Measure did not write cannot pass for a result.
    int32_t widest = -1, height = -1;
    doc.Measure(300, &widest, &height, 0, 0, false);
    EXPECT_EQ(height, c.height) << Narrow(c.text);
  }
  HTMLDocument margins(u"<body topmargin=4 bottommargin=6 leftmargin=3>ab", 0, 1);
  int32_t widest = 0, height = 0;
  margins.Measure(300, &widest, &height, 0, 0, false);
  EXPECT_EQ(height, 4 + 6 + 18);
  EXPECT_EQ(widest, 3 + Width(u"ab"));
}

TEST_F(HTMLDraw, WordsWrapAtTheAvailableWidthAndAlignmentFollowsTheRuns) {
  // The space belongs to the word before it, so the widest line below is two full words including
  // the space at which the line broke.
  const int32_t word = Width(u"aaaa ");
  // Two words fit in a width a little larger than them; the third wraps.
  const int32_t width = 2 * word + Width(u"aaaa") / 2;
  HTMLDocument doc(u"aaaa aaaa aaaa", 2, 1);
  int32_t widest = 0, height = 0;
  doc.Measure(width, &widest, &height, 0, 0, false);
  EXPECT_EQ(height, 36);
  EXPECT_EQ(widest, 2 * word);
  // Without wrapping it is one line.
  HTMLDocument flat(u"aaaa aaaa aaaa", kHtmlNoWrap, 1);
  flat.Measure(width, &widest, &height, 0, 0, false);
  EXPECT_EQ(height, 18);
  // Without wrapping, the reported width may exceed the width that was offered.
  EXPECT_EQ(widest, Width(u"aaaa aaaa aaaa"));

  // A centred and a right-aligned link: their rectangles show the start.
  Canvas(200, 60);
  // Measured in the link style, because that is the style the text is laid out in.
  const int32_t linkWidth = Width(u"ab", kHtmlLink);
  HTMLDocument centred(u"<center><a href=\"x\">ab</a></center><div align=right><a href=\"y\">ab</a></div>", 0, 1);
  // Link rectangles are filled in by drawing, so the draw has to come before they are read.
  Draw(centred, ScreenRect{0, 0, 200, 60});
  ASSERT_EQ(centred.Link(0).rects.size(), 1u);
  // One pixel is kept free before halving: a link 21 wide starts at (200 - 21 - 1) / 2 = 89 and
  // ends at 110.
  EXPECT_EQ(centred.Link(0).rects[0].left, (200 - linkWidth - 1) / 2);
  EXPECT_EQ(centred.Link(0).rects[0].right, (200 - linkWidth - 1) / 2 + linkWidth);
  EXPECT_EQ(centred.Link(0).rects[0].top, 0);
  ASSERT_EQ(centred.Link(1).rects.size(), 1u);
  EXPECT_EQ(centred.Link(1).rects[0].left, 200 - linkWidth - 1);
  // The break closing CENTER and the one opening the DIV leave an empty line between the two
  // links, hence two lines of 18.
  EXPECT_EQ(centred.Link(1).rects[0].top, 36);
  // A line that also reaches a plain run starts at the indent.
  HTMLDocument mixed(u"<a href=\"x\">ab</a><center><a href=\"y\">cd</a></center>", 0, 1);
  Draw(mixed, ScreenRect{0, 0, 200, 60});
  ASSERT_EQ(mixed.Link(0).rects.size(), 1u);
  EXPECT_EQ(mixed.Link(0).rects[0].left, 0);
}

TEST_F(HTMLDraw, TheEllipsisEndsALongLineAndNothingFollows) {
  // No spaces, so there is no word boundary at which the line could wrap instead.
  std::u16string text(60, u'a');
  HTMLDocument doc(text.c_str(), kHtmlEllipsis, 1);
  const int32_t a = Width(u"a"), dot = Width(u".");
  const int32_t width = 20 * a + a / 2;
  int32_t widest = 0, height = 0;
  doc.Measure(width, &widest, &height, 0, 0, false);
  // As many characters as leave room for three more, then the dots.
  int32_t kept = 0;
  while ((kept + 3) * a < width) ++kept;
  // Room is reckoned in letter widths, not dot widths. With a letter of 6 the width is 123: 17 + 3
  // letters take 120 and fit, 18 + 3 take 126 and do not, so the loop stops at 18.
  EXPECT_EQ(widest, kept * a + 3 * dot);
  EXPECT_EQ(height, 18);
}

TEST_F(HTMLDraw, ShrinkingDropsBigThenAddsSmall) {
  HTMLDocument doc(u"<big>aaaaaaaaaa</big>", kHtmlShrink, 1);
  int32_t widest = 0, height = 0;
  const int32_t big = Width(u"aaaaaaaaaa", kHtmlBig), normal = Width(u"aaaaaaaaaa"),
                small = Width(u"aaaaaaaaaa", kHtmlSmall);
  doc.Measure(big + 1, &widest, &height, 0, 0, false);
  EXPECT_EQ(widest, big);
  // A font whose BIG text is no wider than normal would already fit at this width and never drop
  // the style.
  if (normal < big) {
    doc.Measure(normal + 1, &widest, &height, 0, 0, false);
    EXPECT_EQ(widest, normal);
  }
  // Nothing fits in 2 pixels; SMALL is the last step, so its full width is reported even though it
  // overflows.
  doc.Measure(2, &widest, &height, 0, 0, false);
  EXPECT_EQ(widest, small);
}

// Every lit pixel of a glyph as the rule gives it: italic rows shifted by
// (rows from the bottom - 1) / 2, bold doubled to the right.
std::vector<std::pair<int32_t, int32_t>> ExpectedPixels(char16_t unit, uint32_t style, int32_t penX, int32_t top) {
  std::vector<std::pair<int32_t, int32_t>> out;
  // The glyph and both style questions depend on the style set here, so they must be asked before
  // it is restored.
  UnicodeSetStyle(style);
  int32_t xo = 0, yo = 0, w = 0, h = 0;
  const uint8_t* bits = UnicodeGetGlyph(unit, &xo, &yo, &w, &h);
  const bool italic = UnicodeStyleIsItalic(), bold = UnicodeStyleIsBold();
  UnicodeRestoreStyle();
  for (int32_t r = 0; bits && r < h; ++r)
    for (int32_t i = 0; i < w; ++i)
      if (bits[size_t(r) * size_t((w + 7) / 8) + size_t(i / 8)] & (0x80 >> (i % 8))) {
        // Glyph rows are whole bytes with the leftmost pixel in the top bit. For a glyph 12 rows
        // high the top row slants by 11 / 2 = 5, and the two bottom rows by 0.
        const int32_t x = penX + xo + i + (italic ? (h - r - 1) / 2 : 0);
        out.push_back({x, top + yo + r});
        // Neighbouring lit pixels give the same point twice here, which does no harm as the list
        // is used for lookups alone.
        if (bold) out.push_back({x + 1, top + yo + r});
      }
  return out;
}

TEST_F(HTMLDraw, GlyphsBoldItalicUnderlineAndOutline) {
  struct Case {
    const char16_t* text;
    uint32_t style;
    uint32_t flags;
  };
  const Case cases[] = {
      {u"A", 0, 0}, {u"<b>A</b>", kHtmlBold, 0}, {u"<i>A</i>", kHtmlItalic, 0},
      {u"<u>A</u>", kHtmlUnderline, 0}, {u"<h1>A</h1>", kHtmlH1, 0}, {u"A", 0, kHtmlOutline},
      {u"A", 0, kHtmlShadow},
  };
  for (const Case& c : cases) {
    Canvas(40, 30);
    HTMLDocument doc(c.text, c.flags | kHtmlReadOnly, 0x1234);
    Draw(doc, ScreenRect{5, 4, 40, 30});
    const auto lit = ExpectedPixels(u'A', c.style, 5, 4);
    ASSERT_FALSE(lit.empty());
    for (const auto& [x, y] : lit) EXPECT_EQ(At(x, y), 0x1234) << Narrow(c.text) << " at " << x << "," << y;
    const int32_t advance = Width(u"A", c.style);
    // H1 is underlined as well as U. The line runs over the whole advance, not just the lit
    // pixels, 14 rows below the top of the line.
    if (c.style & (kHtmlUnderline | kHtmlH1)) {
      for (int32_t x = 5; x < 5 + advance; ++x) EXPECT_EQ(At(x, 4 + 14), 0x1234) << x;
    }
    // Counts the two colours besides the text: 1 is the edge colour of outline and shadow, and any
    // third colour is an error.
    int32_t edges = 0, others = 0;
    for (uint16_t p : pixels) {
      edges += p == 1;
      others += p != 0 && p != 1 && p != 0x1234;
    }
    EXPECT_EQ(others, 0);
    // Compares with the flags of the case, without the read-only flag added above, so plain and
    // styled glyphs must have no edge pixels.
    EXPECT_EQ(edges > 0, c.flags != 0) << Narrow(c.text);
    if (c.flags == kHtmlShadow) {
      const auto& [x, y] = lit[0];
      EXPECT_TRUE(At(x + 1, y) == 1 || At(x + 1, y) == 0x1234);
    }
  }
}

TEST_F(HTMLDraw, SelectionInvertsCellsAndTheCaretIsOneColumn) {
  Canvas(100, 40);
  HTMLDocument doc(u"abc", kHtmlPlainText, 0x1234);
  // The selection is half open: 1 to 2 covers the b alone.
  Draw(doc, ScreenRect{0, 0, 100, 40}, 0, 1, 2);
  const int32_t a = Width(u"a"), b = Width(u"b");
  // The cell of 'b' is inverted over the full line height.
  EXPECT_EQ(At(a, 0), 0x7FFF);
  // Last column and last row of the cell. An empty pixel turns from 0 to 0x7FFF because the
  // inversion flips the 15 colour bits.
  EXPECT_EQ(At(a + b - 1, 17), 0x7FFF);
  EXPECT_EQ(At(a - 1, 0), 0);
  EXPECT_EQ(At(a, 18), 0);
  // A fresh bitmap, or the inverted cell of the first draw would still be there.
  Canvas(100, 40);
  // An equal start and end draw a caret; 3 is the text length, so it stands just after the last
  // letter.
  Draw(doc, ScreenRect{0, 0, 100, 40}, 0, 3, 3);
  const int32_t end = Width(u"abc");
  EXPECT_EQ(At(end, 0), 0x7FFF);
  EXPECT_EQ(At(end, 17), 0x7FFF);
  EXPECT_EQ(At(end + 1, 0), 0);

  int32_t x = 0, y = 0;
  ASSERT_TRUE(doc.CaretPosition(2, &x, &y, ScreenRect{10, 20, 100, 80}, 0));
  EXPECT_EQ(x, 10 + a + b);
  EXPECT_EQ(y, 20);
  // One pixel into the b gives its index; a point right of the text gives the end of the line, and
  // one below the last line gives -1.
  EXPECT_EQ(doc.CharIndexAt(10 + a + 1, 25, ScreenRect{10, 20, 100, 80}, 0), 1);
  EXPECT_EQ(doc.CharIndexAt(99, 25, ScreenRect{10, 20, 100, 80}, 0), 3);
  EXPECT_EQ(doc.CharIndexAt(12, 40, ScreenRect{10, 20, 100, 80}, 0), -1);
  // The breaks are characters 2 and 5, so 6 is the place after the final break. The caret gets a
  // third line there, although Measure does not count that line in the height.
  HTMLDocument lines(u"ab\ncd\n", kHtmlPlainText, 1);
  ASSERT_TRUE(lines.CaretPosition(6, &x, &y, ScreenRect{0, 0, 100, 80}, 0));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 36);
  EXPECT_EQ(lines.CharIndexAt(50, 20, ScreenRect{0, 0, 100, 80}, 0), 5);
  EXPECT_EQ(lines.CharIndexAt(50, 40, ScreenRect{0, 0, 100, 80}, 0), 6);
  // The scroll is added to the pointer: 20 + 18 = 38 falls on the third line, while the same y
  // unscrolled is on the second.
  EXPECT_EQ(lines.CharIndexAt(1, 20, ScreenRect{0, 0, 100, 80}, 18), 6);

  HTMLDocument readOnly(u"abc", kHtmlReadOnly, 1);
  EXPECT_EQ(readOnly.CharIndexAt(1, 1, ScreenRect{0, 0, 100, 40}, 0), -1);
  EXPECT_FALSE(readOnly.CaretPosition(0, &x, &y, ScreenRect{0, 0, 100, 40}, 0));
}

// Stands in for the help services and notes the calls in order as text, so one comparison covers
// which were made, with what arguments and in what sequence.
class RecordingComm : public CommServices {
 public:
  void ContextHelpShowTopic(int topic, int force) override {
    calls.push_back("topic " + std::to_string(topic) + " " + std::to_string(force));
  }
  void ContextHelpOnLink(const std::u16string& href) override { calls.push_back("link " + Narrow(href)); }
  std::vector<std::string> calls;
};

TEST_F(HTMLDraw, LinkClicksResolveByTheirHref) {
  RecordingComm comm;
  CommServicesSlot::Set(&comm);
  Canvas(300, 400);
  // One link for each kind of href, numbered 0 to 6 in this order. "#End" differs in case from the
  // anchor's name and must still find it.
  std::u16string text = u"<a href=\"#End\">go</a> <a href=\"http://e.invalid/\">web</a> <a int href=\"gm\">gm</a>"
                        u" <a href=\"?Topic12\">t</a> <a href=\"?ForceTopic3\">f</a> <a href=\"?Index\">i</a>"
                        u" <a href=\"#nowhere\">n</a>";
  // Ten breaks put the anchor on the eleventh line, at y 180, so the jump result cannot be
  // mistaken for the 0 or 1 of other links.
  for (int i = 0; i < 10; ++i) text += u"<br>";
  text += u"<a name=\"end\">here</a>";
  HTMLDocument doc(text.c_str(), 0, 1);
  EXPECT_EQ(Draw(doc, ScreenRect{0, 0, 300, 400}), 11 * 18);
  // Clicks one pixel inside the link's first rectangle; at() throws if the link was not drawn.
  auto click = [&](int32_t link, std::u16string* out) {
    const ScreenRect& r = doc.Link(link).rects.at(0);
    return doc.LinkAt(r.left + 1, r.top + 1, out);
  };
  // Holds an old value to prove that a jump inside the document empties it.
  std::u16string out = u"stale";
  EXPECT_EQ(click(0, &out), 10 * 18);
  EXPECT_TRUE(out.empty());
  // The results tell the kinds apart: 0 for an outside address and 1 for an internal one, both
  // with the href handed back, and -1 when the caller has nothing left to do.
  EXPECT_EQ(click(1, &out), 0);
  EXPECT_EQ(out, u"http://e.invalid/");
  EXPECT_EQ(click(2, &out), 1);
  EXPECT_EQ(out, u"gm");
  EXPECT_EQ(click(3, &out), -1);
  EXPECT_EQ(click(4, &out), -1);
  EXPECT_EQ(click(5, &out), -1);
  EXPECT_EQ(click(6, &out), -1);
  // Topic passes force 0 and ForceTopic passes 1; any other "?" href goes on whole. The missing
  // anchor makes no call at all.
  EXPECT_EQ(comm.calls, (std::vector<std::string>{"topic 12 0", "topic 3 1", "link ?Index"}));
  EXPECT_EQ(doc.LinkAt(299, 399, &out), -1);
  EXPECT_TRUE(HTMLDocument::InHistory(u"HTTP://E.INVALID/"));
  // A help topic leaves no trace in the history, unlike the web link clicked above.
  EXPECT_FALSE(HTMLDocument::InHistory(u"?Topic12"));

  // Every document draws a link of a visited href in the visited colour.
  Canvas(100, 30);
  HTMLDocument other(u"<body link=#0000FF vlink=#00FF00><a href=\"http://e.invalid/\">A</a>", kHtmlReadOnly, 1);
  Draw(other, ScreenRect{0, 0, 100, 30});
  const auto lit = ExpectedPixels(u'A', kHtmlLink, 0, 0);
  ASSERT_FALSE(lit.empty());
  EXPECT_EQ(At(lit[0].first, lit[0].second), 0x03E0);
  // A scrolled draw puts the rectangles at the scrolled lines; the anchor's
  // y stays a document y.
  Canvas(300, 400);
  Draw(doc, ScreenRect{0, 0, 300, 400}, 36);
  // The named anchor is itself link 7. Its line is at 180 in the document and 36 less, 144, on the
  // screen.
  EXPECT_EQ(doc.Link(7).rects.at(0).top, 10 * 18 - 36);
  EXPECT_EQ(doc.Link(7).anchorY, 10 * 18);
}

// A text rectangle whose edges cross (a box narrower than its scroll bar)
// or that lies outside the bitmap fills and draws nothing.
TEST_F(HTMLDraw, AnEmptyOrCrossedRectangleFillsAndDrawsNothing) {
  // In turn: left beyond right, top beyond bottom, zero width, and wholly to the right of the
  // 20-pixel bitmap.
  const ScreenRect areas[] = {{30, 0, 10, 20}, {0, 15, 20, 5}, {12, 3, 12, 20}, {25, 0, 40, 20}};
  for (const ScreenRect& area : areas) {
    Canvas(20, 20);
    HTMLDocument doc(u"<body bgcolor=#FF0000>some words to fill with</body>", kHtmlFill, 1);
    EXPECT_EQ(doc.Draw(pixels.data(), bw, bh, area, 0, -1, -1, true), 0) << area.left << "," << area.top;
    // The red background makes a stray fill show up as non-zero pixels.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), uint16_t(0)), 20 * 20) << area.left << "," << area.top;
  }
}

TEST_F(HTMLDraw, NoBitmapOrNoRunsDrawsNothing) {
  HTMLDocument doc(u"x", 0, 1);
  EXPECT_EQ(doc.Draw(nullptr, 0, 0, ScreenRect{0, 0, 10, 10}, 0, -1, -1, false), 0);
  doc.Clear();
  // Both start at 5 to show that Measure writes zeros for a cleared document instead of returning
  // early with the old values.
  int32_t widest = 5, height = 5;
  doc.Measure(100, &widest, &height, 0, 0, false);
  EXPECT_EQ(widest, 0);
  EXPECT_EQ(height, 0);
}

}  // namespace
}  // namespace gumptest
