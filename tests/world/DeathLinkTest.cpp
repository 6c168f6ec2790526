// Death links: a dying mobile stays until its death action ends, then its
// facing goes to its corpse and it is released.
#include <gtest/gtest.h>

#include "data/BodyTypes.h"
#include "world/ManagerFixture.h"

namespace {

using test::ManagerTest;

constexpr uint32_t kDead = 0x80000000u;

class DeathLinkTest : public ManagerTest {
 protected:
  // The action code's stop, as the world frame calls it.
  struct StoppingServices : test::RecordingServices {
    void StopAction(CMobile* m) override {
      m->actionPlaying = 0;
      OnActionStopped(m, false);
    }
  };
  void SetUp() override {
    ManagerTest::SetUp();
    test::InstallObjectServices(&stopping);
  }

  static CCorpse* Corpse(uint32_t serial) {
    auto* c = new CCorpse(serial, CCorpse::kGraphic);
    c->PlaceAt(10, 10, 0);
    return c;
  }
  static CMobile* Mobile(uint32_t serial, uint8_t direction) {
    auto* m = new CMobile(serial, 50, 0);
    m->direction = direction;
    m->PlaceAt(10, 10, 0);
    return m;
  }

  StoppingServices stopping;
};

TEST_F(DeathLinkTest, AddingFindsAnExistingCorpseAndRemovalTakesEveryMatch) {
  EXPECT_EQ(AddDeathLink(100, int32_t(kDead | 1), 3, 0), 1);
  EXPECT_EQ(AddDeathLink(200, int32_t(kDead | 2), 4, 1), 2);
  EXPECT_EQ(AddDeathLink(100, int32_t(kDead | 9), 5, 0), 0);   // not added again
  EXPECT_EQ(DeathLinkCount(), 2);
  EXPECT_EQ(AddDeathLink(300, int32_t(kDead | 1), 6, 0), 3);
  EXPECT_TRUE(IsInDeathTable(200, 0));
  EXPECT_TRUE(IsInDeathTable(0, int32_t(kDead | 1)));
  EXPECT_FALSE(IsInDeathTable(400, 0));

  // Entries 0 (by corpse) and 2 (by mobile) both go; entry 1 moves down.
  RemoveDeathLinks(100, int32_t(kDead | 1), true);
  ASSERT_EQ(DeathLinkCount(), 1);
  EXPECT_EQ(DeathLinkAt(0)->corpseSerial, 200);
  EXPECT_EQ(DeathLinkAt(1), nullptr);
}

TEST_F(DeathLinkTest, ADeathHandsItsFacingToTheCorpseWhenTheActionEnds) {
  struct Case {
    int32_t variant;
    uint8_t corpseDirection;
  } cases[] = {{0, 0x83}, {1, 0x03}};
  uint32_t serial = 0x10;
  for (const Case& c : cases) {
    CCorpse* corpse = Corpse(0x40000000u | serial);
    CMobile* m = Mobile(serial, 0x0B);   // running bit and facing 3
    m->actionPlaying = 1;
    m->Die(corpse->serial(), c.variant);
    EXPECT_EQ(m->serial(), serial | kDead);
    EXPECT_EQ(FindObjectBySerial(serial), nullptr);   // not found by its old serial
    EXPECT_EQ(FindObjectBySerial(serial | kDead), m);
    EXPECT_EQ(m->dying, 1);
    EXPECT_EQ(GetDeathCorpse(int32_t(serial | kDead)), corpse);
    // The death's action plays on the mobile: forwards, once, not repeated.
    // Body 50 is of animation type 0.
    ASSERT_EQ(GetBodyAnimType(50), 0);
    EXPECT_EQ(m->actionId, c.variant == 1 ? 2 : 3);
    EXPECT_EQ(m->actionFrameCount, 5);
    EXPECT_EQ(m->actionTiming, 0);
    EXPECT_EQ(m->actionRepeat, 1);
    EXPECT_EQ(m->actionReverse, 0);
    EXPECT_EQ(m->actionRepeatFlag, 0);

    stopping.StopAction(m);
    EXPECT_EQ(corpse->direction, c.corpseDirection);
    EXPECT_EQ(FindObjectBySerial(serial | kDead), nullptr);   // released
    EXPECT_EQ(DeathLinkCount(), 0);
    ++serial;
  }
}

TEST_F(DeathLinkTest, NoCorpseNoLinkAndADestroyedMobileLeavesNoLink) {
  CMobile* m = Mobile(0x20, 2);
  m->Die(0, 0);
  EXPECT_EQ(DeathLinkCount(), 0);
  EXPECT_EQ(m->dying, 1);

  CMobile* other = Mobile(0x21, 2);
  other->Die(0x40000021, 0);
  EXPECT_EQ(DeathLinkCount(), 1);
  other->Release();
  EXPECT_EQ(DeathLinkCount(), 0);
}

TEST_F(DeathLinkTest, EquippingADyingMobileAsAMountKeepsIt) {
  CPlayerMobile* player = MakePlayer(0x05, 10, 10);
  CCorpse* corpse = Corpse(0x40000030);
  CMobile* horse = Mobile(0x30, 4);
  horse->actionPlaying = 1;
  horse->Die(corpse->serial(), 0);
  horse->EquipOn(player, kMountLayer);
  // The stop ended the death (links gone, facing handed over) but the mount
  // being put on was not released under the equip.
  EXPECT_EQ(DeathLinkCount(), 0);
  EXPECT_EQ(corpse->direction, 0x84);
  EXPECT_EQ(player->layers[kMountLayer], horse);
  EXPECT_EQ(FindObjectBySerial(0x30 | kDead), horse);
  EXPECT_EQ(horse->checkWord, 0xFEEDBEEFu);
  EXPECT_TRUE(player->IsMounted());
}

TEST_F(DeathLinkTest, ThePlayerIsNeverReleasedByTheLinks) {
  CPlayerMobile* player = MakePlayer(0x05, 10, 10);
  RemoveDeathLinks(0, 0x05, false);
  EXPECT_EQ(WorldLists::player, player);
}

}  // namespace
