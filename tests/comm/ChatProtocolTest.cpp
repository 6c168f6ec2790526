// The conference chat's protocol tables: the open request's 64 bytes, the
// chat action's layout, the reading of the server's chat commands (texts
// kept to 1023 units, cut packets), the templates, the sender's status digit
// (an empty one is a plain line with no name), the command words' lookup
// order against the kit's "chat" section and the message colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/KOCfg.h"
#include "comm/ChatProtocol.h"
#include "support/GumpHarness.h"

namespace {

// Copies a built packet into a plain vector, so a test can compare it whole or index its bytes.
std::vector<uint8_t> Bytes(const ClientPacket& p) { return std::vector<uint8_t>(p.begin(), p.end()); }

// 0xB2 with its header: the sub-command, the language code's 4 bytes and
// the raw bytes after them.
std::vector<uint8_t> ChatCommand(uint16_t sub, const std::vector<uint8_t>& rest, const char* language = "enu") {
  // The length bytes stay zero until the size is known. The sub-command goes high byte first: 1000
  // is 0x03E8, sent as 03 E8.
  std::vector<uint8_t> p = {0xB2, 0, 0, uint8_t(sub >> 8), uint8_t(sub)};
  // The language must have at least three characters; the fourth byte is written as zero, which
  // ends the code.
  for (int i = 0; i < 4; ++i) p.push_back(uint8_t(i < 3 ? language[i] : 0));
  p.insert(p.end(), rest.begin(), rest.end());
  // The length counts the whole packet, header included. The case with 5000 units comes to 9 +
  // 10002 + 4 = 10015 bytes, 0x271F, so both length bytes are in use there.
  p[1] = uint8_t(p.size() >> 8);
  p[2] = uint8_t(p.size());
  return p;
}

// Writes each unit high byte first, then a zero unit. Passing false leaves that unit out, giving a
// text that ends where the packet does.
std::vector<uint8_t> Units(const std::u16string& text, bool terminated = true) {
  std::vector<uint8_t> out;
  for (char16_t u : text) {
    out.push_back(uint8_t(u >> 8));
    out.push_back(uint8_t(u));
  }
  if (terminated) out.insert(out.end(), {0, 0});
  return out;
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The view gets the vector's real size and not the length in the header, so the cut cases end
// where their bytes end.
ChatCommandFields Read(const std::vector<uint8_t>& p) { return ReadChatCommand(PacketView(p.data(), p.size())); }

// The name field starts at byte 2. Thirty units take 60 bytes, up to byte 61, and the last two
// bytes must stay zero: 2 + 60 + 2 = 64.
TEST(ChatProtocol, TheOpenRequestIsSixtyFourBytesWithTheNameCutAtThirtyUnits) {
  const std::u16string longName(35, u'x');
  struct Case {
    std::u16string name;
    size_t kept;
  } cases[] = {{u"", 0}, {u"Aldric", 6}, {longName, 30}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> p = Bytes(BuildChatOpenPacket(c.name));
    ASSERT_EQ(p.size(), kChatOpenLength);
    EXPECT_EQ(p[0], 0xB5);
    EXPECT_EQ(p[1], 0);
    for (size_t i = 0; i < kChatNameUnits; ++i) {
      const uint16_t unit = uint16_t((p[2 + 2 * i] << 8) | p[3 + 2 * i]);
      // The name is indexed just for units that were kept, so the empty name is not read past its
      // end; the rest of the field must be zero padding.
      EXPECT_EQ(unit, i < c.kept ? uint16_t(c.name[i]) : 0) << "unit " << i;
    }
    EXPECT_EQ(p[62], 0);
    EXPECT_EQ(p[63], 0);
  }
}

TEST(ChatProtocol, TheChatActionCarriesLanguageCodeArgumentAndAZeroUnit) {
  const std::vector<uint8_t> p = Bytes(BuildChatActionPacket("enu", u'b', u"\"Traders\" gold"));
  std::vector<uint8_t> expected = {0xB3, 0, 0, 'e', 'n', 'u', 0, 0, 'b'};
  expected = Join(expected, Units(u"\"Traders\" gold"));
  // Setting the low length byte is enough for a short packet: 9 bytes up to the code, 28 for the
  // 14 units and 2 for the zero unit make 39.
  expected[2] = uint8_t(expected.size());
  EXPECT_EQ(p, expected);
  const std::vector<uint8_t> leave = Bytes(BuildChatActionPacket("deu", kChatCodeLeave, u""));
  // An empty argument still sends its zero unit, so the shortest action is 9 + 2 = 11 bytes.
  EXPECT_EQ(leave, (std::vector<uint8_t>{0xB3, 0, 11, 'd', 'e', 'u', 0, 0, 'X', 0, 0}));
}

// The long first text checks that the reader goes on to the zero unit after it stops storing;
// otherwise the second text would begin with leftover units of the first. A lone last byte makes
// no unit and is dropped. A field the packet doesn't reach in full reads as zero or empty.
TEST(ChatProtocol, ChatCommandsKeepTheirTextsWithinTheBufferAndSurviveCutPackets) {
  const std::u16string huge(5000, u'w');
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
    uint16_t sub;
    std::u16string one, two;
    const char* language;
  } cases[] = {
      {"two texts", ChatCommand(37, Join(Units(u"1Brenna"), Units(u"hello"))), 37, u"1Brenna", u"hello", "enu"},
      {"5000 units kept to 1023, the second text read after", ChatCommand(1000, Join(Units(huge), Units(u"1"))), 1000,
       huge.substr(0, kChatTextUnits), u"1", "enu"},
      {"an unterminated second text", ChatCommand(1009, Join(Units(u"General"), Units(u"rest", false))), 1009,
       u"General", u"rest", "enu"},
      {"an unterminated first text", ChatCommand(3, Units(u"Brenna", false)), 3, u"Brenna", u"", "enu"},
      {"an odd last byte", Join(ChatCommand(4, Units(u"ab", false)), {0x41}), 4, u"ab", u"", "enu"},
      {"the packet ends inside the language code", {0xB2, 0, 7, 0, 37, 'e', 'n'}, 37, u"", u"", ""},
      {"the packet ends inside the sub-command", {0xB2, 0, 4, 3}, 0, u"", u"", ""},
  };
  for (const Case& c : cases) {
    const ChatCommandFields f = Read(c.packet);
    EXPECT_EQ(f.sub, c.sub) << c.what;
    EXPECT_EQ(f.one, c.one) << c.what;
    EXPECT_EQ(f.two, c.two) << c.what;
    // The language is compared as a C string, so it must be zero-terminated even when the packet
    // ends inside it.
    EXPECT_STREQ(f.language, c.language) << c.what;
  }
}

// The type is a 16-bit value after the language's four bytes, at bytes 7 and 8, and the text
// follows directly.
TEST(ChatProtocol, TheChatTextPacketGivesLanguageTypeAndText) {
  std::vector<uint8_t> p = {0xB3, 0, 0, 'd', 'e', 'u', 0, 0, 5};
  p = Join(p, Units(u"System"));
  p[2] = uint8_t(p.size());
  const ChatTextFields t = ReadChatText(PacketView(p.data(), p.size()));
  EXPECT_STREQ(t.language, "deu");
  EXPECT_EQ(t.type, 5);
  EXPECT_EQ(t.text, u"System");
}

// The range gives the first and last position of the name in the filled text, both inclusive: in
// "<Al> says yes" the name covers 1 to 2. A repeated %1 is filled again but the range stays on the
// first. An empty name or a pattern without %1 gives -1 and -1, and a percent sign at the very end
// is kept as it is.
TEST(ChatProtocol, TemplatesTakeTheNameWithItsRangeAndTheTextForAnyOtherPercent) {
  struct Case {
    std::u16string pattern, one, two, text;
    int32_t first, last;
  } cases[] = {
      {u"%1: %2", u"Brenna", u"hi", u"Brenna: hi", 0, 5},
      {u"<%1> says %s", u"Al", u"yes", u"<Al> says yes", 1, 2},
      {u"%1 and %1", u"Al", u"", u"Al and Al", 0, 1},
      {u"%1: %2", u"", u"hi", u": hi", -1, -1},
      {u"no tokens", u"Al", u"x", u"no tokens", -1, -1},
      {u"ends in %", u"Al", u"x", u"ends in %", -1, -1},
      {u"", u"Al", u"x", u"", -1, -1},
  };
  for (const Case& c : cases) {
    const ChatFilled f = FillChatTemplate(c.pattern, c.one, c.two);
    EXPECT_EQ(f.text, c.text);
    EXPECT_EQ(f.first, c.first);
    EXPECT_EQ(f.last, c.last);
  }
}

// The first unit becomes the type and the rest the name. A name equal to the player's turns the
// type into 4 whatever the digit was, and the comparison minds case: "9aldric" stays type 9.
TEST(ChatProtocol, TheSendersStatusDigitGivesTheTypeAndTheOwnNameIsAlwaysSelf) {
  struct Case {
    std::u16string one;
    int32_t type;
    std::u16string name;
  } cases[] = {
      {u"", 0, u""},   // no digit: a plain line without a name
      {u"1Brenna", 1, u"Brenna"},
      {u"2Visitor", 2, u"Visitor"},
      {u"0Aldric", 4, u"Aldric"},
      {u"3Aldric", 4, u"Aldric"},
      {u"1", 1, u""},
      {u"9aldric", 9, u"aldric"},
  };
  for (const Case& c : cases) {
    const ChatSender s = ReadChatSender(c.one, u"Aldric");
    EXPECT_EQ(s.type, c.type);
    EXPECT_EQ(s.name, c.name);
  }
}

// Types 1 and 3 share a pair of colours, and types without a pair of their own, negative ones
// included, fall back to that of type 0.
TEST(ChatProtocol, MessageTypesTakeTheirOptionColours) {
  struct Case {
    int32_t type;
    uint16_t text, name;
  } cases[] = {
      {1, 0x7C1F, 0x3C0F}, {3, 0x7C1F, 0x3C0F}, {2, 0x001F, 0x000F}, {4, 0x7FFF, 0x3DEF},
      {5, 0x03E0, 0x03E0}, {0, 0x7FE0, 0x3DE0}, {6, 0x7FE0, 0x3DE0}, {-48, 0x7FE0, 0x3DE0},
  };
  for (const Case& c : cases) {
    const ChatColours colours = ChatTypeColours(c.type);
    EXPECT_EQ(colours.text, c.text) << c.type;
    EXPECT_EQ(colours.name, c.name) << c.type;
  }
}

// Rows 0 to 24 run in step, entry 65 with 'b' up to entry 89 with 'z'. The last three rows break
// the pattern: entries 92 and 93 give 'z' again, and entry 90 comes last with 'A'.
TEST(ChatProtocol, TheActionTableTriesTheWordsInItsOwnOrder) {
  const auto& table = ChatActionTable();
  for (int32_t i = 0; i <= 24; ++i) {
    EXPECT_EQ(table[size_t(i)].entry, 65 + i);
    EXPECT_EQ(table[size_t(i)].code, char16_t(u'b' + i));
  }
  EXPECT_EQ(table[25].entry, 92);
  EXPECT_EQ(table[25].code, u'z');
  EXPECT_EQ(table[26].entry, 93);
  EXPECT_EQ(table[26].code, u'z');
  EXPECT_EQ(table[27].entry, 90);
  EXPECT_EQ(table[27].code, u'A');
}

// The command words come from the window data, so it must load first; a failed assertion in SetUp
// keeps the test body from running.
class ChatWords : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
  }
};

TEST_F(ChatWords, ATypedLineBecomesTheCodeOfItsFirstMatchingWord) {
  // The entry ends in a space, yet "/join" and "/joinx" below must still match, so the lookup
  // can't demand that last character.
  ASSERT_EQ(ChatEntry(65), u"/join ");
  struct Case {
    std::u16string line;
    char16_t code;
    std::u16string argument;
  } cases[] = {
      {u"hello", u'a', u"hello"},
      {u"/join \"Traders\" gold", u'b', u"\"Traders\" gold"},
      {u"/JoIn \"General\"", u'b', u"\"General\""},
      {u"/join", u'b', u""},
      {u"/joinx", u'b', u"x"},
      {u"/users", u'i', u""},
      {u"/whois Brenna", u'q', u"Brenna"},
      {u"/me  waves", u't', u" waves"},
      {u"/rename Al", u'A', u"Al"},
      {u"/quit", u'z', u""},
      {u"/invite Al", u'a', u"/invite Al"},   // entry 91 is no row of the table
      {u"", u'a', u""},
      {u"/jo", u'a', u"/jo"},
  };
  for (const Case& c : cases) {
    // After a match, one space at most is dropped before the argument, so "/me  waves" keeps its
    // second space. Without a match the code is 'a' and the whole line is the argument.
    const ChatAction a = ChatActionOf(c.line);
    EXPECT_EQ(a.code, c.code) << std::string(c.line.begin(), c.line.end());
    EXPECT_EQ(a.argument, c.argument) << std::string(c.line.begin(), c.line.end());
  }
}

// The last character tells what picking the command does: a space leaves it in the input for more
// typing, '$' sends it at once.
TEST_F(ChatWords, AConferencesCommandIsTheJoinWordAndTheQuotedName) {
  EXPECT_EQ(ConferenceCommand(u"Traders", true), u"/join \"Traders\" ");
  EXPECT_EQ(ConferenceCommand(u"General", false), u"/join \"General\"$");
  // Every command menu item pairs a label with a word the table knows.
  for (const ChatMenuEntries& e : ChatCommandMenuEntries()) {
    EXPECT_FALSE(ChatEntry(e.label).empty()) << e.label;
    const std::u16string word = ChatEntry(e.command);
    // This has to stop the test, because back() on an empty string is undefined.
    ASSERT_FALSE(word.empty()) << e.command;
    EXPECT_TRUE(word.back() == u' ' || word.back() == u'$') << e.command;
    // The marker is cut off before the lookup, since it is no part of what a player types.
    EXPECT_NE(ChatActionOf(word.substr(0, word.size() - 1)).code, kChatCodeMessage) << e.command;
  }
}

}  // namespace
