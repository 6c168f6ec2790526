// The update range: the wanted range sent at most once every 750 ms on the
// virtual clock, the range from the window width until the player chooses,
// and the server's smaller grant dropping what lies beyond it.
#include <gtest/gtest.h>

#include <climits>

#include "app/EntryLinks.h"
#include "platform/platform.h"
#include "world/ManagerFixture.h"
#include "world/UpdateRange.h"
#include "support/InGameAnswer.h"
#include "support/SpeechOutStandIn.h"

namespace {

class UpdateRangeTest : public test::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    plat::UseVirtualClock(true);
    plat::SetVirtualClock(100000, 0);
    game.Install();
    speech.Install();
    g_UpdateRange = UpdateRangeState{};
    player = MakePlayer(0x10, 100, 100);
    MapManager::view.centreX = 100;
    MapManager::view.centreY = 100;
  }
  void TearDown() override {
    game.Remove();
    speech.Remove();
    g_UpdateRange = UpdateRangeState{};
    plat::UseVirtualClock(false);
    ManagerTest::TearDown();
  }
  // The ranges asked of the server, in order.
  std::vector<int> Requests() const {
    // Rebuilt from everything sent since the test began, so expectations are cumulative: a second
    // request shows as {10, 12}, not {12}.
    std::vector<int> out;
    for (const ClientPacket& p : net.sent)
      if (p.size() == 2 && p[0] == 0xC8) out.push_back(p[1]);
    return out;
  }
  CPlayerMobile* player = nullptr;
  std::vector<std::string> messages;
  // The callback appends to messages, which is declared first and so outlives it.
  test::SpeechOutStandIn speech{[this](const char* text, int, int) { messages.push_back(text); }};
  test::InGameAnswer game;
};

TEST_F(UpdateRangeTest, ManualChangesAreClampedAndSentOnlyWhenTheyChangeTheRange) {
  IncreaseUpdateRange();   // 18 already
  EXPECT_TRUE(Requests().empty());
  // 40 is clamped to 18 and 2 below is raised to 5, so only the second call differs from the range
  // in force.
  SetDesiredUpdateRange(40);
  EXPECT_TRUE(Requests().empty());   // 18 is the range the player has
  SetDesiredUpdateRange(2);
  EXPECT_EQ(Requests(), std::vector<int>{5});
  EXPECT_EQ(g_UpdateRange.desired, 5);
  EXPECT_EQ(CurrentUpdateRange(), 18);   // sent: the player keeps 18 until the server grants
}

TEST_F(UpdateRangeTest, AChangeOfAnySizeGivesTheNearestBound) {
  // 18 + INT32_MAX does not fit in 32 bits, so the sum must not wrap before it is clamped.
  ModifyUpdateRange(INT32_MAX);   // 18 already
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(g_UpdateRange.desired, kMaxUpdateRange);
  ModifyUpdateRange(INT32_MIN);
  EXPECT_EQ(Requests(), std::vector<int>{kMinUpdateRange});
  EXPECT_EQ(g_UpdateRange.desired, kMinUpdateRange);
}

TEST_F(UpdateRangeTest, ASecondChangeWithin750MsLeavesFromTheFrameStepWhenItsTimeComes) {
  SetDesiredUpdateRange(10);
  plat::AdvanceVirtualClock(300);
  SetDesiredUpdateRange(12);
  EXPECT_EQ(Requests(), std::vector<int>{10});
  // 300 + 450 ms since the 10 was sent; one more millisecond lets the pending 12 out.
  plat::AdvanceVirtualClock(450);   // 750 exactly: not yet
  UpdateRangeTick();
  EXPECT_EQ(Requests(), std::vector<int>{10});
  plat::AdvanceVirtualClock(1);
  UpdateRangeTick();
  EXPECT_EQ(Requests(), (std::vector<int>{10, 12}));
  UpdateRangeTick();
  EXPECT_EQ(Requests().size(), 2u);
}

TEST_F(UpdateRangeTest, AChangeBackToTheRangeStillPendingSendsNothing) {
  SetDesiredUpdateRange(10);
  SetDesiredUpdateRange(11);   // throttled, pending
  SetDesiredUpdateRange(10);   // differs from the pending 11, but 10 was sent last
  // The throttle has run out by now, so a leftover 11 or a repeated 10 would show up in the tick.
  plat::AdvanceVirtualClock(1000);
  UpdateRangeTick();
  EXPECT_EQ(Requests(), std::vector<int>{10});
}

TEST_F(UpdateRangeTest, TheWindowWidthSetsTheRangeUntilThePlayerChooses) {
  player->SetUpdateRange(12);
  UpdateRangeTick();   // 640 wide: ceil(14.5) + 3 = 18
  EXPECT_EQ(Requests(), std::vector<int>{18});
  EXPECT_EQ(g_UpdateRange.followWindowSize, 1);
  // The player now has 18, so one step down wishes for 17. The clock has not moved since 18 was
  // sent, so that request has to wait.
  SetUpdateRange(18, 1);
  DecreaseUpdateRange();
  EXPECT_EQ(g_UpdateRange.followWindowSize, 0);
  plat::AdvanceVirtualClock(1000);
  // The player already has 17 before the tick, yet 17 is still asked for, once; the window width
  // would have given 18.
  SetUpdateRange(17, 1);
  UpdateRangeTick();
  EXPECT_EQ(Requests(), (std::vector<int>{18, 17}));
}

TEST_F(UpdateRangeTest, NothingIsAskedOutsideTheGame) {
  game.inGame = false;
  SetMinUpdateRange();
  UpdateRangeTick();
  ShowUpdateRange();
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(UpdateRangeTest, ASmallerGrantDropsTheObjectsBeyondIt) {
  CDynamicObj* near = NewObjectOfKind(0x40000001, 0x0EED, 0);
  near->PlaceAt(105, 100, 0);
  CDynamicObj* far = NewObjectOfKind(0x40000002, 0x0EED, 0);
  far->PlaceAt(112, 100, 0);
  // Copied now because the grant removes the object, after which far must not be dereferenced.
  const uint32_t farSerial = far->serial();
  // The objects stand 5 and 12 tiles from the player, so a range of 8 keeps the first and drops
  // the second.
  const uint8_t grant = 8;
  HandleUpdateRangePacket(&grant);
  EXPECT_EQ(player->GetUpdateRange(), 8);
  EXPECT_EQ(CObjectManager::FindObjectBySerial(near->serial()), near);
  EXPECT_EQ(CObjectManager::FindObjectBySerial(farSerial), nullptr);
  EXPECT_EQ(g_UpdateRange.desired, 18);   // the server's grant leaves the wish alone
  // Without a grant byte the range returns to 18.
  HandleUpdateRangePacket(nullptr);
  EXPECT_EQ(player->GetUpdateRange(), 18);
}

TEST_F(UpdateRangeTest, TheRangeInfoSaysBothRangesWhenTheyDiffer) {
  ShowUpdateRange();
  // The wish of 9 is not yet granted, so the two ranges now differ and the message names both.
  SetDesiredUpdateRange(9);
  ShowUpdateRange();
  EXPECT_EQ(messages, (std::vector<std::string>{"Current update range is 18",
                                                "Desired update range is 9, current is 18"}));
}

TEST_F(UpdateRangeTest, AResetRestoresTheStartValuesAndTheColouringSwitchToggles) {
  SetDesiredUpdateRange(9);
  // Moves the player's range off 18 too, so the reset has both values to restore.
  SetUpdateRange(9, 1);
  ToggleRangeColor();
  EXPECT_FALSE(IsRangeColorEnabled());
  ResetUpdateRange();
  EXPECT_EQ(player->GetUpdateRange(), 18);
  EXPECT_EQ(g_UpdateRange.desired, 18);
  // -1 lies outside the 5 to 18 a request can carry, so it equals no real range.
  EXPECT_EQ(g_UpdateRange.lastSent, -1);
  EXPECT_EQ(g_UpdateRange.followWindowSize, 1);
  EXPECT_FALSE(IsRangeColorEnabled());   // the directive's choice stays
  EnableRangeColor();
  EXPECT_TRUE(IsRangeColorEnabled());
}

}  // namespace
