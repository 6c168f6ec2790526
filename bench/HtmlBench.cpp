// The HTML subset on the data kit's Unicode fonts: a server text of about
// 30,000 characters (a long profile or mail: paragraphs, bold, links, line
// breaks) parsed, laid out and drawn into a 640 x 480 bitmap, the work of
// one new text in an HTML box. Timed beside a memcpy of the bitmap's bytes;
// the counter "vs_memcpy" is the median parse-and-draw time over the median
// memcpy time of the same run.
#include <benchmark/benchmark.h>

#include "bench/BenchInstall.h"
#include "bench/BenchSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "gumps/HTMLDocument.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

std::u16string LongPage() {
  std::u16string page = u"<body text=#7FFF link=#001F leftmargin=4>";
  while (page.size() < 30000)
    page += u"<p>A paragraph of <b>bold</b> and <i>slanted</i> words that wraps over a few lines of the box, with "
            u"<a href=\"http://example.invalid/page\">a link</a> and a <u>line</u> after it.</p><br>";
  return page;
}

void BM_HtmlParseLayoutDraw(benchmark::State& state) {
  static bool started = (bench::StartKitFonts("htmlbench"), true);
  (void)started;
  const std::u16string page = LongPage();
  std::vector<uint16_t> bitmap(size_t(kWidth) * kHeight);
  const ScreenRect area{0, 0, kWidth - 16, kHeight};
  bench::MemcpyReference reference(bitmap.size() * sizeof(uint16_t));
  bench::Interleaved timing(
      state,
      [&] {
        HTMLDocument doc(page.c_str(), 0, 0x7FFF);
        benchmark::DoNotOptimize(doc.Draw(bitmap.data(), kWidth, kHeight, area, 0, -1, -1, true));
      },
      {bench::HotMemcpy(reference)});
  state.counters["vs_memcpy"] = timing.Ratio();
  state.counters["chars"] = double(page.size());
}
BENCHMARK(BM_HtmlParseLayoutDraw)->Unit(benchmark::kMillisecond);

}  // namespace
