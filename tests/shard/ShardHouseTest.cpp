// The demo house on the shard's side: "design" is heard only by the house,
// where the shard has the player after his steps; elsewhere a system line
// tells him to stand by it and no design begins.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/SpeechPackets.h"
#include "tools/shard/ShardHouse.h"
#include "tools/shard/ShardScript.h"
#include "tools/shard/ShardSpeech.h"

namespace {

using shard::Packet;
using Packets = std::vector<Packet>;

constexpr uint8_t kEast = 2;
constexpr uint8_t kActionBegin = 4;

Packet Say(const std::u16string& text) {
  const ClientPacket c = BuildUnicodeSpeechPacket(0, 0x02B2, 3, "ENU", text.c_str(), text.size());
  return Packet(c.begin(), c.end());
}

bool BeginsDesign(const Packets& out) {
  return std::any_of(out.begin(), out.end(), [](const Packet& p) {
    return p.size() > 9 && p[0] == 0xBF && p[3] == 0x00 && p[4] == 0x20 && p[9] == kActionBegin;
  });
}

bool Refuses(const Packets& out) {
  const Packet line = shard::BuildSystemText(shard::kDemoDesignTooFar);
  return std::find(out.begin(), out.end(), line) != out.end();
}

TEST(ShardHouse, DesignIsHeardOnlyByTheHouse) {
  shard::DemoOptions options;
  options.house = true;
  // The house's west edge is three tiles west of its place; the start is
  // kDemoHouseDx tiles west of that place, facing east.
  const int32_t toEdge = shard::kDemoHouseDx - 3;
  struct Case {
    const char* where;
    int32_t steps;   // east from the start
    bool heard;
  };
  const Case cases[] = {
      {"at the start", 0, false},
      {"one tile beyond the reach", toEdge - shard::kDemoDesignReach - 1, false},
      {"at the reach", toEdge - shard::kDemoDesignReach, true},
      {"inside the house", toEdge + 1, true},
      {"one tile beyond the reach on the far side", toEdge + 8 + shard::kDemoDesignReach, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    shard::Script s = shard::DemoScript(options);
    for (int32_t i = 0; i < c.steps; ++i) s.responders[0x02](Packet{0x02, kEast, uint8_t(i), 0, 0, 0, 0});
    const Packets out = s.responders[0xAD](Say(u"design"));
    EXPECT_EQ(BeginsDesign(out), c.heard);
    EXPECT_EQ(Refuses(out), !c.heard);
  }
}

}  // namespace
