// The typed argument values: what each kind stores and how many bytes it
// takes from the stream, the refusals that let a command answer its
// failure, and the end of the process for a text sent for a fixed value.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <memory>
#include <tuple>
#include <vector>

#include "automation/XdrFault.h"
#include "automation/xdr/XdrValues.h"
#include "platform/platform.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Gives the value as it lies in memory, not as the stream encodes it, so the expected bytes are in
// the processor's order.
Bytes ValueBytes(const XDRType& v) {
  const uint8_t* p = static_cast<const uint8_t*>(v.GetData());
  return Bytes(p, p + v.GetSize());
}

// A row puts the kind and then the payload into a stream and reads them into a new value. Because
// the value starts from a known content, a refused read can be checked to have left it alone.
struct Case {
  const char* name;
  std::function<std::unique_ptr<XDRType>()> make;
  int32_t kind;
  Bytes payload;          // what follows the kind
  // Compared only for rows that succeed.
  uint32_t consumed;      // of the payload
  bool failed;
  Bytes held;             // the value's bytes afterwards
};

// The caller names T, and V follows from the argument, which is why the rows cast their numbers.
// The closure keeps its own copy of the initial value, and each call builds another object.
template <class T, class V>
std::function<std::unique_ptr<XDRType>()> Make(V initial) {
  return [initial] { return std::make_unique<T>(initial); };
}

TEST(XdrValues, EachKindStoresItsValueAndTakesItsBytes) {
  const XdrPositionValue place{-5, 6, 9};
  const XdrRectValue rect{10, 20, 30, 40};
  // Kind 0 carries one big-endian integer and kind 2 the value's raw bytes, padded to four. In the
  // first row 65,537 is 0x00010001, so a 2-byte value keeps the low half, 1, yet all four bytes
  // are consumed and 0xAA is left. For a position the word 0x00020001 gives x = 1 and y = 2, while
  // z stays 9.
  const Case cases[] = {
      {"2 bytes, kind 0 with 65,537", Make<XdrShort>(uint16_t(7)), 0, {0, 1, 0, 1, 0xAA}, 4, false, {1, 0}},
      {"2 bytes, kind 2", Make<XdrShort>(uint16_t(7)), 2, {0x34, 0x12, 0, 0, 0xAA}, 4, false, {0x34, 0x12}},
      {"1 byte, kind 0", Make<XdrBool>(uint8_t(0)), 0, {0, 0, 1, 0xFF}, 4, false, {0xFF}},
      {"1 byte, kind 2", Make<XdrByte>(uint8_t(0)), 2, {0x5A, 0, 0, 0}, 4, false, {0x5A}},
      {"4 bytes, kind 0", Make<XdrSerial>(0u), 0, {0x40, 0, 0x10, 0x01}, 4, false, {0x01, 0x10, 0, 0x40}},
      {"4 bytes, kind 2 keeps the byte order", Make<XdrInt>(0), 2, {1, 2, 3, 4}, 4, false, {1, 2, 3, 4}},
      {"position, kind 0: x low, y high, z kept", Make<XdrPosition>(place), 0, {0, 2, 0, 1}, 4, false,
       {1, 0, 2, 0, 9, 0}},
      {"position, kind 2", Make<XdrPosition>(place), 2, {1, 0, 2, 0, 3, 0, 0, 0, 0xAA}, 8, false, {1, 0, 2, 0, 3, 0}},
      {"rectangle, kind 0: its x", Make<XdrRect>(rect), 0, {0, 0, 0, 77}, 4, false,
       {77, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0}},
      {"rectangle, kind 2", Make<XdrRect>(rect), 2, Bytes(16, 0x22), 16, false, Bytes(16, 0x22)},
      {"kind 3", Make<XdrInt>(5), 3, {0, 0, 0, 1}, 0, true, {5, 0, 0, 0}},
      {"kind -1", Make<XdrInt>(5), -1, {0, 0, 0, 1}, 0, true, {5, 0, 0, 0}},
      {"kind 0 cut short", Make<XdrInt>(5), 0, {0, 1}, 2, true, {5, 0, 0, 0}},
      {"kind 2 cut short", Make<XdrShort>(uint16_t(5)), 2, {9, 9, 0}, 3, true, {5, 0}},
      {"position, kind 2 without its padding", Make<XdrPosition>(place), 2, {1, 0, 2, 0, 3, 0}, 6, true,
       {0xFB, 0xFF, 6, 0, 9, 0}},
  };
  // Takes away a handler that another test may have set, so the result does not depend on the
  // order of the tests.
  SetXdrTypeFaultHandler(nullptr);
  for (const Case& c : cases) {
    XdrStream s;
    s.WriteInt(c.kind);
    s.Write(c.payload.data(), uint32_t(c.payload.size()));
    std::unique_ptr<XDRType> value = c.make();
    s.ReadInto(*value);
    EXPECT_EQ(s.Failed(), c.failed) << c.name;
    if (!c.failed) {
      EXPECT_EQ(s.Size(), c.payload.size() - c.consumed) << c.name;
    }
    // Checked for refused rows too. The position without its padding has all six of its value
    // bytes, yet it must still hold -5, 6, 9: a fixed value changes only when the whole read
    // succeeds.
    EXPECT_EQ(ValueBytes(*value), c.held) << c.name;
  }
}

TEST(XdrValues, TheTextClassReadsALengthWhateverTheKind) {
  struct TextCase {
    const char* name;
    int32_t kind;
    Bytes payload;
    bool failed;
    // Null and "" are different results: the empty text is held, while a refused length leaves no
    // text at all.
    const char* text;   // null: none held
    uint32_t left;
  } cases[] = {
      {"abc, kind 1", 1, {0, 0, 0, 3, 'a', 'b', 'c', 0}, false, "abc", 0},
      {"abcd, kind 0", 0, {0, 0, 0, 4, 'a', 'b', 'c', 'd', 0xEE}, false, "abcd", 1},
      {"empty, kind 2", 2, {0, 0, 0, 0}, false, "", 0},
      {"the absent text", 1, {0xFF, 0xFF, 0xFF, 0xFF}, true, nullptr, 0},
      {"a length beyond the bytes", 1, {0x7F, 0xFF, 0xFF, 0xFF, 'a'}, true, nullptr, 1},
      {"a length one past the bytes", 1, {0, 0, 0, 2, 'a'}, true, nullptr, 1},
      {"the padding missing", 1, {0, 0, 0, 1, 'a'}, true, "a", 0},
  };
  // The length is consumed even when it is refused, so the rows with too long a length leave only
  // the 'a'. With the padding missing the stream fails but the text is kept, unlike a fixed value.
  for (const TextCase& c : cases) {
    XdrStream s;
    s.WriteInt(c.kind);
    s.Write(c.payload.data(), uint32_t(c.payload.size()));
    // Taken with the kind already written, so abc accounts for 4 + 4 + 4 = 12 bytes.
    const uint32_t before = s.Size();
    XdrText text;
    s.ReadInto(text);
    EXPECT_EQ(s.Failed(), c.failed) << c.name;
    if (c.text)
      EXPECT_STREQ(text.Get(), c.text) << c.name;
    else
      EXPECT_EQ(text.Get(), nullptr) << c.name;
    EXPECT_EQ(s.Size(), c.left) << c.name;
    if (std::string(c.name) == "abc, kind 1") {
      EXPECT_EQ(before - s.Size(), 12u) << "the kind, the length, abc, a zero";
    }
  }
  EXPECT_EQ(XdrText().GetSize(), 4u);
}

TEST(XdrValues, ATextForAFixedValueShowsTheBoxAndEndsTheProcess) {
  InstallXdrTypeFault();
  // The list of boxes outlasts a test, and the count below must cover this one alone.
  plat::ClearRecordedBoxes();
  XdrStream s;
  s.WriteInt(kXdrKindText).WriteString("abc");
  XdrPosition value;
  // Here the end of the process arrives as an exception out of ReadInto, so the line after the
  // call is reached only if the handler returned.
  try {
    s.ReadInto(value);
    ADD_FAILURE() << "the process went on";
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, kXdrTypeFaultExitCode);
    EXPECT_FALSE(e.runsExitList);
  }
  // Done before the ASSERT, which leaves the test when it fails and would otherwise keep the
  // handler in place for later tests.
  SetXdrTypeFaultHandler(nullptr);
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_EQ(plat::RecordedBoxes()[0].caption, "XDRType::Set");
  EXPECT_EQ(plat::RecordedBoxes()[0].text,
            "The operation failed because the HIVE attempted to pop a string into a non-string type.\n"
            "The HIVE server will now be terminated.");
  EXPECT_EQ(plat::RecordedBoxes()[0].buttons, plat::BoxButtons::Ok);

  // Without the client's handler the stream only fails.
  XdrStream t;
  t.WriteInt(kXdrKindText).WriteString("abc");
  XdrInt plain;
  t.ReadInto(plain);
  EXPECT_TRUE(t.Failed());
}

// One class per carried type: 29 of four bytes, two of one, one each of
// two, six and sixteen, and the text.
using AllValueClasses =
    std::tuple<XdrInt, XdrUInt, XdrFlag, XdrSerial, XdrCount, XdrIndex, XdrCoord, XdrLength, XdrVolume, XdrAddress,
               XdrColor, XdrTime, XdrSkillValue, XdrMessageNumber, XdrDirection, XdrKey, XdrId, XdrCode,
               XdrObjectHandle, XdrPlayerHandle, XdrWindowHandle, XdrElementHandle, XdrHtmlHandle, XdrJournalHandle,
               XdrListHandle, XdrMacroHandle, XdrMacroActionHandle, XdrTextHandle, XdrBlockHandle, XdrBool, XdrByte,
               XdrShort, XdrPosition, XdrRect, XdrText>;

// The pointer only carries the list of types and is never followed, so null will do. Each class is
// built with its default constructor to ask its width.
template <class... T>
std::vector<uint32_t> Widths(std::tuple<T...>*) {
  return {T().GetSize()...};
}

template <class... T>
struct Distinct : std::true_type {};
// Compares the first type with all later ones and then repeats on the rest, so A, B, C is checked
// as A-B, A-C, B-C. The empty list above ends the recursion as true.
template <class T, class... R>
struct Distinct<T, R...> : std::bool_constant<(!std::is_same_v<T, R> && ...) && Distinct<R...>::value> {};
template <class... T>
constexpr bool DistinctTuple(std::tuple<T...>*) {
  return Distinct<T...>::value;
}

TEST(XdrValues, TheFamilyHasItsThirtyFiveClassesByWidth) {
  static_assert(std::tuple_size_v<AllValueClasses> == 35);
  // The count alone would still be 35 if one class were listed twice in place of another.
  static_assert(DistinctTuple(static_cast<AllValueClasses*>(nullptr)));
  const std::vector<uint32_t> widths = Widths(static_cast<AllValueClasses*>(nullptr));
  std::map<uint32_t, int> byWidth;
  for (uint32_t w : widths) ++byWidth[w];
  // The text answers 4, the width of its pointer field as the library sees it.
  EXPECT_EQ(byWidth, (std::map<uint32_t, int>{{1, 2}, {2, 1}, {4, 30}, {6, 1}, {16, 1}}));
  XdrPosition origin;
  EXPECT_EQ(ValueBytes(origin), Bytes(6, 0)) << "a position starts at 0, 0, 0";
}

}  // namespace
