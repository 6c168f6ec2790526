// The HTML subset's parsing: the head pass (TITLE and BODY), the element
// parser, links and the visited history. Laying out, drawing and the point
// queries are in HTMLDocument_layout.cpp.
#include "gumps/HTMLDocument.h"

#include <algorithm>
#include <iterator>

#include "app/WideText.h"
#include "comm/CommServices.h"
#include "data/UniFont.h"
#include "gumps/HTMLDocument_local.h"

namespace {

using htmlparse::StartsWith;

int32_t ReadColour(const char16_t* at) {
  const int32_t c = UnicodeColorFromName(at);
  return c >= 0 ? c : UnicodeColorFromValue(at);
}

bool IsLetterUpTo(char16_t c, char16_t last) {
  const char16_t upper = WideToUpperChar(c);
  return upper >= u'A' && upper <= last;
}
bool IsHexDigit(char16_t c) { return IsWideDigit(c) || IsLetterUpTo(c, u'F'); }
bool IsAlphanumeric(char16_t c) { return IsWideDigit(c) || IsLetterUpTo(c, u'Z'); }

// A #rrggbb value: one to six hexadecimal digits that end the word. Anything
// else would read as colour 0, which is transparent, and hide the text.
bool WellFormedHexColour(const std::u16string& text, size_t at, size_t end) {
  size_t p = at + 1;
  while (p < end && p - at <= 6 && IsHexDigit(text[p])) ++p;
  return p > at + 1 && (p >= end || !IsAlphanumeric(text[p]));
}

// The value at the first position after `from` (before `end`) at which one
// reads, -1 when none does. Colours are then taken only when they lie in
// 0..0x7FFF, margins when not negative; a malformed #rrggbb gives none.
int32_t ValueAfter(const std::u16string& text, size_t from, size_t end, bool colour) {
  for (size_t p = from; p < end; ++p) {
    if (colour && text[p] == u'#' && !WellFormedHexColour(text, p, end)) return -1;
    const int32_t v = colour ? ReadColour(text.c_str() + p) : UnicodeColorFromValue(text.c_str() + p);
    if (v >= 0) return colour && v > 0x7FFF ? -1 : v;
  }
  return -1;
}

struct History {
  std::u16string hrefs[HTMLDocument::kHistorySize];
  uint32_t counter = 0;
};
History& VisitedHistory() {
  static History history;
  return history;
}

}  // namespace

// The element parser over the kept text. One call of Element per element;
// the top level is the call with the empty keyword, which every closing tag
// matches.
struct HTMLDocument::Parser {
  HTMLDocument& doc;
  std::u16string text;
  size_t p = 0;
  bool stop = false;   // an unterminated tag ends everything

  // Position of the '>' closing the tag that starts at or after `from`;
  // none ends the parsing.
  size_t TagEnd(size_t from) {
    const size_t end = text.find(u'>', from);
    if (end == std::u16string::npos) stop = true;
    return end;
  }

  // The tag's '>' becomes a newline: the content starts on a new line.
  void NewlineAt(size_t end) {
    text[end] = u'\n';
    p = end;
  }

  void Store(std::u16string& run, uint32_t style, int32_t colour, int32_t link, int32_t indent) {
    if (doc.flags_ & kHtmlAllBold)
      style |= kHtmlBold;
    else if (doc.flags_ & kHtmlAllItalic)
      style |= kHtmlItalic;
    doc.AddRun(run, style, colour, link, indent);
    run.clear();
  }

  // The recognised start tags, in the order they are compared.
  static int32_t MatchTag(const std::u16string& text, size_t at) {
    for (int32_t i = 0; i < int32_t(std::size(htmlparse::kTags)); ++i)
      if (StartsWith(text, at, htmlparse::kTags[i])) return i;
    return -1;
  }

  // Parses up to the element's closing tag (the position is then after its
  // '>') or the end of the text. A BASEFONT tag ends the element together
  // with its own element.
  void Element(uint32_t style, int32_t colour, int32_t link, int32_t indent, const char* keyword, int32_t depth);
  // The content of an opened element, by a recursive call.
  void Open(uint32_t style, int32_t colour, int32_t link, int32_t indent, const char* keyword, int32_t depth) {
    Element(style, colour, link, indent, keyword, depth + 1);
  }
  int32_t BaseFont(size_t end, uint32_t* style, int32_t* colour);
  void Anchor(size_t end, HTMLLink* out);
};

void HTMLDocument::Parser::Element(uint32_t style, int32_t colour, int32_t link, int32_t indent,
                                   const char* keyword, int32_t depth) {
  std::u16string run;
  using namespace htmlparse;
  while (!stop) {
    if (p >= text.size()) break;
    const char16_t c = text[p];
    if (c == u'\\') {
      // Both the backslash and the plain character stay in the text.
      run += c;
      if (++p < text.size()) run += text[p++];
      continue;
    }
    if (c != u'<') {
      run += c;
      ++p;
      continue;
    }
    if (StartsWith(text, p, "</CENTER") || StartsWith(text, p, "</DIV") || StartsWith(text, p, "</P") ||
        StartsWith(text, p, "</BQ"))
      run += u'\n';
    Store(run, style, colour, link, indent);
    ++p;
    if (p < text.size() && text[p] == u'/') {
      const bool mine = StartsWith(text, p + 1, keyword);
      const size_t end = TagEnd(p);
      if (stop) return;
      p = end + 1;
      if (mine) return;
      continue;
    }
    const int32_t tag = MatchTag(text, p);
    const size_t end = TagEnd(p);
    if (stop) return;
    // Unrecognised, and everything too deep to open: skipped to the '>'.
    if (tag < 0 || (tag != kBR && depth + 1 > kMaxDepth)) {
      p = end + 1;
      continue;
    }
    const char* name = kTags[tag];
    uint32_t s = style;
    switch (tag) {
      case kBR:
        NewlineAt(end);
        continue;
      case kBaseFont: {
        int32_t col = colour;
        BaseFont(end, &s, &col);
        p = end + 1;
        // The element that held the BASEFONT tag ends together with it.
        Open(s, col, link, indent, name, depth);
        return;
      }
      case kStrong: s = (s & ~kHtmlEm) | kHtmlStrong; break;
      case kEm: s = (s & ~kHtmlStrong) | kHtmlEm; break;
      case kSmall: s = (s & ~kHtmlBig) | kHtmlSmall; break;
      case kBig: s = (s & ~kHtmlSmall) | kHtmlBig; break;
      case kB: s |= kHtmlBold; break;
      case kI: s |= kHtmlItalic; break;
      case kU: s |= kHtmlUnderline; break;
      case kCenter:
        s = (s & ~kHtmlRight) | kHtmlCentre;
        NewlineAt(end);
        Open(s, colour, link, indent, name, depth);
        continue;
      case kDiv:
      case kP: {
        const size_t align = FindKeyword(text, p, end, "ALIGN");
        if (align != std::u16string::npos) {
          s &= ~(kHtmlRight | kHtmlCentre);
          if (FindKeyword(text, align, end, "CENTE") != std::u16string::npos)
            s |= kHtmlCentre;
          else if (FindKeyword(text, align, end, "RIGHT") != std::u16string::npos)
            s |= kHtmlRight;
        }
        NewlineAt(end);
        Open(s, colour, link, indent, name, depth);
        continue;
      }
      case kBQ:
        NewlineAt(end);
        Open(s, kQuoteColour, link, indent + kQuoteIndent, name, depth);
        continue;
      case kA: {
        HTMLLink record;
        if ((doc.flags_ & kHtmlNoLinks) || link >= 0 || int32_t(doc.links_.size()) >= kMaxLinks) {
          // Parsed as ordinary text of this element.
          p = end + 1;
          continue;
        }
        Anchor(end, &record);
        const int32_t index = int32_t(doc.links_.size());
        if (!record.href.empty()) s |= kHtmlLink;
        doc.links_.push_back(std::move(record));
        p = end + 1;
        Open(s, colour, index, indent, name, depth);
        continue;
      }
      default:
        // H1..H6 replace the heading bits.
        s = (s & ~kHtmlHeadings) | (kHtmlH1 << (tag - kH1));
        break;
    }
    p = end + 1;
    Open(s, colour, link, indent, name, depth);
  }
  Store(run, style, colour, link, indent);
}

int32_t HTMLDocument::Parser::BaseFont(size_t end, uint32_t* style, int32_t* colour) {
  int32_t size = 0;
  const size_t sizeAt = htmlparse::FindKeyword(text, p, end, "SIZE");
  if (sizeAt != std::u16string::npos) {
    size_t v = sizeAt;
    while (v < end && (text[v] == u' ' || text[v] == u'=' || text[v] == u'"' || text[v] == u'\'')) ++v;
    if (v < end && IsWideDigit(text[v])) {
      for (; v < end && IsWideDigit(text[v]) && size < 1000; ++v) size = size * 10 + (text[v] - u'0');
    } else if (StartsWith(text, v, "BIG")) {
      size = 7;
    } else if (StartsWith(text, v, "SMALL")) {
      size = 1;
    }
  }
  const size_t colourAt = htmlparse::FindKeyword(text, p, end, "COLOR");
  if (colourAt != std::u16string::npos) {
    const int32_t c = ValueAfter(text, colourAt, end, true);
    if (c >= 0) *colour = c;
  }
  if (size > 0) {
    *style &= ~(kHtmlSmall | kHtmlBig);
    if (size > 4)
      *style |= kHtmlBig;
    else if (size <= 3)
      *style |= kHtmlSmall;
  }
  return size;
}

void HTMLDocument::Parser::Anchor(size_t end, HTMLLink* out) {
  // A quoted value: a backslash takes the next character literally; at most
  // 256 characters are kept. Answers the position after the closing quote.
  auto quoted = [&](size_t from, std::u16string* value) {
    size_t q = text.find(u'"', from);
    if (q == std::u16string::npos || q >= end) return from;
    for (++q; q < end && text[q] != u'"'; ++q) {
      if (text[q] == u'\\' && q + 1 < end) ++q;
      if (value->size() < kMaxAttribute) *value += text[q];
    }
    return std::min(q + 1, end);
  };
  size_t a = p;
  while (a < end) {
    if (StartsWith(text, a, "HREF")) {
      a = quoted(a + 4, &out->href);
    } else if (StartsWith(text, a, "NAME")) {
      a = quoted(a + 4, &out->name);
    } else if (StartsWith(text, a, "INT")) {
      out->internal = true;
      a += 3;
    } else {
      ++a;
    }
  }
}

HTMLDocument::HTMLDocument(const char16_t* source, uint32_t flags, int32_t colour) : flags_(flags) {
  textColour = colour;
  std::u16string text = source ? source : u"";
  if (flags_ & kHtmlPlainText) {
    Parser parser{*this, {}, 0, false};
    std::u16string whole = text;
    parser.Store(whole, 0, -1, -1, 0);
    return;
  }
  if (!(flags_ & kHtmlNoLinks)) HeadPass(&text);
  Parser parser{*this, std::move(text), 0, false};
  parser.Element(0, -1, -1, 0, "", 0);
}

HTMLDocument::~HTMLDocument() = default;

void HTMLDocument::HeadPass(std::u16string* text) {
  const std::u16string& t = *text;
  for (size_t p = 0; p < t.size(); ++p) {
    if (t[p] == u'\\') {
      ++p;
      continue;
    }
    if (t[p] != u'<') continue;
    const size_t end = t.find(u'>', p);
    if (end == std::u16string::npos) return;
    if (StartsWith(t, p + 1, "TITLE")) {
      size_t close = htmlparse::FindKeyword(t, end + 1, t.size(), "</TITLE");
      if (close == std::u16string::npos) close = t.size() + 7;
      title_ = t.substr(end + 1, std::min(close - 7 - (end + 1), kMaxTitle));
      p = std::min(close, t.size()) - 1;
      continue;
    }
    if (!StartsWith(t, p + 1, "BODY")) continue;
    struct Attribute {
      const char* keyword;
      int32_t* value;
      bool colour;
    };
    const Attribute attributes[] = {
        {"TEXT", &textColour, true},         {"BGCOLOR", &backgroundColour, true},
        {"VLINK", &visitedColour, true},     {"LINK", &linkColour, true},
        {"TOPMARGIN", &topMargin, false},    {"BOTTOMMARGIN", &bottomMargin, false},
        {"LEFTMARGIN", &leftMargin, false},  {"RIGHTMARGIN", &rightMargin, false},
    };
    for (size_t a = p + 5; a < end;) {
      const Attribute* found = nullptr;
      for (const Attribute& attribute : attributes)
        if (StartsWith(t, a, attribute.keyword)) {
          found = &attribute;
          break;
        }
      if (!found) {
        ++a;
        continue;
      }
      a += std::char_traits<char>::length(found->keyword);
      const int32_t v = ValueAfter(t, a, end, found->colour);
      if (v >= 0) *found->value = v;
    }
    const size_t close = htmlparse::FindKeyword(t, end + 1, t.size(), "</BODY");
    const size_t stop = close == std::u16string::npos ? t.size() : close - 6;
    *text = t.substr(end + 1, stop - (end + 1));
    return;
  }
}

void HTMLDocument::AddRun(const std::u16string& text, uint32_t style, int32_t colour, int32_t link, int32_t indent) {
  if (int32_t(runs_.size()) >= kMaxRuns) return;
  runs_.push_back(HTMLRun{text, colour, style, link, indent});
  lines_.reset();
}

void HTMLDocument::Clear() {
  runs_.clear();
  links_.clear();
  lines_.reset();
  topMargin = rightMargin = bottomMargin = leftMargin = 0;
  textColour = backgroundColour = linkColour = visitedColour = 0;
  flags_ = 0;
  title_.clear();
}

void HTMLDocument::SetOption(uint32_t option, bool on) {
  flags_ = on ? (flags_ | option) : (flags_ & ~option);
  lines_.reset();
}

void HTMLDocument::SetFirstRunText(const std::u16string& text) {
  if (runs_.empty()) return;
  runs_[0].text = text;
  lines_.reset();
}

bool HTMLDocument::InHistory(const std::u16string& href) {
  for (const std::u16string& h : VisitedHistory().hrefs)
    if (!h.empty() && WideCompareNoCase(h.c_str(), href.c_str()) == 0) return true;
  return false;
}

void HTMLDocument::RememberVisited(const std::u16string& href) {
  History& history = VisitedHistory();
  history.hrefs[history.counter % kHistorySize] = href;
  ++history.counter;
}

void HTMLDocument::ForgetHistory() { VisitedHistory() = History{}; }

int32_t HTMLDocument::LinkAt(int32_t x, int32_t y, std::u16string* text) {
  if (text) text->clear();
  for (HTMLLink& link : links_) {
    const bool hit = std::any_of(link.rects.begin(), link.rects.end(), [&](const ScreenRect& r) {
      return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    });
    if (!hit) continue;
    if (link.href.empty()) return -1;
    link.visited = true;
    const std::u16string& href = link.href;
    if (href[0] == u'#') {
      const std::u16string wanted = href.substr(1);
      for (const HTMLLink& named : links_)
        if (WideCompareNoCase(named.name.c_str(), wanted.c_str()) == 0) return std::max(named.anchorY, 0);
      return -1;
    }
    if (href[0] != u'?') {
      if (text) *text = href;
      RememberVisited(href);
      return link.internal ? 1 : 0;
    }
    CommServices& comm = CommServicesSlot::Get();
    if (StartsWith(href, 0, "?TOPIC") && IsWideDigit(href.c_str()[6]))
      comm.ContextHelpShowTopic(WideToInt(href.c_str() + 6), 0);
    else if (StartsWith(href, 0, "?FORCETOPIC") && IsWideDigit(href.c_str()[11]))
      comm.ContextHelpShowTopic(WideToInt(href.c_str() + 11), 1);
    else
      comm.ContextHelpOnLink(href);
    return -1;
  }
  return -1;
}
