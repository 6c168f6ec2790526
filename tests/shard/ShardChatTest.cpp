// The demo's conference chat on the shard's side: its checks of the client's
// chat packets, the answers of its script to the open request and to the
// chat actions, and the private answers that come later.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "comm/ChatProtocol.h"
#include "tools/shard/ShardChat.h"
#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardScript.h"

namespace {

using shard::Packet;

Packet Bytes(const ClientPacket& p) { return Packet(p.begin(), p.end()); }

// The sub-command follows the id and the two length bytes, high byte first: 03 EB reads as 1003.
uint16_t Sub(const Packet& p) { return uint16_t((p[3] << 8) | p[4]); }

// Reduces a reply to one number per packet, so that a whole answer and its order compare as a
// list. A packet other than 0xB2 gives 0xB300 with its byte 8 in the low half, so 0xB305 stands
// for a 5 there and cannot be mistaken for the sub-commands expected here, which end at 1009.
std::vector<uint16_t> Subs(const std::vector<Packet>& ps) {
  std::vector<uint16_t> out;
  for (const Packet& p : ps) out.push_back(p[0] == 0xB2 ? Sub(p) : uint16_t(0xB300 | p[8]));
  return out;
}

TEST(ShardChat, TheChatPacketsTheClientBuildsPassAndBrokenOnesAreReported) {
  Packet badName = Bytes(BuildChatOpenPacket(u"Al"));
  // The index comes to 13. "Al" fills only two units, so the name still ends where it did and only
  // the rest of its field is wrong.
  badName[2 + 2 * 5 + 1] = 'x';   // a unit after the name's end
  Packet badTail = Bytes(BuildChatOpenPacket(u"Al"));
  badTail[63] = 1;
  Packet badCode = Bytes(BuildChatActionPacket("enu", u'#', u"x"));
  // The explicit length 3 keeps the 0 and the "b" after it; built from the bare literal the text
  // would stop at "a" and the packet would be a good one.
  Packet inner = Bytes(BuildChatActionPacket("enu", u'a', std::u16string(u"a\0b", 3)));
  Packet unterminated = Bytes(BuildChatActionPacket("enu", u'a', u"ab"));
  // Makes the closing 0 unit non-zero without changing the packet's length, so only the missing
  // end can be reported.
  unterminated[unterminated.size() - 1] = 'c';
  struct Case {
    const char* what;
    Packet packet;
    bool good;
  } cases[] = {
      {"an open request", Bytes(BuildChatOpenPacket(u"Aldric")), true},
      {"an open request without a name", Bytes(BuildChatOpenPacket(u"")), true},
      {"a line", Bytes(BuildChatActionPacket("enu", u'a', u"hello")), true},
      {"a join", Bytes(BuildChatActionPacket("enu", u'b', u"\"Traders\" gold")), true},
      {"the leave", Bytes(BuildChatActionPacket("enu", u'X', u"")), true},
      {"a rename", Bytes(BuildChatActionPacket("enu", u'A', u"Al")), true},
      {"a unit after the name", badName, false},
      {"the last word not 0", badTail, false},
      {"an unknown code", badCode, false},
      {"a 0 unit inside the argument", inner, false},
      {"no 0 unit at the end", unterminated, false},
  };
  for (const Case& c : cases) EXPECT_EQ(shard::CheckClientPacket(c.packet).empty(), c.good) << c.what;
}

// One script serves the whole test and remembers the name and the conferences, so the requests
// below depend on their order.
TEST(ShardChat, TheDemoAsksForANameOnceThenOpensTheChatAndAnswersItsActions) {
  shard::Script s;
  shard::AddChatDemo(s);
  // Picks the responder by the packet's id, as its first byte; at() throws when the demo
  // registered none for it.
  auto ask = [&](const ClientPacket& p) { return s.responders.at(Bytes(p)[0])(Bytes(p)); };
  EXPECT_EQ(Subs(ask(BuildChatOpenPacket(u""))), std::vector<uint16_t>{1003});
  const std::vector<uint16_t> open = {1005, 1000, 1000, 1008, 1009, 1006, 1006, 1006, 37, 0xB305};
  EXPECT_EQ(Subs(ask(BuildChatOpenPacket(u"Aldric"))), open);
  // The same empty name that got 1003 at first now opens the chat, because the script kept
  // "Aldric" from the request before.
  EXPECT_EQ(Subs(ask(BuildChatOpenPacket(u""))), open);
  // Talk comes back under the own name; the joins and the new conference.
  std::vector<Packet> echo = ask(BuildChatActionPacket("enu", u'a', u"hello"));
  ASSERT_EQ(Subs(echo), std::vector<uint16_t>{38});
  const ChatCommandFields f = ReadChatCommand(PacketView(echo[0].data(), echo[0].size()));
  // The name comes back with the character 0 in front of it.
  EXPECT_EQ(f.one, u"0Aldric");
  EXPECT_EQ(f.two, u"hello");
  EXPECT_EQ(Subs(ask(BuildChatActionPacket("enu", u'b', u"\"Traders\" gold"))), (std::vector<uint16_t>{1009, 0xB305}));
  // The wrong password brings no 1009, only the 0xB3 packet that also follows a successful join.
  EXPECT_EQ(Subs(ask(BuildChatActionPacket("enu", u'b', u"\"Traders\" copper"))), std::vector<uint16_t>{0xB305});
  EXPECT_EQ(Subs(ask(BuildChatActionPacket("enu", u'b', u"\"General\""))), (std::vector<uint16_t>{1009, 0xB305}));
  EXPECT_EQ(Subs(ask(BuildChatActionPacket("enu", u'c', u"Guild{pw}"))), (std::vector<uint16_t>{1000, 1009}));
  // Works only after the request above has made "Guild" with the password "pw", given there in
  // braces.
  EXPECT_EQ(Subs(ask(BuildChatActionPacket("enu", u'b', u"\"Guild\" pw"))), (std::vector<uint16_t>{1009, 0xB305}));
  EXPECT_TRUE(ask(BuildChatActionPacket("enu", u'X', u"")).empty());
  // Brenna named: two private answers, later.
  ask(BuildChatActionPacket("enu", u'a', u"hi brenna"));
  // Nothing may be due straight after the line is said; the private answers wait in the script's
  // queue.
  EXPECT_TRUE(s.later->TakeDue().empty());
  // The queue goes by real time, so the test has to sleep until both answers are due; a longer
  // delay in the demo needs a longer sleep here.
  std::this_thread::sleep_for(std::chrono::milliseconds(4100));
  EXPECT_EQ(Subs(s.later->TakeDue()), (std::vector<uint16_t>{39, 39}));
}

}  // namespace
