// Action animations: forwards, backwards, repeated and bouncing sequences,
// the pace, the dying mark; the missile list; the radian conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/AnimatingMobiles.h"
#include "support/EffectServices.h"
#include "world/DeathLinks.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "world/WorldObjectFixture.h"

namespace {

using test::WorldTest;

class ActionTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ActionListServicesSlot::Set(&services_);
  }
  void TearDown() override {
    AnimatingMobiles::Clear();
    ActionListServicesSlot::Set(nullptr);
    WorldTest::TearDown();
  }

  // The frames shown, one entry per step of the list, until the action
  // ends (at most `limit` steps). Asked as the drawing asks: the steps of
  // a mobile out of sight may be parked, its frame brought up to date
  // when asked.
  static std::vector<int32_t> Play(CMobile* m, int limit = 200) {
    std::vector<int32_t> shown;
    while (m->actionPlaying && limit-- > 0) {
      shown.push_back(m->GetActionFrame());
      AnimatingMobiles::UpdateAll();
    }
    return shown;
  }

  // Each frame of the list `frames` held for `hold` steps.
  static std::vector<int32_t> Held(std::initializer_list<int32_t> frames, int hold) {
    std::vector<int32_t> out;
    for (int32_t f : frames)
      for (int i = 0; i < hold; ++i) out.push_back(f);
    return out;
  }

  CMobile* Mobile() {
    auto* m = new CMobile(0x200, 400, 0);
    m->PlaceAt(20, 20, 0);
    return m;
  }

  test::AnimationListServices services_;
};

TEST_F(ActionTest, ForwardsOnceEachFrameTwoSteps) {
  CMobile* m = Mobile();
  m->StartAction(9, 5, 0, 1, 0, 0);
  EXPECT_EQ(AnimatingMobiles::Mobiles().size(), 1u);
  EXPECT_EQ(Play(m), Held({0, 1, 2, 3, 4}, 2));
  EXPECT_EQ(m->GetActionFrame(), -1);
  EXPECT_TRUE(AnimatingMobiles::Mobiles().empty());
  EXPECT_EQ(m->actionListIndex, -1);
}

TEST_F(ActionTest, DelayHoldsEachFrameLonger) {
  CMobile* m = Mobile();
  m->StartAction(9, 3, 2, 1, 0, 0);
  EXPECT_EQ(Play(m), Held({0, 1, 2}, 4));
}

TEST_F(ActionTest, RepeatedTwiceCountsTheRepetitions) {
  CMobile* m = Mobile();
  m->StartAction(9, 5, 0, 2, 0, 0);
  std::vector<int32_t> repeats;
  std::vector<int32_t> shown;
  while (m->actionPlaying) {
    shown.push_back(m->GetActionFrame());   // brings a parked mobile's fields up to date
    repeats.push_back(m->actionRepeatLeft);
    AnimatingMobiles::UpdateAll();
  }
  EXPECT_EQ(shown, Held({0, 1, 2, 3, 4, 0, 1, 2, 3, 4}, 2));
  EXPECT_EQ(repeats.front(), 0);
  EXPECT_EQ(repeats.back(), 1);
}

TEST_F(ActionTest, BouncingBothWays) {
  CMobile* m = Mobile();
  m->StartAction(9, 5, 0, 1, 1, 1);
  EXPECT_EQ(Play(m), Held({4, 3, 2, 1, 0, 1, 2, 3, 4}, 2));
  CMobile* f = Mobile();
  f->StartAction(9, 5, 0, 1, 0, 1);
  EXPECT_EQ(Play(f), Held({0, 1, 2, 3, 4, 3, 2, 1, 0}, 2));
}

TEST_F(ActionTest, BackwardsRepeatedRestartsAtTheLastFrame) {
  CMobile* m = Mobile();
  m->StartAction(9, 3, 0, 2, 1, 0);
  EXPECT_EQ(Play(m), Held({2, 1, 0, 2, 1, 0}, 2));
}

TEST_F(ActionTest, StartingAgainKeepsThePlace) {
  CMobile* a = Mobile();
  CMobile* b = Mobile();
  a->StartAction(9, 5, 0, 1, 0, 0);
  b->StartAction(9, 5, 0, 1, 0, 0);
  a->StartAction(10, 3, 0, 1, 0, 0);
  EXPECT_EQ(AnimatingMobiles::Mobiles(), (std::vector<CMobile*>{a, b}));
  EXPECT_EQ(a->actionId, 10);
  // A stop of a mobile not in the list only clears the dying mark.
  CMobile* idle = Mobile();
  idle->dying = 0;
  EXPECT_EQ(AnimatingMobiles::Stop(idle, 0), 0);
}

TEST_F(ActionTest, TheDeathOfAMobileEndsWithItsAction) {
  auto* corpse = new CCorpse(0x40000300u, CCorpse::kGraphic);
  corpse->PlaceAt(21, 20, 0);
  CMobile* m = Mobile();
  const uint32_t serial = m->serial();
  AddDeathLink(int32_t(corpse->serial()), int32_t(serial), 2, 0);
  m->dying = 1;
  m->StartAction(21, 2, 0, 1, 0, 0);
  for (int i = 0; i < 10 && DeathLinkCount() > 0; ++i) AnimatingMobiles::UpdateAll();
  EXPECT_EQ(DeathLinkCount(), 0);
  EXPECT_TRUE(AnimatingMobiles::Mobiles().empty());

  // The player's mark is only cleared.
  auto* player = new CPlayerMobile(0x77, 400, 0);
  player->PlaceAt(25, 25, 0);
  player->dying = 1;
  player->StartAction(21, 2, 0, 1, 0, 0);
  EXPECT_EQ(AnimatingMobiles::Stop(player, 0), 0);
  EXPECT_EQ(player->dying, 0);
  EXPECT_EQ(WorldLists::player, player);
}

TEST_F(ActionTest, MissilesFlyTheirStepsAndLeave) {
  auto* r = new MissileRecord;
  r->x = 100;
  r->y = 50;
  r->dx = 2;
  r->dy = -1;
  r->steps = 3;
  r->graphic = 682;
  AnimatingMobiles::Missiles().push_back(r);
  AnimatingMobiles::UpdateAll();
  EXPECT_EQ(r->frameOffset, 1);
  EXPECT_FLOAT_EQ(r->x, 102);
  EXPECT_FLOAT_EQ(r->y, 49);
  ASSERT_FALSE(sink.rects.empty());
  EXPECT_EQ(sink.rects.back().left, 102 - 60);
  EXPECT_EQ(sink.rects.back().top, 49 - 60);
  AnimatingMobiles::UpdateAll();
  AnimatingMobiles::UpdateAll();   // the third step ends it
  EXPECT_TRUE(AnimatingMobiles::Missiles().empty());
}

TEST(RadiansToAngle256, QuarterTurns) {
  EXPECT_EQ(RadiansToAngle256(float(M_PI)), 128);
  EXPECT_EQ(RadiansToAngle256(float(2 * M_PI)), 256);
  EXPECT_EQ(RadiansToAngle256(float(-M_PI / 2)), -64);
  EXPECT_EQ(RadiansToAngle256(0), 0);
}

}  // namespace
