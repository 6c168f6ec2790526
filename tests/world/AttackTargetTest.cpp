// A mobile that goes takes the player's granted attack with it, through the
// fighting state's own answer as the start-up installs it: a later mobile
// of the same serial is not the target the server named.
#include <gtest/gtest.h>

#include "net/CombatPackets.h"
#include "net/CombatServices.h"
#include "world/Mobile.h"
#include "world/WorldObjectFixture.h"

namespace {

class AttackTargetTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    InstallCombatServices();
  }
  void TearDown() override {
    RemoveCombatServices();
    g_CombatState = CombatState{};
    WorldTest::TearDown();
  }
};

TEST_F(AttackTargetTest, AGoneMobileIsNoLongerTheAttackTarget) {
  constexpr uint32_t kGoing = 0x00000021, kStaying = 0x00000022;
  struct Case {
    const char* what;
    uint32_t target;   // before the mobile goes
    uint32_t after;
  } cases[] = {
      {"the target goes", kGoing, 0},
      {"another mobile goes", kStaying, kStaying},
      {"no target", 0, 0},
  };
  for (const Case& c : cases) {
    auto* going = new CMobile(kGoing, 400, 0);
    going->PlaceAt(5, 5, 0);
    auto* staying = new CMobile(kStaying, 400, 0);
    staying->PlaceAt(6, 6, 0);
    g_CombatState.attackTarget = c.target;
    delete going;
    EXPECT_EQ(g_CombatState.attackTarget, c.after) << c.what;
    delete staying;
  }
}

}  // namespace
