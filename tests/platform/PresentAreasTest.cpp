// A frame given with the areas it changed in is compared with the one shown
// only over the tiles those areas meet: what changed there is shown, and
// kept as the shown frame, exactly as a comparison of the whole frame would
// find it.
#include <algorithm>
#include <vector>

#include "platform/present_areas.h"
#include "support/TestSupport.h"

namespace {

constexpr int kW = 640, kH = 480;

struct Case {
  const char* name;
  std::vector<plat::PresentRect> areas;
  std::vector<std::pair<int, int>> pixels;   // changed (x, y), all inside the areas
  std::vector<plat::PresentRect> shown;
  // What a window keeping the frame before needs of it: the areas in the
  // tiles that changed, not the whole tiles.
  std::vector<plat::PresentRect> taken;
};

void ExpectRects(const std::vector<plat::PresentRect>& got, const std::vector<plat::PresentRect>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(got[i].x, expected[i].x) << i;
    EXPECT_EQ(got[i].y, expected[i].y) << i;
    EXPECT_EQ(got[i].width, expected[i].width) << i;
    EXPECT_EQ(got[i].height, expected[i].height) << i;
  }
}

TEST(PresentAreas, OnlyTheTilesTheAreasMeetAreComparedAndShown) {
  plat::Init(plat::Backend::Headless);
  std::vector<uint16_t> frame(size_t(kW) * kH, 0x0421);
  plat::PresentFrame(frame.data(), kW, kH, kW, plat::PixelFormat::RGB555);
  const Case cases[] = {
      {"no areas", {}, {}, {}, {}},
      {"an area with nothing changed", {{100, 100, 20, 20}}, {}, {}, {}},
      {"a drop inside one tile", {{70, 40, 4, 6}}, {{72, 43}}, {{64, 32, 64, 32}}, {{70, 40, 4, 6}}},
      // An area over a tile's edge has both tiles compared; only the one
      // that changed is shown.
      {"an area over two tiles", {{120, 10, 20, 10}}, {{130, 12}}, {{128, 0, 64, 32}}, {{128, 10, 12, 10}}},
      {"areas cut at the frame's edges", {{-10, -10, 20, 20}, {630, 470, 40, 40}}, {{0, 0}, {639, 479}},
       {{0, 0, 64, 32}, {576, 448, 64, 32}}, {{0, 0, 10, 10}, {630, 470, 10, 10}}},
      {"two areas in one band", {{10, 200, 8, 8}, {70, 200, 8, 8}}, {{12, 202}, {72, 202}}, {{0, 192, 128, 32}},
       {{10, 200, 8, 8}, {70, 200, 8, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t presents = plat::LastFrame().presents;
    for (auto [x, y] : c.pixels) frame[size_t(y) * kW + size_t(x)] ^= 0x7FFF;
    plat::PresentFrameAreas(frame.data(), kW, kH, kW, plat::PixelFormat::RGB555, c.areas);
    const plat::Frame& f = plat::LastFrame();
    EXPECT_EQ(f.pixels, frame);
    EXPECT_EQ(f.presents, presents + (c.shown.empty() ? 0u : 1u));
    if (c.shown.empty()) continue;
    ExpectRects(f.shown, c.shown);
    ExpectRects(f.taken, c.taken);
  }
  // Another size is shown whole, whatever the areas say, and so is a frame
  // given without areas.
  plat::PresentFrameAreas(frame.data(), 600, 400, kW, plat::PixelFormat::RGB555, {{0, 0, 1, 1}});
  ExpectRects(plat::LastFrame().shown, {{0, 0, 600, 400}});
  EXPECT_TRUE(plat::LastFrame().taken.empty());
  plat::PresentFrameAreas(frame.data(), kW, kH, kW, plat::PixelFormat::RGB555, {{70, 40, 4, 6}});
  frame[0] ^= 0x7FFF;
  plat::PresentFrame(frame.data(), kW, kH, kW, plat::PixelFormat::RGB555);
  ExpectRects(plat::LastFrame().shown, {{0, 0, 64, 32}});
  EXPECT_TRUE(plat::LastFrame().taken.empty());
}

}  // namespace

namespace {

// A frame held in a ring (a wrapped back buffer) is shown as the same frame
// given straight would be: the same pixels kept, the same tiles shown, for
// every start of the ring, a start inside a row and one on a tile's edge.
TEST(PresentAreas, ARingIsShownAsTheFrameItHolds) {
  plat::Init(plat::Backend::Headless);
  constexpr int w = 200, h = 100;
  std::vector<uint16_t> ring(size_t(w) * h);
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = uint16_t(i * 7 % 0x7FFF);
  auto linear = [&](int32_t start) {
    std::vector<uint16_t> frame(ring.size());
    for (size_t i = 0; i < ring.size(); ++i) frame[i] = ring[(size_t(start) + i) % ring.size()];
    return frame;
  };
  for (int32_t start : {0, 1, w - 1, w, 37 * w + 64, int32_t(ring.size()) - 1}) {
    SCOPED_TRACE(start);
    // A frame of another size first: the ring's is then shown whole.
    const std::vector<uint16_t> other(4, 0);
    plat::PresentFrame(other.data(), 2, 2, 2, plat::PixelFormat::RGB555);
    plat::PresentRing(ring.data(), w, h, start, plat::PixelFormat::RGB555, nullptr);
    EXPECT_EQ(plat::LastFrame().pixels, linear(start));
    // Pixels changed in the ring, the first of them where a row of the
    // frame runs over the ring's end.
    const size_t wrapRow = std::min<size_t>((ring.size() - size_t(start)) / w, h - 1);
    const std::vector<std::pair<int, int>> changes = {{w - 1, int(wrapRow)}, {5, 90}, {150, 3}};
    for (auto [x, y] : changes) ring[(size_t(start) + size_t(y) * w + size_t(x)) % ring.size()] ^= 0x7FFF;
    const std::vector<uint16_t> expected = linear(start);
    for (const bool inAreas : {false, true}) {
      SCOPED_TRACE(inAreas);
      // The same frame given straight, as the reference of what is shown.
      plat::PresentFrame(other.data(), 2, 2, 2, plat::PixelFormat::RGB555);
      std::vector<uint16_t> before = expected;
      for (auto [x, y] : changes) before[size_t(y) * w + size_t(x)] ^= 0x7FFF;
      plat::PresentFrame(before.data(), w, h, w, plat::PixelFormat::RGB555);
      std::vector<plat::PresentRect> areas;
      for (auto [x, y] : changes) areas.push_back(plat::PresentRect{x, y, 1, 1});
      plat::PresentFrame(expected.data(), w, h, w, plat::PixelFormat::RGB555);
      const std::vector<plat::PresentRect> straightShown = plat::LastFrame().shown;
      plat::PresentFrame(before.data(), w, h, w, plat::PixelFormat::RGB555);
      plat::PresentRing(ring.data(), w, h, start, plat::PixelFormat::RGB555, inAreas ? &areas : nullptr);
      const plat::Frame& f = plat::LastFrame();
      EXPECT_EQ(f.pixels, expected);
      ASSERT_EQ(f.shown.size(), straightShown.size());
      for (size_t i = 0; i < straightShown.size(); ++i) {
        EXPECT_EQ(f.shown[i].x, straightShown[i].x) << i;
        EXPECT_EQ(f.shown[i].y, straightShown[i].y) << i;
        EXPECT_EQ(f.shown[i].width, straightShown[i].width) << i;
        EXPECT_EQ(f.shown[i].height, straightShown[i].height) << i;
      }
    }
    for (auto [x, y] : changes) ring[(size_t(start) + size_t(y) * w + size_t(x)) % ring.size()] ^= 0x7FFF;
  }
}

}  // namespace
