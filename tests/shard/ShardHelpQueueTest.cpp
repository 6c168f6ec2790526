// The shard's view of the help queue: the client's closing and escalation
// text commands as its malformed check reads them, and the queue's answers
// to "queue" in turn (Brenna's two calls, the visitor, none).
#include <gtest/gtest.h>

#include "tools/shard/ShardHelpQueue.h"
#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardSpeech.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Sized(Bytes p) {
  p[1] = uint8_t(p.size() >> 8);
  p[2] = uint8_t(p.size());
  return p;
}

TEST(ShardHelpQueue, TheMalformedCheckReadsTheClosingAndEscalationCommands) {
  const struct {
    Bytes packet;
    bool good;
  } cases[] = {
      {Sized({0x12, 0, 0, 0x6B, 'v', 'i', 's', 'l', 'i', 's', 't', ' ', '0', 0}), true},
      {Sized({0x12, 0, 0, 0xDB, '4', 0}), true},
      {Sized({0x12, 0, 0, 0xDB, '4'}), false},                                   // no terminator
      {Sized({0x12, 0, 0, 0xEF, '1', '4', 0, 0, 0}), true},                     // empty text
      {Sized({0x12, 0, 0, 0xEF, '1', '4', 0, 0, 4, 'h', 0, 'i', 0}), true},
      {Sized({0x12, 0, 0, 0xEF, '1', '4', 0, 0, 3, 'h', 0, 'i'}), false},       // odd count
      {Sized({0x12, 0, 0, 0xEF, '1', '4', 0, 0, 6, 'h', 0, 'i', 0}), false},    // count past the bytes
      {Sized({0x12, 0, 0, 0xEF, '1', '4', 0, 0, 2, 'h', 0, 'i', 0}), false},    // bytes past the count
      {Sized({0x12, 0, 0, 0xEF, 0, 0, 0}), false},                               // no digits
      {Sized({0x12, 0, 0, 0xEF, '1', '4'}), false},                              // no 0 byte
      {Sized({0x12, 0, 0, 0x24, '2', '1', ' ', '0', 0}), true},                  // another type
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shard::CheckClientPacket(c.packet).empty(), c.good) << shard::HexBytes(c.packet);
  }
  EXPECT_EQ(shard::EscalationText(cases[4].packet), u"hi");
}

TEST(ShardHelpQueue, ACallCarriesItsFieldsWhereTheClientReadsThem) {
  shard::HelpCall c;
  c.callId = 0x01020304;
  c.name = "Ann";
  c.shardName = "Sh";
  c.type = 8;
  c.tag = "ENU";
  c.text = std::u16string(1, u'\u00E9');   // built whole: gcc -O2 took the literal's copy for an overlap
  const Bytes p = shard::BuildHelpCall(c);
  EXPECT_EQ(p[0], 0xC3);
  EXPECT_EQ(size_t(p[1] << 8 | p[2]), p.size());
  EXPECT_EQ((Bytes{p[7], p[8], p[9], p[10]}), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(p[23], 3);
  EXPECT_EQ(p[29], 2);   // after the name and the unused word
  EXPECT_EQ((Bytes{p.end() - 4, p.end()}), (Bytes{0, 1, 0xE9, 0}));   // one unit, little-endian
  EXPECT_EQ(shard::BuildHelpQueueCount(3), (Bytes{0xCB, 0, 0, 0, 0, 0, 3}));
}

}  // namespace
