// The windows' part of a frame over a 640 x 480 back buffer: four windows
// of 320 x 240 with a few transparent pixels each, the world under them
// saved, the windows drawn and the world put back (the frame is not handed
// to the screen). Timed in windows interleaved with a memcpy of the pixel
// bytes the pass moves (saved, drawn and restored: three times the windows'
// area). The counter "vs_memcpy" is the pass's median time over memcpy's;
// "ring" runs it with the ring turned so that the wrap point lies inside a
// window.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <cstring>
#include <vector>

#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "gumps/GumpManager.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

class SolidWindow : public CGump {
 public:
  SolidWindow(int32_t x0, int32_t y0, uint16_t colour) {
    x = x0;
    y = y0;
    width = kWidth / 2;
    height = kHeight / 2;
    rowLength = RowLengthFor(width);
    Image16& frame = MakeFrameBitmap(0, rowLength, height);
    std::fill(frame.pixels.begin(), frame.pixels.end(), colour);
    for (size_t i = 0; i < frame.pixels.size(); i += 97) frame.pixels[i] = 0;
  }
};

void BM_WindowsOverTheWorld(benchmark::State& state) {
  plat::Init(plat::Backend::Headless);
  g_Config.useToolTips = 0;
  CGumpManager::startup();
  g_Screen.gameAreaWidth = kWidth;
  g_Screen.gameAreaHeight = kHeight;
  // A back buffer without the presenting surface: the frame is drawn and
  // put back, not shown.
  CreateBackBuffer();
  g_Screen.ringStart = state.range(0) ? kWidth * kHeight - (kHeight / 2 * kWidth + kWidth / 4) : 0;
  for (int i = 0; i < 4; ++i)
    CGumpManager::AddGump(new SolidWindow((i % 2) * kWidth / 2, (i / 2) * kHeight / 2, uint16_t(0x1234 + i)),
                          nullptr);
  const size_t bytes = size_t(kWidth) * kHeight * sizeof(uint16_t) * 3;
  bench::MemcpyReference copy(bytes);
  bench::Interleaved run(
      state,
      [] {
        CGumpManager::DrawAllGumps(ScreenRect{0, 0, kWidth, kHeight}, true);
        benchmark::DoNotOptimize(BackBufferPixels());
      },
      {bench::HotMemcpy(copy)});
  state.counters["vs_memcpy"] = run.Ratio();
  state.SetBytesProcessed(int64_t(double(state.iterations()) * double(bytes)));
  CGumpManager::shutdown();
}
BENCHMARK(BM_WindowsOverTheWorld)->ArgName("ring")->Arg(0)->Arg(1);

}  // namespace
