// The radar's rebuild: the land, statics and objects of its window read
// from the kit's world, coloured, shaded and turned into its art, for the
// small (80 x 80 tiles) and the large form (120 x 120 tiles). Timed in
// windows interleaved with a memcpy of the rotated picture the rebuild
// produces; the counter "vs_memcpy" is the rebuild's median time over the
// copy's.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "app/ProductKey.h"
#include "bench/BenchSupport.h"
#include "gumps/GumpManager.h"
#include "platform/platform.h"
#include "tools/datakit/DemoInstallation.h"
#include "tools/datakit/WorldPicture.h"
#include "windows/RadarGump.h"
#include "world/MapManager.h"

namespace {

// The kit's installation in a temporary folder of its own, its data started.
class Installation {
 public:
  Installation() {
    folder_ = (std::filesystem::temp_directory_path() /
               ("ko-bench-radar-" + std::to_string(plat::Ticks()) + "-" + std::to_string(std::random_device()())))
                  .string();
    std::filesystem::create_directories(folder_);
    plat::SetRuntimeFolder(folder_);
    plat::SetRegistryFile(folder_ + "/registry");
    plat::Init(plat::Backend::Headless);
    datakit::KitOptions options;
    options.smallWorld = true;
    std::string error;
    if (!datakit::WriteDemoInstallation(options, folder_, &error)) fprintf(stderr, "bench: %s\n", error.c_str());
    plat::RegistrySetString(kProductKey, "ExePath", folder_ + "/client.exe");
    if (!datakit::StartWorldPictures(&error)) fprintf(stderr, "bench: %s\n", error.c_str());
  }
  ~Installation() {
    datakit::StopWorldPictures();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  std::string folder_;
};

void BM_RadarRebuild(benchmark::State& state) {
  static Installation installation;
  MapManager::SetCenter(28, 32, 0, 18);
  CRadarGump radar(0, 0, state.range(0) ? CRadarGump::kFirstArt : CRadarGump::kSecondArt);
  const size_t bytes = radar.rotated.pixels.size() * sizeof(uint16_t);
  bench::MemcpyReference copy(bytes);
  bench::Interleaved run(
      state,
      [&] {
        radar.Rebuild(true);
        benchmark::DoNotOptimize(radar.rotated.pixels.data());
      },
      {bench::HotMemcpy(copy)});
  state.counters["vs_memcpy"] = run.Ratio();
  state.counters["tiles"] = double(radar.tilesWide) * radar.tilesHigh;
}
BENCHMARK(BM_RadarRebuild)->ArgName("large")->Arg(0)->Arg(1);

}  // namespace
