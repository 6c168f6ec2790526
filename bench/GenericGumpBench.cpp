// A server-described window of 200 elements (frames, pictures, item
// pictures, texts, cropped texts, entries, buttons, check boxes, radio
// buttons, checkerboards, tiled pictures) on the data kit's art and fonts:
// its layout parsed, its element tree built and its picture composed, the
// work of one 0xB0. Timed beside a memcpy of the finished picture's bytes;
// the counter "vs_memcpy" is the median build-and-draw time over the median
// memcpy time of the same run.
#include <benchmark/benchmark.h>

#include "bench/BenchInstall.h"
#include "bench/BenchSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gumps/GumpManager.h"
#include "menus/GenericGump.h"

namespace {

constexpr int kElements = 200;

// Twenty rows of ten elements over a 620 x 460 window.
std::string Layout() {
  std::string l = "{resizepic 0 0 9200 620 460}";
  int made = 1;
  for (int row = 0; made < kElements; ++row) {
    const int y = 10 + (row % 20) * 22;
    const std::string Y = std::to_string(y);
    const std::string parts[] = {"{text 10 " + Y + " 0 0}",
                                 "{croppedtext 80 " + Y + " 60 18 40 1}",
                                 "{checkbox 150 " + Y + " 210 211 1 " + std::to_string(row) + "}",
                                 "{radio 170 " + Y + " 208 209 0 " + std::to_string(100 + row) + "}",
                                 "{textentry 190 " + Y + " 100 18 0 " + std::to_string(row) + " 2}",
                                 "{button 300 " + Y + " 4005 4006 1 0 " + std::to_string(row) + "}",
                                 "{tilepic 380 " + Y + " 3821}",
                                 "{gumppic 420 " + Y + " 210}",
                                 "{checkertrans 450 " + Y + " 60 18}",
                                 "{gumppictiled 520 " + Y + " 90 18 3604}"};
    for (const std::string& p : parts) {
      if (made++ >= kElements) break;
      l += p;
    }
  }
  return l;
}

void BM_GenericGumpBuildAndDraw(benchmark::State& state) {
  static bool started = (bench::StartKitWindows("gumpbench"), true);
  (void)started;
  const std::string layout = Layout();
  const std::vector<std::u16string> lines = {u"Label", u"A cropped text that does not fit", u"entry"};
  size_t bytes = 0;
  {
    GenericGump probe(0, 0, layout, lines, 1, 1);
    bytes = probe.Picture().pixels.size() * sizeof(uint16_t);
  }
  bench::MemcpyReference copy(bytes);
  bench::Interleaved run(
      state,
      [&] {
        GenericGump g(0, 0, layout, lines, 1, 1);
        benchmark::DoNotOptimize(g.Picture().pixels.data());
      },
      {bench::HotMemcpy(copy)});
  state.counters["vs_memcpy"] = run.Ratio();
  state.SetBytesProcessed(int64_t(double(state.iterations()) * double(bytes)));
}
BENCHMARK(BM_GenericGumpBuildAndDraw);

}  // namespace
