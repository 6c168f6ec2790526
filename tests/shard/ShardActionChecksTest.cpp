// The shard's malformed check of what the automation library's player
// actions send: a skill's use as its text command, a spell cast with and
// without a book.
#include <gtest/gtest.h>

#include <string>

#include "tools/shard/ShardPackets.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ShardActionChecks, SkillUsesAndSpellCastsAreCheckedFieldByField) {
  const struct {
    const char* what;
    Bytes packet;
    bool good;
  } cases[] = {
      {"skill 21", {0x12, 0, 9, 0x24, '2', '1', ' ', '0', 0}, true},
      {"skill without its 0", {0x12, 0, 7, 0x24, '2', '1', 0}, false},
      {"skill with a second 1", {0x12, 0, 9, 0x24, '2', '1', ' ', '1', 0}, false},
      {"skill without the 0 byte", {0x12, 0, 8, 0x24, '2', '1', ' ', '0'}, false},
      {"skill with bytes after", {0x12, 0, 9, 0x24, '2', ' ', '0', 0, 'x'}, false},
      {"another text command", {0x12, 0, 6, 0x56, '4', 0}, true},
      {"cast from a book", {0xBF, 0, 13, 0, 0x1C, 0, 1, 0x40, 0, 0, 1, 0, 5}, true},
      {"cast without a book", {0xBF, 0, 9, 0, 0x1C, 0, 2, 0, 5}, true},
      {"cast of kind 3", {0xBF, 0, 9, 0, 0x1C, 0, 3, 0, 5}, false},
      {"cast from a book cut", {0xBF, 0, 9, 0, 0x1C, 0, 1, 0, 5}, false},
      {"cast of spell 0", {0xBF, 0, 9, 0, 0x1C, 0, 2, 0, 0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shard::CheckClientPacket(c.packet).empty(), c.good) << c.what << ": " << shard::CheckClientPacket(c.packet);
}

}  // namespace
