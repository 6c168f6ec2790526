// The market's crowd as the shard plays it: placed on open market ground
// and never on a stall, the arrival place or one another; silent while the
// player is away; each person sent once as he comes within range (again on
// a new connection, and after the player went away and came back), then
// their gestures, turns and steps at a walking pace, never onto the player
// or out of their own neighbourhood; a person who strolls into range sent
// then.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardCrowd.h"

namespace {

using shard::Packet;

// The fields of 0x78 (behind its length), 0x77 and 0x6E.
size_t At(const Packet& p, size_t field) { return field + (p[0] == 0x78 ? 2 : 0); }
uint32_t SerialOf(const Packet& p) {
  return uint32_t(p[At(p, 1)]) << 24 | uint32_t(p[At(p, 2)]) << 16 | uint32_t(p[At(p, 3)]) << 8 | p[At(p, 4)];
}
int32_t XOf(const Packet& p) { return p[At(p, 7)] << 8 | p[At(p, 8)]; }
int32_t YOf(const Packet& p) { return p[At(p, 9)] << 8 | p[At(p, 10)]; }

std::shared_ptr<shard::Mobile> PlayerAt(int32_t x, int32_t y) {
  auto player = std::make_shared<shard::Mobile>();
  player->x = uint16_t(x);
  player->y = uint16_t(y);
  return player;
}

std::map<uint8_t, int> CountById(const std::vector<Packet>& packets) {
  std::map<uint8_t, int> n;
  for (const Packet& p : packets) ++n[p[0]];
  return n;
}

TEST(ShardCrowd, PeopleStandOnOpenMarketGroundEachOnATileOfItsOwn) {
  shard::Crowd crowd(PlayerAt(datakit::kKitMarketX, datakit::kKitMarketY));
  ASSERT_EQ(int32_t(crowd.people().size()), shard::kDemoCrowdSize);
  std::set<std::pair<int32_t, int32_t>> taken;
  int women = 0, cloaked = 0, riding = 0;
  for (const shard::CrowdPerson& p : crowd.people()) {
    const shard::Mobile& m = p.mobile;
    EXPECT_TRUE(datakit::kKitMarket.Holds(m.x, m.y)) << m.x << "," << m.y;
    EXPECT_FALSE(datakit::KitMarketStallAt(m.x, m.y)) << m.x << "," << m.y;
    EXPECT_TRUE(taken.insert({m.x, m.y}).second) << m.x << "," << m.y;
    EXPECT_GT(std::max(std::abs(m.x - datakit::kKitMarketX), std::abs(m.y - datakit::kKitMarketY)), 1);
    women += m.body == 401;
    for (const shard::WornItem& w : m.worn) {
      cloaked += w.layer == 20;
      riding += w.layer == 25;
    }
  }
  EXPECT_GT(women, shard::kDemoCrowdSize / 3);
  EXPECT_GT(cloaked, shard::kDemoCrowdSize * 3 / 4);
  EXPECT_GT(riding, 5);
}

TEST(ShardCrowd, NothingIsSentWhileThePlayerIsAway) {
  auto player = PlayerAt(18, 20);
  shard::Crowd crowd(player);
  for (uint64_t t = 0; t < 20000; t += 100) EXPECT_TRUE(crowd.Pulse(t, 1).empty()) << t;
  // The edge of the range: one tile farther than the range from the
  // market's first row sends nothing, the range itself sends its row.
  player->x = uint16_t(datakit::kKitMarketX);
  player->y = uint16_t(datakit::kKitMarket.y0 - shard::kDemoCrowdRange - 1);
  EXPECT_TRUE(crowd.Pulse(20000, 1).empty());
  player->y = uint16_t(datakit::kKitMarket.y0 - shard::kDemoCrowdRange);
  for (const Packet& p : crowd.Pulse(20100, 1)) {
    EXPECT_EQ(p[0], 0x78);
    EXPECT_EQ(YOf(p), datakit::kKitMarket.y0);
  }
}

TEST(ShardCrowd, ThoseInRangeAreSentOnceThenTheirActsAtAWalkingPace) {
  auto player = PlayerAt(datakit::kKitMarketX, datakit::kKitMarketY);
  shard::Crowd crowd(player);
  const std::vector<Packet> first = crowd.Pulse(1000, 1);
  std::set<uint32_t> sent;
  for (const Packet& p : first) {
    ASSERT_EQ(p[0], 0x78);
    EXPECT_LE(std::abs(XOf(p) - player->x), shard::kDemoCrowdRange);
    EXPECT_LE(std::abs(YOf(p) - player->y), shard::kDemoCrowdRange);
    EXPECT_TRUE(sent.insert(SerialOf(p)).second);
  }
  EXPECT_GT(int32_t(sent.size()), shard::kDemoCrowdSize / 2);
  // Twenty seconds a tenth at a time: every act of someone known, no one
  // sent twice while in range, steps one tile at a time and no faster than
  // the pace, never onto the player nor far from home.
  std::map<uint8_t, int> acts;
  std::map<uint32_t, uint64_t> lastStep;
  std::map<uint32_t, std::pair<int32_t, int32_t>> at;
  for (const shard::CrowdPerson& p : crowd.people()) at[p.mobile.serial] = {p.mobile.x, p.mobile.y};
  for (uint64_t t = 1100; t < 21000; t += 100) {
    for (const Packet& p : crowd.Pulse(t, 1)) {
      ++acts[p[0]];
      const uint32_t serial = SerialOf(p);
      if (p[0] == 0x78) {
        // One who strolled into range from its edge.
        EXPECT_EQ(std::max(std::abs(XOf(p) - player->x), std::abs(YOf(p) - player->y)), shard::kDemoCrowdRange);
        EXPECT_TRUE(sent.insert(serial).second) << std::hex << serial;
        at[serial] = {XOf(p), YOf(p)};
      }
      EXPECT_EQ(sent.count(serial), 1u) << std::hex << serial;
      if (p[0] != 0x77) continue;
      const auto [x, y] = at[serial];
      if (XOf(p) == x && YOf(p) == y) continue;
      EXPECT_LE(std::max(std::abs(XOf(p) - x), std::abs(YOf(p) - y)), 1);
      EXPECT_FALSE(XOf(p) == player->x && YOf(p) == player->y);
      if (lastStep.count(serial)) {
        EXPECT_GE(t - lastStep[serial], shard::kDemoCrowdStepMs);
      }
      lastStep[serial] = t;
      at[serial] = {XOf(p), YOf(p)};
    }
  }
  EXPECT_GT(acts[0x77], 100);   // steps and turns
  EXPECT_GT(acts[0x6E], 100);   // gestures
  for (const shard::CrowdPerson& p : crowd.people()) {
    EXPECT_LE(std::abs(p.mobile.x - p.homeX), shard::kDemoCrowdStrollRange);
    EXPECT_LE(std::abs(p.mobile.y - p.homeY), shard::kDemoCrowdStrollRange);
  }
}

TEST(ShardCrowd, ANewConnectionOrAComingBackIsSentTheCrowdAgain) {
  auto player = PlayerAt(datakit::kKitMarketX, datakit::kKitMarketY);
  shard::Crowd crowd(player);
  const auto first = CountById(crowd.Pulse(0, 1))[0x78];
  EXPECT_GT(first, 0);
  EXPECT_EQ(CountById(crowd.Pulse(0, 2))[0x78], first);
  player->y = 20;
  EXPECT_TRUE(crowd.Pulse(100, 2).empty());
  player->y = uint16_t(datakit::kKitMarketY);
  EXPECT_EQ(CountById(crowd.Pulse(200, 2))[0x78], first);
}

}  // namespace
