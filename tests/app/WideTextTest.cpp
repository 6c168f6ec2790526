/*
 * Pins down the 16-bit text helpers: comparing, copying, 8-bit and UTF-8 conversion, number
 * parsing, folding, searching and line breaking. Most tests walk a table of inputs and expected
 * results in which the edge cases sit side by side. The two searches are also compared with a
 * plain search over random texts, and UTF-8 encoding and decoding are run against each other. The
 * sizes differ by direction: the encoder takes the size of the output and returns the bytes
 * written with the terminator, while the decoder takes a count of characters, to which the
 * terminator is added.
 */
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "app/WideText.h"
#include "support/TestSupport.h"

TEST(WideText, Compare) {
  // Results are exactly -1, 0 or 1. "Zeta" against "alpha" shows why both columns exist: 'Z'
  // (0x5A) is below 'a' (0x61), but folded 'z' is above 'a'.
  struct Case {
    const char16_t *a, *b;
    int exact, noCase;
  } cases[] = {
      {u"ab", u"abc", -1, -1},        {u"abc", u"ab", 1, 1},
      {u"ABC", u"abc", -1, 0},        {u"\u00C9", u"\u00E9", -1, -1},   // A-Z only
      {u"", u"", 0, 0},               {u"\uFFFF", u"a", 1, 1},          // unsigned units
      {u"Zeta", u"alpha", -1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideCompare(c.a, c.b), c.exact);
    EXPECT_EQ(WideCompareNoCase(c.a, c.b), c.noCase);
  }
  EXPECT_EQ(WideCompareNoCaseN(u"ABCx", u"abcy", 3), 0);
  // The first three units match when folded, so the fourth decides: 'x' is below 'y'.
  EXPECT_EQ(WideCompareNoCaseN(u"ABCx", u"abcy", 4), -1);
  EXPECT_EQ(WideCompareNoCaseN(u"a", u"b", 0), 0);
  EXPECT_EQ(WideLength(u"abc"), 3);
  EXPECT_EQ(WideLength(nullptr), 0);
}

TEST(WideText, CopiesAndConcatenation) {
  char16_t buf[16];
  WideCopyN(buf, u"abcdef", 3);
  EXPECT_EQ(std::u16string(buf), u"abc");
  // A null on either side makes the copy do nothing. The 'q' below shows that a null source does
  // not even write a terminator.
  WideCopyN(nullptr, u"x", 3);
  buf[0] = u'q';
  WideCopyN(buf, nullptr, 3);
  EXPECT_EQ(buf[0], u'q');

  WideCopy(buf, u"ab");
  WideConcat(buf, u"cd");
  EXPECT_EQ(std::u16string(buf), u"abcd");
  // The number limits the whole result with its terminator, not the part appended. "abcd" with
  // limit 3 is therefore cut to "ab", and "a" plus "xyz" with limit 3 has room for one more unit,
  // "ax".
  WideConcatN(buf, u"zz", 3);
  EXPECT_EQ(std::u16string(buf), u"ab");
  WideCopy(buf, u"a");
  WideConcatN(buf, u"xyz", 3);
  EXPECT_EQ(std::u16string(buf), u"ax");
  WideConcatN(buf, u"xyz", 10);
  EXPECT_EQ(std::u16string(buf), u"axxyz");

  char16_t* dup = WideDuplicate(u"dup");
  EXPECT_EQ(std::u16string(dup), u"dup");
  // The duplicate belongs to the caller and comes from new[], so it needs delete[].
  delete[] dup;
}

TEST(WideText, EightBitConversionsZeroExtend) {
  char16_t buf[16];
  WideFromAnsi(buf, "\xE9t\xE9");
  EXPECT_EQ(std::u16string(buf), u"\u00E9t\u00E9");
  // The literal is in two pieces because 'a' is a hex digit and would otherwise be read as part of
  // the \xFF escape.
  WideFromAnsiCopy(buf, "\xFF" "a");
  EXPECT_EQ(std::u16string(buf), u"\u00FFa");
  WideConcatAnsi(buf, "\x80");
  EXPECT_EQ(std::u16string(buf), u"\u00FFa\u0080");
  WideFromAnsiN(buf, "abcdef", 2);
  EXPECT_EQ(std::u16string(buf), u"ab");
  EXPECT_EQ(WideCharFromByte('\xE9'), u'\u00E9');

  char out[16];
  AnsiFromWide(out, u"a\u00E9\u4E00");
  EXPECT_EQ(std::string(out), "a\xE9\x00");   // the low byte of U+4E00 ends the text
  // Unlike AnsiFromWide, which keeps the low byte, this drops the units it cannot carry, here
  // U+00E9 and U+4E00, and goes on with the rest.
  WideToAnsiLossy(out, u"a\u00E9b\u4E00c");
  EXPECT_STREQ(out, "abc");
}

TEST(WideText, UnitClasses) {
  EXPECT_TRUE(IsWideSpace(u' '));
  EXPECT_FALSE(IsWideSpace(u'\t'));
  EXPECT_FALSE(IsWideSpace(0x3000));
  EXPECT_TRUE(IsWideDigit(u'0'));
  EXPECT_TRUE(IsWideDigit(u'9'));
  EXPECT_FALSE(IsWideDigit(0xFF10));
  EXPECT_EQ(WideToUpperChar(u'a'), u'A');
  EXPECT_EQ(WideToUpperChar(u'\u00E9'), u'\u00E9');
  EXPECT_EQ(WideToUpperChar(u'{'), u'{');
}

TEST(WideText, ParseNumbers) {
  // A minus counts wherever it stands before the parsing stops, and each one flips the sign:
  // "12-3" is -123 and "--5" is 5. The first other unit ends the number, so "x1" is 0. In hex
  // "2147483647" has ten digits, of which 32 bits keep the last eight, 0x47483647.
  struct Case {
    const char16_t* text;
    int dec, hex;
  } cases[] = {
      {u"12-3", -123, -0x123}, {u"+7x", 7, 7},  {u"--5", 5, 5},       {u"ff", 0, 255},
      {u"1A", 1, 26},          {u"", 0, 0},     {u"x1", 0, 0},        {u"2147483647", INT_MAX, 0x47483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideToInt(c.text), c.dec) << std::string(c.text, c.text + WideLength(c.text));
    EXPECT_EQ(WideHexToInt(c.text), c.hex);
  }
  EXPECT_EQ(WideToInt(nullptr), 0);
  EXPECT_EQ(WideHexToInt(nullptr), 0);
  WideToInt(u"99999999999999999999");   // wraps without overflow trap
}

TEST(WideText, IntToWideEveryBase) {
  // Negative values are written as a minus and the magnitude in every base, so -1 in base 2 is
  // "-1" and not 32 ones.
  struct Case {
    int value, base;
    const char16_t* text;
  } cases[] = {
      {0, 10, u"0"},
      {-45, 10, u"-45"},
      {INT_MAX, 10, u"2147483647"},
      {INT_MIN, 10, u"-2147483648"},
      {INT_MIN, 2, u"-10000000000000000000000000000000"},
      {-1, 2, u"-1"},
      {INT_MAX, 2, u"1111111111111111111111111111111"},
      {255, 16, u"ff"},
      {35, 36, u"z"},
      {INT_MIN, 36, u"-zik0zk"},
      {12, 99, u"12"},   // an invalid base counts as 10
  };
  for (const Case& c : cases) {
    // The longest result is INT_MIN in base 2: a minus, 32 digits and the terminator, 34 units.
    char16_t out[kIntToWideMaxUnits];
    IntToWide(c.value, out, c.base);
    EXPECT_EQ(std::u16string(out), c.text) << c.value << " base " << c.base;
  }
}

TEST(WideText, Utf8Encoding) {
  // The size is that of the output with room for the terminator. "a" and U+20AC need 1 + 3 + 1 = 5
  // bytes, so with 4 the second character is left out whole and only "a" is written.
  struct Case {
    const char16_t* text;
    int size;
    std::string bytes;   // terminator included
  } cases[] = {
      {u"\u007F", 8, std::string("\x7F\0", 2)},
      {u"\u00E9", 8, std::string("\xC3\xA9\0", 3)},
      {u"\u20AC", 8, std::string("\xE2\x82\xAC\0", 4)},
      {u"\u20AC", 2, std::string("\0", 1)},            // never split, always terminated
      {u"a\u20AC", 4, std::string("a\0", 2)},
      {u"a\u20AC", 5, std::string("a\xE2\x82\xAC\0", 5)},
      {u"\xD83D", 8, std::string("\xED\xA0\xBD\0", 4)},   // a surrogate unit on its own
      {u"", 1, std::string("\0", 1)},
  };
  for (const Case& c : cases) {
    char out[16];
    // The filler makes a write beyond the returned count visible in out[n].
    std::memset(out, 0x55, sizeof out);
    const int n = WideToUtf8(out, c.text, c.size);
    EXPECT_EQ(std::string(out, n), c.bytes);
    EXPECT_EQ(out[n], 0x55) << "wrote past the count";
  }
  char untouched = 'u';
  // With no room at all, not even the terminator is written.
  EXPECT_EQ(WideToUtf8(&untouched, u"abc", 0), 0);
  EXPECT_EQ(untouched, 'u');
}

TEST(WideText, Utf8Decoding) {
  constexpr char16_t R = 0xFFFD;
  // Malformed input becomes R without swallowing the good character after it. The number of marks
  // depends on the form: each byte of the overlong "\xE0\x80\xAF" gives its own, while a sequence
  // cut short, such as "\xE2\x82", gives one for the whole.
  struct Case {
    std::string bytes;   // read as a NUL-terminated text
    int n;
    std::u16string text;
  } cases[] = {
      {"\xC3\xA9", 5, u"\u00E9"},
      {"a\xE2\x82\xAC" "b", 10, u"a\u20AC" "b"},
      {"abcdef", 3, u"abc"},                       // at most n characters, then the terminator
      {"\x80" "a", 5, {R, u'a'}},                  // a stray continuation byte
      {"\xC3" "a", 5, {R, u'a'}},                  // a missing continuation byte
      {"\xC0\xAF", 5, {R, R}},                     // overlong
      {"\xE0\x80\xAF", 5, {R, R, R}},              // overlong three-byte form
      {"\xE2\x82", 5, {R}},                        // cut short by the terminator
      {"\xC3", 5, {R}},
      {"\xF0\x9F\x98\x80" "x", 5, {R, u'x'}},      // four-byte form: no room for a pair
      {"\xF8\x88", 5, {R, R}},
      {"\xFF", 5, {R}},
      {"\xED\xA0\xBD", 5, {char16_t(0xD83D)}},     // an encoded surrogate, as we write them
  };
  for (const Case& c : cases) {
    char16_t out[16];
    // A nonzero filler, so that a zero already in the buffer cannot pass for the terminator.
    std::fill(std::begin(out), std::end(out), char16_t(0x5555));
    const char16_t* end = Utf8ToWide(out, c.bytes.c_str(), c.n);
    EXPECT_EQ(std::u16string(out), c.text);
    EXPECT_EQ(end, out + c.text.size() + 1) << "the position after the terminator";
  }
}

TEST(WideText, Utf8DecodingNeverReadsPastTheTerminator) {
  // Each text sits at the very end of a heap block, so a read beyond its
  // terminator is caught by the address checker.
  for (const char* bytes : {"\xE2", "\xE2\x82", "\xF0\x9F\x98", "\xC3", "a"}) {
    const size_t size = std::strlen(bytes) + 1;
    std::vector<char> block(bytes, bytes + size);
    block.shrink_to_fit();
    char16_t out[8];
    const char16_t* end = Utf8ToWide(out, block.data(), 7);
    // What it reads is what the same bytes read with room after them give.
    const std::string roomy = std::string(bytes) + std::string(8, '\0');
    char16_t expected[8];
    // The expected value comes from the same function, so this shows only that the result does not
    // depend on what follows the terminator. The values themselves are checked in the decoding
    // table above.
    const char16_t* expectedEnd = Utf8ToWide(expected, roomy.c_str(), 7);
    EXPECT_EQ(std::u16string(out), std::u16string(expected)) << bytes;
    EXPECT_EQ(end - out, expectedEnd - expected) << bytes;
  }
}

TEST(WideText, Utf8RoundTripsTheWholeBmp) {
  std::u16string all;
  for (uint32_t u = 1; u <= 0xFFFF; ++u) {
    // Surrogates are halves of a pair and not characters. The tables above cover one standing
    // alone.
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    all.push_back(static_cast<char16_t>(u));
    const char16_t one[2] = {static_cast<char16_t>(u), 0};
    // Room for the longest form of one unit, three bytes, and the terminator.
    char bytes[4];
    ASSERT_EQ(WideToUtf8(bytes, one, 4), (u < 0x80 ? 1 : u < 0x800 ? 2 : 3) + 1);
    char16_t back[2];
    Utf8ToWide(back, bytes, 1);
    ASSERT_EQ(back[0], u);
    ASSERT_EQ(back[1], 0);
  }
  // Three bytes a unit is the worst case, so nothing can be cut off for lack of room.
  std::vector<char> bytes(all.size() * 3 + 1);
  const int n = WideToUtf8(bytes.data(), all.c_str(), static_cast<int>(bytes.size()));
  EXPECT_EQ(bytes[n - 1], 0);
  // One unit more than the text, since the decoder writes its terminator after the last character.
  // The resize below takes it off again before the comparison.
  std::u16string back(all.size() + 1, u'\0');
  Utf8ToWide(back.data(), bytes.data(), static_cast<int>(all.size()));
  back.resize(all.size());
  EXPECT_EQ(back, all);
}

TEST(WideText, FoldChar) {
  // This folding reaches further than the A-Z of WideCompareNoCase: 0xC9 goes to 0xE9 and 0x104 to
  // 0x105. The entries also mark where it stops: 0xDD still moves up by 0x20 but 0xDE stays, and
  // 0x176 is paired with 0x177 but 0x178 stays.
  struct Case {
    char16_t in, out;
  } cases[] = {
      {0x80, 0xE7},   {0x8E, 0xE4},   {0x99, 0xF6},   {0x90, 0xEB},   {0x86, 0x86},
      {u'A', u'a'},   {u'z', u'z'},   {0xC9, 0xE9},   {0xD7, 0xF7},   {0xDD, 0xFD},
      {0xDE, 0xDE},   {0xDF, 0xDF},   {0x104, 0x105}, {0x105, 0x105}, {0x176, 0x177},
      {0x177, 0x177}, {0x178, 0x178}, {0x179, 0x17A}, {0x17A, 0x17A}, {0x17D, 0x17E},
      {0x17E, 0x17E}, {0x410, 0x410},
  };
  for (const Case& c : cases) EXPECT_EQ(WideFoldChar(c.in), c.out) << std::hex << int(c.in);
}

TEST(WideText, FindNoCase) {
  // The index is that of the first match, and an empty pattern matches at 0 even in an empty text.
  // U+0080 finds U+00C7 because both fold to 0xE7. "abcab" in "abcacabcab" fails late, at its
  // fifth unit, and must still be found at 5.
  struct Case {
    const char16_t *pattern, *text;
    int index;
  } cases[] = {
      {u"ABA", u"bbaba", 2},     {u"x", u"", -1},          {u"", u"abc", 0},
      {u"", u"", 0},             {u"abc", u"ab", -1},      {u"BAD", u"very bad", 5},
      {u"\u00C9t\u00C9", u"l'\u00E9T\u00E9", 2},           {u"\u0080", u"a\u00C7", 1},
      {u"aaa", u"aabaaa", 3},    {u"abcab", u"abcacabcab", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(WideFindNoCase(c.pattern, c.text), c.index);

  // The 8-bit search folds A-Z only, so "\xE9" passes over the \xC9 at 0 and is found at 1.
  struct AnsiCase {
    const char *pattern, *text;
    int index;
  } ansi[] = {
      {"ABA", "bbaba", 2}, {"x", "", -1}, {"", "abc", 0}, {"GM", "a gm name", 2},
      {"\xE9", "\xC9\xE9", 1},   // bytes above 0x7F are not folded
  };
  for (const AnsiCase& c : ansi) EXPECT_EQ(AnsiFindNoCase(c.pattern, c.text), c.index);
}

TEST(WideText, FindNoCaseAcceptsLongPatterns) {
  std::u16string pattern(150, u'a');
  pattern[70] = u'b';
  // The only 'b' stands at 2 + 300 + 70 = 372, and it is at 70 in the pattern, which leaves 302 as
  // the one possible match. The long run before it gives many near matches.
  std::u16string text = u"xx" + std::u16string(300, u'A') + pattern + u"yy";
  // Done after the text was built, so the pattern and its copy in the text differ in case and
  // match only through folding.
  for (char16_t& u : pattern) u = WideToUpperChar(u);
  EXPECT_EQ(WideFindNoCase(pattern.c_str(), text.c_str()), 302);
  // Every unit here is an ASCII letter, so narrowing to char loses nothing.
  std::string p8(std::u16string_view(pattern).begin(), std::u16string_view(pattern).end());
  std::string t8(text.begin(), text.end());
  EXPECT_EQ(AnsiFindNoCase(p8.c_str(), t8.c_str()), 302);
}

namespace {

// The reference for the fast searches: it tries each start from the left and returns the first
// where the whole pattern matches after folding both sides. An empty pattern matches at 0 without
// a comparison.
template <typename Unit, typename Fold>
int NaiveFind(const std::basic_string<Unit>& pattern, const std::basic_string<Unit>& text, Fold fold) {
  if (pattern.size() > text.size()) return -1;
  // Adding on the left avoids an unsigned subtraction that could wrap.
  for (size_t a = 0; a + pattern.size() <= text.size(); ++a) {
    size_t k = 0;
    while (k < pattern.size() && fold(text[a + k]) == fold(pattern[k])) ++k;
    if (k == pattern.size()) return static_cast<int>(a);
  }
  return -1;
}

}  // namespace

// Small alphabets that mix cases and folding pairs make repeats, partial
// matches and periodic patterns common, which is where the shift tables can go
// wrong.
TEST(WideText, FindAgreesWithANaiveFoldedSearch) {
  // A fixed seed, and plain remainders instead of library distributions, give the same rounds
  // everywhere, so a reported round number can be run again.
  std::mt19937 rng(20240517);
  const char16_t alphabet[] = {u'a', u'A', u'b', u'B', 0x80, 0xE7, 0xC7, 0x104, 0x105, u'c'};
  // Only the first letters entries of the alphabet are used. With 2 the text is made of 'a' and
  // 'A' alone, which folds to one long repeat.
  auto pick = [&](int size, int letters) {
    std::u16string s;
    for (int i = 0; i < size; ++i) s.push_back(alphabet[rng() % letters]);
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    // Gives 2 to 10, and 10 is the size of the alphabet, so pick never indexes beyond it.
    const int letters = 2 + static_cast<int>(rng() % 9);
    std::u16string text = pick(static_cast<int>(rng() % 40), letters);
    std::u16string pattern = pick(static_cast<int>(rng() % 8), letters);
    if (round % 4 == 0 && !text.empty()) {   // often take the pattern from the text
      const size_t from = rng() % text.size();
      // The length runs from 1 to what is left after from, so the pattern is never empty and has
      // at least one match. The first match may lie before from.
      pattern = text.substr(from, 1 + rng() % (text.size() - from));
    }
    ASSERT_EQ(WideFindNoCase(pattern.c_str(), text.c_str()), NaiveFind(pattern, text, WideFoldChar))
        << "round " << round;

    std::string t8, p8;
    // Text and pattern go through the same mapping, so a pattern taken from the text still occurs
    // in it. 'a' is 97, which selects entry 7, 'Q'.
    for (char16_t u : text) t8.push_back("aAbBxyzQqc"[u % 10]);
    for (char16_t u : pattern) p8.push_back("aAbBxyzQqc"[u % 10]);
    auto fold8 = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
    ASSERT_EQ(AnsiFindNoCase(p8.c_str(), t8.c_str()), NaiveFind(p8, t8, fold8)) << "round " << round;
  }
}

TEST(WideText, LineBreaks) {
  // A break needs a space before it or an East Asian character on one side, and some marks forbid
  // it: 0x3002 may not start a line and 0x300C may not end one. A space before overrides that, so
  // a space followed by 0x3002 can break although 0x4E00 followed by 0x3002 cannot.
  struct Case {
    char16_t previous, next;
    bool canBreak;
  } cases[] = {
      {u'a', u'b', false},       {u'a', 0x4E00, true},      {0x4E00, 0x3002, false},
      {0x300C, 0x4E00, false},   {u' ', u'a', true},        {u' ', 0x3002, true},
      {0x4E00, 0, true},         {0, 0x4E00, true},         {0x4E00, 0x4E01, true},
      {0xAC00, u'.', false},     {0xD7A3, u'x', true},      {u'(', 0xF900, false},
      {0xFAFF, 0xFF9F, false},   {0xAC00, 0xFFE0, false},   {0x2FFF, u'x', false},
      {0xFFE5, 0x3000, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CanBreakBetween(c.previous, c.next), c.canBreak)
        << std::hex << int(c.previous) << " " << int(c.next);
}

TEST(WideText, TextDrawerSettings) {
  // The recorded boxes outlive a test, so they are emptied both before counting and at the end.
  plat::ClearRecordedBoxes();
  // 20 and 1 are the ends of the range accepted without a message.
  UnicodeSetSpaceWidth(20);
  UnicodeSetSpaceWidth(1);
  EXPECT_TRUE(plat::RecordedBoxes().empty());
  // Just outside the range on both sides. The message is only a warning, for the width is stored
  // all the same.
  for (int width : {0, 21}) {
    UnicodeSetSpaceWidth(width);
    EXPECT_EQ(UnicodeGetSpaceWidth(), width);
  }
  ASSERT_EQ(plat::RecordedBoxes().size(), 2u);
  EXPECT_EQ(plat::RecordedBoxes()[0].text, "Unreasonable width of space character.");
  EXPECT_EQ(plat::RecordedBoxes()[0].caption, "UnicodeSetSpaceWidth()");
  // The width is shared state too, so a reasonable one is left behind.
  UnicodeSetSpaceWidth(8);
  UnicodeSetShadedText(true);
  EXPECT_TRUE(UnicodeGetShadedText());
  UnicodeSetShadedText(false);
  plat::ClearRecordedBoxes();
}
