// The object property cache at its full size: 20,000 serials, each with a
// list of three lines. A lookup of a cached serial's list is timed beside a
// std::unordered_map lookup of the same keys (the counter "vs_unordered" is
// the ratio of the two per-lookup times), and the trim that a new serial
// beyond the limit causes (2,000 entries removed in ascending order,
// refilled between runs) is timed on its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "windows/ItemPropManager.h"

namespace {

constexpr uint32_t kFirst = 0x40000000;

void Fill(size_t n) {
  CItemPropManager::startup();
  for (uint32_t s = kFirst; s < kFirst + n; ++s) {
    CItemPropManager::AddProperty(s, 1, 1042971, u"a thing");
    CItemPropManager::AddProperty(s, 1, 1060658, u"weight\t2");
    CItemPropManager::AddProperty(s, 1, 1060639, u"40\t50");
  }
}

std::vector<uint32_t> Keys(size_t n) {
  std::vector<uint32_t> keys(4096);
  std::mt19937 rng(7);
  for (uint32_t& k : keys) k = kFirst + uint32_t(rng() % n);
  return keys;
}

void BM_CacheLookup(benchmark::State& state) {
  const size_t n = CItemPropManager::kMaxEntries;
  Fill(n);
  const std::vector<uint32_t> keys = Keys(n);
  size_t i = 0, found = 0;
  for (auto _ : state) {
    found += CItemPropManager::Find(keys[i++ & 4095]) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.counters["lookups"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  CItemPropManager::shutdown();
}

void BM_UnorderedLookup(benchmark::State& state) {
  const size_t n = CItemPropManager::kMaxEntries;
  std::unordered_map<uint32_t, std::vector<uint32_t>> map;
  for (uint32_t s = kFirst; s < kFirst + n; ++s) map[s] = {1042971, 1060658, 1060639};
  const std::vector<uint32_t> keys = Keys(n);
  size_t i = 0, found = 0;
  for (auto _ : state) {
    found += map.find(keys[i++ & 4095]) != map.end();
    benchmark::DoNotOptimize(found);
  }
  state.counters["lookups"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// One new serial beyond the limit: the three trim passes over 20,001
// entries, none of them in the world, so the first pass takes all 2,000.
void BM_CacheTrim(benchmark::State& state) {
  const size_t n = CItemPropManager::kMaxEntries + 1;
  for (auto _ : state) {
    state.PauseTiming();
    Fill(n);
    state.ResumeTiming();
    CItemPropManager::AddProperty(kFirst + uint32_t(n) + 1, 1, 1042971, u"new");
    benchmark::DoNotOptimize(CItemPropManager::EntryCount());
  }
  CItemPropManager::shutdown();
}

// Both lookups in one run, so that their ratio is taken under the same
// conditions.
void BM_CacheLookupVsUnordered(benchmark::State& state) {
  const size_t n = CItemPropManager::kMaxEntries;
  Fill(n);
  std::unordered_map<uint32_t, const void*> map;
  for (uint32_t s = kFirst; s < kFirst + n; ++s) map[s] = CItemPropManager::Find(s);
  const std::vector<uint32_t> keys = Keys(n);
  double cacheNs = 0, mapNs = 0;
  size_t found = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (uint32_t k : keys) found += CItemPropManager::Find(k) != nullptr;
    auto t1 = std::chrono::steady_clock::now();
    for (uint32_t k : keys) found += map.find(k) != map.end();
    auto t2 = std::chrono::steady_clock::now();
    cacheNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    mapNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    benchmark::DoNotOptimize(found);
  }
  const double lookups = double(state.iterations()) * double(keys.size());
  state.counters["cache_ns"] = cacheNs / lookups;
  state.counters["unordered_ns"] = mapNs / lookups;
  state.counters["vs_unordered"] = mapNs > 0 ? cacheNs / mapNs : 0;
  CItemPropManager::shutdown();
}

}  // namespace

BENCHMARK(BM_CacheLookup);
BENCHMARK(BM_UnorderedLookup);
BENCHMARK(BM_CacheTrim)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_CacheLookupVsUnordered);
