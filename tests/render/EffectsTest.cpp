// Graphical effects: flight paths against positions worked out by hand,
// explosions, frame pace, homing missiles (straight up and down the screen,
// following a stepping target), effects on and aimed at a mobile that is
// deleted, the scrolling and clearing of all effects, the hue reading.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/AnimData.h"
#include "gumps/GumpManager.h"
#include "render/EffectSequence.h"
#include "render/Effects.h"
#include "world/Mobile.h"
#include "support/EffectServices.h"
#include "world/WorldObjectFixture.h"

namespace {

constexpr uint16_t kArt = 0x1F00;
constexpr uint16_t kAnimatedArt = 0x1F10;

class EffectsTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    test::InstallObjectServices(&effectServices);
    CGumpManager::ResetForTests();
    for (uint16_t g : {kArt, kAnimatedArt, kExplosionAtMobile, kExplosionAtLocation}) *GetAnimDataEntry(g) = {};
  }
  void TearDown() override {
    CMissileGump::DeleteAll();
    CSequence::Shutdown();
    while (CGumpManager::head) delete CGumpManager::head;
    CGumpManager::ResetForTests();
    *GetAnimDataEntry(kAnimatedArt) = {};
    WorldTest::TearDown();
  }

  static std::vector<CMissileGump*> Effects() {
    std::vector<CMissileGump*> found;
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->IsMissile()) found.push_back(static_cast<CMissileGump*>(g));
    return found;
  }
  static CMissileGump* Only() {
    const std::vector<CMissileGump*> e = Effects();
    return e.size() == 1 ? e[0] : nullptr;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) CGumpManager::Update();
  }
  // Frames until no effect is left; the count, or -1 past the limit.
  static int FramesToEnd(int limit = 500) {
    for (int n = 1; n <= limit; ++n) {
      CGumpManager::Update();
      if (Effects().empty()) return n;
    }
    return -1;
  }

  static EffectArgs Moving(EffectPoint from, EffectPoint to, uint8_t speed) {
    EffectArgs a;
    a.kind = kEffectMoving;
    a.graphic = kArt;
    a.from = from;
    a.to = to;
    a.speed = speed;
    a.fixedDirection = true;
    return a;
  }

  CMobile* MobileAt(uint32_t serial, int32_t x, int32_t y) {
    auto* m = new CMobile(serial, 400, 0);
    m->PlaceAt(int16_t(x), int16_t(y), 0);
    return m;
  }

  test::WithEffects<test::RecordingServices> effectServices;
};

// View column 64, offset 0: tile (x, y, z) is at ((x - y + 64) * 22,
// (x + y) * 22 - 4 z + 43).
struct PathCase {
  const char* name;
  EffectPoint from, to;
  uint8_t speed;
  int framesToEnd;                 // N + 1
  double stepX, stepY;             // pixels per frame
  int probeFrames;                 // frames run before the probe
  int32_t screenX, screenY;        // the gump's position then
  int16_t tileX, tileY, tileZ;     // the draw item's tile then
};

const PathCase kPaths[] = {
    // 88 pixels right, speed 0: N = 88 / 10 = 8 steps of 11.
    {"east", {10, 10, 0}, {12, 8, 0}, 0, 9, 11, 0, 4, 1408 + 44, 483, 11, 9, 0},
    // 88 pixels down the screen: no horizontal distance at all.
    {"down", {10, 10, 0}, {12, 12, 0}, 0, 9, 0, 11, 4, 1408, 483 + 44, 11, 11, 0},
    // 40 pixels (10 z units) down at speed 0: 4 steps, ends on frame 5.
    {"forty", {10, 10, 10}, {10, 10, 0}, 0, 5, 0, 10, 2, 1408, 443 + 20, 10, 10, 5},
    // Speed 5 divides by 20: 88 / 20 = 4 steps of 22.
    {"fast", {10, 10, 0}, {12, 8, 0}, 5, 5, 22, 0, 2, 1408 + 44, 483, 11, 9, 0},
    // Closer than one step: no movement, one frame.
    {"short", {10, 10, 1}, {10, 10, 0}, 0, 1, 0, 0, 0, 1408, 479, 10, 10, 1},
};

TEST_F(EffectsTest, FlightsToALocationFollowTheirWorkedPaths) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(c.name);
    CreateGraphicalEffect(Moving(c.from, c.to, c.speed));
    CMissileGump* e = Only();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->stepsLeft, c.framesToEnd);
    EXPECT_DOUBLE_EQ(e->stepScreenX, c.stepX);
    EXPECT_DOUBLE_EQ(e->stepScreenY, c.stepY);
    Frames(c.probeFrames);
    ASSERT_EQ(Only(), e);
    EXPECT_EQ(e->x, c.screenX);
    EXPECT_EQ(e->y, c.screenY);
    ASSERT_NE(e->drawItem, nullptr);
    EXPECT_EQ(e->drawItem->x, c.tileX);
    EXPECT_EQ(e->drawItem->y, c.tileY);
    EXPECT_EQ(e->drawItem->z, c.tileZ);
    EXPECT_EQ(e->drawItem->inDrawList, 1);
    EXPECT_EQ(FramesToEnd() + c.probeFrames, c.framesToEnd);
  }
  ExpectTableConsistent();
}

TEST_F(EffectsTest, AFlightOfMoreThan255StepsEnds) {
  // 300 tiles east at speed 0: 300 * 22 / 10 = 660 steps, counted in full.
  CreateGraphicalEffect(Moving({10, 10, 0}, {160, -140, 0}, 0));
  CMissileGump* e = Only();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->stepsLeft, 661);
  EXPECT_EQ(FramesToEnd(2000), 661);
}

TEST_F(EffectsTest, ExplosionsAtALocationAndAtAMobile) {
  EffectArgs a = Moving({10, 10, 0}, {12, 8, 3}, 5);
  a.explode = true;
  a.hue = 33;
  a.blendMode = 2;
  CreateGraphicalEffect(a);
  Frames(5);   // the flight ends on its fifth frame
  CMissileGump* boom = Only();
  ASSERT_NE(boom, nullptr);
  EXPECT_TRUE(boom->fixed);
  EXPECT_EQ(boom->currentGraphic, kExplosionAtLocation);
  EXPECT_EQ(boom->stepsLeft, 13);
  EXPECT_EQ(boom->targetZ, 3);
  EXPECT_EQ(boom->hue, 0);   // the old packet's effects are unhued
  EXPECT_EQ(FramesToEnd(), 13);

  CMobile* target = MobileAt(0x10, 12, 12);
  a = Moving({12, 12, 0}, {}, 0);
  a.target = target;
  a.explode = true;
  a.hue = 33;
  a.blendMode = 2;
  CreateGraphicalEffectEx(a);   // already within 24 pixels of the target
  Frames(1);
  boom = Only();
  ASSERT_NE(boom, nullptr);
  EXPECT_EQ(boom->currentGraphic, kExplosionAtMobile);
  EXPECT_EQ(boom->stepsLeft, 9);
  EXPECT_EQ(boom->targetZ, 1);
  EXPECT_EQ(boom->hue, 33);
  EXPECT_EQ(boom->blendMode, 2);
  EXPECT_EQ(FramesToEnd(), 9);
}

TEST_F(EffectsTest, FixedEffectsChangeFramesAtTheirSpeed) {
  MutableItemTileData(kArt)->layer = 4;   // four frames: kArt .. kArt + 3
  struct Case {
    uint8_t speed;
    bool reverse, bounce;
    std::vector<uint16_t> shown;   // graphic after each frame, from kArt
  };
  const Case cases[] = {
      {10, false, false, {1, 2, 3, 0, 1, 2}},
      {10, true, false, {3, 2, 1, 0, 3, 2}},
      {10, false, true, {1, 2, 3, 2, 1, 0, 1}},
      {9, false, false, {0, 1, 1, 2, 2, 3}},
  };
  for (const Case& c : cases) {
    EffectArgs a;
    a.kind = kEffectFixedAt;
    a.graphic = kArt;
    a.from = {5, 5, 0};
    a.speed = c.speed;
    a.duration = 40;
    a.reverse = c.reverse;
    a.bounce = c.bounce;
    CreateGraphicalEffect(a);
    CMissileGump* e = Only();
    ASSERT_NE(e, nullptr);
    std::vector<uint16_t> shown;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      Frames(1);
      shown.push_back(uint16_t(e->currentGraphic - kArt));
    }
    EXPECT_EQ(shown, c.shown) << int(c.speed) << c.reverse << c.bounce;
    delete e;
  }
  // Speed 0: a new frame every 11 frames.
  EffectArgs slow;
  slow.kind = kEffectFixedAt;
  slow.graphic = kArt;
  slow.duration = 30;
  CreateGraphicalEffect(slow);
  CMissileGump* e = Only();
  Frames(10);
  EXPECT_EQ(e->currentGraphic, kArt);
  Frames(1);
  EXPECT_EQ(e->currentGraphic, kArt + 1);
  EXPECT_EQ(FramesToEnd(), 19);
}

TEST_F(EffectsTest, AnimatedArtStepsThroughItsAnimationData) {
  AnimDataEntry* entry = GetAnimDataEntry(kAnimatedArt);
  entry->frameCount = 3;
  entry->frames[0] = 2;
  entry->frames[1] = 5;
  entry->frames[2] = 7;
  entry->interval = 2;
  EffectArgs a;
  a.kind = kEffectFixedAt;
  a.graphic = kAnimatedArt;
  a.speed = 10;
  a.duration = 20;
  CreateGraphicalEffect(a);
  CMissileGump* e = Only();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->animated);
  EXPECT_EQ(e->currentGraphic, kAnimatedArt + 2);
  std::vector<int> shown;
  for (int i = 0; i < 7; ++i) {
    Frames(1);
    shown.push_back(e->currentGraphic - kAnimatedArt);
  }
  // The first change at the speed's pace, then at the entry's interval.
  EXPECT_EQ(shown, (std::vector<int>{5, 5, 7, 7, 2, 2, 5}));
}

TEST_F(EffectsTest, HomingMissilesFlyStraightUpAndDownTheScreen) {
  // Two mobiles on the same screen column, 88 pixels apart.
  CMobile* upper = MobileAt(0x10, 10, 10);
  CMobile* lower = MobileAt(0x11, 12, 12);
  for (bool down : {true, false}) {
    SCOPED_TRACE(down ? "down" : "up");
    CMobile* from = down ? upper : lower;
    CMobile* to = down ? lower : upper;
    NewMissileObjToObj(kArt, from, to, 0, false, false);
    CMissileGump* e = Only();
    ASSERT_NE(e, nullptr);
    EXPECT_DOUBLE_EQ(e->stepScreenX, 0);
    EXPECT_DOUBLE_EQ(e->stepScreenY, down ? 6 : -6);
    // The draw item's tile moves along too: 2 tiles per axis over 88 pixels.
    EXPECT_DOUBLE_EQ(e->drawItem->stepX, (down ? 2.0 : -2.0) * 6 / 88);
    EXPECT_TRUE(std::isfinite(e->drawItem->stepY));
    Frames(6);
    EXPECT_EQ(e->drawItem->x, down ? 10 : 11);
    // 88 pixels at 6 a frame: within 24 after 11 steps, gone on frame 12.
    EXPECT_EQ(FramesToEnd() + 6, 12);
  }
}

TEST_F(EffectsTest, AFastHomingMissileArrivesInsteadOfOvershooting) {
  // Speed 60 moves 126 pixels a frame. From 176 pixels west of the target it
  // would stand 50 short after one frame and 76 past it after the next,
  // never within 24; it arrives on its second frame.
  CMobile* target = MobileAt(0x10, 20, 10);
  CMobile* from = MobileAt(0x11, 16, 14);
  NewMissileObjToObj(kArt, from, target, 60, false, false);
  CMissileGump* e = Only();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->destX - e->x, 176);
  EXPECT_EQ(FramesToEnd(20), 2);
}

TEST_F(EffectsTest, AHomingMissileFollowsItsSteppingTarget) {
  CMobile* target = MobileAt(0x10, 20, 10);
  NewMissileLocToObj(kArt, EffectPoint{10, 10, 0}, target, 2, false, false);
  CMissileGump* e = Only();
  ASSERT_NE(e, nullptr);
  const int32_t firstDest = e->destX;
  Frames(3);
  target->PlaceAt(20, 14, 0);   // four tiles further down the screen
  Frames(1);
  EXPECT_EQ(e->targetY, 14);
  EXPECT_LT(e->destX, firstDest);
  const double speed = std::hypot(e->stepScreenX, e->stepScreenY);
  EXPECT_NEAR(speed, 10, 1e-9);   // speed 2: 10 pixels a frame
  EXPECT_GT(FramesToEnd(), 0);
}

TEST_F(EffectsTest, AMobileDeletedTakesTheEffectsOnAndAimedAtIt) {
  CMobile* target = MobileAt(0x10, 20, 10);
  CMobile* other = MobileAt(0x11, 30, 10);
  NewMissileLocToObj(kArt, EffectPoint{10, 10, 0}, target, 0, false, false);
  NewMissileObjToObj(kArt, other, target, 0, false, false);
  NewMissileObjToObj(kArt, target, other, 0, false, false);   // from it: stays
  EffectArgs on;
  on.kind = kEffectFixedOn;
  on.source = target;
  on.graphic = kArt;
  on.duration = 50;
  CreateGraphicalEffect(on);
  ASSERT_NE(target->attachedEffects, nullptr);
  ASSERT_EQ(Effects().size(), 4u);
  Frames(2);

  target->Release();
  ASSERT_EQ(Effects().size(), 1u);
  EXPECT_EQ(Effects()[0]->targetMobile, other);
  Frames(3);
  ExpectTableConsistent();
}

TEST_F(EffectsTest, APruneReleasingAMobileSkipsTheMissileItsDestructorDeleted) {
  // The mobile and the draw item of a missile aimed at it share a cell: the
  // prune releases the mobile, whose end deletes the missile and its item.
  CMobile* target = MobileAt(0x10, 10, 10);
  NewMissileLocToObj(kArt, EffectPoint{10, 10, 30}, target, 0, false, false);
  CMissileGump* e = Only();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(Cell(10, 10), (std::vector<CDrawItem*>{target, e->drawItem}));
  DrawMapThingie::PruneCell(10, 10);
  EXPECT_TRUE(Cell(10, 10).empty());
  EXPECT_TRUE(Effects().empty());
  ExpectTableConsistent();
}

TEST_F(EffectsTest, EffectsOnAMobileHangOnItsListUntilTheirLifeEnds) {
  CMobile* m = MobileAt(0x10, 20, 10);
  EffectArgs a;
  a.kind = kEffectFixedOn;
  a.source = m;
  a.graphic = kArt;
  a.duration = 3;
  CreateGraphicalEffect(a);
  a.duration = 5;
  CreateGraphicalEffect(a);
  auto* first = static_cast<CMissileGump*>(m->attachedEffects);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->drawItem, nullptr);
  ASSERT_NE(first->nextAttached, nullptr);
  EXPECT_EQ(first->stepsLeft, 3);   // appended at the end
  Frames(3);
  auto* second = static_cast<CMissileGump*>(m->attachedEffects);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->stepsLeft, 2);
  EXPECT_EQ(second->nextAttached, nullptr);
  Frames(2);
  EXPECT_EQ(m->attachedEffects, nullptr);
  EXPECT_TRUE(Effects().empty());
  // A kind that needs a mobile makes nothing without one.
  a.source = nullptr;
  CreateGraphicalEffect(a);
  a.kind = kEffectLightning;
  CreateGraphicalEffect(a);
  a.kind = 9;
  CreateGraphicalEffect(a);
  EXPECT_TRUE(Effects().empty());
}

TEST_F(EffectsTest, LightningFlashesRandomFramesForSixFrames) {
  NewLightningAt(EffectPoint{10, 10, 4});
  CMissileGump* e = Only();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->IsLightning());
  EXPECT_EQ(e->y, 20 * 22 - 16);   // no drop to the tile's middle
  for (int i = 0; i < 5; ++i) {
    EXPECT_GE(e->currentGraphic, kLightningFirstArt);
    EXPECT_LT(e->currentGraphic, kLightningFirstArt + kLightningArtCount);
    Frames(1);
  }
  EXPECT_EQ(FramesToEnd(), 1);
}

TEST_F(EffectsTest, EffectsScrollWithTheViewAndVanishTogether) {
  CreateGraphicalEffect(Moving({10, 10, 0}, {12, 8, 0}, 0));
  NewLightningAt(EffectPoint{10, 10, 0});
  const std::vector<CMissileGump*> before = Effects();
  std::vector<int32_t> xs;
  for (CMissileGump* e : before) xs.push_back(e->x);
  CMissileGump::ShiftAll(-22, 11);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i]->x, xs[i] - 22);
  CMissileGump::DeleteAll();
  EXPECT_TRUE(Effects().empty());
  ExpectTableConsistent();
}

TEST_F(EffectsTest, AnEffectWhoseDrawItemIsGoneEnds) {
  CreateGraphicalEffect(Moving({10, 10, 0}, {12, 8, 0}, 0));
  CMissileGump* e = Only();
  DrawMapThingie::PruneAll();   // the view moved far away
  EXPECT_EQ(e->drawItem, nullptr);
  Frames(1);
  EXPECT_TRUE(Effects().empty());
}

TEST(EffectHueTest, OneReadingOfTheHueForEveryDrawer) {
  const struct {
    int32_t hue, index;
  } cases[] = {{0, -1}, {1, 0}, {3000, 2999}, {3001, -1}, {0x8000 | 5, 4}, {0xFFFF, -1}, {-7, -1}};
  for (const auto& c : cases) EXPECT_EQ(EffectHueIndex(c.hue), c.index) << c.hue;
}

}  // namespace
