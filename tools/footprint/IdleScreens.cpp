// The client's processor use at rest on each screen a player stops at: the
// main menu, the server list, the character list and the world. One session
// against the loopback shard, on the real clock, driven by injected input as
// the road tests drive it; on each screen the player lets go, and after a
// second of settling the client's threads are timed over a window of real
// time (the shard's own thread left out). The goal: under 0.5 % of a core on
// every screen. The shard plays the demo's effects and weather, as `make
// run` shows them: its arrival brings rain, which falls for minutes while
// it fades, so the world's first rests have it as it comes (each line
// gives the drops that fell); the world is measured once more while it
// rains, once with the pointer moved onto the world view's ground, whose
// hover, once it has found what lies there, lets frames be left out, and
// last under a clear sky, the player having asked the demo's sky for it.
//
//   idle_screens [headless|sdl]      (sdl needs a display, e.g. Xvfb)
//   KO_IDLE_SECONDS=N                the window on each screen (default 5)
//   KO_IDLE_MARKS=1                  each window's start and end on stderr, in
//                                    seconds of the monotonic clock, to cut a
//                                    profile (perf record -k CLOCK_MONOTONIC)
//                                    down to the client at rest
//   KO_IDLE_ONLY=rain                only the world: as it comes, then
//                                    while it rains (the first rest lets
//                                    the effects of arrival end, as in the
//                                    whole run), then under a clear sky
//   KO_IDLE_FULLSCREEN=1             full screen from the main menu on, as
//                                    Alt+Enter switches it (the frame
//                                    scaled to the display)
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "app/WinMain.h"
#include "automation/AutomationServices.h"
#include "gumps/GumpManager.h"
#include "gumps/GumpServices.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"
#include "render/Weather.h"
#include "shard/ClientRoadPackets.h"
#include "shard/RoadPlayer.h"
#include "shard/RoadState.h"
#include "support/TestSupport.h"
#include "support/FrameDriver.h"
#include "tools/shard/Shard.h"

namespace {

using test::road::RoadPlayer;
using test::road::RoadScreen;

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What the client's threads (all but the shard's) have used so far: the
// processor time of the main thread and of the others, and how often they
// were woken.
struct ThreadUse {
  double mainSeconds = 0, otherSeconds = 0;
  double wakeUps = 0;
  int others = 0;
};

ThreadUse ClientThreads() {
  ThreadUse use;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return use;
  const std::string self = std::to_string(getpid());
  while (dirent* e = readdir(tasks)) {
    if (e->d_name[0] == '.') continue;
    const std::string task = std::string("/proc/self/task/") + e->d_name;
    std::string name;
    std::getline(std::ifstream(task + "/comm"), name);
    if (name == shard::kShardThreadName) continue;
    double onCpu = 0;
    std::ifstream(task + "/schedstat") >> onCpu;
    if (self == e->d_name) {
      use.mainSeconds += onCpu / 1e9;
    } else {
      use.otherSeconds += onCpu / 1e9;
      ++use.others;
    }
    std::ifstream status(task + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) use.wakeUps += atof(line.c_str() + 24);
  }
  closedir(tasks);
  return use;
}

// Where the pointer rests in the world: where the road left it (on the
// character list's arrow, which the world's corner button takes), or over
// the world view (away from the player, on the ground).
enum class PointerRest { AsLeft, OverWorldView };

// The weather a rest waits for: whatever falls (the arrival's rain, as
// long as it lasts), rain, or a clear sky, which the player asks the
// demo's sky for (the line said, the rest waits until the drops are gone
// and the line's text over the player has ended).
enum class Sky { AsItComes, Rain, Clear };

const char* SkyName(Sky s) {
  switch (s) {
    case Sky::Rain: return ", rain";
    case Sky::Clear: return ", clear sky";
    case Sky::AsItComes: break;
  }
  return "";
}

bool AnyBark() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsBark()) return true;
  return false;
}

const char* PointerRestName(PointerRest p) {
  switch (p) {
    case PointerRest::OverWorldView: return ", pointer over the world view";
    case PointerRest::AsLeft: break;
  }
  return "";
}

struct Rest {
  RoadScreen screen;
  Sky sky = Sky::AsItComes;
  PointerRest pointer = PointerRest::AsLeft;
  // The weather's drops as the window began.
  int drops = 0;
  double cpuPercent = -1;
  double mainPercent = 0, otherPercent = 0;
  int otherThreads = 0;
  double wakeUpsPerSecond = 0;
  double framesPerSecond = 0;
  double leftOutPerSecond = 0;
  double presentsPerSecond = 0;
  double changesPerSecond = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string backend = argc > 1 ? argv[1] : "headless";
  const double window = getenv("KO_IDLE_SECONDS") ? atof(getenv("KO_IDLE_SECONDS")) : 5.0;
  constexpr double kSettle = 1.0;

  test::StartWorkFolder("idle");
  test::road::ResetRoadState(test::road::kClientAddress);
  plat::UseVirtualClockWhenHeadless(false);
  plat::UseVirtualClock(false);
  if (backend == "sdl" && !plat::Init(plat::Backend::Sdl)) {
    fprintf(stderr, "idle_screens: the SDL backend does not start here: %s\n", plat::LastError().c_str());
    test::EndWorkFolder();
    return 1;
  }
  shard::Shard server(test::road::DemoOptions(shard::RelayPath::NewConnection, false, "", true));
  std::string error;
  if (!server.Start(&error)) {
    fprintf(stderr, "idle_screens: the shard does not start: %s\n", error.c_str());
    test::EndWorkFolder();
    return 1;
  }

  std::vector<Rest> rests = {{RoadScreen::MainMenu},
                             {RoadScreen::ServerList},
                             {RoadScreen::CharacterList},
                             {RoadScreen::World},
                             {RoadScreen::World, Sky::AsItComes, PointerRest::OverWorldView},
                             {RoadScreen::World, Sky::Rain, PointerRest::OverWorldView},
                             {RoadScreen::World, Sky::Clear, PointerRest::OverWorldView}};
  if (getenv("KO_IDLE_ONLY") && std::string(getenv("KO_IDLE_ONLY")) == "rain")
    rests = {{RoadScreen::World}, {RoadScreen::World, Sky::Rain}, {RoadScreen::World, Sky::Clear}};
  const bool fullScreen = getenv("KO_IDLE_FULLSCREEN") && std::string(getenv("KO_IDLE_FULLSCREEN")) == "1";
  bool fullScreenAsked = false;
  bool clearAsked = false;
  RoadPlayer player(server.loginPort(), "");
  size_t next = 0;
  bool resting = false;
  double restStart = 0;
  ThreadUse before;
  int frames = 0;
  // What the frames did at rest: each present and each note that the next
  // frame may look different is work that a screen left alone should not do.
  // The notes count the windows and drops that moved as well: those are
  // what the presents over the rain answer.
  uint64_t presentsBefore = 0, changesBefore = 0, leftOutBefore = 0;
  uint32_t inputStepSeen = 0;
  // The player drives through the mouse's step; at rest that step is the
  // mouse's own again, as in a session nobody drives (a step put in its
  // place keeps every frame), and the rest is timed at each pass.
  std::function<void()> drive;
  bool timingPasses = false;
  auto timeRest = [&] {
    if (!resting) return;
    MouseStepServicesSlot::Set(&MouseManager::OwnFrameStep());
    if (g_FrameSchedule.lastInput != inputStepSeen) {
      inputStepSeen = g_FrameSchedule.lastInput;
      ++frames;
    }
    const double rested = NowSeconds() - restStart;
    if (rested < kSettle) {
      before = ClientThreads();
      frames = 0;
      presentsBefore = PresentCount();
      changesBefore = FrameChangeCount() + FrameStepCount() + FrameMotionCount();
      leftOutBefore = FramesLeftOut();
      rests[next].drops = WeatherManager::ParticleCount();
      return;
    }
    if (rested < kSettle + window) return;
    const ThreadUse after = ClientThreads();
    const double seconds = rested - kSettle;
    if (getenv("KO_IDLE_MARKS")) fprintf(stderr, "REST %d %.6f %.6f\n", int(next), restStart + kSettle, NowSeconds());
    Rest& r = rests[next];
    r.mainPercent = 100 * (after.mainSeconds - before.mainSeconds) / seconds;
    r.otherPercent = 100 * (after.otherSeconds - before.otherSeconds) / seconds;
    r.cpuPercent = r.mainPercent + r.otherPercent;
    r.otherThreads = after.others;
    r.wakeUpsPerSecond = (after.wakeUps - before.wakeUps) / seconds;
    r.framesPerSecond = frames / seconds;
    r.leftOutPerSecond = double(FramesLeftOut() - leftOutBefore) / seconds;
    r.presentsPerSecond = double(PresentCount() - presentsBefore) / seconds;
    r.changesPerSecond = double(FrameChangeCount() + FrameStepCount() + FrameMotionCount() - changesBefore) / seconds;
    resting = false;
    ++next;
    test::DriveFrames(drive);
  };
  drive = [&] {
    MouseManager::Update();
    if (next == rests.size() || player.frames() > 20000 || NowSeconds() - restStart > 300) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
      return;
    }
    if (fullScreen && !fullScreenAsked && player.Frame() == RoadScreen::MainMenu) {
      fullScreenAsked = true;
      plat::InjectKey(plat::kKeyEnter, plat::kModAlt, true);
      plat::InjectKey(plat::kKeyEnter, plat::kModAlt, false);
      return;
    }
    // The player drives on until the next screen shows, then lets go
    // before it would act on it. The start-up's work put off until the
    // first frame is not rest: the first window waits for it to be done.
    if (PutOffStepsPending() || player.Frame() != rests[next].screen) return;
    if (rests[next].sky == Sky::Rain && WeatherManager::ParticleCount() == 0) return;
    if (rests[next].sky == Sky::Clear) {
      if (!clearAsked) {
        clearAsked = true;
        test::road::Say(u"clear");
        return;
      }
      if (WeatherManager::ParticleCount() != 0 || AnyBark()) return;
    }
    // The world is at rest once the effects of arrival have played out: a
    // missile still flying steps every frame, and that is animation, not rest.
    if (rests[next].screen == RoadScreen::World && !CGumpManager::RestsAt(plat::Ticks())) return;
    // The pointer moves before the settling second, which lets its hover end.
    if (rests[next].pointer == PointerRest::OverWorldView) test::road::MovePointer(120, 300);
    resting = true;
    restStart = NowSeconds();
    before = ClientThreads();
    frames = 0;
    inputStepSeen = g_FrameSchedule.lastInput;
    if (!timingPasses) {
      timingPasses = true;
      // The library's turn, then the pass is timed.
      struct TimedTurns : AutomationLoopServices {
        void AutomationFrame() override {
          inner->AutomationFrame();
          after();
        }
        bool AutomationLoaded() override { return inner->AutomationLoaded(); }
        AutomationLoopServices* inner = nullptr;
        std::function<void()> after;
      };
      static TimedTurns turns;
      turns.inner = &AutomationLoopServicesSlot::Get();
      turns.after = [&timeRest] { timeRest(); };
      AutomationLoopServicesSlot::Set(&turns);
    }
  };
  test::DriveFrames(drive);
  restStart = NowSeconds();
  const int code = WinMain(nullptr, nullptr, "", 1);
  server.Stop();

  int missed = 0;
  for (const Rest& r : rests) {
    if (r.cpuPercent < 0) {
      printf("  %-9s %-15s not reached\n", backend.c_str(), test::road::RoadScreenName(r.screen));
      ++missed;
      continue;
    }
    const std::string where = std::string(test::road::RoadScreenName(r.screen)) + SkyName(r.sky) +
                              PointerRestName(r.pointer) + (fullScreen ? ", full screen" : "");
    printf(
        "  %-9s %-15s idle CPU %5.2f %% of a core (goal < 0.5 %%)%s: main thread %5.2f %%, %d other threads %5.2f %%; "
        "%4.1f frames (%4.1f left out), %4.1f presents, %4.1f changes noted and %5.1f wake-ups a second; %d drops\n",
        backend.c_str(), where.c_str(), r.cpuPercent, r.cpuPercent >= 0.5 ? " [OVER GOAL]" : "", r.mainPercent,
        r.otherThreads, r.otherPercent, r.framesPerSecond, r.leftOutPerSecond, r.presentsPerSecond, r.changesPerSecond,
        r.wakeUpsPerSecond, r.drops);
  }
  test::road::ResetRoadState(std::nullopt);
  test::EndWorkFolder();
  return code != 0 || missed ? 1 : 0;
}
