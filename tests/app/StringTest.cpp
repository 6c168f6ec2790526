/*
 * Pins down the buffer rules of the two string classes: when a buffer is kept, when it is replaced
 * and what size is then recorded. Both tell a null string (no buffer) from an empty one, and many
 * cases check which of the two an operation leaves behind. Pointers taken before a change are
 * compared afterwards to see whether the buffer moved. The self-referring cases matter most to
 * anyone changing the copying code, since source and destination share memory there.
 */
#include <string>

#include "app/AsciiString.h"
#include "app/UniString.h"
#include "support/TestSupport.h"

namespace {
// Gives a null string a text of its own, so that it never compares equal to an empty one and no
// std::u16string is built from a null pointer.
std::u16string Text(const UniString& s) { return s.c_str() ? std::u16string(s.c_str()) : u"<null>"; }
}  // namespace

// Capacity counts the terminator here: 1 for the empty string, 4 for "abc", and 0 where there is
// no buffer. Copying a null string keeps it null, and copying a filled one makes a separate
// buffer.
TEST(UniString, ConstructionStates) {
  UniString empty;
  ASSERT_NE(empty.c_str(), nullptr);
  EXPECT_EQ(Text(empty), u"");
  EXPECT_EQ(empty.Capacity(), 1);
  EXPECT_EQ(empty.Length(), 0);

  UniString null(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(null.c_str(), nullptr);
  EXPECT_TRUE(null.IsEmpty());
  EXPECT_EQ(null.Capacity(), 0);
  UniString copy(null);
  EXPECT_EQ(copy.c_str(), nullptr);

  UniString wide(u"abc");
  EXPECT_EQ(wide.Capacity(), 4);
  UniString copied(wide);
  EXPECT_EQ(Text(copied), u"abc");
  EXPECT_NE(copied.c_str(), wide.c_str());

  UniString narrow("x\xE9");
  EXPECT_EQ(Text(narrow), u"x\u00E9");
  EXPECT_EQ(narrow.Capacity(), 0);   // nothing recorded: the first change reallocates
  EXPECT_EQ(narrow.Length(), 2);
}

// A plain char may be signed, and widening 0xE9 directly would then give 0xFFE9 instead of 0x00E9.
// Assignment and both comparisons must avoid this alike.
TEST(UniString, EightBitTextIsZeroExtendedEverywhere) {
  UniString assigned;
  assigned = "\xE9t\xE9";
  EXPECT_EQ(Text(assigned), u"\u00E9t\u00E9");
  EXPECT_TRUE(assigned.EqualsAnsi("\xE9t\xE9"));
  EXPECT_TRUE(assigned.StartsWithAnsi("\xE9t"));
}

TEST(UniString, AssignmentKeepsTheBufferAndGrowsExactly) {
  UniString s(u"abcdef");
  const char16_t* before = s.c_str();
  s = u"ab";
  EXPECT_EQ(s.c_str(), before);   // never shrinks
  EXPECT_EQ(s.Length(), 2);
  // Assigning null empties the string but keeps its buffer; it does not turn it into a null
  // string.
  s = static_cast<const char16_t*>(nullptr);
  EXPECT_EQ(s.c_str(), before);
  EXPECT_EQ(Text(s), u"");
  // Eight units and the terminator do not fit the 7 recorded for "abcdef", so the buffer grows to
  // exactly 9.
  s = u"abcdefgh";
  EXPECT_EQ(s.Capacity(), 9);
  EXPECT_EQ(Text(s), u"abcdefgh");
}

TEST(UniString, SelfAssignmentAndOwnTailReadNoFreedMemory) {
  UniString s(u"hello");
  s = s;
  EXPECT_EQ(Text(s), u"hello");
  // Source and destination overlap by two units, so the copy has to run from the front or allow
  // for overlap.
  s = s.c_str() + 2;   // in place, overlapping
  EXPECT_EQ(Text(s), u"llo");

  UniString grow(u"ab");   // capacity 3: the own text forces a reallocation when appended
  // "abab" needs 5 units and there are 3, so the old buffer must stay alive until its text has
  // been copied into the new one.
  grow.Append(grow.c_str());
  EXPECT_EQ(Text(grow), u"abab");
  grow = u"x";   // capacity 5 now, room in place
  // Here the text fits in place. The first unit appended overwrites the terminator of the source,
  // so the length has to be taken beforehand; copying until a zero would not stop.
  grow += grow;
  EXPECT_EQ(Text(grow), u"xx");

  UniString narrow("abc");   // capacity 0: assignment of its own text reallocates
  narrow = narrow.c_str();
  EXPECT_EQ(Text(narrow), u"abc");
  narrow.SubstringAfter(narrow, u'a');
  EXPECT_EQ(Text(narrow), u"bc");
  narrow.Prepend(narrow);
  EXPECT_EQ(Text(narrow), u"bcbc");
}

TEST(UniString, Append) {
  UniString null(static_cast<const char16_t*>(nullptr));
  null.Append(nullptr);
  null.Append(u"");
  EXPECT_EQ(null.c_str(), nullptr);   // nothing, not even an allocation
  null.Append(u"abc");
  EXPECT_EQ(Text(null), u"abc");
  EXPECT_EQ(null.Capacity(), 4);

  UniString s(u"ab");
  s += UniString(u"cd");
  s.AppendInt(-42);
  EXPECT_EQ(Text(s), u"abcd-42");
  // The buffer has already held "abcd-42", so both the shorter assignment and the append fit in
  // it.
  const char16_t* before = s.c_str();
  s = u"a";
  s.Append(u"b");   // fits the recorded size
  EXPECT_EQ(s.c_str(), before);
}

TEST(UniString, AppendCharReallocatesToExactSize) {
  UniString null(static_cast<const char16_t*>(nullptr));
  null.AppendChar(u'x');
  EXPECT_EQ(Text(null), u"x");
  UniString s(u"ab");
  s.AppendChar(u'c');
  s.AppendChar(u'd');
  EXPECT_EQ(Text(s), u"abcd");
  EXPECT_EQ(s.Length(), 4);
  // Appending a zero unit leaves text and length alone.
  s.AppendChar(0);
  EXPECT_EQ(Text(s), u"abcd");
  EXPECT_EQ(s.Length(), 4);
}

TEST(UniString, PrependWithNullSides) {
  UniString s(u"world");
  s.Prepend(UniString(u"hello "));
  EXPECT_EQ(Text(s), u"hello world");
  // 6 + 5 units and the terminator.
  EXPECT_EQ(s.Capacity(), 12);
  UniString null(static_cast<const char16_t*>(nullptr));
  // Unlike Append, which leaves a null string null when given nothing, Prepend ends with an empty
  // string.
  null.Prepend(UniString(static_cast<const char16_t*>(nullptr)));
  EXPECT_EQ(Text(null), u"");
}

// Only ASCII letters change case, so U+00E9 stays as it is. Capitalize touches just the letter
// that opens a word: the t after U+00E9 is left alone, the capitals inside "MiXeD" survive, and a
// double space is kept.
TEST(UniString, CaseChanges) {
  struct Case {
    const char16_t* in;
    const char16_t* upper;
    const char16_t* lower;
    const char16_t* capitalized;
  } cases[] = {
      {u"hello world", u"HELLO WORLD", u"hello world", u"Hello World"},
      {u"\u00E9t\u00E9 z", u"\u00E9T\u00E9 Z", u"\u00E9t\u00E9 z", u"\u00E9t\u00E9 Z"},
      {u"MiXeD  x1", u"MIXED  X1", u"mixed  x1", u"MiXeD  X1"},
      {u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    UniString u(c.in), l(c.in), k(c.in);
    u.ToUpper();
    l.ToLower();
    k.Capitalize();
    EXPECT_EQ(Text(u), c.upper);
    EXPECT_EQ(Text(l), c.lower);
    EXPECT_EQ(Text(k), c.capitalized);
  }
  UniString null(static_cast<const char16_t*>(nullptr));
  null.ToUpper();
  null.Capitalize();
  EXPECT_EQ(null.c_str(), nullptr);
}

// Removes the last unit only if it is the given one, and returns 1 or 0 to say whether it did.
TEST(UniString, RemoveLastChar) {
  UniString s(u"ab:");
  EXPECT_EQ(s.RemoveLastChar(u':'), 1);
  EXPECT_EQ(Text(s), u"ab");
  EXPECT_EQ(s.Length(), 2);
  EXPECT_EQ(s.RemoveLastChar(u':'), 0);
  UniString empty;
  EXPECT_EQ(empty.RemoveLastChar(u'a'), 0);
  UniString null(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(null.RemoveLastChar(u'a'), 0);
}

// The cut is at the first separator, so later ones stay in the result. With no separator, or a
// null source, the old content of `out` is cleared and not kept.
TEST(UniString, SubstringAfter) {
  UniString out(u"old");
  UniString(u"key=value=x").SubstringAfter(out, u'=');
  EXPECT_EQ(Text(out), u"value=x");
  UniString(u"novalue").SubstringAfter(out, u'=');
  EXPECT_EQ(Text(out), u"");
  out = u"old";
  UniString(static_cast<const char16_t*>(nullptr)).SubstringAfter(out, u'=');
  EXPECT_EQ(Text(out), u"");
}

TEST(UniString, CharAtOutsideGivesASharedZero) {
  UniString s(u"abc");
  EXPECT_EQ(*s.CharAt(1), u'b');
  // Index 3 is the terminator of "abc", yet it too yields the zero kept outside the string's own
  // buffer.
  for (int index : {3, -1, 1000}) {
    const char16_t* p = s.CharAt(index);
    EXPECT_EQ(*p, 0);
    EXPECT_TRUE(p < s.c_str() || p > s.c_str() + 3) << index;
  }
  UniString null(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(*null.CharAt(0), 0);
}

TEST(UniString, Comparisons) {
  EXPECT_TRUE(UniString(u"ABC").EqualsNoCase(UniString(u"abc")));
  // Folding stops at ASCII here as well: U+00C9 and U+00E9 count as different.
  EXPECT_TRUE(UniString(u"\u00C9").DiffersNoCase(UniString(u"\u00E9")));
  EXPECT_TRUE(UniString(static_cast<const char16_t*>(nullptr)).EqualsNoCase(UniString(u"")));

  // EqualsAnsi compares up to the end of the wide text, StartsWithAnsi up to the end of the narrow
  // one. So "ab" equals "abc", and an empty wide text equals anything.
  struct Case {
    const char16_t* wide;
    const char* narrow;
    bool equals, startsWith;
  } cases[] = {
      {u"ab", "abc", true, false},   // a prefix test: the 8-bit text may go on
      {u"abc", "ab", false, true},
      {u"abc", "abc", true, true},
      {u"", "anything", true, false},
      {u"abc", "", false, true},
      {u"aBc", "abc", false, false},
  };
  for (const Case& c : cases) {
    UniString s(c.wide);
    EXPECT_EQ(s.EqualsAnsi(c.narrow), c.equals) << c.narrow;
    EXPECT_EQ(s.StartsWithAnsi(c.narrow), c.startsWith) << c.narrow;
  }
  UniString null(static_cast<const char16_t*>(nullptr));
  // A null string matches nothing in these two, not even "", although EqualsNoCase treats null and
  // empty as equal.
  EXPECT_FALSE(null.EqualsAnsi(""));
  EXPECT_FALSE(null.StartsWithAnsi(""));
}

TEST(UniString, ParseRange) {
  int a = -1, b = -1;
  UniString s(u"Level [12-34] up");
  // '[' is at index 6, the numbers fill 7-8 and 10-11, and the result points at the ']' at index
  // 12. Without a ']' it points at the terminator.
  const char16_t* stop = s.ParseRange(a, b);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 34);
  EXPECT_EQ(stop, s.c_str() + 12);
  EXPECT_EQ(*stop, u']');

  UniString open(u"[5-7");
  stop = open.ParseRange(a, b);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(*stop, 0);

  UniString none(u"plain");
  // `a` and `b` still hold 5 and 7, so the zeros show that they are written even when no '[' is
  // found.
  stop = none.ParseRange(a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(stop, none.c_str() + 5);

  UniString null(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(null.ParseRange(a, b), nullptr);
  UniString wild(u"[99999999999999-x]");   // no digit check, and no overflow trap either
  wild.ParseRange(a, b);
}

// Concat returns a reference to one result that the next call overwrites, which is why `first`
// changes to "abef". The nested calls pass that result back in as an operand, so it must be read
// before it is replaced. A value to be kept has to be copied out, as `value` is.
TEST(UniString, ConcatSharesOneResult) {
  UniString a(u"ab"), b(u"cd"), c(u"ef");
  const UniString& first = a.Concat(b);
  EXPECT_EQ(Text(first), u"abcd");
  const UniString& second = a.Concat(c);
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(Text(first), u"abef");
  EXPECT_EQ(Text(a.Concat(a.Concat(b))), u"ababcd");
  EXPECT_EQ(Text(a.Concat(b).Concat(c)), u"abcdef");
  UniString value = a + b;
  a.Concat(c);
  EXPECT_EQ(Text(value), u"abcd");
}

TEST(UniString, MoveLeavesANullString) {
  UniString a(u"text");
  UniString b(std::move(a));
  EXPECT_EQ(Text(b), u"text");
  a = u"again";   // a moved-from string is usable
  EXPECT_EQ(Text(a), u"again");
}

// This class counts differently from UniString: a default string has no buffer, and capacity is
// the text length plus 64 spare. "abc" gives 67, so "d" fits; 4 + 64 characters do not, and the
// new capacity is 68 + 64.
TEST(AsciiString, CapacityAndGrowth) {
  AsciiString empty;
  EXPECT_EQ(empty.c_str(), nullptr);
  EXPECT_STREQ(empty.Text(), "");
  EXPECT_EQ(empty.Capacity(), 0);

  AsciiString s("abc");
  EXPECT_EQ(s.Capacity(), 67);
  const char* before = s.c_str();
  s += "d";
  EXPECT_EQ(s.c_str(), before);
  s.Append(std::string(64, 'x').c_str());
  EXPECT_EQ(s.Capacity(), 4 + 64 + 64);
  EXPECT_EQ(s.Length(), 68);
  s.AppendInt(-7);
  EXPECT_EQ(std::string(s.c_str()), "abcd" + std::string(64, 'x') + "-7");
}

TEST(AsciiString, AssignmentAndAppendEdges) {
  AsciiString s("hello");
  const char* before = s.c_str();
  s = "hi";
  EXPECT_EQ(s.c_str(), before);
  s = nullptr;
  EXPECT_STREQ(s.c_str(), "");
  EXPECT_EQ(s.Length(), 0);

  AsciiString null;
  null.Append(nullptr);
  null.Append("");
  EXPECT_EQ(null.c_str(), nullptr);
  // Null assigned to a string without a buffer allocates nothing, whereas above it emptied an
  // existing one.
  null = nullptr;
  EXPECT_EQ(null.c_str(), nullptr);
  null.Append("x");
  EXPECT_STREQ(null.c_str(), "x");
  EXPECT_EQ(null.Capacity(), 65);
  AsciiString fromNull(static_cast<const char*>(nullptr));
  EXPECT_EQ(fromNull.c_str(), nullptr);
}

TEST(AsciiString, SelfAssignmentAndOwnText) {
  AsciiString s("abc");
  s = s;
  EXPECT_STREQ(s.c_str(), "abc");
  s = s.c_str() + 1;
  EXPECT_STREQ(s.c_str(), "bc");
  s.Append(s.c_str());
  EXPECT_STREQ(s.c_str(), "bcbc");
  // 70 characters plus 64 spare make 134, short of the 140 needed, so appending its own text
  // forces a new buffer while the source still lies in the old one.
  AsciiString big(std::string(70, 'y').c_str());   // capacity 134, no room for its double
  big.Append(big.c_str());
  EXPECT_EQ(std::string(big.c_str()), std::string(140, 'y'));
  AsciiString copy(big);
  EXPECT_EQ(copy.Length(), 140);
  AsciiString moved(std::move(copy));
  EXPECT_EQ(moved.Length(), 140);
}
