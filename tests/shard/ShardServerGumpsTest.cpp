// The shard's answers to its own layout window: what the player typed into
// a text entry comes back in the acknowledgement as he typed it, whatever
// its letters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/shard/ShardScript.h"
#include "tools/shard/ShardServerGumps.h"

namespace {

// 0xB1 as the client sends it: the window, the button, no switch and one
// text entry in UTF-16 big-endian.
shard::Packet GumpAnswer(uint16_t entryId, const std::u16string& entry) {
  shard::Packet p = {0xB1, 0, 0};
  auto u32 = [&p](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) p.push_back(uint8_t(v >> shift));
  };
  auto u16 = [&p](uint32_t v) {
    p.push_back(uint8_t(v >> 8));
    p.push_back(uint8_t(v));
  };
  u32(shard::kDemoGumpSerial);
  u32(0);
  u32(1);
  u32(0);
  u32(1);
  u16(entryId);
  u16(uint32_t(entry.size()));
  for (char16_t unit : entry) u16(unit);
  p[1] = uint8_t(p.size() >> 8);
  p[2] = uint8_t(p.size());
  return p;
}

// The text of a Unicode speech packet (0xAE): UTF-16 big-endian after its
// 48-byte head, up to its terminator.
std::u16string SpokenText(const shard::Packet& p) {
  std::u16string text;
  for (size_t i = 48; i + 1 < p.size(); i += 2) {
    const char16_t unit = char16_t(p[i] << 8 | p[i + 1]);
    if (!unit) break;
    text.push_back(unit);
  }
  return text;
}

TEST(ShardServerGumps, TheAnswerKeepsThePlayersWordsAsTyped) {
  shard::Script script;
  shard::AddServerGumpsDemo(script, shard::BuildDemoWorld());
  const struct {
    std::u16string typed;
  } cases[] = {
      {u"Gr\u00F6\u00DFe \u00D6l"},          // umlauts and sharp s
      {u"plain words"},                      // ASCII as it was
      {u"\u65E5\u672C \u20AC"},              // past Latin-1
      {u""},                                 // nothing typed
  };
  for (const auto& c : cases) {
    const std::vector<shard::Packet> answer = script.responders.at(0xB1)(GumpAnswer(301, c.typed));
    ASSERT_EQ(answer.size(), 1u);
    ASSERT_EQ(answer[0][0], 0xAE);
    EXPECT_EQ(SpokenText(answer[0]), u"Gump answer: button 1, switches, entry 301 '" + c.typed + u"'");
  }
}

}  // namespace
