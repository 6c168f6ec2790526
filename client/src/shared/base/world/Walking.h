// The player's walking: the client predicts each step, queues it, asks the
// server for it and shows it at once; the server then acknowledges or
// refuses it.
//
// Every queued step carries a sequence number (0 after a reset, then 1 to
// 255 and round to 1 again). A step stays queued until it has been both
// shown and acknowledged, so the queue also tells where the server last
// agreed the player stood (the map centre plus the unacknowledged moves).
// An acknowledgement that matches nothing, or one that arrives out of order
// for a step already shown, empties the queue, blocks walking and asks the
// server once to resynchronise; the server's player-position packet
// unblocks. The step test lives in StepTest.h. Main thread only: the key and
// mouse entry points come from the window procedure and the world view, the
// handlers from the packet dispatcher, WalkUpdate from the world step.
#pragma once

#include <cstdint>

class CMobile;

constexpr int32_t kWalkQueueSize = 4;

struct WalkStep {
  uint8_t direction = 0;      // 0-7
  uint8_t facingBefore = 0;   // the facing before this step
  uint8_t sequence = 0;
  int32_t acknowledged = 0;   // the server agreed before the step was shown
  uint8_t running = 0;
  uint8_t falling = 0;        // the move drops 11 or more
  uint32_t sentTime = 0;      // milliseconds
  int8_t newZ = 0;
  // A step in the direction already faced moves; any other only turns.
  bool Moves() const { return direction == facingBefore; }
};

// Program-wide; cleared by ResetWalkState (facet switch, world reset,
// season change) and in part by ResetWalk (refusal, player position).
struct WalkState {
  WalkStep queue[kWalkQueueSize];
  int32_t count = 0;
  int32_t animatedIndex = 0;   // entries before it have been shown
  uint8_t sequence = 0;        // the number of the next request
  int32_t blocked = 0;         // no step is queued until the server repositions the player
  int32_t resyncRequested = 0;
  int32_t inFlight = 0;        // requests sent and not yet acknowledged
  int32_t followWait = 0;      // following: each step waits for its acknowledgement

  // The step being shown.
  int32_t stepFrame = 0;
  int32_t framesPerStep = 0;
  int32_t running = 0;         // of the step last completed
  int32_t falling = 0;
  int32_t fromZ = 0, toZ = 0;
  int32_t offsetX = 0, offsetY = 0;   // the player's screen offset within the step

  int64_t lastWalkTime = 0;   // seconds of the frame clock (GetClockSeconds)
  int32_t roundTrip = 0;      // milliseconds, a running average
  int32_t pathCountdown = 20;
};

extern WalkState g_Walk;

// The direction the next queued step starts from: the last queued entry's,
// or the player's facing.
int32_t WalkFacing();

// Entry points. Directions are 1-8 as the keys and the world view give them
// (the game direction is one less, 0 and 8 both meaning north-west).
void RequestWalk(int32_t direction, uint32_t keyFlags);
void RequestWalkTowards(int32_t direction, int32_t running);
// running: 1, 0, or -1 for "when the pointer is away from the centre";
// move 0 asks for a turn only. Values outside 0-8 queue nothing.
void QueueWalkStep(int32_t direction, int32_t running, int32_t move);

// Walking is blocked, or a request still waits for its answer: the mouse's
// single steps and path searches wait.
bool WalkBusy();
// Where the player will stand once the queued moves the server has not yet
// agreed to are done: the map centre advanced by each of them, at the height
// of the last.
void PredictedPlayerTile(int32_t* x, int32_t* y, int32_t* z);
// A walking notice over the player ("Stopped following.", the path texts).
void WalkNotice(const char* text);

// While a house is designed the player's height picks the floor shown: a
// step and the server's lift (0x20) both hide the markers above the player
// and lay the components window out for the floor.
void FollowDesignFloor();

// The server's answers (the packet dispatcher calls these).
void HandleWalkAck(uint8_t sequence);                                   // 0x22
void ResetWalk(int32_t sequence, int32_t x, int32_t y, int32_t z);      // 0x21, and 0x20 with -1
void WalkRefused(uint8_t sequence, uint16_t x, uint16_t y, uint8_t direction, int8_t z);   // 0x21
void HandleForcedStep(uint8_t direction);                               // 0x97
// The server's forced step as the packet handlers name it: queued like one
// of our own, shown at once and taken as already acknowledged.
inline void WalkQueueServerStep(uint8_t direction) { HandleForcedStep(direction); }
void SetFollowWait(bool on);                                            // 0x15
void PathfindTo(int32_t x, int32_t y, int32_t z);                       // 0x38

// Clears the whole walk state.
void ResetWalkState();
// A world reset forgets the moves asked for and not yet answered: the
// queued steps, the requests in flight and a path being walked.
void ClearPendingMoves();
// The player's step offsets back to 0 and the view placed on the player
// again (world entry): the view offset follows the player's position.
void ResetPlayerStepOffset();
// Once per world frame.
void WalkUpdate();
void ComputeStepOffset(int32_t direction, int32_t frame);
// Frames a step of the player takes now (never below 1).
int32_t PlayerFramesPerStep(int32_t body, bool mounted, bool falling, bool running, int32_t drop);
// Frames a step of another mobile takes (never below 1; a 0 in the table
// is shown once and counted in g_ZeroMovesPerTile).
extern int32_t g_ZeroMovesPerTile;
int32_t MobileFramesPerStep(CMobile* mobile);
// The draw z of a mobile standing on (x, y, z) with facing and frame index
// m, on stairs or a bridge; `fallZ` is used while nothing stands there.
int32_t StairsDrawZ(int32_t x, int32_t y, int32_t z, int32_t facing, int32_t m, int32_t fallZ);
