// The spellbook's redraw on the data kit's fonts and gump art: a book of
// all 64 spells of the first school composed again on its first index
// spread (two circles of eight rows) and on a spell spread (two icons,
// names, words and reagents), as it is after every page turn and every
// spell list the server sends. The counter "redraws_per_s" is how many
// spreads a second the window composes.
#include <benchmark/benchmark.h>

#include "bench/BenchInstall.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/KOReport.h"
#include "data/CDHDCache.h"
#include "data/FileManager.h"
#include "data/FontManager.h"
#include "data/HueManager.h"
#include "gumps/GumpManager.h"
#include "menus/SpellbookGump.h"
#include "tools/datakit/DataKit.h"
#include "tools/datakit/FontWriter.h"
#include "tools/datakit/WorldKit.h"
#include "windows/ContainerGump.h"
#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/WorldObject.h"

namespace {

void StartKit() {
  bench::StartKitWindows("spellbookbench");
  SpellTable::startup();
  SetNewSpellbookProtocol(true);
}

void Redraw(benchmark::State& state, uint16_t page) {
  static bool started = (StartKit(), true);
  (void)started;
  auto* item = static_cast<CSpellbookObj*>(NewObjectOfKind(0x40003101, datakit::kKitSpellbook, 0));
  for (int32_t s = 1; s <= 64; ++s) item->spells.push_back(s);
  auto* book = new CSpellbookGump(0, 0, item);
  book->pageNumber = page;
  for (auto _ : state) {
    book->Redraw();
    benchmark::DoNotOptimize(book->FrameBitmap(0)->pixels.data());
  }
  state.counters["redraws_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  delete book;
  CObjectManager::ClearWorld();
  ClearPlayedGumpSounds();
}

void BM_SpellbookIndexSpread(benchmark::State& state) { Redraw(state, 1); }
void BM_SpellbookSpellSpread(benchmark::State& state) { Redraw(state, 9); }
BENCHMARK(BM_SpellbookIndexSpread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpellbookSpellSpread)->Unit(benchmark::kMicrosecond);

}  // namespace
