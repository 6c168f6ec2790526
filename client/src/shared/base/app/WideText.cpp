#include "app/WideText.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

uint8_t FoldAsciiByte(uint8_t b) { return (b >= 'A' && b <= 'Z') ? uint8_t(b + 0x20) : b; }
char16_t Widen(char byte) { return static_cast<uint8_t>(byte); }

template <typename Fold>
int CompareUnits(const char16_t* a, const char16_t* b, int limit, Fold fold) {
  if (!a) a = u"";
  if (!b) b = u"";
  for (int i = 0; limit < 0 || i < limit; ++i) {
    const char16_t x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  return 0;
}

char16_t SameUnit(char16_t u) { return u; }

}  // namespace

int WideLength(const char16_t* text) {
  if (!text) return 0;
  int n = 0;
  while (text[n]) ++n;
  return n;
}

int WideCompare(const char16_t* a, const char16_t* b) { return CompareUnits(a, b, -1, SameUnit); }
int WideCompareNoCase(const char16_t* a, const char16_t* b) {
  return CompareUnits(a, b, -1, WideToLowerChar);
}
int WideCompareNoCaseN(const char16_t* a, const char16_t* b, int n) {
  return n <= 0 ? 0 : CompareUnits(a, b, n, WideToLowerChar);
}

void WideCopy(char16_t* dst, const char16_t* src) {
  const int n = WideLength(src);
  if (n) std::memmove(dst, src, sizeof(char16_t) * n);
  dst[n] = 0;
}

void WideCopyN(char16_t* dst, const char16_t* src, int n) {
  if (!dst || !src) return;
  int i = 0;
  for (; i < n && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
}

char16_t* WideDuplicate(const char16_t* text) {
  const int n = WideLength(text);
  char16_t* copy = new char16_t[n + 1];
  WideCopy(copy, text);
  return copy;
}

void WideConcat(char16_t* dst, const char16_t* src) { WideCopy(dst + WideLength(dst), src); }

void WideConcatN(char16_t* dst, const char16_t* src, int size) {
  if (!dst || size <= 0) return;
  int i = 0;
  while (i < size - 1 && dst[i]) ++i;
  for (; src && *src && i < size - 1; ++src) dst[i++] = *src;
  dst[i] = 0;
}

void WideFromAnsi(char16_t* dst, const char* src8) {
  int i = 0;
  for (; src8 && src8[i]; ++i) dst[i] = Widen(src8[i]);
  dst[i] = 0;
}

void WideFromAnsiN(char16_t* dst, const char* src8, int n) {
  if (!dst || !src8) return;
  int i = 0;
  for (; i < n && src8[i]; ++i) dst[i] = Widen(src8[i]);
  dst[i] = 0;
}

// Once widened with sign extension (0xE9 became U+FFE9); unsigned like every
// other conversion, so Latin-1 text keeps its letters.
void WideFromAnsiCopy(char16_t* dst, const char* src8) { WideFromAnsi(dst, src8); }

void WideConcatAnsi(char16_t* dst, const char* src8) { WideFromAnsi(dst + WideLength(dst), src8); }

void AnsiFromWide(char* dst8, const char16_t* src) {
  int i = 0;
  for (; src && src[i]; ++i) dst8[i] = static_cast<char>(src[i] & 0xFF);
  dst8[i] = 0;
}

void WideToAnsiLossy(char* dst8, const char16_t* src) {
  int o = 0;
  for (; src && *src; ++src)
    if (*src < 0x80) dst8[o++] = static_cast<char>(*src);
  dst8[o] = 0;
}

char16_t WideCharFromByte(char byte) { return Widen(byte); }
bool IsWideSpace(char16_t unit) { return unit == u' '; }
bool IsWideDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }
char16_t WideToLowerChar(char16_t unit) { return (unit >= u'A' && unit <= u'Z') ? char16_t(unit + 0x20) : unit; }

char16_t WideToUpperChar(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') ? char16_t(unit - 0x20) : unit;
}

namespace {

int DigitValue(char16_t u, int base) {
  int d = -1;
  if (u >= u'0' && u <= u'9') d = u - u'0';
  else if (u >= u'a' && u <= u'z') d = u - u'a' + 10;
  else if (u >= u'A' && u <= u'Z') d = u - u'A' + 10;
  return d < base ? d : -1;
}

// Unsigned arithmetic: an overlong number wraps instead of being undefined.
int ParseNumber(const char16_t* text, int base) {
  if (!text) return 0;
  uint32_t value = 0;
  bool negative = false;
  for (; *text; ++text) {
    if (*text == u'-') {
      negative = !negative;
    } else if (*text != u'+') {
      const int d = DigitValue(*text, base);
      if (d < 0) break;
      value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    }
  }
  return static_cast<int>(negative ? 0u - value : value);
}

}  // namespace

int WideToInt(const char16_t* text) { return ParseNumber(text, 10); }
int WideHexToInt(const char16_t* text) { return ParseNumber(text, 16); }

void IntToWide(int value, char16_t* out, int base) {
  if (base < 2 || base > 36) base = 10;
  // The magnitude in unsigned arithmetic, so the most negative value has one.
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *out++ = u'-';
    magnitude = 0u - magnitude;
  }
  char16_t digits[32];
  int count = 0;
  do {
    const uint32_t d = magnitude % static_cast<uint32_t>(base);
    digits[count++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + (d - 10));
    magnitude /= static_cast<uint32_t>(base);
  } while (magnitude);
  while (count) *out++ = digits[--count];
  *out = 0;
}

namespace {

constexpr char16_t kReplacement = 0xFFFD;
bool InRange(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

// Decodes one character at p (not the terminator). Continuation bytes are
// read one at a time and only while the previous one was valid, so a
// terminator inside a sequence ends it without being consumed.
char16_t DecodeOne(const uint8_t*& p) {
  const uint8_t b = *p++;
  if (b < 0x80) return b;
  int follow;
  uint8_t lo = 0x80, hi = 0xBF;   // the allowed range of the first continuation byte
  uint32_t value;
  if (b >= 0xC2 && b <= 0xDF) {
    follow = 1;
    value = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    follow = 2;
    value = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;   // shorter forms are overlong
  } else if (b >= 0xF0 && b <= 0xF4) {
    follow = 3;
    value = 0;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return kReplacement;   // a stray continuation byte, an overlong or impossible lead
  }
  for (int i = 0; i < follow; ++i) {
    if (!InRange(*p, lo, hi)) return kReplacement;
    value = (value << 6) | (*p++ & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  // A four-byte form needs a pair of units, which the one-unit-per-character
  // count of the callers' buffers has no room for.
  return follow == 3 ? kReplacement : static_cast<char16_t>(value);
}

}  // namespace

char16_t* Utf8ToWide(char16_t* dst, const char* src, int n) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(src ? src : "");
  int written = 0;
  while (written < n && *p) dst[written++] = DecodeOne(p);
  dst[written] = 0;
  return dst + written + 1;
}

int WideToUtf8(char* dst, const char16_t* src, int size) {
  if (!dst || size <= 0) return 0;
  int i = 0;
  for (; src && *src; ++src) {
    const char16_t u = *src;
    const int need = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    if (i + need > size - 1) break;   // keep the terminator's byte
    if (need == 1) {
      dst[i++] = static_cast<char>(u);
    } else if (need == 2) {
      dst[i++] = static_cast<char>(0xC0 | (u >> 6));
      dst[i++] = static_cast<char>(0x80 | (u & 0x3F));
    } else {
      dst[i++] = static_cast<char>(0xE0 | (u >> 12));
      dst[i++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      dst[i++] = static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  dst[i++] = 0;
  return i;
}

namespace {

// Letters of the old PC code page as they arrive in some texts, moved to
// their Latin-1 places before the range folding.
struct FoldPair {
  char16_t from, to;
};
constexpr FoldPair kCodePageFolds[] = {
    {0x80, 0xC7}, {0x81, 0xFC}, {0x82, 0xE9}, {0x83, 0xE3}, {0x84, 0xE4},
    {0x85, 0xE0}, {0x87, 0xE7}, {0x88, 0xEA}, {0x89, 0xEB}, {0x8A, 0xE8},
    {0x8B, 0xEF}, {0x8C, 0xEE}, {0x8E, 0xC4}, {0x90, 0xEB}, {0x93, 0xF4},
    {0x94, 0xF6}, {0x96, 0xFB}, {0x97, 0xF9}, {0x99, 0xD6}, {0x9A, 0xDC},
};

}  // namespace

char16_t WideFoldChar(char16_t unit) {
  for (const FoldPair& f : kCodePageFolds)
    if (unit == f.from) {
      unit = f.to;
      break;
    }
  if ((unit >= 0x41 && unit <= 0x5A) || (unit >= 0xC0 && unit <= 0xDD)) return unit + 0x20;
  if (unit >= 0x100 && unit <= 0x176) return unit | 1;
  if (unit >= 0x179 && unit <= 0x17D) return (unit + 1) & ~1;
  return unit;
}

namespace {

// Boyer-Moore over folded units. Bad-character table indexed by the folded
// unit; suffix counts and the good-suffix table grow with the pattern, so any
// pattern length works. Rebuilt by every call.
template <typename Unit, int kAlphabet, typename Fold>
int FindNoCase(const Unit* pattern, const Unit* text, Fold fold) {
  static int32_t badChar[kAlphabet];
  static std::vector<int32_t> count, goodSuffix;

  const int m = pattern ? static_cast<int>(std::char_traits<Unit>::length(pattern)) : 0;
  const int n = text ? static_cast<int>(std::char_traits<Unit>::length(text)) : 0;
  if (m == 0) return 0;
  if (m > n) return -1;
  auto f = [&](Unit u) { return static_cast<uint32_t>(fold(u)); };

  for (int32_t& e : badChar) e = m;
  for (int i = 0; i < m; ++i) badChar[f(pattern[i])] = m - 1 - i;

  // count[s]: how many units the pattern shifted right by s shares with
  // itself, read from the end.
  count.assign(m, 0);
  for (int s = 1; s < m; ++s) {
    int k = 0;
    while (m - 1 - s - k >= 0 && f(pattern[m - 1 - s - k]) == f(pattern[m - 1 - k])) ++k;
    count[s] = k;
  }
  // goodSuffix[l]: the shift after l units matched. A shift s whose shared
  // suffix is exactly l puts a different unit under the mismatch (strong
  // rule); one whose shared suffix reaches the pattern's start fits any l
  // of at least m - s.
  goodSuffix.assign(m, m);
  goodSuffix[0] = 1;
  for (int s = m - 1; s >= 1; --s) goodSuffix[count[s]] = s;
  for (int l = 1; l < m; ++l)
    for (int s = (m - l > 1 ? m - l : 1); s <= m - 1; ++s)
      if (count[s] == m - s) {
        if (s < goodSuffix[l]) goodSuffix[l] = s;
        break;
      }

  for (int a = m - 1; a < n;) {
    int l = 0;
    while (l < m && f(text[a - l]) == f(pattern[m - 1 - l])) ++l;
    if (l == m) return a - m + 1;
    const int bad = badChar[f(text[a - l])] - l;
    a += bad > goodSuffix[l] ? bad : goodSuffix[l];
  }
  return -1;
}

}  // namespace

int WideFindNoCase(const char16_t* pattern, const char16_t* text) {
  return FindNoCase<char16_t, 65536>(pattern, text, WideFoldChar);
}

int AnsiFindNoCase(const char* pattern8, const char* text8) {
  return FindNoCase<char, 256>(pattern8, text8,
                               [](char c) { return FoldAsciiByte(static_cast<uint8_t>(c)); });
}

namespace {

bool IsCjk(char16_t u) {
  return (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF);
}

// Opening brackets, quotes and currency signs: they belong to what follows.
constexpr char16_t kNoLineEnd[] = {
    0x0022, 0x0024, 0x0027, 0x0028, 0x005B, 0x005C, 0x007B, 0x00A3, 0x00A5, 0x3008, 0x300A,
    0x300C, 0x300E, 0x3010, 0x3014, 0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFF62, 0xFFE1, 0xFFE5,
};
// Closing punctuation, iteration and sound marks: they belong to what precedes.
constexpr char16_t kNoLineStart[] = {
    0x0021, 0x0022, 0x0025, 0x0027, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D,
    0x007D, 0x00A2, 0x00B0, 0x2030, 0x2032, 0x2033, 0x2103, 0x3001, 0x3002, 0x3005, 0x3009,
    0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x309B, 0x309C, 0x309D, 0x309E, 0x30FB, 0x30FD,
    0x30FE, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D,
    0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF9E, 0xFF9F, 0xFFE0,
};
static_assert(sizeof(kNoLineEnd) / sizeof(kNoLineEnd[0]) == 22);
static_assert(sizeof(kNoLineStart) / sizeof(kNoLineStart[0]) == 51);

template <size_t N>
bool Contains(const char16_t (&list)[N], char16_t u) {
  for (char16_t x : list)
    if (x == u) return true;
  return false;
}

}  // namespace

bool CanBreakBetween(char16_t previous, char16_t next) {
  if (previous == u' ') return true;
  if (!IsCjk(previous) && !IsCjk(next)) return false;
  if (previous == 0 || next == 0) return true;
  if (Contains(kNoLineEnd, previous)) return false;
  if (Contains(kNoLineStart, next)) return false;
  return true;
}

namespace {
int g_spaceWidth = 8;
bool g_shadedText = false;
}  // namespace

void UnicodeSetSpaceWidth(int width) {
  if (width < 1 || width > 20)
    plat::MessageBox("Unreasonable width of space character.", "UnicodeSetSpaceWidth()");
  g_spaceWidth = width;
}
int UnicodeGetSpaceWidth() { return g_spaceWidth; }
void UnicodeSetShadedText(bool shaded) { g_shadedText = shaded; }
bool UnicodeGetShadedText() { return g_shadedText; }
