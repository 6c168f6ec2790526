// The busy frame: the program a user runs, in the loopback shard's world,
// entered by injected input as the road tests enter it, with 200 people
// around the player looping an action (every other one riding the kit's
// mount), 50 of them speaking (overhead text kept up), 20 status windows
// open and the full rain. One game frame of the program (its own frame
// step on a frame that draws: the updates, the world's redraw, the windows
// drawn over it and the frame shown) against a memcpy of the back buffer timed hot, in windows
// interleaved with the frames in the same run ("vs_memcpy"). Then the same
// frame dry, in the same run: the rain's cost is the rainy frame's
// vs_memcpy over the dry one's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "app/App.h"
#include "app/MainLoop.h"
#include "app/Presentation.h"
#include "bench/BenchSupport.h"
#include "bench/RoadBench.h"
#include "gumps/GumpManager.h"
#include "platform/platform.h"
#include "render/Weather.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/WorldPicture.h"
#include "windows/StatusGump.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

constexpr int kPeople = 200, kSpeakers = 50, kWindows = 20;
constexpr uint32_t kFirstSerial = 0x00005000;

std::vector<CMobile*>& People() {
  static std::vector<CMobile*> people;
  return people;
}

// 200 people on the tiles around the player, 15 tiles each way, one in
// every few, none on the player's own.
void PlacePeople() {
  const CPlayerMobile* player = WorldLists::player;
  uint32_t serial = kFirstSerial;
  for (int dy = -15; dy <= 15 && int(People().size()) < kPeople; ++dy)
    for (int dx = -15; dx <= 15 && int(People().size()) < kPeople; ++dx) {
      if ((dx * 3 + dy * 7) % 4 != 0 || (dx == 0 && dy == 0)) continue;
      CMobile* m = datakit::NewCloakedPerson(serial, 0x40000000 | (serial << 1), uint8_t(serial % 8),
                                             player->x + dx, player->y + dy);
      if (serial % 2) datakit::Wear(m, 0x40000001 | (serial << 1), datakit::kKitMountItem, uint8_t(kMountLayer), 0);
      People().push_back(m);
      ++serial;
    }
  for (int i = 0; i < kWindows && i < int(People().size()); ++i) {
    if (CGump* g = OpenStatusGump(People()[size_t(i) * 7 % People().size()])) {
      g->x = 10 + (i % 5) * 120;
      g->y = 40 + (i / 5) * 50;
    }
  }
}

// What the scene keeps up between frames: every action that ended starts
// again, and a speaker whose words faded speaks again.
void KeepBusy() {
  for (CMobile* m : People())
    if (!m->actionPlaying) m->StartAction(9, 7, 0, 1, 0, 0);
  for (int i = 0; i < kSpeakers && i < int(People().size()); ++i) {
    CMobile* m = People()[size_t(i) * 4 % People().size()];
    if (!m->barks) m->AddBark(u"Hail, traveller! Fine bread at the bank.", 3, 0x34);
  }
}

// A drawn frame: the world steps at most every 76 ms of the 50 ms frames,
// so every second frame draws; the clock moves by two frames and the
// program's frame step does its input, world and drawing steps.
void BusyFrame() {
  KeepBusy();
  plat::AdvanceVirtualClock(2 * g_FrameInterval);
  CApp::FrameTick(0);
  benchmark::DoNotOptimize(BackBufferPixels());
}

void MeasureBusyFrames(benchmark::State& state) {
  // A few frames first, so that every person is drawn and every window
  // laid out before the timing (and the frames after the weather's change
  // have settled).
  for (int i = 0; i < 20; ++i) BusyFrame();
  bench::MemcpyReference memcpyBuffer(size_t(g_Screen.gameAreaWidth) * size_t(g_Screen.gameAreaHeight) * 2);
  const uint64_t inPlaces = CGumpManager::areaCompositions;
  bench::Interleaved run(state, BusyFrame, {bench::HotMemcpy(memcpyBuffer)});
  state.counters["vs_memcpy"] = run.Ratio(0);
  state.counters["frame_us"] = run.WorkNs() / 1000;
  state.counters["in_places"] =
      double(CGumpManager::areaCompositions - inPlaces) / double(std::max<int64_t>(state.iterations(), 1));
  int64_t speaking = 0, windows = 0;
  for (CMobile* m : People()) speaking += m->barks != nullptr;
  for (CGump* g = CGumpManager::head; g; g = g->next) ++windows;
  state.counters["people"] = double(People().size());
  state.counters["speaking"] = double(speaking);
  state.counters["top_windows"] = double(windows);
  state.counters["rain"] = double(WeatherManager::ParticleCount());
}

void BM_BusyFrame(benchmark::State& state) {
  if (WeatherManager::ParticleCount() == 0) WeatherManager::HandleWeatherPacket(1, 70, 0);
  MeasureBusyFrames(state);
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

void BM_BusyFrameDry(benchmark::State& state) {
  WeatherManager::DeleteParticles();
  MeasureBusyFrames(state);
}
BENCHMARK(BM_BusyFrameDry)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const int code = bench::RunInDemoWorld(argc, argv, "busy-frame", PlacePeople);
  People().clear();
  return code;
}
