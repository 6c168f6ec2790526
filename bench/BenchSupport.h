// What the benchmarks share: the denominators they report against, measured
// in the same run as the work.
//
// A memcpy of the back buffer taken once swings with the machine's state
// (other processes, caches, frequency); taken as short windows interleaved
// with the work and reduced to their median, it follows the same conditions
// as the work it divides.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace bench {

// A memcpy of a fixed number of bytes: the reference of the drawing
// benchmarks (the back buffer's bytes, or the bytes a blitter writes).
class MemcpyReference {
 public:
  explicit MemcpyReference(size_t bytes) : from_(bytes, 1), to_(bytes) {}
  void operator()() {
    memcpy(to_.data(), from_.data(), from_.size());
    benchmark::DoNotOptimize(to_.data());
  }

 private:
  std::vector<uint8_t> from_, to_;
};

// Times the work and, every few iterations, a reference, each in its own
// windows; `Ratio` is the median work time over the median reference time.
class Interleaved {
 public:
  template <class Work, class Reference>
  Interleaved(benchmark::State& state, Work work, Reference reference) {
    int n = 0;
    for (auto _ : state) {
      work_.push_back(Time(work));
      if (n++ % 4 == 0) reference_.push_back(Time(reference));
    }
  }
  double WorkNs() { return Median(work_); }
  double ReferenceNs() { return Median(reference_); }
  double Ratio() { return WorkNs() / ReferenceNs(); }

  template <class F>
  static double Time(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    benchmark::ClobberMemory();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  static double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  }

 private:
  std::vector<double> work_, reference_;
};

}  // namespace bench
