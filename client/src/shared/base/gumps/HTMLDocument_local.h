// What the HTML subset's parsing and layout files share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gumps/HTMLDocument.h"

namespace htmlparse {

// The recognised start tags in the order they are compared: the first
// whose name the tag begins with wins, so "BIG" is found before "B".
enum Tag {
  kBaseFont, kStrong, kCenter, kSmall, kBig, kDiv, kBQ, kBR, kEm, kH1,
  kH2,       kH3,     kH4,     kH5,    kH6,  kB,   kI,  kU,  kP,  kA
};
inline constexpr const char* kTags[] = {"BASEFONT", "STRONG", "CENTER", "SMALL", "BIG", "DIV", "BQ",
                                        "BR",       "EM",     "H1",     "H2",    "H3",  "H4",  "H5",
                                        "H6",       "B",      "I",      "U",     "P",   "A"};

inline char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

// The text at `at` begins with the keyword (upper case), ignoring case.
inline bool StartsWith(const std::u16string& text, size_t at, const char* keyword) {
  for (size_t i = 0; keyword[i]; ++i)
    if (at + i >= text.size() || Upper(text[at + i]) != char16_t(keyword[i])) return false;
  return true;
}

// The position just after the first occurrence of the keyword in
// [from, end), ignoring case; npos when there is none.
inline size_t FindKeyword(const std::u16string& text, size_t from, size_t end, const char* keyword) {
  const size_t n = std::char_traits<char>::length(keyword);
  for (size_t p = from; p < end && p < text.size(); ++p)
    if (StartsWith(text, p, keyword)) return p + n;
  return std::u16string::npos;
}

}  // namespace htmlparse

// The laid-out lines of a document for one text width.
struct HTMLDocument::Lines {
  struct Cell {
    int32_t run = 0;
    int32_t index = 0;   // in the run's text; -1 for the dots of an ellipsis
    int32_t x = 0;       // from the text area's left edge
    int32_t advance = 0;
    char16_t shown = 0;  // the unit drawn; 0 for a line break
    bool breaksLine = false;
  };
  struct Line {
    int32_t y = 0;   // document y: 18 per line
    int32_t firstCell = 0;
    int32_t cellCount = 0;
  };
  int32_t width = -1, startX = 0, firstChar = 0;
  bool password = false;

  std::vector<Cell> cells;
  std::vector<Line> lines;
  std::vector<uint32_t> runStyle;   // after shrinking
  std::vector<int32_t> runLine;     // the line each run begins on
  // Caret places of the first run's indexes 0..length.
  std::vector<int32_t> caretX, caretLine;
  int32_t widest = 0;
  int32_t countedLines = 0;
};
