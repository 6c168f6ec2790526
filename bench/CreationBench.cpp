// Reading the character-creation files: the kit's "prof.txt" and
// "credits.dat", each repeated to a file of about 100 kB, parsed whole as
// the profession window and the credits roll read them. Bytes per second
// say how far the readers are from a plain scan of the text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "login/CreditsRoll.h"
#include "login/ProfessionFile.h"
#include "tools/datakit/CreationWriter.h"

namespace {

std::string Repeated(const std::string& text) {
  std::string out;
  while (out.size() < 100 * 1024) out += text;
  return out;
}

void BM_ParseProfessions(benchmark::State& state) {
  const std::string text = Repeated(datakit::KitProfessionText());
  size_t records = 0;
  for (auto _ : state) records += ParseProfessions(text.data(), text.size(), "prof.txt").size();
  benchmark::DoNotOptimize(records);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseProfessions);

void BM_ParseCredits(benchmark::State& state) {
  const std::string text = Repeated(datakit::KitCreditsText());
  size_t count = 0;
  for (auto _ : state) {
    std::vector<CreditLine> lines;
    CycleList songs;
    CreditDefaults defaults;
    ParseCredits(text.data(), text.size(), &lines, &songs, &defaults);
    count += lines.size();
  }
  benchmark::DoNotOptimize(count);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseCredits);

}  // namespace
