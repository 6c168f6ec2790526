// What the benchmarks share: the denominators they report against, measured
// in the same run as the work.
//
// A memcpy of the back buffer taken once, right after the work, measures the
// work's cache footprint as much as the copy (the same redraw gave 12x and
// 20x a minute apart). The copy is therefore timed hot: a batch of copies in
// a row, the time per copy, in short windows interleaved with the work and
// reduced to their median, so that it follows the same machine conditions as
// the work it divides.
//
// The second denominator is a frame's floor: the pixel runs the frame writes
// (every run of every item, overdraw included), replayed as plain copies
// between two buffers of the frame's size. A drawer can not do better than
// copying its pixels once, so "x floor" is what the drawing adds to that.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/KOReport.h"
#include "app/ProductKey.h"
#include "data/FileManager.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "tools/datakit/UniFontWriter.h"

namespace bench {

// A reference's buffer: a mapping of its own, page-aligned and written
// through once, so that where the allocator's history happens to put a
// block (heap or mapping, its alignment, pages not yet faulted in) does not
// move the denominator between builds or runs.
template <class T>
class PageBuffer {
 public:
  explicit PageBuffer(size_t count = 0, T fill = T()) { Assign(count, fill); }
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  ~PageBuffer() { plat::UnmapZeroedMemory(data_, count_ * sizeof(T)); }
  void Assign(size_t count, T fill) {
    if (count != count_) {
      plat::UnmapZeroedMemory(data_, count_ * sizeof(T));
      data_ = static_cast<T*>(plat::MapZeroedMemory(count * sizeof(T)));
      count_ = data_ ? count : 0;
    }
    std::fill(data_, data_ + count_, fill);
  }
  T* data() { return data_; }
  size_t size() const { return count_; }

 private:
  T* data_ = nullptr;
  size_t count_ = 0;
};

// A hot batch of memcpys of a fixed number of bytes (the back buffer's, or
// the bytes a blitter writes); `Units` copies per call.
class MemcpyReference {
 public:
  static constexpr int kBatch = 8;
  explicit MemcpyReference(size_t bytes) : from_(bytes, 1), to_(bytes, 0) {}
  void operator()() {
    for (int i = 0; i < kBatch; ++i) {
      memcpy(to_.data(), from_.data(), from_.size());
      benchmark::DoNotOptimize(to_.data());
      benchmark::ClobberMemory();
    }
  }
  static constexpr int Units() { return kBatch; }

 private:
  PageBuffer<uint8_t> from_, to_;
};

// The pixel runs of a frame, as offsets into a buffer of 16-bit pixels, and
// their replay as copies from one buffer of the frame's size into another.
class RunCensus {
 public:
  explicit RunCensus(size_t pixels = 0) : from_(pixels, 1), to_(pixels, 0) {}
  void Resize(size_t pixels) {
    from_.Assign(pixels, 1);
    to_.Assign(pixels, 0);
  }
  // Starts the census of another frame. A census of several frames (a
  // walk's steps back and forth, a crowd's round of actions) replays them in
  // turn, one a call, as the frames themselves take turns.
  void NextFrame() { frames_.emplace_back(); }
  void Add(size_t offset, size_t count) {
    if (frames_.empty()) NextFrame();
    frames_.back().push_back(Run{uint32_t(offset), uint32_t(count)});
    ++runs_;
    pixels_ += count;
  }
  // Every horizontal run of pixels of `written` (a mask over the rectangle
  // [left, right) x [top, bottom) of a frame of `pitch` pixels) that is set.
  template <class Written>
  void AddRuns(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t pitch, Written written) {
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right;) {
        if (!written(x, y)) {
          ++x;
          continue;
        }
        const int32_t start = x;
        while (x < right && written(x, y)) ++x;
        Add(size_t(y) * size_t(pitch) + size_t(start), size_t(x - start));
      }
  }
  void operator()() {
    if (frames_.empty()) return;
    const std::vector<Run>& runs = frames_[next_];
    next_ = (next_ + 1) % frames_.size();
    for (const Run& r : runs) memcpy(to_.data() + r.offset, from_.data() + r.offset, size_t(r.count) * 2);
    benchmark::DoNotOptimize(to_.data());
    benchmark::ClobberMemory();
  }
  // Per frame, over the frames of the census.
  double Runs() const { return frames_.empty() ? 0 : double(runs_) / double(frames_.size()); }
  double Pixels() const { return frames_.empty() ? 0 : double(pixels_) / double(frames_.size()); }

 private:
  struct Run {
    uint32_t offset, count;
  };
  PageBuffer<uint16_t> from_, to_;
  std::vector<std::vector<Run>> frames_;
  size_t next_ = 0;
  size_t runs_ = 0;
  size_t pixels_ = 0;
};

// A denominator: a call and how many units of the reference one call does;
// or, with `timed`, a call that times its own unit and gives the time (a
// reference that passes over the start of its batch).
struct Reference {
  std::function<void()> run;
  int units = 1;
  std::function<double()> timed = nullptr;
};

// Times the work every iteration and, after every other one, one reference
// in its own window (the references in turn, so that they see the same
// conditions, and each right after the work as the work follows the work:
// a reference timed right after another one's batch would start in the
// cache that batch left); `Ratio(i)` is the median work time over the
// median time of one unit of reference i.
class Interleaved {
 public:
  template <class Work>
  Interleaved(benchmark::State& state, Work work, std::vector<Reference> references)
      : references_(std::move(references)), referenceNs_(references_.size()) {
    size_t n = 0;
    for (auto _ : state) {
      work_.push_back(Time(work));
      if (n++ % 2 == 0 && !references_.empty()) {
        const size_t i = (n / 2) % references_.size();
        const Reference& r = references_[i];
        referenceNs_[i].push_back(r.timed ? r.timed() : Time(r.run) / r.units);
      }
    }
  }
  template <class Work, class Ref>
  Interleaved(benchmark::State& state, Work work, Ref reference)
      : Interleaved(state, work, std::vector<Reference>{Reference{reference, 1}}) {}
  double WorkNs() { return Median(work_); }
  double ReferenceNs(size_t i = 0) { return Median(referenceNs_[i]); }
  double Ratio(size_t i = 0) { return WorkNs() / ReferenceNs(i); }

  template <class F>
  static double Time(F&& f) {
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
  std::vector<Reference> references_;
  std::vector<double> work_;
  std::vector<std::vector<double>> referenceNs_;
};

// The hot memcpy of `bytes` as a reference.
inline Reference HotMemcpy(MemcpyReference& copy) { return Reference{std::ref(copy), MemcpyReference::Units()}; }

// The kit's Unicode fonts in a folder of its own (removed at exit), found
// through the settings store as the installation, on the headless backend.
inline void StartKitFonts(const std::string& name) {
  namespace fs = std::filesystem;
  static const std::string root =
      (fs::temp_directory_path() / ("ko-" + name + "-" + std::to_string(getpid()))).string();
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(root, ec);
  });
  fs::create_directories(root + "/install");
  fs::create_directories(root + "/run");
  plat::SetRuntimeFolder(root + "/run");
  plat::SetRegistryFile(root + "/registry");
  plat::Init(plat::Backend::Headless);
  plat::RegistrySetString(kProductKey, "ExePath", root + "/install/client.exe");
  datakit::WriteUniFonts(root + "/install", 1);
  KOReport::start();
  if (!FileManager::isStarted()) FileManager::startup();
}

}  // namespace bench
