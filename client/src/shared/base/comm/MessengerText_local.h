// The text rules the mail and contact parsers share. The server's texts are
// lines ended by LF (a CR before it is part of the line and passed over by
// every test); a U+0000 unit ends the whole text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/WideText.h"

namespace messenger {

// The text up to its first U+0000 unit.
inline std::u16string_view UpToNul(std::u16string_view text) {
  const size_t end = text.find(u'\0');
  return end == std::u16string_view::npos ? text : text.substr(0, end);
}

// Where the line starting at `from` ends (its LF, or the text's end) and
// where the next one starts.
struct LineSpan {
  size_t end;
  size_t next;
};
inline LineSpan LineAt(std::u16string_view text, size_t from) {
  const size_t lf = text.find(u'\n', from);
  if (lf == std::u16string_view::npos) return {text.size(), text.size()};
  return {lf, lf + 1};
}

// The line's text without its CR LF.
inline std::u16string_view RestOfLine(std::u16string_view text, size_t from) {
  const std::u16string_view rest = text.substr(from < text.size() ? from : text.size());
  const size_t end = rest.find_first_of(u"\r\n");
  return end == std::u16string_view::npos ? rest : rest.substr(0, end);
}

inline bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (WideToLowerChar(text[i]) != WideToLowerChar(prefix[i])) return false;
  return true;
}

// The leading number as the program reads numbers everywhere: every '-'
// flips the sign, '+' is passed over, digits accumulate with wrapping, any
// other unit ends it.
inline int32_t LeadingNumber(std::u16string_view text, size_t from = 0) {
  uint32_t value = 0;
  bool negative = false;
  for (size_t i = from; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u == u'-') {
      negative = !negative;
    } else if (u != u'+') {
      if (u < u'0' || u > u'9') break;
      value = value * 10u + uint32_t(u - u'0');
    }
  }
  return int32_t(negative ? 0u - value : value);
}

inline std::u16string Decimal(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Each byte one unit, without code-page conversion.
inline std::u16string Widen(std::string_view bytes) {
  std::u16string out;
  for (char c : bytes) out += char16_t(uint8_t(c));
  return out;
}

}  // namespace messenger
