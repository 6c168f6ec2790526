// The main loop and the paced game frame.
//
// One thread runs the game. Each pass of the loop calls the automation
// interface, handles every waiting event, services the network, and runs the
// game frame every 50 ms (catching up one late frame, dropping a backlog of
// two or more). Between frames the loop waits for an event, for data on a
// connection or for the next frame to fall due, so an idle client does not
// spin and server data does not wait for the frame.
//
// The frame (`CApp::FrameTick`, app/App.h) polls input every
// 33 ms or more, advances the game clock once a second, runs the world step
// every 76 ms or more, draws, sends the keep-alive and serves one restored
// status-bar request.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Elapsed ticks, later minus earlier; one less when earlier is greater (a
// wrap of the 32-bit tick).
uint32_t TickDiff(uint32_t later, uint32_t earlier);

// The frame interval in milliseconds (50; the application's start-up sets it).
extern uint32_t g_FrameInterval;

// What the pacing does at one pass.
enum class PaceAction : uint8_t {
  None,      // less than one interval behind
  OneFrame,  // one frame; the schedule advances by one interval
  CatchUp,   // two intervals or more: (a skip-draw frame and) a frame; the schedule restarts from now
};
PaceAction PaceFrame(uint32_t now, uint32_t* lastFrame);
// Runs the frames the pacing asks for at `now`.
void RunDueFrames(uint32_t now, uint32_t* lastFrame);
// How long the loop may wait for events before the next frame is due.
uint32_t TimeUntilNextFrame(uint32_t now, uint32_t lastFrame);

// One pass of the loop. The state carries what passes share.
struct MainLoopState {
  uint32_t lastFrame = 0;     // set to the tick count just before the loop starts
  uint32_t passCounter = 100;
  bool quit = false;
  int quitCode = 0;
  bool havePending = false;   // an event taken by the wait, handled at the next pass
  plat::Event pending;
  // Nothing happened since the last frame ran (no event, no socket traffic
  // since `trafficAtFrame`), and the frame the wait slept past is left out.
  bool quietSinceFrame = false;
  uint64_t trafficAtFrame = 0;
  bool leavingOut = false;
};
void MainLoopPass(MainLoopState* state);
// Whether the frame `ahead` ms from now would run no more than the mouse's
// and the windows' steps: neither the world step nor the game clock falls
// due by then, and no movie plays (app/FrameTick.cpp).
bool FrameRunsOnlyWindowStepsIn(uint32_t ahead);
// The frames left out so far: at rest, a frame between world steps whose
// steps would change nothing is not run, and the loop sleeps past it.
uint64_t FramesLeftOut();
// Start-up work that need not hold back the first frame a user sees runs at
// the first pass after a frame was shown, in the order it was put off, and
// once. A step put off once frames are shown runs at the next pass.
void PutOffUntilFirstFrame(void (*step)());
// Start-up work that the first frame does not show but that input reaches
// (windows under one that covers the frame): it runs at the first pass after
// a frame was shown, before the steps put off until then, or before the
// first event that could reach a window, whichever comes first, so that
// input finds what it would have found had the work not waited.
void PutOffUntilFirstFrameOrInput(void (*step)());
// Frames shown since the program started (app/Presentation.cpp).
uint64_t PresentCount();
void RunPutOffSteps();
// Whether any start-up work still waits, for the first frame or for input.
bool PutOffStepsPending();
// Runs passes until the quit event; returns its code.
int RunMainLoop(MainLoopState* state);

// Frame clock: system time in milliseconds (the file-time count divided by
// 10,000, truncated to 32 bits) and calendar seconds, read once per frame.
extern uint32_t g_FrameMilliseconds;
extern int64_t g_FrameSeconds;

// Game clock: a twentieth of a game minute passes each real second, so a
// game minute lasts 20 s and a game day 8 h. The server's time packet sets it.
struct GameClock {
  uint32_t hour = 0;        // 0-23
  uint32_t minute = 0;      // 0-59
  uint32_t twentieth = 0;   // 0-19
};
extern GameClock g_GameClock;
void AdvanceGameClock();

// The frame's schedule, in frame-clock milliseconds; all 0 at start so that
// the first frame runs every step.
struct FrameSchedule {
  uint32_t lastInput = 0;
  uint32_t lastClock = 0;
  uint32_t lastWorld = 0;
};
extern FrameSchedule g_FrameSchedule;

// Sends the keep-alive when 61 seconds of the frame's seconds clock have
// passed since the last one. While the connection does not want it (the
// login screens) the time is only remembered, so the first keep-alive comes
// 61 seconds after world entry or game mode begins.
void SendKeepAlive();
extern int64_t g_LastKeepAliveSeconds;
