// Other mobiles moved by scripted server moves: the queue of four and its
// deduplication, the jump of a full queue, teleports, steep steps with
// their frame counts and pixel offsets, the wrap near the facet's edge,
// idle states and footsteps on the virtual clock.
#include <gtest/gtest.h>

#include "app/KOCfg.h"
#include "audio/AudioServices.h"
#include "data/BodyTypes.h"
#include "platform/platform.h"
#include "render/DrawView.h"
#include "render/ObjectRenderServices.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "net/CombatServices.h"
#include "world/WalkFixture.h"

namespace {

// The movement's questions and the fighting state's target, recorded.
struct RecordingMovement : ActionListServices, AudioServices, CombatServices {
  std::vector<int32_t> sounds, positionedSounds;
  int starts = 0, stops = 0;
  uint32_t target = 0;
  void AnimationStart(CMobile*) override { ++starts; }
  bool AnimationStop(CMobile*) override {
    ++stops;
    return false;
  }
  void PlaySound(int32_t id, int32_t, int32_t, int32_t, int32_t, int32_t) override { sounds.push_back(id); }
  void PlaySoundAt(int32_t id, int32_t, int32_t, int32_t, float, int32_t, int32_t, int32_t) override {
    positionedSounds.push_back(id);
  }
  uint32_t AttackTarget() override { return target; }
};

class ObjectMovementTest : public test::WalkTest {
 protected:
  void SetUp() override {
    WalkTest::SetUp();
    plat::UseVirtualClock(true);
    plat::SetVirtualClock(50000, 0);
    ActionListServicesSlot::Set(&movement);
    AudioServicesSlot::Set(&movement);
    CombatServicesSlot::Set(&movement);
    g_Follow = FollowState{};
    GraphicManager::AnimInfo[400] = AnimInfoEntry{8, 4};
    player = Stand(10, 10);
  }
  void TearDown() override {
    CombatServicesSlot::Set(nullptr);
    AudioServicesSlot::Set(nullptr);
    ActionListServicesSlot::Set(nullptr);
    plat::UseVirtualClock(false);
    g_Config.footsteps = 0;
    WalkTest::TearDown();
  }
  static MoveRecord Move(int32_t x, int32_t y, int8_t z, uint8_t direction, uint8_t status = 0) {
    MoveRecord r;
    r.serial = kMobile;
    r.graphic = 400;
    r.x = x;
    r.y = y;
    r.z = z;
    r.direction = direction;
    r.status = status;
    return r;
  }
  CMobile* Mobile() { return static_cast<CMobile*>(CObjectManager::FindObjectBySerial(kMobile)); }
  // World frames until the mobile stands on its last queued step.
  int FramesUntilStill(CMobile* m, int limit = 100) {
    int frames = 0;
    while ((m->stepCountdown != 0 || m->stepCount > 0) && frames < limit) {
      CObjectManager::UpdateMovement();
      ++frames;
    }
    return frames;
  }
  static constexpr uint32_t kMobile = 0x2000;
  RecordingMovement movement;
  CPlayerMobile* player = nullptr;
};

TEST_F(ObjectMovementTest, AMoveIdenticalToTheLastQueuedStepAddsNothingButAStatusChangeDoes) {
  CObjectManager::HandleMove(Move(12, 10, 0, 2));
  CMobile* m = Mobile();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->stepCount, 0);   // a new mobile stands where the record says
  CObjectManager::HandleMove(Move(12, 10, 0, 2));
  EXPECT_EQ(m->stepCount, 0);
  CObjectManager::HandleMove(Move(12, 10, 0, 0x82));   // running now
  EXPECT_EQ(m->stepCount, 1);
  CObjectManager::HandleMove(Move(13, 10, 0, 2));
  CObjectManager::HandleMove(Move(13, 10, 0, 2));
  EXPECT_EQ(m->stepCount, 2);
  CObjectManager::HandleMove(Move(13, 10, 0, 2, 0x40));
  EXPECT_EQ(m->stepCount, 3);
}

TEST_F(ObjectMovementTest, AFifthMoveWhileFourWaitJumpsTheMobileAndEmptiesItsQueue) {
  CObjectManager::HandleMove(Move(12, 10, 0, 2));
  CMobile* m = Mobile();
  for (int i = 1; i <= 4; ++i) CObjectManager::HandleMove(Move(12 + i, 10, 0, 2));
  EXPECT_EQ(m->stepCount, 4);
  CObjectManager::HandleMove(Move(17, 11, 0, 3));
  EXPECT_EQ(m->stepCount, 0);
  EXPECT_EQ(m->x, 17);
  EXPECT_EQ(m->y, 11);
  EXPECT_EQ(m->direction, 3);
  EXPECT_EQ(m->stepCountdown, 1);
}

TEST_F(ObjectMovementTest, StepsPlayOneAfterAnotherWithTheirCountdownsAndOffsets) {
  CObjectManager::HandleMove(Move(12, 10, 0, 2));
  CMobile* m = Mobile();
  CObjectManager::HandleMove(Move(13, 10, 0, 2));   // east-south on the screen: direction 2
  CObjectManager::UpdateMovement();
  EXPECT_EQ(m->x, 13);
  EXPECT_EQ(m->stepCountdown, 7);   // walk count 8
  EXPECT_EQ(m->previousX, 12);
  EXPECT_EQ(m->stepOffsetX, 22 * 7 / 8);
  EXPECT_EQ(m->stepOffsetY, 22 * 7 / 8);
  CObjectManager::UpdateMovement();
  EXPECT_EQ(m->stepCountdown, 6);
  EXPECT_EQ(m->stepOffsetX, 22 * 6 / 8);
  EXPECT_EQ(FramesUntilStill(m), 6);
  EXPECT_EQ(m->stepOffsetX, 0);
  // Running takes the run count.
  CObjectManager::HandleMove(Move(13, 11, 0, 0x83));
  CObjectManager::UpdateMovement();
  EXPECT_EQ(m->stepCountdown, 3);
  EXPECT_EQ(m->stepOffsetX, 0);
  EXPECT_EQ(m->stepOffsetY, 44 * 3 / 4);
}

TEST_F(ObjectMovementTest, ADropOf25WithWalk8TakesTwelveFramesAndATeleportNone) {
  MoveRecord start = Move(12, 10, 30, 2);
  CObjectManager::HandleMove(start);
  CMobile* m = Mobile();
  CObjectManager::HandleMove(Move(13, 10, 5, 2));
  CObjectManager::UpdateMovement();
  EXPECT_EQ(m->steepStep, 1);
  EXPECT_EQ(m->steepDelta, 25);
  EXPECT_EQ(m->stepCountdown, 11);
  EXPECT_EQ(m->stepOffsetX, 22 * 11 / 12);
  CObjectManager::HandleMove(Move(16, 10, 5, 2));   // three tiles
  FramesUntilStill(m);
  EXPECT_EQ(m->x, 16);
  EXPECT_EQ(m->stepCountdown, 0);
}

TEST_F(ObjectMovementTest, RecordsNearTheFacetEdgeWrapTowardsTheViewCentre) {
  const int32_t w = MapManager::geometry.wrapWidth;
  struct Case {
    int32_t centreX, recordX, expected;   // expected -1: released, out of range
  } cases[] = {{w - 3, 3, w + 3}, {3, w - 3, -3}, {100, 3, -1},
               // From the band nothing wraps: the record stays at 3, far away.
               {w, 3, -1}};
  for (const Case& c : cases) {
    MapManager::view.centreX = c.centreX;
    MapManager::view.centreY = 100;
    player->PlaceAt(int16_t(c.centreX), 100, 0);
    DrawView::centreX = c.centreX;
    DrawView::centreY = 100;
    MoveRecord r = Move(c.recordX, 100, 0, 2);
    r.serial = 0x40001000;
    r.graphic = 0x0EED;
    r.amount = 1;
    CObjectManager::HandleMove(r);
    CDynamicObj* item = CObjectManager::FindObjectBySerial(r.serial);
    if (c.expected == -1) {
      EXPECT_EQ(item, nullptr) << c.centreX;
      continue;
    }
    ASSERT_NE(item, nullptr) << c.centreX;
    EXPECT_EQ(item->x, c.expected) << c.centreX;
    item->Release();
  }
}

TEST_F(ObjectMovementTest, AMobileIsIdleAfter2SecondsWithoutAMoveAndWakesWithTheNext) {
  CObjectManager::HandleMove(Move(12, 10, 0, 2));
  CMobile* m = Mobile();
  plat::AdvanceVirtualClock(2000);
  CObjectManager::UpdateMovement();
  EXPECT_EQ(m->idle, 0);
  plat::AdvanceVirtualClock(1);
  CObjectManager::UpdateMovement();
  EXPECT_EQ(m->idle, 1);
  EXPECT_EQ(m->frameCounter, 3);
  CObjectManager::HandleMove(Move(13, 10, 0, 2));
  EXPECT_EQ(m->idle, 0);
}

TEST_F(ObjectMovementTest, IdleAnimationsWaitFifteenSecondsAndStopAt21Mobiles) {
  CObjectManager::HandleMove(Move(12, 10, 0, 2));
  CMobile* m = Mobile();
  plat::AdvanceVirtualClock(15000);
  for (int i = 0; i < 500; ++i) m->IdleAnimation();
  EXPECT_EQ(movement.starts, 0);   // 15 s exactly is not enough
  plat::AdvanceVirtualClock(1);
  // 21 mobiles: none starts.
  std::vector<CMobile*> crowd;
  while (WorldLists::mobileCount < 21) crowd.push_back(new CMobile(0x3000 + uint32_t(crowd.size()), 400, 0));
  for (int i = 0; i < 500; ++i) m->IdleAnimation();
  EXPECT_EQ(movement.starts, 0);
  for (CMobile* c : crowd) c->Release();
  // With few mobiles one of 4n + 120 draws gives 0 or 1.
  for (int i = 0; i < 2000 && movement.starts == 0; ++i) m->IdleAnimation();
  ASSERT_EQ(movement.starts, 1);
  EXPECT_EQ(m->actionPlaying, 1);
  EXPECT_TRUE(m->actionId == 5 || m->actionId == 6) << m->actionId;   // people
  // Started with 5 frames; the rectangle code refreshed the count from the
  // group it fetched.
  EXPECT_EQ(m->actionFrameCount, datakit::KitMobileFrameCount(400, m->actionId));
  m->StopAction();
  EXPECT_EQ(m->actionPlaying, 0);
  EXPECT_EQ(movement.stops, 1);
}

TEST_F(ObjectMovementTest, FootstepsSoundAtFramesOneAndSixOfAWalkingPerson) {
  g_Config.footsteps = 1;
  CObjectManager::HandleMove(Move(12, 10, 0, 2));
  CMobile* m = Mobile();
  ASSERT_EQ(GetBodyAnimType(400), 3);
  std::vector<int32_t> heard;
  for (int32_t counter = 0; counter < 9; ++counter) {
    m->frameCounter = counter;
    movement.positionedSounds.clear();
    m->PlayFootsteps();
    heard.push_back(movement.positionedSounds.empty() ? 0 : movement.positionedSounds[0]);
  }
  EXPECT_EQ(heard, (std::vector<int32_t>{0, 299, 0, 0, 0, 0, 300, 0, 0}));
  // Idle, grey or with the directive off: nothing.
  m->frameCounter = 1;
  movement.positionedSounds.clear();
  m->idle = 1;
  m->PlayFootsteps();
  m->idle = 0;
  g_Config.footsteps = 0;
  m->PlayFootsteps();
  EXPECT_TRUE(movement.positionedSounds.empty());
  // The player's are not placed.
  g_Config.footsteps = 1;
  player->idle = 0;
  g_GlobalFrameCounter = 6;
  player->PlayFootsteps();
  EXPECT_EQ(movement.sounds, std::vector<int32_t>{300});
}

TEST_F(ObjectMovementTest, InWarModeTheStandingPlayerTurnsToItsTarget) {
  CObjectManager::HandleMove(Move(10, 14, 0, 2));   // straight south of the player
  movement.target = kMobile;
  player->warMode = 1;
  player->idle = 1;
  player->direction = 0;
  g_Walk.lastWalkTime = -10;
  CObjectManager::UpdateMovement();
  ASSERT_EQ(g_Walk.count, 1);
  EXPECT_EQ(g_Walk.queue[0].direction, 4);
  EXPECT_FALSE(g_Walk.queue[0].Moves());
}

}  // namespace

namespace {

// The followed mobile stands on its goal tile, which its body blocks: the
// search is content with a tile next to it.
TEST_F(ObjectMovementTest, FollowingPlansAPathToATileBesideTheFollowedMobile) {
  CObjectManager::HandleMove(Move(16, 10, 0, 2));
  player->following = 1;
  player->followSerial = kMobile;
  CObjectManager::HandleMove(Move(17, 10, 0, 2));
  ASSERT_TRUE(g_Follow.present) << "no path to the followed mobile";
  EXPECT_LE(std::abs(g_Follow.x - 17), 1);
  EXPECT_LE(std::abs(g_Follow.y - 10), 1);
  EXPECT_FALSE(g_Follow.x == 17 && g_Follow.y == 10);
}

}  // namespace

namespace {

// An animation stop that releases the mobile listed after the one that
// stops, as a dying mobile's release takes what goes with it.
struct ReleasingMovement : RecordingMovement {
  uint32_t released = 0;
  bool AnimationStop(CMobile* m) override {
    CDynamicObj* after = m->allNext;
    if (!released && after && after->IsMobile() && !after->IsPlayer()) {
      released = after->serial();
      after->Release();
    }
    return false;
  }
};

}  // namespace

TEST_F(ObjectMovementTest, AMobileReleasedByTheOneBeforeItIsNotSteppedAndTheRestStillMove) {
  ReleasingMovement releasing;
  ActionListServicesSlot::Set(&releasing);
  // Three walkers whose next frame stops an action.
  for (uint32_t serial : {kMobile, kMobile + 1, kMobile + 2}) {
    MoveRecord r = Move(12, int32_t(8 + serial - kMobile), 0, 2);
    r.serial = serial;
    CObjectManager::HandleMove(r);
    r.x = 13;
    CObjectManager::HandleMove(r);
    static_cast<CMobile*>(CObjectManager::FindObjectBySerial(serial))->actionPlaying = 1;
  }
  CObjectManager::UpdateMovement();
  ActionListServicesSlot::Set(&movement);
  ASSERT_NE(releasing.released, 0u);
  EXPECT_EQ(CObjectManager::FindObjectBySerial(releasing.released), nullptr);
  // Whatever was not stepped this frame steps on the next ones.
  for (uint32_t serial : {kMobile, kMobile + 1, kMobile + 2}) {
    if (serial == releasing.released) continue;
    auto* m = static_cast<CMobile*>(CObjectManager::FindObjectBySerial(serial));
    ASSERT_NE(m, nullptr);
    FramesUntilStill(m);
    EXPECT_EQ(m->x, 13);
    EXPECT_EQ(m->stepCountdown, 0);
  }
}

namespace {

// A crowd of more mobiles than idle animations play with, around the
// player, each brought in by a move and then left to rest.
std::vector<CMobile*> RestingCrowd(int count, uint32_t firstSerial) {
  std::vector<CMobile*> crowd;
  for (int i = 0; i < count; ++i) {
    MoveRecord r;
    r.serial = firstSerial + uint32_t(i);
    r.graphic = 400;
    r.x = 12 + i % 5;
    r.y = 8 + i / 5;
    r.direction = 2;
    CObjectManager::HandleMove(r);
    crowd.push_back(static_cast<CMobile*>(CObjectManager::FindObjectBySerial(r.serial)));
  }
  plat::AdvanceVirtualClock(2001);
  CObjectManager::UpdateMovement();
  return crowd;
}

}  // namespace

// A crowd at rest leaves the frame's work, and what makes a resting mobile
// do something again brings it back: a move steps it as before, an
// animated item in its second hand runs its frame counter, taking the item
// off stops it again; the others stand as they were.
TEST_F(ObjectMovementTest, ARestingCrowdStandsUntilAMoveOrWhatItWearsStirsIt) {
  constexpr uint16_t kAnimatedTorch = 0x0A12;
  MutableItemTileData(kAnimatedTorch)->flags = 0x800000;
  std::vector<CMobile*> crowd = RestingCrowd(24, 0x3000);
  ASSERT_GT(WorldLists::mobileCount, 20);
  for (CMobile* m : crowd) {
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->idle, 1);
    EXPECT_EQ(m->frameCounter, 3);
  }
  for (int i = 0; i < 5; ++i) CObjectManager::UpdateMovement();
  for (CMobile* m : crowd) EXPECT_EQ(m->frameCounter, 3);

  CMobile* walker = crowd[3];
  MoveRecord r;
  r.serial = walker->serial();
  r.graphic = 400;
  r.x = walker->x + 1;
  r.y = walker->y;
  r.direction = 2;
  CObjectManager::HandleMove(r);
  EXPECT_EQ(walker->idle, 0);
  CObjectManager::UpdateMovement();
  EXPECT_EQ(walker->x, r.x);
  EXPECT_EQ(walker->stepCountdown, 7);   // a neighbour's step of 8 frames starts
  EXPECT_EQ(FramesUntilStill(walker), 7);
  EXPECT_EQ(walker->stepOffsetX, 0);
  EXPECT_EQ(walker->stepOffsetY, 0);

  CMobile* holder = crowd[10];
  CDynamicObj* torch = NewDynamicObj(0x40003000, kAnimatedTorch, 0);
  torch->EquipOn(holder, 2);
  const int32_t before = holder->frameCounter;
  for (int i = 0; i < 4; ++i) CObjectManager::UpdateMovement();
  EXPECT_EQ(holder->frameCounter, before + 4);
  torch->RemoveFromWorld();
  for (int i = 0; i < 4; ++i) CObjectManager::UpdateMovement();
  EXPECT_EQ(holder->frameCounter, before + 4);
  for (CMobile* m : crowd) {
    if (m == walker || m == holder) continue;
    EXPECT_EQ(m->frameCounter, 3) << std::hex << m->serial();
  }
}

// What leaves the update range goes at the next frame, however it left:
// placed far away, taken out of a container at a place far off, left
// behind by the view centre, or outside a smaller range; what stays in
// range stays.
TEST_F(ObjectMovementTest, WhatLeavesTheRangeGoesAtTheNextFrameHoweverItLeft) {
  CObjectManager::UpdateMovement();
  CDynamicObj* near = NewDynamicObj(0x40004001, 0x0EED, 0);
  near->PlaceAt(20, 20, 0);
  CDynamicObj* moved = NewDynamicObj(0x40004002, 0x0EED, 0);
  moved->PlaceAt(15, 15, 0);
  auto* bag = new CContainerObj(0x40004003, datakit::kKitBackpack, 0, true);
  bag->PlaceAt(11, 11, 0);
  CDynamicObj* inside = NewDynamicObj(0x40004004, 0x0EED, 0);
  inside->AddToContainer(bag, 60, 70, 0);
  CDynamicObj* edge = NewDynamicObj(0x40004005, 0x0EED, 0);
  edge->PlaceAt(int16_t(10 + 18), 10, 0);
  CObjectManager::UpdateMovement();
  for (uint32_t s = 0x40004001; s <= 0x40004005; ++s) EXPECT_NE(FindObjectBySerial(s), nullptr) << std::hex << s;

  moved->PlaceAt(40, 15, 0);
  CObjectManager::UpdateMovement();
  EXPECT_EQ(FindObjectBySerial(0x40004002), nullptr);
  inside->RemoveFromWorld();   // loose now, at its place in the bag
  CObjectManager::UpdateMovement();
  EXPECT_EQ(FindObjectBySerial(0x40004004), nullptr);
  EXPECT_NE(FindObjectBySerial(0x40004001), nullptr);
  EXPECT_NE(FindObjectBySerial(0x40004005), nullptr);

  // The view centre one tile west: the object at the east edge is out.
  MapManager::SetCenter(9, 10, 0, 0);
  CObjectManager::UpdateMovement();
  EXPECT_EQ(FindObjectBySerial(0x40004005), nullptr);
  EXPECT_NE(FindObjectBySerial(0x40004003), nullptr);
  player->SetUpdateRange(5);
  CObjectManager::UpdateMovement();
  EXPECT_EQ(FindObjectBySerial(0x40004001), nullptr);
  EXPECT_NE(FindObjectBySerial(0x40004003), nullptr);
  EXPECT_NE(WorldLists::player, nullptr);
}
