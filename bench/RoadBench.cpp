#include "bench/RoadBench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/WinMain.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"
#include "shard/RoadPlayer.h"
#include "shard/RoadState.h"
#include "support/FrameDriver.h"
#include "support/TestSupport.h"
#include "tools/shard/Shard.h"
#include "world/WorldLists.h"

namespace bench {
namespace {
bool g_measuring = false;
}

bool MeasuringInWorld() { return g_measuring; }

int RunInDemoWorld(int argc, char** argv, const char* folder, const std::function<void()>& ready) {
  benchmark::Initialize(&argc, argv);
  test::StartWorkFolder(folder);
  // The virtual clock, as the road tests run: each measured frame moves it
  // by the time a drawn frame stands for.
  plat::UseVirtualClockWhenHeadless(true);
  test::road::ResetRoadState(test::road::kClientAddress);
  shard::Shard server(test::road::DemoOptions(shard::RelayPath::NewConnection));
  std::string error;
  if (!server.Start(&error)) {
    fprintf(stderr, "%s: the shard does not start: %s\n", folder, error.c_str());
    return 1;
  }
  test::road::RoadPlayer player(server.loginPort(), "");
  bool done = false;
  test::DriveFrames([&] {
    MouseManager::Update();
    if (g_measuring) return;
    // Frames a millisecond apart in real time on the way in, so that the
    // shard's thread keeps up.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!done && player.Frame() == test::road::RoadScreen::World &&
        player.framesOnScreen() > test::road::RoadPlayer::kLookFrames && WorldLists::player) {
      ready();
      g_measuring = true;
      benchmark::RunSpecifiedBenchmarks();
      // What was measured, beside the program (pictures/<folder>.bmp).
      test::road::KeepShownFrame(folder);
      g_measuring = false;
      done = true;
    }
    if (done || player.frames() > 30000) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  WinMain(nullptr, nullptr, "", 1);
  server.Stop();
  if (!done)
    fprintf(stderr, "%s: the client did not reach the world (stopped at the %s)\n", folder,
            test::road::RoadScreenName(player.screen()));
  test::road::ResetRoadState(std::nullopt);
  test::EndWorkFolder();
  benchmark::Shutdown();
  return done ? 0 : 1;
}

}  // namespace bench
