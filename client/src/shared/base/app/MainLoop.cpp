#include "app/MainLoop.h"

#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "audio/MusicServices.h"
#include "audio/SoundServices.h"
#include "automation/AutomationServices.h"
#include "data/DataServices.h"
#include "gumps/GumpServices.h"
#include "net/NetServices.h"

#include <vector>

uint32_t g_FrameInterval = 50;

namespace {
std::vector<void (*)()> g_putOff;
std::vector<void (*)()> g_putOffUntilInput;
// The frames shown when the first of those was put off: a program that
// starts again in the same process (the tests) counts its own frames.
uint64_t g_presentsAtPutOff = 0;

uint64_t g_framesLeftOut = 0;

// A step may put off another: that one runs at the next pass (or input).
void RunSteps(std::vector<void (*)()>* list) {
  std::vector<void (*)()> steps;
  steps.swap(*list);
  for (void (*step)() : steps) step();
}

// The window's activation only sets a flag, and the quit event ends the
// loop: neither reaches a window.
bool ReachesWindows(const plat::Event& e) {
  return e.type != plat::EventType::Activate && e.type != plat::EventType::Deactivate &&
         e.type != plat::EventType::Quit;
}
}  // namespace

uint64_t FramesLeftOut() { return g_framesLeftOut; }

void PutOffUntilFirstFrame(void (*step)()) { g_putOff.push_back(step); }
void PutOffUntilFirstFrameOrInput(void (*step)()) {
  if (g_putOffUntilInput.empty()) g_presentsAtPutOff = PresentCount();
  g_putOffUntilInput.push_back(step);
}

bool PutOffStepsPending() { return !g_putOff.empty() || !g_putOffUntilInput.empty(); }

void RunPutOffSteps() {
  RunSteps(&g_putOffUntilInput);
  RunSteps(&g_putOff);
}

uint32_t TickDiff(uint32_t later, uint32_t earlier) {
  if (earlier > later) return later - earlier - 1;
  return later - earlier;
}

PaceAction PaceFrame(uint32_t now, uint32_t* lastFrame) {
  uint32_t behind = now - *lastFrame;
  if (behind < g_FrameInterval) return PaceAction::None;
  if (behind < 2 * g_FrameInterval) {
    // Exactly one interval on, so that a late frame is caught up next pass.
    *lastFrame += g_FrameInterval;
    return PaceAction::OneFrame;
  }
  // Two intervals behind: the backlog is dropped, not run frame after frame.
  *lastFrame = now;
  return PaceAction::CatchUp;
}

void RunDueFrames(uint32_t now, uint32_t* lastFrame) {
  switch (PaceFrame(now, lastFrame)) {
    case PaceAction::None:
      break;
    case PaceAction::OneFrame:
      CApp::FrameTick(0);
      break;
    case PaceAction::CatchUp:
      if (g_Config.frameSkipping) CApp::FrameTick(1);
      CApp::FrameTick(0);
      break;
  }
}

uint32_t TimeUntilNextFrame(uint32_t now, uint32_t lastFrame) {
  uint32_t behind = now - lastFrame;
  return behind >= g_FrameInterval ? 0 : g_FrameInterval - behind;
}

namespace {

// Handles one event as the message step does: the quit event ends the loop;
// anything else goes through the accelerators and then to the window
// procedure (both, always), followed by the sound and translation polls.
void HandleEvent(MainLoopState* state, const plat::Event& e) {
  if (!g_putOffUntilInput.empty() && ReachesWindows(e)) RunSteps(&g_putOffUntilInput);
  // Any input may change what the windows show.
  NoteFrameChange();
  if (e.type == plat::EventType::Quit) {
    state->quit = true;
    state->quitCode = e.quitCode;
    return;
  }
  if (int command = TranslateAccelerator(e)) OnCommand(command);
  MainWndProc(e);
  SoundLoopServicesSlot::Get().SoundUpdate();
  LanguageServicesSlot::Get().TranslationUpdate();
}

// The frames between world steps run only the mouse's and the windows'
// steps, which count frames for flashes, blinks, animations and effects'
// lives. While nothing has happened since the last frame and none of those
// is alive, such a frame would change nothing: the loop sleeps past it to
// the next, and the schedule then moves on as if it had run. The polls of
// each pass that count passes or wait for one keep every frame as well.
bool MayLeaveOutFrameIn(const MainLoopState& state, uint32_t ahead) {
  if (!state.quietSinceFrame || plat::SocketTraffic() != state.trafficAtFrame || PutOffStepsPending()) return false;
  if (SoundLoopServicesSlot::Get().AmbientFading() || LanguageServicesSlot::Get().TranslationLinked() ||
      AutomationLoopServicesSlot::Get().AutomationLoaded())
    return false;
  return FrameRunsOnlyWindowStepsIn(ahead) && WindowList().WindowsRestAt(plat::Ticks() + ahead);
}

// The frame slept past counts as run once its time has come; a wait ended
// before it leaves it due.
void PassLeftOutFrame(MainLoopState* state) {
  if (!state->leavingOut) return;
  state->leavingOut = false;
  if (plat::Ticks() - state->lastFrame < g_FrameInterval) return;
  state->lastFrame += g_FrameInterval;
  ++g_framesLeftOut;
}

}  // namespace

void MainLoopPass(MainLoopState* state) {
  PassLeftOutFrame(state);
  AutomationLoopServicesSlot::Get().AutomationFrame();

  if (--state->passCounter == 0) {
    state->passCounter = 100;
    Application().RefreshPlayerSerial();
  }

  ApplicationServices& app = Application();
  if (app.ServerConfigInUse() && app.InGame()) app.ServerConfigPoll();

  bool dispatched = false;
  if (state->havePending) {
    state->havePending = false;
    state->quietSinceFrame = false;
    dispatched = true;
    HandleEvent(state, state->pending);
    if (state->quit) return;
  }
  plat::Event e;
  while (plat::PollEvent(&e)) {
    state->quietSinceFrame = false;
    dispatched = true;
    HandleEvent(state, e);
    if (state->quit) return;
  }

  MusicLoopServicesSlot::Get().MusicNotices();
  SocketServicesSlot::Get().PollSockets();
  // A client left alone gets no messages, and the translation engine's
  // replies would wait for the next one: a pass without any polls it too.
  if (!dispatched) LanguageServicesSlot::Get().TranslationUpdate();
  SoundLoopServicesSlot::Get().SoundUpdate();

  const uint32_t framesBefore = state->lastFrame;
  RunDueFrames(plat::Ticks(), &state->lastFrame);
  if (state->lastFrame != framesBefore) {
    state->quietSinceFrame = true;
    state->trafficAtFrame = plat::SocketTraffic();
  }
  if (!g_putOffUntilInput.empty() && PresentCount() > g_presentsAtPutOff) RunSteps(&g_putOffUntilInput);
  if (!g_putOff.empty() && PresentCount() > 0) RunSteps(&g_putOff);

  // Wait for input, for server data or for the next frame, whichever comes
  // first. The event the wait takes is handled first thing next pass; data
  // on a socket is read by the next pass's network step.
  uint32_t wait = TimeUntilNextFrame(plat::Ticks(), state->lastFrame);
  if (wait == 0) return;
  if (MayLeaveOutFrameIn(*state, wait)) {
    state->leavingOut = true;
    wait += g_FrameInterval;
  }
  std::vector<plat::SocketWatch> sockets = SocketServicesSlot::Get().SocketsToWatch();
  if (plat::WaitEvent(&state->pending, wait, sockets)) state->havePending = true;
}

int RunMainLoop(MainLoopState* state) {
  while (!state->quit) MainLoopPass(state);
  return state->quitCode;
}
