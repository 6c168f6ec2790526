#include "data/ColorString.h"

#include <cstdlib>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;   // not a digit: counts as 0
}

// Two hex digits from p; stops at the text's end instead of reading past it.
int HexByte(const char*& p) {
  int v = 0;
  for (int i = 0; i < 2; ++i) {
    v = v * 16 + (*p ? HexDigit(*p) : 0);
    if (*p) ++p;
  }
  return v;
}

}  // namespace

int32_t ParseColorString(const char* text) {
  if (!text) return 0;
  int red, green, blue;
  if (text[0] == '#') {
    const char* p = text + 1;
    red = HexByte(p);
    green = HexByte(p);
    blue = HexByte(p);
  } else if (text[0] == '-') {
    return int32_t(atoi(text));
  } else {
    int32_t n = int32_t(atoi(text));
    red = (n >> 16) & 0xFF;
    green = (n >> 8) & 0xFF;
    blue = n & 0xFF;
  }
  return ((red & 0xF8) << 7) | ((green & 0xF8) << 2) | (blue >> 3);
}
