// A frame given with the areas it changed in is compared with the one shown
// only over the tiles those areas meet: what changed there is shown, and
// kept as the shown frame, exactly as a comparison of the whole frame would
// find it.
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
};

TEST(PresentAreas, OnlyTheTilesTheAreasMeetAreComparedAndShown) {
  plat::Init(plat::Backend::Headless);
  std::vector<uint16_t> frame(size_t(kW) * kH, 0x0421);
  plat::PresentFrame(frame.data(), kW, kH, kW, plat::PixelFormat::RGB555);
  const Case cases[] = {
      {"no areas", {}, {}, {}},
      {"an area with nothing changed", {{100, 100, 20, 20}}, {}, {}},
      {"a drop inside one tile", {{70, 40, 4, 6}}, {{72, 43}}, {{64, 32, 64, 32}}},
      // An area over a tile's edge has both tiles compared; only the one
      // that changed is shown.
      {"an area over two tiles", {{120, 10, 20, 10}}, {{130, 12}}, {{128, 0, 64, 32}}},
      {"areas cut at the frame's edges", {{-10, -10, 20, 20}, {630, 470, 40, 40}}, {{0, 0}, {639, 479}},
       {{0, 0, 64, 32}, {576, 448, 64, 32}}},
      {"two areas in one band", {{10, 200, 8, 8}, {70, 200, 8, 8}}, {{12, 202}, {72, 202}}, {{0, 192, 128, 32}}},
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
    ASSERT_EQ(f.shown.size(), c.shown.size());
    for (size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(f.shown[i].x, c.shown[i].x) << i;
      EXPECT_EQ(f.shown[i].y, c.shown[i].y) << i;
      EXPECT_EQ(f.shown[i].width, c.shown[i].width) << i;
      EXPECT_EQ(f.shown[i].height, c.shown[i].height) << i;
    }
  }
  // Another size is shown whole, whatever the areas say.
  plat::PresentFrameAreas(frame.data(), 600, 400, kW, plat::PixelFormat::RGB555, {{0, 0, 1, 1}});
  ASSERT_EQ(plat::LastFrame().shown.size(), 1u);
  EXPECT_EQ(plat::LastFrame().shown[0].width, 600);
  EXPECT_EQ(plat::LastFrame().shown[0].height, 400);
}

}  // namespace
