// Presenting a 640 x 480 frame in which only a few small things moved (the
// rain's 70 drops, or 2 of them: each drop's old and new place an area):
// given with the areas it changed in, against the same frame compared with
// the one shown whole, in windows interleaved in the same run. "vs_whole"
// is the present with its areas over the whole comparison; "areas" the
// changed areas a frame.
//
// On a display (under xvfb-run, for instance), the same presents under SDL
// in a window: a frame changed whole, as a walking step changes it, one
// figure stepping on (71 x 58 pixels) and the rain's drops; then the same
// full screen, the frame scaled to the display (run under xvfb-run -s
// '-screen 0 1920x1080x24', and 3840x2160x24). Both against the hot copy of
// the bytes the display shows (its pixels at 4 bytes, "vs_memcpy"), and a
// full screen's present against the same change's in the window
// ("vs_window", the window's case running just before it). The two share
// their reference so that their presents meet the same cache: the copy of a
// 3840x2160 display's 33 MB, timed between presents, leaves the present
// that follows it nothing in the cache, where the copy of a window's 0.6 MB
// left the window's present its lines; the full screen then read as four
// times the window for the cache alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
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
  // Drops of `width` x `height` pixels (one drop that size stands for a
  // figure walking).
  explicit Rain(int drops, int width = kDropSize, int height = kDropSize)
      : frame_(size_t(kW) * kH, 0x0421), width_(width), height_(height) {
    for (int i = 0; i < drops; ++i) drops_.push_back(Drop{(i * 97) % (kW - width_), (i * 53) % (kH - height_)});
  }
  void Step() {
    areas_.clear();
    for (Drop& d : drops_) {
      Paint(d, 0x0421);
      areas_.push_back(plat::PresentRect{d.x, d.y, width_, height_});
      d.x = (d.x + kW - 3) % (kW - width_);
      d.y = (d.y + 5) % (kH - height_);
      Paint(d, 0x7FFF);
      areas_.push_back(plat::PresentRect{d.x, d.y, width_, height_});
    }
  }
  const uint16_t* Pixels() const { return frame_.data(); }
  const std::vector<plat::PresentRect>& Areas() const { return areas_; }

 private:
  struct Drop {
    int x, y;
  };
  void Paint(const Drop& d, uint16_t colour) {
    for (int y = d.y; y < d.y + height_; ++y)
      for (int x = d.x; x < d.x + width_; ++x) frame_[size_t(y) * kW + size_t(x)] = colour;
  }
  std::vector<uint16_t> frame_;
  int width_, height_;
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

// What changes from one present to the next on the display.
enum class Change { WholeFrame, Figure, Rain };
constexpr int kFigureWidth = 71, kFigureHeight = 58;
constexpr int kRainDrops = 70;

// {Change, full screen}
void BM_PresentOnDisplay(benchmark::State& state) {
  const char* display = getenv("DISPLAY");
  if (!display || !*display || !plat::Init(plat::Backend::Sdl)) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const auto change = Change(state.range(0));
  const bool fullScreen = state.range(1) != 0;
  plat::WindowDesc desc;
  desc.title = "present";
  desc.width = kW;
  desc.height = kH;
  desc.fullScreen = fullScreen;
  if (!plat::CreateMainWindow(desc)) {
    state.SkipWithError("the window cannot be made");
    plat::Init(plat::Backend::Headless);
    return;
  }
  Rain rain = change == Change::Figure ? Rain(1, kFigureWidth, kFigureHeight)
                                       : Rain(change == Change::Rain ? kRainDrops : 0);
  // Two frames that differ in every pixel, shown in turn.
  std::vector<uint16_t> frames[2] = {std::vector<uint16_t>(size_t(kW) * kH), std::vector<uint16_t>(size_t(kW) * kH)};
  for (size_t i = 0; i < frames[0].size(); ++i) {
    frames[0][i] = uint16_t(i & 0x7FFF);
    frames[1][i] = uint16_t(~i & 0x7FFF);
  }
  const std::vector<plat::PresentRect> whole{plat::PresentRect{0, 0, kW, kH}};
  plat::PresentFrame(frames[1].data(), kW, kH, kW, plat::PixelFormat::RGB555);
  size_t shown = 0;
  const plat::DesktopInfo desktop = plat::Desktop();
  bench::MemcpyReference copy(size_t(desktop.width) * size_t(desktop.height) * 4);
  bench::Interleaved run(
      state,
      [&] {
        if (change != Change::WholeFrame) {
          rain.Step();
          plat::PresentRing(rain.Pixels(), kW, kH, 0, plat::PixelFormat::RGB555, &rain.Areas());
        } else {
          plat::PresentRing(frames[shown++ % 2].data(), kW, kH, 0, plat::PixelFormat::RGB555, &whole);
        }
      },
      {bench::HotMemcpy(copy)});
  state.counters["vs_memcpy"] = run.Ratio(0);
  state.counters["present_us"] = run.WorkNs() / 1000;
  state.counters["memcpy_us"] = run.ReferenceNs(0) / 1000;
  // The window's present of each change, for the full screen's after it.
  static double windowNs[3] = {};
  if (!fullScreen) windowNs[int(change)] = run.WorkNs();
  else if (windowNs[int(change)] > 0) state.counters["vs_window"] = run.WorkNs() / windowNs[int(change)];
  const char* changes[] = {"whole frame", "one figure", "rain"};
  state.SetLabel(std::string(changes[int(change)]) +
                 (fullScreen ? ", full screen " + std::to_string(desktop.width) + "x" + std::to_string(desktop.height)
                             : ", window"));
  plat::DestroyMainWindow();
  plat::Init(plat::Backend::Headless);
}
BENCHMARK(BM_PresentOnDisplay)
    ->ArgNames({"change", "full_screen"})
    ->ArgsProduct({{int(Change::WholeFrame), int(Change::Figure), int(Change::Rain)}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
