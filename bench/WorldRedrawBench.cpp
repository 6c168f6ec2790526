// A full redraw of a dense world at 640 x 480 and at 800 x 600: the kit's
// land (flat and stretched) with 2 to 4 statics on every tile in view,
// drawn by the client's own redraw pass. The counter "vs_memcpy" is the
// redraw's time over that of a memcpy of the back buffer; "cells" and
// "items" are the draw-table cells walked and the draw items that meet the
// window, per redraw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Presentation.h"
#include "platform/platform.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "tools/datakit/DemoInstallation.h"
#include "tools/datakit/WorldPicture.h"
#include "world/ObjectPools.h"
#include "world/WorldObject.h"

namespace {

constexpr int32_t kCentreX = 28, kCentreY = 32;
constexpr int32_t kStaticGraphics = 16;   // the kit has art for statics 0-15

// The kit's installation in a temporary folder, the drawing started over it.
class World {
 public:
  World() {
    folder_ = (std::filesystem::temp_directory_path() / ("ko-bench-world-" + std::to_string(plat::Ticks())))
                  .string();
    std::filesystem::create_directories(folder_);
    plat::SetRuntimeFolder(folder_);
    plat::SetRegistryFile(folder_ + "/registry");
    plat::Init(plat::Backend::Headless);
    datakit::KitOptions options;
    options.smallWorld = true;
    std::string error;
    if (!datakit::WriteDemoInstallation(options, folder_, &error)) fprintf(stderr, "bench: %s\n", error.c_str());
    plat::RegistrySetString("SOFTWARE\\Corvid\\Kestra Online\\1.0", "ExePath", folder_ + "/client.exe");
    if (!datakit::StartWorldPictures(&error)) fprintf(stderr, "bench: %s\n", error.c_str());
  }
  ~World() {
    datakit::StopWorldPictures();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  std::string folder_;
};

World& TheWorld() {
  static World world;
  return world;
}

// The scene drawn once (which builds the land), then 2 to 4 statics on
// every tile around the centre.
void BuildDenseScene(int32_t width, int32_t height) {
  TheWorld();
  datakit::WorldScene scene{"dense", kCentreX, kCentreY, 0, 1, false};
  datakit::DrawWorldPicture(scene, width, height);
  int32_t n = 0;
  for (int32_t y = kCentreY - 22; y <= kCentreY + 22; ++y)
    for (int32_t x = kCentreX - 22; x <= kCentreX + 22; ++x)
      for (int32_t k = 0; k < 2 + (x * 7 + y * 3) % 3; ++k, ++n)
        if (CObj* obj = NewStaticObj(uint16_t(n % kStaticGraphics))) obj->PlaceAt(int16_t(x), int16_t(y), int16_t(k * 3));
}

double MemcpyNs(size_t bytes) {
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  constexpr int kRounds = 200;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

// The cells of the redraw and the items in them that meet the window.
void CountVisited(int32_t width, int32_t height, int64_t* cells, int64_t* items) {
  const ScreenRect world{DrawView::offsetX, DrawView::offsetY, DrawView::offsetX + width, DrawView::offsetY + height};
  *cells = kVisibleCellCount;
  *items = 0;
  const int16_t* visible = DrawManager::VisibleCells();
  for (int32_t i = 0; i < kVisibleCellCount; ++i) {
    const int32_t row = visible[i] / kDrawTableSize, column = visible[i] % kDrawTableSize;
    for (CDrawItem* item = DrawMapThingie::table[(DrawMapThingie::maskedCornerY + row) & kDrawTableMask]
                                                [(DrawMapThingie::maskedCornerX + column) & kDrawTableMask];
         item; item = item->nextDraw)
      if (item->top <= world.bottom && item->bottom >= world.top && item->left <= world.right &&
          item->right >= world.left)
        ++*items;
  }
}

void BM_FullRedraw(benchmark::State& state) {
  const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
  BuildDenseScene(width, height);
  int64_t cells = 0, items = 0;
  CountVisited(width, height, &cells, &items);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    DrawManager::RequestFullRedraw();
    DrawManager::RedrawDirtyRects();
    benchmark::DoNotOptimize(BackBufferPixels());
    benchmark::ClobberMemory();
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  const size_t bytes = size_t(width) * size_t(height) * 2;
  state.counters["vs_memcpy"] = ns / double(state.iterations()) / MemcpyNs(bytes);
  state.counters["cells"] = double(cells);
  state.counters["items"] = double(items);
  state.counters["redraws_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FullRedraw)->Args({640, 480})->Args({800, 600})->Unit(benchmark::kMicrosecond);

}  // namespace
