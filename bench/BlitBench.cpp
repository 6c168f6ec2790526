// The blitters over a 640 x 480 screen: a screen of skip/draw sprites drawn
// clipped, a screen of animation frames and a screen of glyphs, each timed
// in windows interleaved with a memcpy of the same number of pixel bytes
// (a hot batch, timed per copy).
// The counter "vs_memcpy" is the blitter's median time over memcpy's. The sprite
// screen is also drawn, in the same run and interleaved with ours, by SDL2's
// run-length colour-key blit of the same sprites onto a 555 surface:
// "vs_sdl_rle" is our screen's time over SDL2's (medians of both).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/Presentation.h"
#include "bench/BenchSupport.h"
#include "data/FontManager.h"
#include "render/AnimFrame.h"
#include "render/DrawManager.h"
#include "render/SkipDraw.h"
#include "render/Spans.h"
#include "tools/datakit/ArtWriter.h"
#include "tools/datakit/FontWriter.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

// Times `draw` against a memcpy of the bytes it writes, in windows
// interleaved in the same run: "vs_memcpy" is the ratio of the medians.
template <class Draw>
void Ratio(benchmark::State& state, size_t bytesPerIteration, Draw draw) {
  bench::MemcpyReference copy(bytesPerIteration);
  bench::Interleaved run(state, draw, {bench::HotMemcpy(copy)});
  state.counters["vs_memcpy"] = run.Ratio();
  state.SetBytesProcessed(int64_t(double(state.iterations()) * double(bytesPerIteration)));
}

// The sprites as SDL2 surfaces: the same pixels, 0 as the colour key,
// run-length encoded by SDL at the first blit.
struct SdlSprites {
  std::vector<SDL_Surface*> sprites;
  SDL_Surface* screen = nullptr;
  explicit SdlSprites(const std::vector<datakit::KitPicture>& pictures) {
    for (const datakit::KitPicture& p : pictures) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 16, SDL_PIXELFORMAT_RGB555);
      for (int y = 0; y < p.height; ++y)
        memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, p.pixels.data() + size_t(y) * size_t(p.width),
               size_t(p.width) * 2);
      SDL_SetColorKey(s, SDL_TRUE, 0);
      SDL_SetSurfaceRLE(s, 1);
      sprites.push_back(s);
    }
    screen = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 16, SDL_PIXELFORMAT_RGB555);
  }
  ~SdlSprites() {
    for (SDL_Surface* s : sprites) SDL_FreeSurface(s);
    SDL_FreeSurface(screen);
  }
};

void BM_SkipDrawScreen(benchmark::State& state) {
  std::vector<datakit::KitPicture> pictures;
  std::vector<std::string> items;
  for (int g = 0; g < 16; ++g) {
    pictures.push_back(datakit::KitStaticPicture(1, g));
    items.push_back(datakit::EncodeSkipDraw(pictures.back()));
  }
  std::vector<SkipImage> images;
  for (const std::string& item : items) images.emplace_back(reinterpret_cast<const uint8_t*>(item.data()), item.size());
  SdlSprites sdl(pictures);
  std::vector<uint16_t> screen(size_t(kWidth) * kHeight);
  SetDrawTarget(screen.data(), kWidth);
  const ScreenRect clip{0, 0, kWidth, kHeight};
  size_t bytes = 0;
  int64_t drawn = 0;
  for (int y = -20, n = 0; y < kHeight; y += 30)
    for (int x = -20; x < kWidth; x += 24, ++n) {
      const SkipImage& image = images[size_t(n) % images.size()];
      bytes += size_t(image.width) * size_t(image.height) * 2;
      ++drawn;
    }
  auto ours = [&] {
    int n = 0;
    for (int y = -20; y < kHeight; y += 30)
      for (int x = -20; x < kWidth; x += 24, ++n) DrawSkipImageClipped(SpanCopy, images[size_t(n) % images.size()], clip, x, y);
    benchmark::DoNotOptimize(screen.data());
  };
  auto theirs = [&] {
    int n = 0;
    for (int y = -20; y < kHeight; y += 30)
      for (int x = -20; x < kWidth; x += 24, ++n) {
        SDL_Rect at{x, y, 0, 0};
        SDL_BlitSurface(sdl.sprites[size_t(n) % sdl.sprites.size()], nullptr, sdl.screen, &at);
      }
    benchmark::DoNotOptimize(sdl.screen->pixels);
  };
  theirs();   // SDL encodes the runs at the first blit
  bench::MemcpyReference copy(bytes);
  std::vector<double> oursNs, theirsNs, copyNs;
  int n = 0;
  for (auto _ : state) {
    oursNs.push_back(bench::Interleaved::Time(ours));
    if (n++ % 2 == 0) {
      theirsNs.push_back(bench::Interleaved::Time(theirs));
      copyNs.push_back(bench::Interleaved::Time(std::ref(copy)) / bench::MemcpyReference::Units());
    }
  }
  const double o = bench::Interleaved::Median(oursNs);
  state.counters["vs_sdl_rle"] = o / bench::Interleaved::Median(theirsNs);
  state.counters["vs_memcpy"] = o / bench::Interleaved::Median(copyNs);
  state.counters["sprites"] = double(drawn);
  state.SetBytesProcessed(int64_t(double(state.iterations()) * double(bytes)));
  SetDrawTarget(nullptr, 0);
}
BENCHMARK(BM_SkipDrawScreen);

void BM_AnimFrameScreen(benchmark::State& state) {
  const std::string item = datakit::BuildAnimItem(1, 6, 0);
  AnimGroup group;
  group.Read(reinterpret_cast<const uint8_t*>(item.data()), item.size());
  AnimFrame frame;
  group.Frame(0, &frame);
  std::vector<uint16_t> screen(size_t(kWidth) * kHeight);
  g_Screen.gameAreaWidth = kWidth;
  g_DrawingBase = screen.data();
  const ScreenRect clip{0, 0, kWidth, kHeight};
  size_t bytes = 0;
  for (int y = 40; y < kHeight + 40; y += 40)
    for (int x = 10; x < kWidth; x += 30) bytes += size_t(frame.width) * size_t(frame.height) * 2;
  Ratio(state, bytes, [&] {
    for (int y = 40; y < kHeight + 40; y += 40)
      for (int x = 10; x < kWidth; x += 30) DrawAnimFrame((x / 30) & 1, 0, x, y, clip, group.palette, frame);
    benchmark::DoNotOptimize(screen.data());
  });
  g_DrawingBase = nullptr;
}
BENCHMARK(BM_AnimFrameScreen);

void BM_GlyphScreen(benchmark::State& state) {
  const std::string fonts = datakit::BuildFonts(1);
  FontManager::LoadFontsFrom(reinterpret_cast<const uint8_t*>(fonts.data()), fonts.size());
  std::vector<uint16_t> screen(size_t(kWidth) * kHeight);
  const ScreenRect clip{0, 0, kWidth, kHeight};
  const char* line = "The quick brown fox jumps over the lazy dog, again and again and again and again.";
  int32_t w = 0, h = 0, b = 0;
  FontManager::CalcInfo(0, line, &w, &h, &b);
  const int lines = kHeight / (h + 2);
  const size_t bytes = size_t(std::min(w, kWidth)) * size_t(h) * 2 * size_t(lines);
  Ratio(state, bytes, [&] {
    for (int i = 0; i < lines; ++i)
      FontManager::Drawstring(0, i * (h + 2) + b, 0, 0, line, screen.data(), kWidth, clip);
    benchmark::DoNotOptimize(screen.data());
  });
  FontManager::ResetForTests();
}
BENCHMARK(BM_GlyphScreen);

// Overhead texts that overlap, blended half and half over a screen: rows of
// 200 pixels of a text (a third of them 0, left as they are), in 555 and in
// 565, against the memcpy of the bytes the rows cover.
void BM_CoveredTextScreen(benchmark::State& state) {
  const SpanRoutine blend = state.range(0) ? SpanHalfBlend565 : SpanBlend50;
  constexpr int32_t kRow = 200;
  std::vector<uint16_t> screen(size_t(kWidth) * kHeight, 0x1234), text(size_t(kRow) * kHeight);
  for (size_t i = 0; i < text.size(); ++i) text[i] = i % 3 == 0 ? 0 : uint16_t(0x7FFF - i % 977);
  Ratio(state, size_t(kRow) * kHeight * 2 * 3, [&] {
    for (int32_t x = 0; x + kRow <= kWidth; x += kRow)
      for (int32_t y = 0; y < kHeight; ++y)
        blend(screen.data() + size_t(y) * kWidth + size_t(x), text.data() + size_t(y) * kRow, kRow);
    benchmark::DoNotOptimize(screen.data());
  });
}
BENCHMARK(BM_CoveredTextScreen)->Arg(0)->Arg(1);

}  // namespace
