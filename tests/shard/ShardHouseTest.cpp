// The demo house on the shard's side: "design" is heard only by the house,
// where the shard has the player after his steps; elsewhere a system line
// tells him to stand by it and no design begins. Inside the house the walk
// stands on the house's floors: the foundation, and the floor chosen while
// the house is designed.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/ClientPackets.h"
#include "net/SpeechPackets.h"
#include "tools/datakit/WorldKit.h"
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

// The height the shard has the player at, as its answer to a
// resynchronisation (0x22) gives it.
int32_t ShardZ(shard::Script& s) {
  const Packets out = s.responders[0x22](Packet{0x22, 0, 0});
  return out.size() == 1 && out[0].size() > 18 ? int8_t(out[0][18]) : -1000;
}

TEST(ShardHouse, TheWalkStandsOnTheHousesFloors) {
  shard::DemoOptions options;
  options.house = true;
  const shard::DemoWorld world = shard::BuildDemoWorld();
  const int32_t houseZ =
      datakit::KitLandAt(world.player.x + shard::kDemoHouseDx, world.player.y + shard::kDemoHouseDy).z;
  const int32_t toInside = shard::kDemoHouseDx - 2;
  struct Case {
    const char* what;
    int32_t floor;   // 0: no design
    int32_t z;       // above the house
  };
  const Case cases[] = {
      {"on the foundation", 0, 7},
      {"on the first floor while designing", 1, shard::FloorLowZ(1)},
      {"on the second floor while designing", 2, shard::FloorLowZ(2)},
      {"on the third floor while designing", 3, shard::FloorLowZ(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shard::Script s = shard::DemoScript(options);
    uint8_t sequence = 0;
    auto step = [&] { s.responders[0x02](Packet{0x02, kEast, sequence++, 0, 0, 0, 0}); };
    for (int32_t i = 0; i < toInside; ++i) step();
    if (c.floor > 0) {
      ASSERT_TRUE(BeginsDesign(s.responders[0xAD](Say(u"design"))));
      const ClientPacket floor = BuildEncodedCommand(world.player.serial, 18, {c.floor});
      s.responders[0xD7](Packet(floor.begin(), floor.end()));
    }
    step();
    EXPECT_EQ(ShardZ(s), houseZ + c.z);
  }
}

}  // namespace
