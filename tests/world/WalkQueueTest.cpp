// The walk queue against scripted server answers: sequence numbers, queue
// states, acknowledgements, refusals, resynchronisation and forced steps;
// then the frames of a step, its pixel offsets, falls and the server's
// pathfinding request.
#include <gtest/gtest.h>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "render/DrawView.h"
#include "world/WalkFixture.h"

namespace {

using namespace datakit;
using test::WalkTest;

// Keys: 1-8, the game direction plus one (3 is east).
constexpr int32_t kEastKey = 3, kWestKey = 7, kSouthKey = 5;

// Drives the client's walk queue from both ends. The tests place a player with Stand, queue steps
// by key or request, play the server by calling the acknowledgement, refusal and forced-step
// handlers, and let ShowAll or WalkUpdate run the animation frames. Results are read back from
// g_Walk, the player, the map centre and the packets recorded in net. A queued step has two
// separate conditions to meet, being shown and being acknowledged, and much of the checking
// concerns the order in which they are met. g_Walk is global state, so the sequence numbers
// expected here depend on the steps made since the last reset.
class WalkQueueTest : public WalkTest {
 protected:
  // Queues a step and answers it at once, then shows it.
  void StepAndAcknowledge(int32_t key) {
    QueueWalkStep(key, 0, 1);
    // A fatal assertion returns from this helper, not from the calling test. It keeps the next
    // line from reading queue[-1] when the step was not queued.
    ASSERT_GT(g_Walk.count, 0);
    // Answers the newest entry, so callers start from an empty queue. With an older shown step
    // still waiting, this answer would come out of turn.
    HandleWalkAck(g_Walk.queue[g_Walk.count - 1].sequence);
    ShowAll();
  }
  static int BarkCount(CObj* o) {
    int n = 0;
    // The cast holds because the test services keep FakeBark nodes behind the barks pointer. A
    // null list counts as 0.
    for (auto* b = reinterpret_cast<test::FakeBark*>(o->barks); b; b = b->next) ++n;
    return n;
  }
};

TEST_F(WalkQueueTest, SequenceNumbersRunFromZeroTo255AndThenFromOne) {
  Stand(5, 5, 0, 4);
  // The player starts facing 4 and the keys alternate between directions 2 and 4, so each request
  // changes the facing and the tile stays the same. That lets 260 steps run without leaving the
  // map.
  for (int i = 0; i < 260; ++i) StepAndAcknowledge(i % 2 ? kSouthKey : kEastKey);   // turns in place
  std::vector<std::pair<int, int>> sent = WalkRequests();
  ASSERT_EQ(sent.size(), 260u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(sent[size_t(i)].second, i) << i;
  // After 255 comes 1, not 0: request 256 carries 1, 257 carries 2 and 259 carries 4. Zero is kept
  // for the first step after a reset.
  EXPECT_EQ(sent[256].second, 1);
  EXPECT_EQ(sent[259].second, 4);
  EXPECT_EQ(g_Walk.count, 0);
  EXPECT_EQ(g_Walk.inFlight, 0);
  EXPECT_EQ(Resyncs(), 0);
  // A reset starts again from 0.
  ResetWalk(-1, -1, -1, -1);
  QueueWalkStep(kEastKey, 0, 1);
  EXPECT_EQ(WalkRequests().back().second, 0);
}

TEST_F(WalkQueueTest, FourUnacknowledgedStepsFillTheQueue) {
  CPlayerMobile* player = Stand(5, 5, 0, 2);
  // One request more than the queue holds. The fifth must be dropped without a packet, or the
  // server would answer a step the client does not know.
  for (int i = 0; i < 5; ++i) RequestWalk(kEastKey, 0);
  EXPECT_EQ(g_Walk.count, 4);
  EXPECT_EQ(WalkRequests().size(), 4u);
  EXPECT_EQ(g_Walk.inFlight, 4);
  // Each step starts where the previous one ends.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(g_Walk.queue[i].Moves()) << i;
  ShowAll();
  EXPECT_EQ(player->x, 9);
  EXPECT_EQ(g_Walk.count, 4);   // shown, but not acknowledged
  EXPECT_EQ(g_Walk.animatedIndex, 4);
  // Answers arrive in the order of sending, 0 to 3. As the steps have been shown already, each
  // answer takes the front one out and animatedIndex falls back from 4 to 0 with the count.
  for (int s = 0; s < 4; ++s) HandleWalkAck(uint8_t(s));
  EXPECT_EQ(g_Walk.count, 0);
  EXPECT_EQ(g_Walk.animatedIndex, 0);
  EXPECT_EQ(MapManager::view.centreX, 9);
  EXPECT_EQ(g_Walk.inFlight, 0);
}

TEST_F(WalkQueueTest, AStepLeavesTheQueueWhenBothShownAndAcknowledged) {
  CPlayerMobile* player = Stand(5, 5, 0, 2);
  // Acknowledged first, shown later.
  QueueWalkStep(kEastKey, 0, 1);
  // The answer alone does not remove the step, because its frames have not run. It is marked
  // acknowledged and waits for the animation.
  HandleWalkAck(0);
  EXPECT_EQ(g_Walk.count, 1);
  EXPECT_EQ(g_Walk.queue[0].acknowledged, 1);
  EXPECT_EQ(MapManager::view.centreX, 6);   // the centre follows the server at once
  EXPECT_EQ(player->x, 5);                  // the player when the step has been shown
  ShowAll();
  EXPECT_EQ(g_Walk.count, 0);
  EXPECT_EQ(player->x, 6);
  // Shown first, acknowledged later.
  QueueWalkStep(kEastKey, 0, 1);
  ShowAll();
  EXPECT_EQ(g_Walk.count, 1);
  // animatedIndex counts the shown steps at the front of the queue that still await an answer, so
  // it is 1 here and the next step to animate would be entry 1.
  EXPECT_EQ(g_Walk.animatedIndex, 1);
  HandleWalkAck(1);
  EXPECT_EQ(g_Walk.count, 0);
  EXPECT_EQ(g_Walk.animatedIndex, 0);
  EXPECT_EQ(Resyncs(), 0);
}

TEST_F(WalkQueueTest, AnUnknownAcknowledgementResynchronisesOnce) {
  Stand(5, 5, 0, 2);
  QueueWalkStep(kEastKey, 0, 1);
  QueueWalkStep(kEastKey, 0, 1);
  // The queue holds sequences 0 and 1, so 7 matches nothing. The client can no longer tell where
  // the server has the player, so it drops both steps and asks once for the position.
  HandleWalkAck(7);
  EXPECT_EQ(Resyncs(), 1);
  EXPECT_EQ(g_Walk.count, 0);
  EXPECT_EQ(g_Walk.blocked, 1);
  // Blocked: nothing is queued, and no second request goes out.
  QueueWalkStep(kEastKey, 0, 1);
  HandleWalkAck(9);
  EXPECT_EQ(g_Walk.count, 0);
  EXPECT_EQ(Resyncs(), 1);
  // Still the two requests from before the unknown answer: the key pressed while blocked sent
  // nothing.
  EXPECT_EQ(WalkRequests().size(), 2u);
  // The server places the player: walking goes on from sequence 0.
  ResetWalk(-1, -1, -1, -1);
  // The request flag is cleared next to the reset, so the test starts the new walk with neither
  // the block nor a pending request.
  g_Walk.resyncRequested = 0;
  QueueWalkStep(kEastKey, 0, 1);
  EXPECT_EQ(g_Walk.count, 1);
  EXPECT_EQ(WalkRequests().back().second, 0);
}

TEST_F(WalkQueueTest, TheWalkStateResetForgetsPendingStepsTheSequenceAndTheBlock) {
  CPlayerMobile* player = Stand(5, 5, 0, 2);
  for (int i = 0; i < 3; ++i) QueueWalkStep(kEastKey, 0, 1);
  WalkUpdate();
  // Makes sure a step is under way, in one counter or the other. Otherwise the zero checks on the
  // frame counters below would pass without proving anything.
  ASSERT_GT(g_Walk.stepFrame + player->walkStepFrame, 0);
  // Sequences 0 to 2 are queued, so 9 is unknown and sets the block that the reset has to lift.
  HandleWalkAck(9);
  ASSERT_EQ(g_Walk.blocked, 1);
  ResetWalkState();
  EXPECT_EQ(g_Walk.count, 0);
  EXPECT_EQ(g_Walk.animatedIndex, 0);
  EXPECT_EQ(g_Walk.sequence, 0);
  EXPECT_EQ(g_Walk.blocked, 0);
  EXPECT_EQ(g_Walk.inFlight, 0);
  EXPECT_EQ(g_Walk.stepFrame, 0);
  EXPECT_EQ(player->walkStepFrame, 0);
  // Walking starts again from sequence 0.
  QueueWalkStep(kEastKey, 0, 1);
  EXPECT_EQ(g_Walk.count, 1);
  EXPECT_EQ(WalkRequests().back().second, 0);
}

TEST_F(WalkQueueTest, TheSecondShownStepAcknowledgedFirstResynchronises) {
  Stand(5, 5, 0, 2);
  QueueWalkStep(kEastKey, 0, 1);
  QueueWalkStep(kEastKey, 0, 1);
  ShowAll();
  ASSERT_EQ(g_Walk.animatedIndex, 2);
  // Both steps are shown and wait for their answers, 0 before 1. An answer for 1 means that the
  // one for 0 was missed, so it counts as a lost position although the number is in the queue.
  HandleWalkAck(1);
  EXPECT_EQ(Resyncs(), 1);
  EXPECT_EQ(g_Walk.blocked, 1);
  EXPECT_EQ(g_Walk.count, 0);
}

TEST_F(WalkQueueTest, ARefusalPutsThePlayerBackAndRestartsTheSequence) {
  CPlayerMobile* player = Stand(5, 5, 0, 2);
  QueueWalkStep(kEastKey, 0, 1);
  QueueWalkStep(kEastKey, 0, 1);
  // The arguments are sequence, x, y, direction byte and z. The low three bits of 0x84 give
  // direction 4, and the bit above them must not reach player->direction.
  WalkRefused(1, 7, 8, 0x84, 0);
  EXPECT_EQ(g_Walk.count, 0);
  EXPECT_EQ(g_Walk.sequence, 0);
  EXPECT_EQ(g_Walk.inFlight, 0);
  EXPECT_EQ(player->x, 7);
  EXPECT_EQ(player->y, 8);
  EXPECT_EQ(player->direction, 4);
  EXPECT_EQ(MapManager::view.centreX, 7);
  EXPECT_EQ(MapManager::view.centreY, 8);
  EXPECT_GT(walk.roofs, 0);
  // The player now faces south, and the server expects a fresh count after a refusal, so this step
  // carries 0 rather than 2.
  QueueWalkStep(kSouthKey, 0, 1);
  EXPECT_EQ(WalkRequests().back().second, 0);
}

TEST_F(WalkQueueTest, AForcedStepIsQueuedAcknowledgedAndNotSent) {
  CPlayerMobile* player = Stand(5, 5, 0, 2);
  // Only the low three bits are a direction; the rest never index a table.
  HandleForcedStep(0xFA);
  ASSERT_EQ(g_Walk.count, 1);
  // 0xFA is 11111010 in binary, and its low three bits are 010, direction 2.
  EXPECT_EQ(g_Walk.queue[0].direction, 2);
  EXPECT_EQ(g_Walk.queue[0].acknowledged, 1);
  EXPECT_TRUE(net.sent.empty());
  // The forced step uses up a sequence number although no packet goes out, so the next step of the
  // player's own would carry 1.
  EXPECT_EQ(g_Walk.sequence, 1);
  EXPECT_EQ(MapManager::view.centreX, 6);
  ShowAll();
  EXPECT_EQ(g_Walk.count, 0);
  EXPECT_EQ(player->x, 6);
  // With a full queue the forced step resynchronises and then goes on.
  for (int i = 0; i < 4; ++i) QueueWalkStep(kEastKey, 0, 1);
  HandleForcedStep(2);
  EXPECT_EQ(Resyncs(), 1);
  EXPECT_EQ(g_Walk.blocked, 1);
  // The four waiting steps were dropped by the resynchronisation and the forced step was queued
  // after it, which leaves one entry even though the queue is now blocked.
  EXPECT_EQ(g_Walk.count, 1);
  // Once blocked, a forced step does nothing.
  HandleForcedStep(2);
  EXPECT_EQ(g_Walk.count, 1);
}

TEST_F(WalkQueueTest, OnlyKeysZeroToEightQueueAndZeroAndEightMeanNorthWest) {
  // Direction -1 marks a key that must be ignored. For keys 1 to 8 the direction is the key minus
  // one, so 3 gives 2 and 8 gives 7; key 0 joins 8 at 7.
  struct Case {
    int32_t key, direction;
  } cases[] = {{-1, -1}, {9, -1}, {100, -1}, {0, 7}, {8, 7}, {1, 0}, {3, 2}};
  for (const Case& c : cases) {
    // Standing anew for each case leaves the queue empty, so entry 0 below belongs to this key.
    Stand(5, 5, 0, 7);
    net.sent.clear();
    QueueWalkStep(c.key, 0, 1);
    if (c.direction < 0) {
      EXPECT_EQ(g_Walk.count, 0) << c.key;
      EXPECT_TRUE(net.sent.empty()) << c.key;
    } else {
      ASSERT_EQ(g_Walk.count, 1) << c.key;
      EXPECT_EQ(g_Walk.queue[0].direction, c.direction) << c.key;
    }
  }
}

TEST_F(WalkQueueTest, RunningFollowsCtrlThePointerAlwaysRunAndStamina) {
  CPlayerMobile* player = Stand(5, 5, 0, 2);
  player->maxStamina = 20;
  player->stamina = 20;
  // A running value of 0 asks for a walk, 1 for a run, and -1 leaves the choice to the pointer's
  // distance from the centre. Always-run overrides a walk, and lack of stamina overrides both
  // unless the player is a ghost.
  struct Case {
    const char* what;
    int32_t running;
    bool pointerNear, alwaysRun, ghost;
    int32_t stamina;
    bool runs;
  } cases[] = {
      {"walk", 0, true, false, false, 20, false},
      {"run", 1, true, false, false, 20, true},
      {"pointer away", -1, false, false, false, 20, true},
      {"pointer near", -1, true, false, false, 20, false},
      {"always run", 0, true, true, false, 20, true},
      {"out of breath", 1, true, false, false, 1, false},
      {"always run, out of breath", 0, true, true, false, 0, false},
      {"a ghost needs no breath", 1, true, false, true, 0, true},
  };
  for (const Case& c : cases) {
    // Empties the queue between cases without answers, so the four-step limit is not reached and
    // queue[0] is the step just made.
    ResetWalk(-1, -1, -1, -1);
    net.sent.clear();
    walk.pointerNearCentre = c.pointerNear;
    g_Config.alwaysRun = c.alwaysRun ? 1 : 0;
    player->dead = c.ghost ? 1 : 0;
    player->stamina = c.stamina;
    QueueWalkStep(kEastKey, c.running, 1);
    ASSERT_EQ(WalkRequests().size(), 1u) << c.what;
    // Running is the 0x80 bit on top of the direction: east is 0x02 walking and 0x82 running.
    EXPECT_EQ(WalkRequests()[0].first, c.runs ? 0x82 : 0x02) << c.what;
    EXPECT_EQ(g_Walk.queue[0].running, c.runs ? 1 : 0) << c.what;
  }
  // The configuration is global and would carry over into later tests.
  g_Config.alwaysRun = 0;
}

TEST_F(WalkQueueTest, KeyRepeatsWaitForTheQueueToBeShownAndFollowingStops) {
  CPlayerMobile* player = Stand(5, 5, 0, 2);
  RequestWalk(kEastKey, 0);
  // A repeat is refused while a queued step is still to be shown. Without this a held key would
  // fill the queue ahead of the animation.
  RequestWalk(kEastKey, kKeyFlagRepeat);
  EXPECT_EQ(g_Walk.count, 1);
  ShowAll();
  RequestWalk(kEastKey, kKeyFlagRepeat);
  // The first step has no answer yet and still counts. Being shown is enough to let a repeat
  // through.
  EXPECT_EQ(g_Walk.count, 2);
  RequestWalkTowards(kEastKey, 0);
  EXPECT_EQ(g_Walk.count, 2);
  ShowAll();
  RequestWalkTowards(kEastKey, 0);
  EXPECT_EQ(g_Walk.count, 3);
  // Following: the key or the pointer stops it and walks all the same.
  player->following = 1;
  ShowAll();
  RequestWalk(kEastKey, 0);
  EXPECT_EQ(player->following, 0);
  EXPECT_EQ(g_Walk.count, 4);
  EXPECT_EQ(BarkCount(player), 1);
  ShowAll();
  // Answers the four waiting steps from the front, since a full queue would refuse the next
  // request. The limit of 8 rounds ends the loop if an answer fails to remove its step.
  for (int i = 0; i < 8 && g_Walk.count > 0; ++i) HandleWalkAck(g_Walk.queue[0].sequence);
  player->following = 1;
  RequestWalkTowards(kEastKey, 0);
  EXPECT_EQ(player->following, 0);
  EXPECT_EQ(g_Walk.count, 1);
  EXPECT_EQ(BarkCount(player), 2);
}

TEST_F(WalkQueueTest, WalkKeysAreTakenFirstToLast) {
  CPlayerMobile* player = Stand(5, 5, 0, 2);
  EXPECT_EQ(player->AddWalkKey(0x11111111), 0);
  EXPECT_EQ(player->AddWalkKey(0x22222222), 1);
  // SetWalkKey writes to a given slot and leaves the gap at 2 and 3, which AddWalkKey fills next.
  EXPECT_EQ(player->SetWalkKey(0x33333333, 4), 4);
  // The slots run from 0 to 4. Index 5 is outside and stores nothing, which is why 0x44444444 does
  // not come out below; AddWalkKey returns the same 5 when there is no room.
  EXPECT_EQ(player->SetWalkKey(0x44444444, 5), 5);
  EXPECT_EQ(player->AddWalkKey(0x55555555), 2);
  EXPECT_EQ(player->AddWalkKey(0x66666666), 3);
  EXPECT_EQ(player->AddWalkKey(0x77777777), 5);   // all full: dropped
  QueueWalkStep(kEastKey, 0, 1);
  ASSERT_EQ(net.sent.size(), 1u);
  // Packet id, direction, sequence and the four bytes of the key from slot 0. Queuing a step takes
  // a key, so the next one out is 0x22222222.
  EXPECT_EQ(net.sent[0], (ClientPacket{0x02, 0x02, 0x00, 0x11, 0x11, 0x11, 0x11}));
  EXPECT_EQ(player->TakeWalkKey(), 0x22222222u);
  EXPECT_EQ(player->TakeWalkKey(), 0x55555555u);
  EXPECT_EQ(player->TakeWalkKey(), 0x66666666u);
  EXPECT_EQ(player->TakeWalkKey(), 0x33333333u);
  // Zero stands for no key left.
  EXPECT_EQ(player->TakeWalkKey(), 0u);
}

TEST_F(WalkQueueTest, FramesPerStepNeverDropBelowOne) {
  // Being mounted halves the frames: walk value 4 gives 2, and run value 2 gives 1. Half of 1 is 0
  // in whole numbers, and 0 or -3 are possible table values, so the result is raised to 1. A step
  // of no frames could not finish.
  struct Case {
    int8_t walkValue, runValue;
    bool mounted, falling, running;
    int32_t drop, frames;
  } cases[] = {
      {4, 2, false, false, false, 0, 4}, {4, 2, false, false, true, 0, 2}, {4, 2, true, false, false, 0, 2},
      {4, 2, true, false, true, 0, 1},   {4, 2, false, true, false, 25, 8}, {4, 2, false, true, false, 21, 6},
      {1, 1, true, false, false, 0, 1},  {0, 0, false, false, false, 0, 1}, {-3, -3, false, false, true, 0, 1},
  };
  for (const Case& c : cases) {
    GraphicManager::AnimInfo[400] = AnimInfoEntry{c.walkValue, c.runValue};
    EXPECT_EQ(PlayerFramesPerStep(400, c.mounted, c.falling, c.running, c.drop), c.frames)
        << int(c.walkValue) << " " << c.mounted << c.falling << c.running;
  }
  // A mounted body whose walk value is 1 still finishes its step.
  GraphicManager::AnimInfo[400] = AnimInfoEntry{1, 1};
  CPlayerMobile* player = Stand(5, 5, 0, 2);
  player->mounted = 1;
  QueueWalkStep(kEastKey, 0, 1);
  // One update is the whole step here: it moves the player and counts the step as shown.
  WalkUpdate();
  EXPECT_EQ(player->x, 6);
  EXPECT_EQ(g_Walk.animatedIndex, 1);
}

TEST_F(WalkQueueTest, TheViewFollowsThePlayerPixelByPixel) {
  CPlayerMobile* player = Stand(5, 5, 0, 2);
  const int32_t x0 = DrawView::offsetX, y0 = DrawView::offsetY;
  QueueWalkStep(kEastKey, 0, 1);   // east: a whole step is (+22, +22)
  // Each entry is 22 * frame / 4 in whole numbers: 5, 11, 16, 22. Computing from the frame number,
  // not adding 5 each time, makes the last frame land exactly on the tile.
  const int32_t expected[][2] = {{5, 5}, {11, 11}, {16, 16}, {22, 22}};
  for (const auto& e : expected) {
    WalkUpdate();
    EXPECT_EQ(DrawView::offsetX - x0, e[0]);
    EXPECT_EQ(DrawView::offsetY - y0, e[1]);
  }
  EXPECT_EQ(player->x, 6);
  // At the end the offset moves into the player's tile. Leaving it set would count the step twice.
  EXPECT_EQ(g_Walk.offsetX, 0);
  EXPECT_EQ(player->inDrawList, 1);
  // A step north-west: (0, -44).
  ComputeStepOffset(7, 2);
  EXPECT_EQ(g_Walk.offsetX, 0);
  // Frame 2 of the 4 set by the step above, so half of -44.
  EXPECT_EQ(g_Walk.offsetY, -22);
  ComputeStepOffset(8, 1);   // not a direction: unchanged
  EXPECT_EQ(g_Walk.offsetY, -22);
}

TEST_F(WalkQueueTest, AFallOf25HurtsAndOneOf21DoesNot) {
  struct Case {
    int16_t y, z;
    bool ghost;
    bool hurts;
  } cases[] = {{kKitRaised25Y, 25, false, true}, {kKitRaised21Y, 21, false, false}, {kKitRaised25Y, 25, true, false}};
  for (const Case& c : cases) {
    // Facing 6 already makes the west key a move off the raised tile and not a turn.
    CPlayerMobile* player = Stand(kKitRaised25X, c.y, c.z, 6);
    player->dead = c.ghost ? 1 : 0;
    walk.sounds.clear();
    const int barks = BarkCount(player);
    QueueWalkStep(kWestKey, 0, 1);
    ASSERT_EQ(g_Walk.count, 1);
    EXPECT_EQ(g_Walk.queue[0].falling, 1);
    EXPECT_EQ(g_Walk.queue[0].newZ, 0);
    // Answered before it is shown, so the step leaves the queue with its last frame and the next
    // case starts clean.
    HandleWalkAck(g_Walk.queue[0].sequence);
    // A fall takes 4 frames and 2 more for each 11 of the drop.
    const int frames = c.z == 25 ? 8 : 6;
    for (int i = 0; i < frames - 1; ++i) WalkUpdate();
    // The height changes with the last frame only. One update earlier the player still has the old
    // z.
    EXPECT_EQ(player->z, c.z);
    EXPECT_EQ(g_Walk.framesPerStep, frames);
    WalkUpdate();
    EXPECT_EQ(player->z, 0);
    EXPECT_EQ(walk.sounds.size(), c.hurts ? 1u : 0u) << c.z;
    if (c.hurts) {
      EXPECT_GE(walk.sounds[0], 340);
      EXPECT_LE(walk.sounds[0], 344);
    }
    // The damage shows as one sound and one bark. A ghost falling the same 25 gets neither.
    EXPECT_EQ(BarkCount(player) - barks, c.hurts ? 1 : 0);
    player->dead = 0;
  }
}

TEST_F(WalkQueueTest, TheFallIsDrawnSinkingFromTheSecondFrame) {
  CPlayerMobile* player = Stand(kKitRaised25X, kKitRaised25Y, 25, 6);
  QueueWalkStep(kWestKey, 0, 1);
  std::vector<int32_t> heights;
  for (int i = 0; i < 8; ++i) {
    WalkUpdate();
    heights.push_back(player->drawnZ);
  }
  // Frames 1 and 2 on the floor (the first half uses the tile left), then
  // from the destination tile: 25 + (0 - 25) * (frame - 2) / 6.
  EXPECT_EQ(heights, (std::vector<int32_t>{25, 25, 21, 17, 13, 9, 5, 0}));
}

TEST_F(WalkQueueTest, StairsAreDrawnPartwayUpByFacingAndFrame) {
  Stand(5, 5);
  // Stairs rising east (top bits 01) at z 10, height 6: top 13.
  SetTile(0x0700, kTileFlagBridge | kTileFlagSurface | 0x40000000u, 6);
  // A bridge tile counts half its height, so the top is 10 + 6 / 2 = 13, the height passed to
  // StairsDrawZ below.
  CObj* stairs = NewStaticObj(0x0700);
  stairs->PlaceAt(7, 5, 10);
  // Facing uphill (1, 2 or 3) adds 2 and then 3 to the top for m 1 and 2: 15 and 16. Facing 6
  // takes the same amounts off: 11 and 10. Facing across the stairs, or with m 0 or 3, the top
  // itself is used.
  struct Case {
    int32_t facing, m, z;
  } cases[] = {
      {2, 1, 15}, {2, 2, 16}, {2, 0, 13}, {1, 2, 16}, {3, 1, 15},
      {6, 1, 11}, {6, 2, 10}, {6, 3, 13}, {0, 1, 13}, {4, 2, 13},
  };
  for (const Case& c : cases) EXPECT_EQ(StairsDrawZ(7, 5, 13, c.facing, c.m, 99), c.z) << c.facing << "," << c.m;
  // Nothing whose top is the height: the height given for the fall.
  EXPECT_EQ(StairsDrawZ(7, 5, 12, 2, 1, 42), 42);
}

TEST_F(WalkQueueTest, OtherMobilesAreDrawnFromTheTileLeftThenSinkingOntoTheTileEntered) {
  Stand(5, 5);
  auto* mobile = new CMobile(0x99, 400, 0);
  mobile->PlaceAt(8, 5, 0);
  mobile->previousX = 7;
  mobile->previousY = 5;
  mobile->previousZ = 22;
  mobile->direction = 2;
  mobile->steepStep = 1;
  mobile->steepDelta = 22;   // 4 + 2 * 2 = 8 frames
  EXPECT_EQ(MobileFramesPerStep(mobile), 8);
  // The countdown runs down from the 8 frames, so 5 left is frame 3: 22 + (0 - 22) * (3 - 2) / 6 =
  // 19. At 0 left the mobile is on the new tile.
  struct Case {
    int32_t countdown, drawnZ;
  } cases[] = {{7, 22}, {5, 19}, {4, 15}, {2, 8}, {1, 4}, {0, 0}};
  for (const Case& c : cases) {
    mobile->stepCountdown = c.countdown;
    mobile->UpdateDrawPosition();
    EXPECT_EQ(mobile->drawnZ, c.drawnZ) << c.countdown;
  }
  // Without a steep step it stands at its height.
  mobile->steepStep = 0;
  mobile->stepCountdown = 1;
  mobile->UpdateDrawPosition();
  EXPECT_EQ(mobile->drawnZ, 0);
  EXPECT_EQ(MobileFramesPerStep(mobile), 4);
}

// Keys, answers, refusals and forced steps in any order leave a queue that
// makes sense and a draw table whose lists hold together.
TEST_F(WalkQueueTest, AnyOrderOfAnswersKeepsTheQueueConsistent) {
  CPlayerMobile* player = Stand(5, 5, 0, 2);
  KOReport::resetForTests();
  uint32_t seed = 11;
  // A fixed seed makes a failure repeatable. The unsigned shift leaves 0 to 65535, so the
  // remainders taken below are not negative.
  auto next = [&seed] { return int32_t((seed = seed * 1103515245u + 12345u) >> 16); };
  for (int i = 0; i < 4000; ++i) {
    switch (next() % 8) {
      case 0:
      // Keys run from -1 to 9 and so include invalid ones; running takes -1, 0 and 1.
      case 1: QueueWalkStep(next() % 11 - 1, next() % 3 - 1, next() % 4 != 0); break;
      case 2: HandleWalkAck(uint8_t(next())); break;
      case 3:
        // Answers a step that is really queued, though not always the front one. The count check
        // also avoids a remainder by zero.
        if (g_Walk.count > 0) HandleWalkAck(g_Walk.queue[next() % g_Walk.count].sequence);
        break;
      case 4: HandleForcedStep(uint8_t(next())); break;
      case 5:
      case 6: WalkUpdate(); break;
      default:
        if (next() % 8 == 0) {
          WalkRefused(uint8_t(next()), uint16_t(5 + next() % 3), uint16_t(5 + next() % 3), uint8_t(next()), 0);
          g_Walk.resyncRequested = 0;
        }
        break;
    }
    ASSERT_GE(g_Walk.count, 0);
    ASSERT_LE(g_Walk.count, kWalkQueueSize);
    ASSERT_GE(g_Walk.animatedIndex, 0);
    // Equal to the count is allowed: it means that the queued steps have all been shown and wait
    // for answers.
    ASSERT_LE(g_Walk.animatedIndex, g_Walk.count);
    ASSERT_GE(g_Walk.inFlight, 0);
    for (int32_t q = 0; q < g_Walk.count; ++q) ASSERT_LT(g_Walk.queue[q].direction, 8);
    ASSERT_LT(player->direction, 8);
    ASSERT_EQ(player->inDrawList, 1);
  }
  ExpectTableConsistent();
  // The player was always taken out of the cell it had been put in.
  EXPECT_EQ(std::string(KOReport::lastText()).find("would have asserted"), std::string::npos);
}

TEST_F(WalkQueueTest, TheServersPathRequestActsOnceIn19Calls) {
  CPlayerMobile* player = Stand(5, 5, 0, 2);
  for (int i = 0; i < 18; ++i) PathfindTo(8, 5, 0);
  EXPECT_FALSE(g_PathWalker.active);
  EXPECT_EQ(BarkCount(player), 0);
  // Call 19 is the first that acts. It starts the walker and adds two barks.
  PathfindTo(8, 5, 0);
  ASSERT_TRUE(g_PathWalker.active);
  EXPECT_EQ(BarkCount(player), 2);
  ASSERT_NE(g_PathWalker.first, nullptr);
  EXPECT_EQ(g_PathWalker.first->x, 5);
  // Linked forward to a tile next to the goal (tolerance 1).
  PathNode* n = g_PathWalker.first;
  int steps = 0;
  while (n->next) n = n->next, ++steps;
  EXPECT_EQ(n->x, 7);
  // The nodes are at x 5, 6 and 7. Tile 7 is within 1 of the goal at 8, so the path ends there
  // after two steps.
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(g_PathWalker.facing, 2);
  // The next 18 calls do nothing; a goal that cannot be reached clears
  // the walker.
  for (int i = 0; i < 18; ++i) PathfindTo(41, 25, 0);
  EXPECT_TRUE(g_PathWalker.active);
  // The nineteenth call since the walker started, so it acts. Height 120 cannot be reached, and
  // the old path is dropped rather than kept.
  PathfindTo(5, 5, 120);
  EXPECT_FALSE(g_PathWalker.active);
  EXPECT_EQ(g_PathWalker.first, nullptr);
}

}  // namespace
