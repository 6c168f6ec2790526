// The animation-frame drawers alone: the kit's people, cloaks and mounts,
// every frame of their groups, drawn with their shadows at anchors spread
// over a 640 x 480 back buffer, plain and hued, straight and mirrored.
// Whole: each frame inside the clip; banded: the clip is a 24-row band over
// each frame, as a dirty rectangle cuts a mobile.
//
// "vs_runs" is the time of the drawers (frames kept decoded) over the time
// of the same draws walking each frame's bytes, interleaved in one run;
// "frames" the frames drawn per pass, "us" a pass, "runs_per_frame" and
// "pixels_per_run" the frames' make-up.
//
// BM_CrowdFullRedraw: the kit's town with its creatures and 120 people in
// hued cloaks (every other one riding) around the player, redrawn whole at
// 640 x 480 and 800 x 600; "vs_runs" is a full redraw with the frames kept
// over one drawing them from their bytes, interleaved in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "app/Presentation.h"
#include "bench/BenchInstall.h"
#include "bench/BenchSupport.h"
#include "data/DataChanges.h"
#include "data/HueManager.h"
#include "render/AnimFrame.h"
#include "render/AnimFrameKeep.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "tools/datakit/DataKit.h"
#include "tools/datakit/DemoInstallation.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/WorldKit.h"
#include "tools/datakit/WorldPicture.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

struct Drawn {
  AnimGroup group;
  AnimFrame frame;
  int32_t x, y;
  uint32_t hue;
  bool flip;
};

// Hue n ramps through shades of its own colour.
void LoadHues() {
  std::vector<uint8_t> table(kHueFileSize, 0);
  for (int32_t entry = 0; entry < 64; ++entry) {
    const size_t at = size_t(entry / kHuesPerGroup) * kHueGroupSize + HuePatch::kHeaderSize +
                      size_t(entry % kHuesPerGroup) * HuePatch::kHueSize;
    for (int32_t i = 0; i < kHueRampSize; ++i) {
      const uint16_t c = uint16_t((i * (entry % 3 + 1) & 31) << 10 | (i << 5) | (31 - i));
      table[at + 2 * size_t(i)] = uint8_t(c);
      table[at + 2 * size_t(i) + 1] = uint8_t(c >> 8);
    }
  }
  HueManager::LoadTable(table.data(), table.size());
}

void BM_AnimFrames(benchmark::State& state) {
  const bool banded = state.range(0) != 0;
  static const std::vector<datakit::KitItem> items = datakit::KitMobileAnimItems(1, nullptr);
  LoadHues();
  std::vector<uint16_t> buffer(size_t(kWidth) * kHeight, 0x1234);
  g_Screen.gameAreaWidth = kWidth;
  g_DrawingBase = buffer.data();
  DrawView::offsetX = DrawView::offsetY = 0;
  ClearKeptAnimFrames();

  std::vector<Drawn> drawn;
  int32_t n = 0;
  for (const datakit::KitItem& item : items) {
    if (item.number % 7 != 0) continue;   // a spread of the bodies' groups
    AnimGroup group;
    if (!group.Read(reinterpret_cast<const uint8_t*>(item.bytes.data()), item.bytes.size())) continue;
    group.stamp = DataChanges::Count();
    for (int32_t f = 0; f < group.frameCount; ++f, ++n) {
      Drawn d{group, {}, 60 + (n * 37) % (kWidth - 120), 100 + (n * 53) % (kHeight - 120), uint32_t(n % 3 ? 1 + n % 40 : 0),
              n % 2 == 1};
      if (group.Frame(f, &d.frame)) drawn.push_back(d);
    }
  }
  size_t runCount = 0, pixels = 0;
  for (const Drawn& d : drawn) {
    KeptAnimFrame k;
    DecodeAnimFrame(d.frame, &k);
    runCount += k.runs.size();
    pixels += k.indexes.size();
  }
  const ScreenRect all{0, 0, kWidth, kHeight};
  auto clipOf = [&](const Drawn& d) { return banded ? ScreenRect{0, d.y - 40, kWidth, d.y - 16} : all; };
  // One pass of the draws through the given drawers.
  auto pass = [&](auto shadow, auto draw) {
    for (const Drawn& d : drawn) {
      const ScreenRect clip = clipOf(d);
      shadow(d.flip, d.x, d.y, clip, d.frame);
      draw(d.flip, d.hue, d.x, d.y, clip, d.group.palette, d.frame);
    }
    benchmark::DoNotOptimize(buffer.data());
  };
  auto kept = [&] { pass(DrawAnimFrameShadow, DrawAnimFrame); };
  auto runs = [&] { pass(DrawAnimFrameShadowRuns, DrawAnimFrameRuns); };
  kept();
  bench::Interleaved run(state, kept, runs);
  state.counters["vs_runs"] = run.Ratio();
  state.counters["us"] = run.WorkNs() / 1000;
  state.counters["frames"] = double(drawn.size());
  state.counters["pixels_per_run"] = double(pixels) / double(std::max<size_t>(runCount, 1));
  state.counters["runs_per_frame"] = double(runCount) / double(std::max<size_t>(drawn.size(), 1));
  state.counters["kept_kb"] = double(KeptAnimFrameBytes()) / 1024;
  g_DrawingBase = nullptr;
  ClearKeptAnimFrames();
  HueManager::ResetForTests();
}

BENCHMARK(BM_AnimFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void StartTown() {
  static const bool started = [] {
    const std::string root = bench::StartBenchFolders("animframes");
    datakit::KitOptions options;
    options.smallWorld = true;
    std::string error;
    if (!datakit::WriteDemoInstallation(options, root + "/install", &error) || !datakit::StartWorldPictures(&error))
      fprintf(stderr, "bench: %s\n", error.c_str());
    return true;
  }();
  (void)started;
}

void BM_CrowdFullRedraw(benchmark::State& state) {
  const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
  StartTown();
  datakit::DrawWorldPicture(datakit::kWorldScenes[4], width, height);
  CPlayerMobile* player = WorldLists::player;
  for (uint32_t i = 0; i < 120; ++i) {
    CMobile* m = datakit::NewCloakedPerson(0x3400 + i, 0x40003400 + 2 * i, uint8_t(i % 8),
                                           player->x - 8 + int32_t(i % 16), player->y - 4 + int32_t(i / 16));
    if (i % 2) datakit::Wear(m, 0x40003401 + 2 * i, datakit::kKitMountItem, uint8_t(kMountLayer), 0);
  }
  auto redraw = [](bool keep) {
    SetAnimFrameKeeping(keep);
    DrawManager::RequestFullRedraw();
    DrawManager::RedrawDirtyRects();
    benchmark::DoNotOptimize(BackBufferPixels());
  };
  redraw(true);
  bench::Interleaved run(state, [&] { redraw(true); }, [&] { redraw(false); });
  SetAnimFrameKeeping(true);
  state.counters["vs_runs"] = run.Ratio();
  state.counters["redraw_us"] = run.WorkNs() / 1000;
  state.counters["kept_kb"] = double(KeptAnimFrameBytes()) / 1024;
}

BENCHMARK(BM_CrowdFullRedraw)->Args({640, 480})->Args({800, 600})->Unit(benchmark::kMicrosecond);

}  // namespace
