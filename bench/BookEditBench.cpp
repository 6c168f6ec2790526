// The book's editor on the data kit's Unicode fonts: a text of about 4,000
// characters typed one character at a time from the top of a held book of
// 40 pages, each character wrapped on through the lines and pages it pushes
// (the cascade a person meets when writing at the start of a full book),
// and the same text typed at the end of what is written. The counter
// "chars_per_s" is the typing rate the editor keeps up with.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <string>
#include <vector>

#include "menus/BookGump.h"
#include "windows/ContainerGump.h"

namespace {

constexpr uint16_t kPages = 40;

std::u16string Text() {
  std::u16string text;
  while (text.size() < 4000) text += u"a tale of the loopback shard and of its roads ";
  return text;
}

void TypeInto(benchmark::State& state, bool atStart) {
  static bool started = (bench::StartKitFonts("bookbench"), true);
  (void)started;
  const std::u16string text = Text();
  for (auto _ : state) {
    state.PauseTiming();
    auto* book = new CBookGump(0, 0, CBookGump::kServerBookArt, nullptr, "Title", "Author", kPages, 1, 1, 1);
    // A book already half written, the caret at the start or past the text.
    for (uint16_t n = 1; n <= kPages / 2; ++n)
      book->SetPageText(n, std::vector<std::string>(8, "words of a line of the book"));
    // Page 1, or the first empty page (the right page of spread 20).
    if (!atStart) book->pageNumber = kPages / 2;
    book->caretSide = 0;
    ClearPlayedGumpSounds();
    state.ResumeTiming();
    for (char16_t c : text) book->OnText(c);
    benchmark::DoNotOptimize(book->CaretPageNumber());
    state.PauseTiming();
    delete book;
    ClearPlayedGumpSounds();
    state.ResumeTiming();
  }
  state.counters["chars_per_s"] =
      benchmark::Counter(double(text.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BookTypeAtStart(benchmark::State& state) { TypeInto(state, true); }
void BM_BookTypeAtEnd(benchmark::State& state) { TypeInto(state, false); }
BENCHMARK(BM_BookTypeAtStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookTypeAtEnd)->Unit(benchmark::kMillisecond);

}  // namespace
