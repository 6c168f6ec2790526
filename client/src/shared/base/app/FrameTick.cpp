// The game frame. Input and gumps are updated every 33 ms or more, the world
// at most every 76 ms, although the frame itself runs every 50 ms: the world
// step is the expensive part and the slower rate is what the game's timings
// (walking, animation) were tuned to.
#include "app/App.h"
#include "app/MainLoop.h"
#include "app/Presentation.h"
#include "app/SettingsNotice.h"
#include "app/SpeechFlood.h"
#include "audio/MusicServices.h"
#include "audio/SoundServices.h"
#include "gumps/GumpServices.h"
#include "net/NetServices.h"
#include "options/OptionServices.h"
#include "render/RenderServices.h"
#include "windows/ObjectPropertyServices.h"
#include "world/WorldSteps.h"

uint32_t g_FrameMilliseconds = 0;
int64_t g_FrameSeconds = 0;
GameClock g_GameClock;
FrameSchedule g_FrameSchedule;
int64_t g_LastKeepAliveSeconds = 0;

namespace {

// Milliseconds from 1601-01-01 (the file-time epoch) to 1970-01-01.
constexpr int64_t kFileTimeEpochMs = 11644473600000LL;

constexpr uint32_t kInputStepMs = 32;     // a difference of 32 or less does nothing
constexpr uint32_t kClockStepMs = 1000;
constexpr uint32_t kWorldStepMs = 76;
constexpr int64_t kKeepAliveSeconds = 61;

// The frames' millisecond clock at a calendar time: counted from the
// file-time epoch, wrapping.
uint32_t FrameClockAt(int64_t calendarMs) { return uint32_t(uint64_t(calendarMs + kFileTimeEpochMs)); }

void ReadFrameClock() {
  int64_t ms = plat::CalendarMilliseconds();
  g_FrameMilliseconds = FrameClockAt(ms);
  g_FrameSeconds = ms / 1000;
}

void WorldStep(int skipDraw) {
  DecaySpeechBudget();
  DrainSpeechQueue();
  WalkStepServicesSlot::Get().StepAlongPath();
  MusicLoopServicesSlot::Get().MusicUpdate();
  SoundLoopServicesSlot::Get().SoundUpdate();
  WalkStepServicesSlot::Get().WalkStep();
  MovementStepServicesSlot::Get().UpdateMovement();
  WeatherStepServicesSlot::Get().WeatherUpdate();
  MacroServicesSlot::Get().MacroStep();
  ObjectStepServicesSlot::Get().UpdateRangeStep();
  ObjectStepServicesSlot::Get().AbilitiesUpdate();
  PropertyCacheServicesSlot::Get().ItemPropUpdate();
  MacroServicesSlot::Get().MacroDelayStep();
  ShowSettingsNotSavedNotice();
  if (!skipDraw) {
    // Until the world renderer draws, the frame shows the back buffer as
    // the gumps left it.
    if (!FrameRenderServicesSlot::Get().RenderFrame()) PresentBackBuffer();
  }
  SendKeepAlive();
  if (!DesktopWindowServicesSlot::Get().StatusRequestsDone()) DesktopWindowServicesSlot::Get().ProcessStatusRequests();
}

}  // namespace

bool FrameRunsOnlyWindowStepsIn(uint32_t ahead) {
  // A frame runs a little after it falls due: a world step or a game minute
  // due that much later counts as due.
  constexpr uint32_t kLateMs = 10;
  if (MovieServicesSlot::Get().MoviePlaying()) return false;
  const uint32_t at = FrameClockAt(plat::CalendarMilliseconds()) + ahead + kLateMs;
  return at - g_FrameSchedule.lastWorld < kWorldStepMs && at - g_FrameSchedule.lastClock < kClockStepMs;
}

void AdvanceGameClock() {
  if (++g_GameClock.twentieth < 20) return;
  g_GameClock.twentieth = 0;
  if (++g_GameClock.minute < 60) return;
  g_GameClock.minute = 0;
  if (++g_GameClock.hour < 24) return;
  g_GameClock.hour = 0;
}

void SendKeepAlive() {
  SocketServices& sockets = SocketServicesSlot::Get();
  if (!sockets.KeepAliveWanted()) {
    g_LastKeepAliveSeconds = g_FrameSeconds;
    return;
  }
  if (g_FrameSeconds - g_LastKeepAliveSeconds < kKeepAliveSeconds) return;
  g_LastKeepAliveSeconds = g_FrameSeconds;
  sockets.SendKeepAlivePacket();
}

void CApp::FrameTick(int skipDraw) {
  ReadFrameClock();
  uint32_t now = g_FrameMilliseconds;

  if (now - g_FrameSchedule.lastInput > kInputStepMs) {
    g_FrameSchedule.lastInput = now;
    bool clockAdvanced = false;
    if (now - g_FrameSchedule.lastClock >= kClockStepMs) {
      g_FrameSchedule.lastClock = now;
      AdvanceGameClock();
      clockAdvanced = true;
    }
    MouseStepServicesSlot::Get().MouseUpdate();
    WindowList().GumpUpdate();
    if (clockAdvanced) ObjectStepServicesSlot::Get().ObjectAgeing();
  }

  if (now - g_FrameSchedule.lastWorld < kWorldStepMs) {
    // A movie is drawn by the gumps alone, at the frame's rate.
    if (MovieServicesSlot::Get().MoviePlaying())
      WindowList().DrawAllGumps(0, 0, g_Screen.gameAreaWidth, g_Screen.gameAreaHeight, 1);
    return;
  }
  g_FrameSchedule.lastWorld = now;
  WorldStep(skipDraw);
}
