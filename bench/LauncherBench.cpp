// The text readers of the launcher hand-off at their limits: a directive
// file of the largest size allowed (about 20,000 directive lines) and a
// "verinfo" of the most records read, parsed and written back. Timed beside
// a memcpy of the same bytes; "vs_memcpy" is the ratio of the medians.
#include <benchmark/benchmark.h>

#include <string>

#include "app/LauncherPatch.h"
#include "app/Verinfo.h"
#include "bench/BenchSupport.h"

namespace {

std::string LargestDirectiveFile() {
  std::string text;
  for (int i = 0; text.size() < kPatchDirectiveMaxSize - 64; ++i) {
    text += (i % 2) ? "changepatchnumber Win32_KO_Gold " + std::to_string(i) + "\r\n"
                    : "MoveAndReplaceFile art" + std::to_string(i) + ".mul art" + std::to_string(i) + ".new\n";
  }
  return text;
}

void BM_ParseLargestDirectiveFile(benchmark::State& state) {
  const std::string text = LargestDirectiveFile();
  size_t count = 0;
  bench::MemcpyReference reference(text.size());
  bench::Interleaved timing(
      state, [&] { count = ParsePatchDirectives(text).size(); }, {bench::HotMemcpy(reference)});
  state.counters["vs_memcpy"] = timing.Ratio();
  state.counters["directives"] = double(count);
}
BENCHMARK(BM_ParseLargestDirectiveFile)->Unit(benchmark::kMillisecond);

void BM_VerinfoReadAndWriteBack(benchmark::State& state) {
  std::string text;
  for (size_t i = 0; i + 1 < kVerinfoMaxRecords; ++i) text += "Win32_Edition" + std::to_string(i) + " 123\n";
  text += "0 word word 1 2 3 4 5\n";
  std::vector<VerinfoRecord> records;
  bench::MemcpyReference reference(text.size());
  bench::Interleaved timing(
      state,
      [&] {
        ParseVerinfo(text, &records);
        benchmark::DoNotOptimize(FormatVerinfo(records));
      },
      {bench::HotMemcpy(reference)});
  state.counters["vs_memcpy"] = timing.Ratio();
}
BENCHMARK(BM_VerinfoReadAndWriteBack)->Unit(benchmark::kMicrosecond);

}  // namespace
