// Presenting a 640 x 480 frame in which only a few small things moved (the
// rain's 70 drops, or 2 of them: each drop's old and new place an area):
// given with the areas it changed in, against the same frame compared with
// the one shown whole, in windows interleaved in the same run. "vs_whole"
// is the present with its areas over the whole comparison; "areas" the
// changed areas a frame.
//
// On a display (under xvfb-run, for instance), the same presents under SDL
// in a window: a frame changed whole, as a walking step changes it, and the
// rain's drops, against the hot copy of the frame's bytes ("vs_memcpy").
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/platform.h"
#include "platform/present_areas.h"

namespace {

constexpr int kW = 640, kH = 480, kDropSize = 8;

// A frame whose drops step on by a few pixels each call, and the areas
// (old and new place) that changed.
class Rain {
 public:
  explicit Rain(int drops) : frame_(size_t(kW) * kH, 0x0421) {
    for (int i = 0; i < drops; ++i) drops_.push_back(Drop{(i * 97) % (kW - kDropSize), (i * 53) % (kH - kDropSize)});
  }
  void Step() {
    areas_.clear();
    for (Drop& d : drops_) {
      Paint(d, 0x0421);
      areas_.push_back(plat::PresentRect{d.x, d.y, kDropSize, kDropSize});
      d.x = (d.x + kW - 3) % (kW - kDropSize);
      d.y = (d.y + 5) % (kH - kDropSize);
      Paint(d, 0x7FFF);
      areas_.push_back(plat::PresentRect{d.x, d.y, kDropSize, kDropSize});
    }
  }
  const uint16_t* Pixels() const { return frame_.data(); }
  const std::vector<plat::PresentRect>& Areas() const { return areas_; }

 private:
  struct Drop {
    int x, y;
  };
  void Paint(const Drop& d, uint16_t colour) {
    for (int y = d.y; y < d.y + kDropSize; ++y)
      for (int x = d.x; x < d.x + kDropSize; ++x) frame_[size_t(y) * kW + size_t(x)] = colour;
  }
  std::vector<uint16_t> frame_;
  std::vector<Drop> drops_;
  std::vector<plat::PresentRect> areas_;
};

void BM_PresentRainFrame(benchmark::State& state) {
  plat::Init(plat::Backend::Headless);
  Rain rain(int(state.range(0)));
  plat::PresentFrame(rain.Pixels(), kW, kH, kW, plat::PixelFormat::RGB555);
  bench::Interleaved run(
      state,
      [&] {
        rain.Step();
        // As the client presents it: from the back buffer's ring, here
        // starting at its first pixel.
        plat::PresentRing(rain.Pixels(), kW, kH, 0, plat::PixelFormat::RGB555, &rain.Areas());
      },
      {bench::Reference{[&] {
        rain.Step();
        plat::PresentFrame(rain.Pixels(), kW, kH, kW, plat::PixelFormat::RGB555);
      }}});
  state.counters["vs_whole"] = run.Ratio(0);
  state.counters["present_us"] = run.WorkNs() / 1000;
  state.counters["areas"] = double(rain.Areas().size());
}

// {drops}
BENCHMARK(BM_PresentRainFrame)->Arg(70)->Arg(2)->Unit(benchmark::kMicrosecond);

// {drops, or 0 for a frame changed whole}
void BM_PresentOnDisplay(benchmark::State& state) {
  const char* display = getenv("DISPLAY");
  if (!display || !*display || !plat::Init(plat::Backend::Sdl)) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  plat::WindowDesc desc;
  desc.title = "present";
  desc.width = kW;
  desc.height = kH;
  if (!plat::CreateMainWindow(desc)) {
    state.SkipWithError("the window cannot be made");
    plat::Init(plat::Backend::Headless);
    return;
  }
  const int drops = int(state.range(0));
  Rain rain(drops);
  // Two frames that differ in every pixel, shown in turn.
  std::vector<uint16_t> frames[2] = {std::vector<uint16_t>(size_t(kW) * kH), std::vector<uint16_t>(size_t(kW) * kH)};
  for (size_t i = 0; i < frames[0].size(); ++i) {
    frames[0][i] = uint16_t(i & 0x7FFF);
    frames[1][i] = uint16_t(~i & 0x7FFF);
  }
  const std::vector<plat::PresentRect> whole{plat::PresentRect{0, 0, kW, kH}};
  plat::PresentFrame(frames[1].data(), kW, kH, kW, plat::PixelFormat::RGB555);
  size_t shown = 0;
  bench::MemcpyReference copy(size_t(kW) * kH * sizeof(uint16_t));
  bench::Interleaved run(
      state,
      [&] {
        if (drops > 0) {
          rain.Step();
          plat::PresentRing(rain.Pixels(), kW, kH, 0, plat::PixelFormat::RGB555, &rain.Areas());
        } else {
          plat::PresentRing(frames[shown++ % 2].data(), kW, kH, 0, plat::PixelFormat::RGB555, &whole);
        }
      },
      {bench::HotMemcpy(copy)});
  state.counters["vs_memcpy"] = run.Ratio(0);
  state.counters["present_us"] = run.WorkNs() / 1000;
  plat::DestroyMainWindow();
  plat::Init(plat::Backend::Headless);
}
BENCHMARK(BM_PresentOnDisplay)->Arg(0)->Arg(70)->Unit(benchmark::kMicrosecond);

}  // namespace
