// The server's answers to walking as the dispatcher delivers them: the
// player's update (0x20), a refused step (0x21) and a confirmed one (0x22),
// each against a walk queue in a known state.
#include <gtest/gtest.h>

#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "world/PacketBytes.h"
#include "world/WalkFixture.h"

namespace {

using test::Bytes;
using test::Put16;
using test::Put32;
using test::WalkTest;

constexpr int32_t kEastKey = 3;
constexpr uint32_t kOtherSerial = 0x00009999;

Bytes PlayerUpdate(uint32_t serial, uint16_t graphic, uint16_t hue, uint8_t status, uint16_t x, uint16_t y,
                   uint8_t direction, int8_t z) {
  Bytes b = {0x20};
  Put32(&b, serial);
  Put16(&b, graphic);
  b.push_back(0);
  Put16(&b, hue);
  b.push_back(status);
  Put16(&b, x);
  Put16(&b, y);
  Put16(&b, 0);
  b.push_back(direction);
  b.push_back(uint8_t(z));
  return b;
}

Bytes WalkRefused(uint8_t sequence, uint16_t x, uint16_t y, uint8_t direction, int8_t z) {
  Bytes b = {0x21, sequence};
  Put16(&b, x);
  Put16(&b, y);
  b.push_back(direction);
  b.push_back(uint8_t(z));
  return b;
}

// Where the walk stands before the packet.
enum class Before { TwoStepsQueued, Resynchronising };

struct Case {
  const char* name;
  Before before;
  Bytes packet;
  // Position, facing, queue length, whether walking waits for the server,
  // whether a resynchronisation is still asked for.
  int16_t x, y, z;
  uint8_t facing;
  int32_t queued;
  bool blocked, resyncAsked;
  int weatherDeletes, bankCloses, statusBars;
};

class WalkPacketsTest : public WalkTest {
 protected:
  void SetUp() override {
    WalkTest::SetUp();
    RegisterPacketHandlers();
  }
  void TearDown() override {
    ClearPacketHandlers();
    WalkTest::TearDown();
  }
  // A fresh world and fresh records for the next case.
  void Restart() {
    TearDown();
    walk = test::RecordingWalkServices();
    services.statusBarsRedrawn.clear();
    SetUp();
  }
  void Deliver(const Bytes& packet) {
    PacketHandler handler = GetPacketHandler(packet[0]);
    ASSERT_NE(handler, nullptr) << "no handler for 0x" << std::hex << int(packet[0]);
    handler(PacketView(packet.data(), packet.size()));
  }
  // The player at (5, 5, 0) facing south, a turn east and a step east
  // queued and shown, neither answered.
  CPlayerMobile* TwoStepsQueued() {
    CPlayerMobile* player = Stand(5, 5, 0, 4);
    QueueWalkStep(kEastKey, 0, 1);
    ShowAll();
    QueueWalkStep(kEastKey, 0, 1);
    ShowAll();
    return player;
  }
};

TEST_F(WalkPacketsTest, TheServersAnswersToWalkingSetThePlayerAndTheQueue) {
  const Case cases[] = {
      {"0x20 for the player places it, empties the queue and ends the resynchronisation",
       Before::Resynchronising, PlayerUpdate(kPlayerSerial, 401, 0x21, 0x02, 9, 7, 3, 0), 9, 7, 0, 3, 0, false,
       false, 1, 1, 1},
      {"0x20 with the status flags the player has redraws no status bar", Before::TwoStepsQueued,
       PlayerUpdate(kPlayerSerial, 400, 0, 0, 6, 5, 2, 0), 6, 5, 0, 2, 0, false, false, 1, 1, 0},
      {"0x20 takes the facing alone from a direction byte with more in it", Before::TwoStepsQueued,
       PlayerUpdate(kPlayerSerial, 400, 0, 0, 6, 5, 0x85, 0), 6, 5, 0, 5, 0, false, false, 1, 1, 0},
      {"0x20 for another serial changes nothing", Before::Resynchronising,
       PlayerUpdate(kOtherSerial, 401, 0x21, 0x02, 9, 7, 3, 0), 6, 5, 0, 2, 0, true, true, 0, 0, 0},
      {"0x20 for another serial leaves the queue", Before::TwoStepsQueued,
       PlayerUpdate(kOtherSerial, 401, 0x21, 0x02, 9, 7, 3, 0), 6, 5, 0, 2, 2, false, false, 0, 0, 0},
      {"0x21 puts the player back where the server has it and resets the queue", Before::TwoStepsQueued,
       WalkRefused(1, 5, 5, 6, 0), 5, 5, 0, 6, 0, false, false, 0, 0, 0},
      {"0x21 while resynchronising places the player and lets it walk again", Before::Resynchronising,
       WalkRefused(0, 4, 4, 1, 0), 4, 4, 0, 1, 0, false, true, 0, 0, 0},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) Restart();
    first = false;
    CPlayerMobile* player = TwoStepsQueued();
    ASSERT_EQ(g_Walk.count, 2);
    if (c.before == Before::Resynchronising) {
      HandleWalkAck(77);
      ASSERT_TRUE(g_Walk.blocked);
      ASSERT_EQ(Resyncs(), 1);
    }
    const int bankClosesBefore = walk.bankCloses;
    Deliver(c.packet);

    EXPECT_EQ(player->x, c.x);
    EXPECT_EQ(player->y, c.y);
    EXPECT_EQ(player->z, c.z);
    EXPECT_EQ(player->direction & 7, c.facing);
    EXPECT_EQ(g_Walk.count, c.queued);
    EXPECT_EQ(g_Walk.blocked != 0, c.blocked);
    EXPECT_EQ(g_Walk.resyncRequested != 0, c.resyncAsked);
    EXPECT_EQ(walk.weatherDeletes, c.weatherDeletes);
    EXPECT_EQ(walk.bankCloses - bankClosesBefore, c.bankCloses);
    EXPECT_EQ(int(services.statusBarsRedrawn.size()), c.statusBars);
    if (c.queued == 0 && !c.blocked) {
      // The server's place is the view's centre, and the next request is
      // numbered afresh from there.
      EXPECT_EQ(MapManager::view.centreX, c.x);
      EXPECT_EQ(MapManager::view.centreY, c.y);
      EXPECT_EQ(g_Walk.inFlight, 0);
      net.sent.clear();
      QueueWalkStep(kEastKey, 0, 1);
      ASSERT_EQ(WalkRequests().size(), 1u);
      EXPECT_EQ(WalkRequests()[0].second, 0);
    }
  }
}

TEST_F(WalkPacketsTest, ThePlayerUpdateTakesItsLookAndStopsThePathWalk) {
  CPlayerMobile* player = TwoStepsQueued();
  g_PathWalker.active = true;
  player->stepOffsetX = 7;
  Deliver(PlayerUpdate(kPlayerSerial, 0x4191, 0x0021, 0x02, 9, 7, 3, 5));
  EXPECT_EQ(player->graphic, 0x0191) << "14 bits of graphic";
  EXPECT_EQ(player->hue, 0x0021);
  EXPECT_EQ(player->status, 0x02);
  EXPECT_EQ(player->stepOffsetX, 0);
  EXPECT_EQ(MapManager::view.centreZ, 5);
  EXPECT_FALSE(g_PathWalker.active);
  EXPECT_TRUE(player->inDrawList);
}

// The sequence is the first byte after the id; the second is the player's
// notoriety, never taken for a sequence.
TEST_F(WalkPacketsTest, TheConfirmationAnswersTheStepOfItsSequenceAndSetsTheNotoriety) {
  CPlayerMobile* player = TwoStepsQueued();
  for (uint8_t s : {0, 1}) {
    SCOPED_TRACE(int(s));
    Deliver(Bytes{0x22, s, 0x01});
    EXPECT_EQ(player->notoriety, 1);
  }
  EXPECT_EQ(g_Walk.count, 0);
  EXPECT_EQ(g_Walk.inFlight, 0);
  EXPECT_EQ(Resyncs(), 0);
  EXPECT_EQ(MapManager::view.centreX, 6);
}

}  // namespace
