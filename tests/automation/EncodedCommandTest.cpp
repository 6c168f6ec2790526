// The encoded command 0xD7 both ways: the client's builder and its tags,
// the raw form, the decoder of the server's value lists with its limits,
// and the two requests that hand encoded values to the automation library
// (the server's sub-command 17 and the macro export).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "automation/AutomationServices.h"
#include "net/EncodedCommandPackets.h"
#include "options/Macros.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A server packet around a value list: id, length, serial, sub-command.
Bytes ServerPacket(uint16_t subCommand, const Bytes& values, uint32_t serial = 0x00000055) {
  // The two zero bytes hold the place of the length, which is known only once the values are in.
  // Serial and sub-command go in high byte first.
  Bytes p = {0xD7, 0, 0, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8), uint8_t(serial),
             uint8_t(subCommand >> 8), uint8_t(subCommand)};
  p.insert(p.end(), values.begin(), values.end());
  // The length counts the whole packet, its own three leading bytes included: with no values it is
  // 9, written as 00 09.
  p[1] = uint8_t(p.size() >> 8);
  p[2] = uint8_t(p.size());
  return p;
}

// A record tree in one line: "type:bytes" for a value, "3(...)" for a list.
std::string Describe(const EncodedValueArray& values) {
  std::string out;
  for (const EncodedValue& v : values) {
    // Each record writes at least its type, so an empty string here means that no sibling came
    // before, and the space falls only between records.
    if (!out.empty()) out += ' ';
    if (v.type == kEncodedList) {
      // The call on the children starts with its own empty string, so a list without values reads
      // "3()".
      out += "3(" + Describe(v.children) + ")";
      continue;
    }
    out += std::to_string(v.type) + ":";
    // The bytes are printed in stored order, so an integer 0x2A kept low byte first reads
    // "2a000000".
    for (uint32_t i = 0; i < v.bytes.Size(); ++i) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", v.bytes.Data()[i]);
      out += hex;
    }
  }
  return out;
}

std::string Decode(const Bytes& values) {
  const Bytes packet = ServerPacket(17, values);
  const PacketView view(packet.data(), packet.size());
  // The values start at packet byte 9, but the view counts from behind the id and the length,
  // hence 4 + 2 = 6.
  int32_t pos = 6;   // after the serial and the sub-command
  EncodedValueArray out;
  ParseEncodedValues(view, pos, out);
  return Describe(out);
}

// Wraps from the inside out: Nested(2, "x") is "3(3(x))", and an empty inside leaves the innermost
// list as "3()".
std::string Nested(int depth, const std::string& inside) {
  std::string s = inside;
  for (int i = 0; i < depth; ++i) s = "3(" + s + ")";
  return s;
}

TEST(EncodedCommand, TheBuilderWritesTags023AndNothingForOthers) {
  using A = EncodedArgument;
  const Bytes head = {0xD7, 0, 0, 0x00, 0x00, 0x10, 0x01, 0x00, 0x05};
  struct Case {
    const char* name;
    std::vector<EncodedArgument> values;
    Bytes expected;   // after the head, before the end byte
  } cases[] = {
      {"no values", {}, {}},
      {"the stop tag first", {A{kEncodedTagStop, 1, {}, {}}, A::Integer(9)}, {}},
      {"an integer", {A::Integer(0x01020304)}, {0, 1, 2, 3, 4}},
      {"a text", {A::Text(u"H\u00e9")}, {2, 0, 2, 0, 'H', 0, 0xE9}},
      {"the empty text", {A::Text(u"")}, {2, 0, 0}},
      {"a text stops at its zero", {A::Text(std::u16string(u"ab\0cd", 5))}, {2, 0, 2, 0, 'a', 0, 'b'}},
      {"a triple", {A::Triple({0x0102, 0x0304, 5})}, {3, 1, 2, 3, 4, 5}},
      {"tag 1 writes nothing", {A{1, 7, {}, {}}, A::Integer(2)}, {0, 0, 0, 0, 2}},
      {"tag 9 writes nothing", {A{9, 7, {}, {}}}, {}},
      {"the stop tag ends the pairs", {A::Integer(1), A{kEncodedTagStop, 0, {}, {}}, A::Integer(2)}, {0, 0, 0, 0, 1}},
  };
  // A text carries its count in characters, then two bytes for each, high byte first. The
  // two-character text is thus 2, 00 02, 00 48, 00 E9: seven bytes, for a packet of 9 + 7 + 1 =
  // 17.
  for (const Case& c : cases) {
    Bytes want = head;
    want.insert(want.end(), c.expected.begin(), c.expected.end());
    want.push_back(7);
    // Only the low length byte is set, which is enough while every case stays below 256 bytes.
    want[2] = uint8_t(want.size());
    EXPECT_EQ(BuildEncodedCommand(0x1001, 5, c.values), want) << c.name;
  }
  EXPECT_EQ(BuildEncodedCommand(0x1001, 5, std::vector<EncodedArgument>{}).size(), 10u);
  // The integer form of the house and the ability toggle is the tag-0 form.
  EXPECT_EQ(BuildEncodedCommand(0x1001, 25, std::vector<int32_t>{3, -1}),
            BuildEncodedCommand(0x1001, 25, {A::Integer(3), A::Integer(0xFFFFFFFF)}));
}

TEST(EncodedCommand, TheRawFormCopiesTheCallersBlock) {
  const Bytes block = {5, 0, 0, 0, 0, 1, 7, 0x99};
  // The block goes in unread: its own 7 and the 0x99 behind it stay, and the builder still adds
  // its end byte, so the length is 9 + 8 + 1 = 18. The parentheses around the expected bytes keep
  // the macro from splitting them at their commas.
  EXPECT_EQ(BuildEncodedCommandRaw(0x1001, 17, block.data(), block.size()),
            (Bytes{0xD7, 0, 18, 0, 0, 0x10, 0x01, 0, 17, 5, 0, 0, 0, 0, 1, 7, 0x99, 7}));
  EXPECT_EQ(BuildEncodedCommandRaw(0x1001, 17, nullptr, 0).size(), 10u);
  // The longest packet holds a block of 65,525 bytes, and no more.
  const Bytes tooLarge(0xFFFF - 9, 0);
  EXPECT_EQ(BuildEncodedCommandRaw(0x1001, 17, tooLarge.data(), tooLarge.size() - 1).size(), 0xFFFFu);
  // One byte more would make 65,536, which the 16-bit length cannot hold, so the builder answers
  // with an empty vector.
  EXPECT_TRUE(BuildEncodedCommandRaw(0x1001, 17, tooLarge.data(), tooLarge.size()).empty());
  // The count of 40,000 would fit its 16 bits, but the characters take 80,000 bytes: the limit is
  // on the packet, not on the count.
  EXPECT_TRUE(BuildEncodedCommand(0x1001, 5, {EncodedArgument::Text(std::u16string(40000, u'a'))}).empty());
}

TEST(EncodedCommand, TheDecoderBuildsTheRecordTree) {
  struct Case {
    const char* name;
    Bytes values;
    std::string tree;
  } cases[] = {
      {"an integer", {0, 0, 0, 0, 0x2A, 7}, "0:2a000000"},
      {"a list of one", {5, 0, 0, 0, 0, 1, 7, 7}, "3(0:01000000)"},
      {"an unknown tag is dropped alone", {9, 0, 0, 0, 0, 1, 7}, "0:01000000"},
      {"the client's tag 3 is not decoded", {3, 0, 0, 0, 0, 5, 7}, "0:05000000"},
      {"a byte string", {1, 0, 3, 'a', 0, 'b', 7}, "1:610062"},
      {"a text as UTF-8", {2, 0, 3, 0, 'H', 0, 0xE9, 0x21, 0x92, 7}, "1:48c3a9e28692"},
      {"the empty text", {2, 0, 0, 7}, "1:"},
      {"values after the end tag", {7, 0, 0, 0, 0, 1}, ""},
      {"no values", {}, ""},
      {"the packet's end closes the lists", {5, 0, 0, 0, 0, 1}, "3(0:01000000)"},
      {"an integer cut short", {0, 0, 0, 1}, ""},
      {"a byte count past the end", {0, 0, 0, 0, 1, 1, 0, 5, 'a'}, "0:01000000"},
      {"a text count past the end", {2, 0xFF, 0xFF, 0, 'a'}, ""},
      {"a count past the end ends every open list",
       {5, 0, 0, 0, 0, 1, 1, 0, 9, 'a', 7, 0, 0, 0, 0, 5, 7}, "3(0:01000000)"},
  };
  // In the last case the 5 opens a list and the integer 1 is kept. The byte string then claims 9
  // bytes where fewer remain, so decoding stops there and the later 7 and integer 5 are not read
  // as values.
  for (const Case& c : cases) EXPECT_EQ(Decode(c.values), c.tree) << c.name;
}

TEST(EncodedCommand, NestingDeeperThan32EndsTheDecoding) {
  struct Case {
    int depth;
    std::string tree;
  } cases[] = {
      {32, Nested(32, "0:01000000") + " 0:02000000"},
      {33, Nested(32, "")},
      {10000, Nested(32, "")},
  };
  for (const Case& c : cases) {
    // The input is all the openings, the integer 1, as many closings, then the integer 2 at the
    // top level. At 32 deep both integers arrive. At 33 the opening one too many ends everything,
    // so the 32nd list stays empty and neither integer appears.
    Bytes values(size_t(c.depth), 5);
    for (uint8_t b : {0, 0, 0, 0, 1}) values.push_back(b);
    values.insert(values.end(), size_t(c.depth), 7);
    for (uint8_t b : {0, 0, 0, 0, 2, 7}) values.push_back(b);
    EXPECT_EQ(Decode(values), c.tree) << c.depth << " lists deep";
  }
}

class RecordedRequests : public AutomationServices {
 public:
  struct Request {
    int id;
    std::string tree;
  };
  std::vector<Request> requests;
  void HandRequest(int request, const EncodedValueArray& block) override {
    // The tree is turned into text during the call, so the recorder keeps no reference to the
    // caller's block.
    requests.push_back({request, Describe(block)});
  }
};

class EncodedRequest : public testing::Test {
 protected:
  void SetUp() override { AutomationServicesSlot::Set(&automation); }
  // The slot points at a member of this fixture, so it must be emptied before the fixture is
  // destroyed.
  void TearDown() override { AutomationServicesSlot::Set(nullptr); }
  RecordedRequests automation;
};

TEST_F(EncodedRequest, OnlySubCommand17GoesToTheLibraryAsRequest9) {
  struct Case {
    Bytes packet;
    std::vector<std::string> requests;
  } cases[] = {
      {ServerPacket(17, {0, 0, 0, 0, 0x2A, 5, 1, 0, 1, 'z', 7, 7}), {"9 0:2a000000 3(1:7a)"}},
      {ServerPacket(17, {}), {"9 "}},
      {ServerPacket(16, {0, 0, 0, 0, 0x2A, 7}), {}},
      {ServerPacket(0x0111, {0, 0, 0, 0, 0x2A, 7}), {}},
      {{0xD7, 0, 8, 0, 0, 0, 1, 0}, {}},
  };
  for (const Case& c : cases) {
    // All cases share one recorder, so requests left from the case before would be counted again.
    automation.requests.clear();
    // Sub-command 0x0111 has 17 as its low byte, so it shows that both bytes are compared. The
    // last packet ends after the first sub-command byte and must hand over nothing.
    HandleEncodedCommand(PacketView(c.packet.data(), c.packet.size()));
    std::vector<std::string> got;
    // An empty value list is still a request; its tree is empty, which leaves "9 " with the
    // trailing space.
    for (const auto& r : automation.requests) got.push_back(std::to_string(r.id) + " " + r.tree);
    EXPECT_EQ(got, c.requests);
  }
}

TEST_F(EncodedRequest, TheMacroExportIsOneType2Record) {
  MacroList kept = g_Macros;
  g_Macros.assign(1, MacroRecord{});
  g_Macros[0].virtualKey = 0x70;
  g_Macros[0].actionCount = 1;
  g_Macros[0].actions[0].action = 5;
  g_Macros[0].actions[0].hasText = true;
  g_Macros[0].actions[0].text = u"abc";
  std::string want = "2:";
  // Numbers in the record are four bytes, high byte first: the key is 00 00 00 70 and the action
  // 00 00 00 05. The text follows its count of 3 with one byte for each character and a closing
  // zero that the count leaves out.
  for (const Bytes& part : {Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x70, 0, 0, 0, 1},
                            Bytes{0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 0}})
    for (uint8_t b : part) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", b);
      want += hex;
    }
  ExportMacros();
  // The global list is put back before the checks, because a failing ASSERT leaves the test at
  // once and would hand the changed macros to later tests.
  g_Macros = kept;
  // Must stop the test on failure, since the next lines index the first request.
  ASSERT_EQ(automation.requests.size(), 1u);
  EXPECT_EQ(automation.requests[0].id, 12);
  EXPECT_EQ(automation.requests[0].tree, want);
}

}  // namespace
