// The lighting pass: ambient darkness, the light shapes of the kit drawn in
// the world, occlusion, coloured light, the 565 back buffer and the checks
// on the light files' records.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "data/DataTestSupport.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "render/Lights.h"
#include "render/RunCopy.h"
#include "render/Spans.h"
#include "src/ByteReader.h"
#include "support/TestSupport.h"
#include "tests/render/WorldPictureSupport.h"
#include "tools/datakit/DemoInstallation.h"
#include "tools/datakit/LightWriter.h"
#include "tools/datakit/WorldKit.h"
#include "tools/datakit/WorldPicture.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/ObjectPools.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

namespace {

constexpr int32_t kW = 640, kH = 480;
// Centred a little below the kit's candle, so that its light is on screen.
const datakit::WorldScene kCandleScene{"candle", datakit::kKitCandleX + 1, datakit::kKitCandleY + 2, 0, 1, false};

struct LightState {
  int32_t global = 0;
  bool darkNights = false;
  bool coloured = false;
  bool use565 = false;
};

class LightTest : public picturetest::PictureSuite<true> {
 protected:
  void TearDown() override { Set(LightState{}); }

  static void Set(const LightState& s) {
    WorldLists::globalLightLevel = s.global;
    g_Config.darkNights = s.darkNights;
    g_Config.coloredLighting = s.coloured;
    g_Config.use565 = s.use565;
  }
  static datakit::WorldPicture Draw(const datakit::WorldScene& scene, const LightState& s) {
    Set(s);
    return datakit::DrawWorldPicture(scene, kW, kH);
  }
  // The candle placed from the map's statics.
  static CObj* Candle() {
    for (CObj* o = WorldLists::lights.head; o; o = o->lightNext)
      if (o->graphic == datakit::kKitCandle) return o;
    return nullptr;
  }
  static uint16_t At(const datakit::WorldPicture& p, int32_t x, int32_t y) { return p.pixels[size_t(y) * kW + x]; }
};

// Puts back the choice of wide moves when a test that tries both ends.
struct WideMovesKept {
  bool wide = WideMovesChoice();
  ~WideMovesKept() { WideMovesChoice() = wide; }
};

TEST_F(LightTest, DaylightKeepsEveryPixelAndFullDarknessLeavesAThirtySecond) {
  const datakit::WorldPicture day = Draw(datakit::kWorldScenes[0], {});
  for (bool coloured : {false, true}) {
    // A and P equal: D = 0.
    Draw(datakit::kWorldScenes[0], {12, false, coloured, false});
    WorldLists::player->personalLight = 12;
    EXPECT_EQ(datakit::RedrawWorldPicture(kW, kH).pixels, day.pixels) << coloured;
    WorldLists::player->personalLight = 0;
    // D = 40 is held at 31: every channel v becomes v / 32.
    const datakit::WorldPicture night = Draw(datakit::kWorldScenes[0], {40, false, coloured, false});
    for (size_t i = 0; i < day.pixels.size(); ++i) ASSERT_EQ(night.pixels[i], 0) << i << " coloured " << coloured;
  }
}

TEST_F(LightTest, MidLevelsDarkenEachChannelThroughTheLevelTable) {
  const datakit::WorldPicture day = Draw(datakit::kWorldScenes[0], {});
  for (bool coloured : {false, true}) {
    const datakit::WorldPicture dusk = Draw(datakit::kWorldScenes[0], {10, false, coloured, false});
    // The town scene has no light on screen.
    for (size_t i = 0; i < day.pixels.size(); i += 97) {
      const uint16_t p = day.pixels[i];
      const uint16_t expected =
          uint16_t((LevelTable[10][RedOf(p)] << 10) | (LevelTable[10][GreenOf(p)] << 5) | LevelTable[10][BlueOf(p)]);
      ASSERT_EQ(dusk.pixels[i], expected) << i;
    }
  }
}

TEST_F(LightTest, EveryAmbientLevelDarkensEveryPixelThroughTheLevelTable) {
  // The town scene has no light on screen: every pixel at every level, in
  // both formats of the back buffer.
  const datakit::WorldPicture day = Draw(datakit::kWorldScenes[0], {});
  for (bool use565 : {false, true})
    for (int32_t level = 1; level <= kMaxLightLevel; ++level) {
      Set({level, false, level % 2 == 0, use565});
      const datakit::WorldPicture dusk = datakit::RedrawWorldPicture(kW, kH);
      std::vector<uint16_t> expected(day.pixels.size());
      for (size_t i = 0; i < expected.size(); ++i) {
        const uint16_t p = day.pixels[i];
        expected[i] = uint16_t((LevelTable[level][RedOf(p)] << 10) | (LevelTable[level][GreenOf(p)] << 5) |
                               LevelTable[level][BlueOf(p)]);
      }
      if (use565) Convert555To565(expected.data(), expected.data(), int(expected.size()));
      ASSERT_EQ(dusk.pixels, expected) << "level " << level << " 565 " << use565;
    }
}

TEST_F(LightTest, AmbientLevelFollowsDarkNightsPersonalLightAndGhosts) {
  struct Case {
    int32_t global, personal;
    bool darkNights;
    int32_t coloured, mono;
  };
  const Case cases[] = {
      {0, 0, false, 0, 0},     {12, 0, false, 12, 12},  {12, 0, true, 30, 12},  {13, 0, true, 30, 24},
      {13, 10, true, 3, 3},    {20, 5, false, 15, 15},  {5, 9, false, 0, 0},    {31, 0, true, 30, 24},
      {12, 7, true, 5, 5},     {40, 0, false, 31, 31},
  };
  Draw(kCandleScene, {});
  CPlayerMobile* player = WorldLists::player;
  ASSERT_NE(player, nullptr);
  for (const Case& c : cases) {
    WorldLists::globalLightLevel = c.global;
    player->personalLight = c.personal;
    g_Config.darkNights = c.darkNights;
    EXPECT_EQ(AmbientLightLevel(true), c.coloured) << c.global << "/" << c.personal << "/" << c.darkNights;
    EXPECT_EQ(AmbientLightLevel(false), c.mono) << c.global << "/" << c.personal << "/" << c.darkNights;
  }
  // A ghost sees the world in daylight.
  WorldLists::globalLightLevel = 25;
  player->personalLight = 0;
  player->dead = 1;
  EXPECT_EQ(AmbientLightLevel(true), 0);
  EXPECT_EQ(AmbientLightLevel(false), 0);
  player->dead = 0;
}

TEST_F(LightTest, TheCandleLightsItsShapeAtNight) {
  // The darkening in wide moves where the processor has them, and without.
  const WideMovesKept kept;
  for (const bool wideMoves : {kept.wide, false}) {
    WideMovesChoice() = wideMoves;
    for (bool coloured : {false, true}) {
      const datakit::WorldPicture night = Draw(kCandleScene, {31, false, coloured, false});
      CObj* candle = Candle();
      ASSERT_NE(candle, nullptr);
      const datakit::KitLight& shape = datakit::kKitLights[1];
      const ScreenRect r = LightRectOf(candle, shape.width, shape.height);
      ASSERT_GE(r.left, 0);
      ASSERT_LE(r.bottom, kH);
      const datakit::WorldPicture day = Draw(kCandleScene, {0, false, coloured, false});
      size_t lit = 0;
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
          const uint16_t p = At(night, x, y);
          const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          if (!inside) {
            ASSERT_EQ(p, 0) << x << "," << y;
            continue;
          }
          const uint32_t v = datakit::KitLightIntensity(shape, x - r.left, y - r.top);
          const uint16_t d = At(day, x, y);
          // Mono: one level, 31 - v. The candle's code 30 lowers red by curve
          // A, green by half of it, and leaves blue dark.
          const uint32_t red = coloured ? 31u - kLightCurveA[v] : 31u - v;
          const uint32_t green = coloured ? 31u - kLightCurveA[v] / 2 : 31u - v;
          const uint32_t blue = coloured ? 31u : 31u - v;
          const uint16_t expected = uint16_t((LevelTable[red][RedOf(d)] << 10) | (LevelTable[green][GreenOf(d)] << 5) |
                                             LevelTable[blue][BlueOf(d)]);
          ASSERT_EQ(p, expected) << x << "," << y << " coloured " << coloured;
          lit += p != 0;
        }
      EXPECT_GT(lit, 200u) << coloured;
    }
  }
}

TEST_F(LightTest, CandlesStackedInOnePlaceLowerTheLevelsOnceEach) {
  // Two and three candles on the candle's spot, among lone ones elsewhere:
  // each lowers the levels by its amounts, never below 0.
  for (bool coloured : {false, true})
    for (int32_t stacked : {2, 3}) {
      Draw(kCandleScene, {31, false, coloured, false});
      CObj* candle = Candle();
      ASSERT_NE(candle, nullptr);
      for (int32_t i = 1; i < stacked; ++i) {
        CObj* more = NewStaticObj(datakit::kKitCandle);
        ASSERT_NE(more, nullptr);
        more->PlaceAt(candle->x, candle->y, candle->z);
      }
      const datakit::KitLight& shape = datakit::kKitLights[1];
      const ScreenRect r = LightRectOf(candle, shape.width, shape.height);
      // A lone candle far enough away that its light does not reach the stack.
      CObj* lone = NewStaticObj(datakit::kKitCandle);
      ASSERT_NE(lone, nullptr);
      lone->PlaceAt(int16_t(candle->x - 4), int16_t(candle->y + 4), candle->z);
      const ScreenRect loneRect = LightRectOf(lone, shape.width, shape.height);
      ASSERT_FALSE(RectsIntersect(r, loneRect));
      const datakit::WorldPicture night = datakit::RedrawWorldPicture(kW, kH);
      Set({0, false, coloured, false});
      const datakit::WorldPicture day = datakit::RedrawWorldPicture(kW, kH);
      auto level = [](uint32_t amount, int32_t times) { return uint32_t(std::max<int32_t>(0, 31 - times * int32_t(amount))); };
      size_t lit = 0;
      for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, kH); ++y)
        for (int32_t x = std::max(r.left, 0); x < std::min(r.right, kW); ++x) {
          const uint32_t v = datakit::KitLightIntensity(shape, x - r.left, y - r.top);
          const uint16_t d = At(day, x, y);
          const uint32_t red = level(coloured ? kLightCurveA[v] : v, stacked);
          const uint32_t green = level(coloured ? kLightCurveA[v] / 2 : v, stacked);
          const uint32_t blue = coloured ? 31u : level(v, stacked);
          const uint16_t expected = uint16_t((LevelTable[red][RedOf(d)] << 10) |
                                             (LevelTable[green][GreenOf(d)] << 5) | LevelTable[blue][BlueOf(d)]);
          ASSERT_EQ(At(night, x, y), expected) << x << "," << y << " coloured " << coloured << " x" << stacked;
          lit += At(night, x, y) != 0;
        }
      EXPECT_GT(lit, 200u);
      // The lone candle lights as one.
      const int32_t cx = (loneRect.left + loneRect.right) / 2, cy = (loneRect.top + loneRect.bottom) / 2;
      if (cx >= 0 && cx < kW && cy >= 0 && cy < kH) {
        const uint32_t v = datakit::KitLightIntensity(shape, cx - loneRect.left, cy - loneRect.top);
        const uint16_t d = At(day, cx, cy);
        const uint32_t red = level(coloured ? kLightCurveA[v] : v, 1);
        EXPECT_EQ(RedOf(At(night, cx, cy)), LevelTable[red][RedOf(d)]);
      }
    }
}

TEST_F(LightTest, AWallRightBehindTheHolderBlocksTheWholeLight) {
  Draw(kCandleScene, {31, false, false, false});
  CObj* candle = Candle();
  ASSERT_NE(candle, nullptr);
  // A wall one cell down-right of the candle, more than 4 above it.
  CObj* wall = NewStaticObj(datakit::kKitWall);
  ASSERT_NE(wall, nullptr);
  wall->PlaceAt(int16_t(candle->x + 1), int16_t(candle->y + 1), int16_t(candle->z + 5));
  const datakit::WorldPicture blocked = datakit::RedrawWorldPicture(kW, kH);
  for (uint16_t p : blocked.pixels) ASSERT_EQ(p, 0);
  // At z + 4 it no longer blocks.
  wall->MoveTo(int16_t(candle->x + 1), int16_t(candle->y + 1), int16_t(candle->z + 4));
  const datakit::WorldPicture open = datakit::RedrawWorldPicture(kW, kH);
  size_t lit = 0;
  for (uint16_t p : open.pixels) lit += p != 0;
  EXPECT_GT(lit, 200u);
}

TEST_F(LightTest, AFrameOfManyRectanglesLightsAsAWholeRedrawDoes) {
  // The candle's light cut by a grid of 5 x 5 small rectangles (fewer and
  // smaller than what makes a frame be drawn whole), each lit on its own
  // from the lights gathered once for the frame; what lies between them is
  // not touched.
  constexpr uint16_t kUntouched = 0x1234;
  constexpr int32_t kCellW = kW / 5, kCellH = kH / 5;
  auto inside = [](int32_t x, int32_t y) {
    const int32_t cx = x % kCellW, cy = y % kCellH;
    return x < 5 * kCellW && y < 5 * kCellH && cx >= 10 && cx < 50 && cy >= 8 && cy < 38;
  };
  for (const LightState s : {LightState{20, false, false}, LightState{20, false, true}, LightState{31, true, true}}) {
    const datakit::WorldPicture whole = Draw(kCandleScene, s);
    uint16_t* buffer = BackBufferPixels();
    std::fill(buffer, buffer + size_t(kW) * kH, kUntouched);
    for (int32_t gy = 0; gy < 5; ++gy)
      for (int32_t gx = 0; gx < 5; ++gx) {
        const ScreenRect r{gx * kCellW + 10, gy * kCellH + 8, gx * kCellW + 50, gy * kCellH + 38};
        DirtyRect(r);
      }
    ASSERT_EQ(DrawManager::DirtyRectCount(), 25);
    DrawManager::RedrawDirtyRects();
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x)
        ASSERT_EQ(buffer[DrawManager::RingIndex(x, y)], inside(x, y) ? At(whole, x, y) : kUntouched)
            << x << "," << y << " level " << s.global << " coloured " << s.coloured;
  }
}

TEST_F(LightTest, RectanglesOfEveryWidthLightAsAWholeRedrawDoes) {
  // Rectangles 1 to 24 pixels wide across the candle's light, each lit on
  // its own: a row of a block is darkened in pieces of 16 and 8 pixels and
  // then pixel by pixel, which every width here mixes differently (a
  // walking step's upright strip is 8 wide).
  constexpr uint16_t kUntouched = 0x1234;
  auto rectOf = [](int32_t k) {
    const int32_t left = 8 + k * 26;
    return ScreenRect{left, 150 + 3 * k, left + k + 1, 330 - 2 * k};
  };
  for (const LightState s : {LightState{20, false, false}, LightState{20, false, true}, LightState{20, false, false, true}}) {
    const datakit::WorldPicture whole = Draw(kCandleScene, s);
    uint16_t* buffer = BackBufferPixels();
    std::fill(buffer, buffer + size_t(kW) * kH, kUntouched);
    for (int32_t k = 0; k < 24; ++k) DirtyRect(rectOf(k));
    ASSERT_EQ(DrawManager::DirtyRectCount(), 24);
    DrawManager::RedrawDirtyRects();
    for (int32_t k = 0; k < 24; ++k) {
      const ScreenRect r = rectOf(k);
      for (int32_t y = r.top - 1; y <= r.bottom; ++y)
        for (int32_t x = r.left - 1; x <= r.right; ++x) {
          const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          ASSERT_EQ(buffer[DrawManager::RingIndex(x, y)], inside ? At(whole, x, y) : kUntouched)
              << x << "," << y << " width " << k + 1 << " coloured " << s.coloured << " 565 " << s.use565;
        }
    }
  }
}

TEST_F(LightTest, AWalkingStepsStripsThatMeetOnlyALightsEdgeLightAsAWholeRedrawDoes) {
  // An upright strip 8 wide and a level one 6 tall, as a walking step
  // draws, each reaching k pixels into the candle's light from one side:
  // the light must be found for them however little of it they meet.
  const datakit::KitLight& shape = datakit::kKitLights[1];
  for (const LightState s : {LightState{20, false, false}, LightState{20, false, true}}) {
    const datakit::WorldPicture whole = Draw(kCandleScene, s);
    CObj* candle = Candle();
    ASSERT_NE(candle, nullptr);
    const ScreenRect light = LightRectOf(candle, shape.width, shape.height);
    for (const int32_t k : {1, 3, 8, int32_t(shape.width) / 4}) {
      const ScreenRect strips[][2] = {
          {{light.left + k - 8, light.top, light.left + k, light.bottom},
           {light.left + 20, light.top + k - 6, light.right, light.top + k}},
          {{light.right - k, light.top, light.right - k + 8, light.bottom},
           {light.left, light.bottom - k, light.right - 20, light.bottom - k + 6}},
      };
      for (const auto& frame : strips) {
        uint16_t* buffer = BackBufferPixels();
        std::fill(buffer, buffer + size_t(kW) * kH, uint16_t(0x1234));
        for (const ScreenRect& r : frame) DirtyRect(r);
        ASSERT_EQ(DrawManager::DirtyRectCount(), 2);
        DrawManager::RedrawDirtyRects();
        for (const ScreenRect& r : frame)
          for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, kH); ++y)
            for (int32_t x = std::max(r.left, 0); x < std::min(r.right, kW); ++x)
              ASSERT_EQ(buffer[DrawManager::RingIndex(x, y)], At(whole, x, y))
                  << x << "," << y << " k " << k << " coloured " << s.coloured;
      }
    }
  }
}

TEST_F(LightTest, ALightMovedTakenAwayOrPutDownLightsTheNextFrameFromWhereItIsNow) {
  // A frame of strips first, so that the lights in view are gathered and
  // kept; then the change, whose frame draws what it dirtied, and the
  // picture must be the whole redraw's. Moved three tiles, the candle's
  // light falls where it did not reach before.
  struct Case {
    const char* name;
    void (*change)(CObj* candle);
  };
  const Case cases[] = {
      {"moved", [](CObj* c) { c->PlaceAt(int16_t(c->x + 3), c->y, c->z); }},
      {"taken away", [](CObj* c) { c->RemoveFromWorld(); }},
      {"another put down",
       [](CObj* c) {
         if (CObj* other = NewStaticObj(datakit::kKitCandle)) other->PlaceAt(int16_t(c->x - 3), c->y, c->z);
       }},
  };
  for (const bool coloured : {false, true})
    for (const Case& c : cases) {
      Draw(kCandleScene, {20, false, coloured});
      CObj* candle = Candle();
      ASSERT_NE(candle, nullptr);
      DirtyRect(ScreenRect{100, 0, 108, kH});
      DirtyRect(ScreenRect{108, 0, kW, 6});
      DrawManager::RedrawDirtyRects();
      c.change(candle);
      DrawManager::RedrawDirtyRects();
      const uint16_t* buffer = BackBufferPixels();
      std::vector<uint16_t> frame(size_t(kW) * kH);
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) frame[size_t(y) * kW + x] = buffer[DrawManager::RingIndex(x, y)];
      // The whole redraw from the light files mapped anew, which leaves
      // nothing of the lights gathered before.
      thelightthingie::startup();
      DrawManager::RequestFullRedraw();
      DrawManager::RedrawDirtyRects();
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
          ASSERT_EQ(frame[size_t(y) * kW + x], buffer[DrawManager::RingIndex(x, y)])
              << x << "," << y << " " << c.name << " coloured " << coloured;
    }
}

TEST_F(LightTest, TheWorldIn565IsThe555PictureConverted) {
  for (const LightState base : {LightState{0, false, false}, LightState{10, false, false},
                                LightState{10, false, true}, LightState{31, false, true}}) {
    LightState s = base;
    const datakit::WorldPicture p555 = Draw(kCandleScene, s);
    s.use565 = true;
    const datakit::WorldPicture p565 = Draw(kCandleScene, s);
    std::vector<uint16_t> converted(p555.pixels.size());
    Convert555To565(converted.data(), p555.pixels.data(), int(converted.size()));
    EXPECT_EQ(p565.pixels, converted) << base.global << " coloured " << base.coloured;
    EXPECT_NE(p565.pixels, p555.pixels);
  }
}

TEST_F(LightTest, TheLightRectangleFollowsItsHolder) {
  Draw(kCandleScene, {});
  CObj* candle = Candle();
  ASSERT_NE(candle, nullptr);
  // An object: centred on its first sort key, based on its second.
  ScreenRect r = LightRectOf(candle, 48, 40);
  int32_t cx = candle->isoColumn * 22 - DrawView::offsetX;
  int32_t by = candle->isoRow * 22 - 4 * candle->z - DrawView::offsetY + 43;
  EXPECT_EQ(r.left, cx - 24);
  EXPECT_EQ(r.top, by - 20 - 22);
  EXPECT_EQ(r.right - r.left, 48);
  EXPECT_EQ(r.bottom - r.top, 40);
  // The player, moved by the step being shown; odd sizes halve down.
  CPlayerMobile* player = WorldLists::player;
  g_Walk.offsetX = 5;
  g_Walk.offsetY = -3;
  r = LightRectOf(player, 47, 41);
  cx = (player->x - player->y + DrawView::viewColumn) * 22 + 5 - DrawView::offsetX + 1;
  by = (player->x + player->y) * 22 - 4 * player->z + 20 - 3 - DrawView::offsetY;
  g_Walk.offsetX = g_Walk.offsetY = 0;
  EXPECT_EQ(r.left, cx - 23);
  EXPECT_EQ(r.top, by - 20 - 22);
  EXPECT_EQ(r.right - r.left, 47);
}

TEST_F(LightTest, ALightIsPlacedByWhatHoldsIt) {
  Draw(kCandleScene, {});
  CObj* candle = Candle();
  ASSERT_NE(candle, nullptr);
  CPlayerMobile* player = WorldLists::player;
  ASSERT_NE(player, nullptr);
  CDynamicObj* carried = datakit::Wear(player, 0x40007001, datakit::kKitCandle, 2, 0);
  CDynamicObj* lying = NewDynamicObj(0x40007002, datakit::kKitCandle, 0);
  ASSERT_NE(lying, nullptr);
  lying->PlaceAt(int16_t(candle->x + 1), int16_t(candle->y), candle->z);
  const struct {
    CObj* source;
    CObj* holder;
  } cases[] = {{candle, candle}, {carried, player}, {lying, lying}};
  for (const auto& c : cases) EXPECT_EQ(LightHolder(c.source), c.holder) << c.source->graphic;
}

TEST_F(LightTest, ColourCodesOfGraphics) {
  const struct {
    uint16_t graphic;
    int32_t code;
  } cases[] = {
      {4012, 30},  {4017, 60},  {5703, 61},  {6587, 40},  {7979, 40},  {2555, 30},  {2580, 30},  {2581, 666},
      {2856, 666}, {3553, 31},  {3562, 31},  {6217, 61},  {6225, 666}, {6234, 61},  {6522, 60},  {6570, 666},
      {6582, 60},  {7885, 1},   {8148, 2},   {3948, 2},   {3629, 62},  {3633, 40},  {3676, 6},   {4846, 31},
      {12394, 31}, {13371, 31}, {13644, 31}, {14612, 1},  {14662, 6},  {14693, 666}, {14714, 6}, {14732, 31},
      {15874, 1},  {15911, 31}, {15930, 31}, {15931, 666}, {0, 666},   {0x0A0F, 30},
  };
  for (const auto& c : cases) EXPECT_EQ(LightColourCode(c.graphic), c.code) << c.graphic;
}

TEST_F(LightTest, EachColourCodeLowersItsChannelsByItsCurves) {
  // One row of one pixel at intensity v over a map at 31 everywhere.
  auto blend = [](int32_t code, uint8_t v) {
    int8_t map[3] = {31, 31, 31};
    const uint8_t shape[1] = {v};
    const ScreenRect one{0, 0, 1, 1};
    BlendLightShape::Apply(code, LightShape{shape, 1, 1}, one, one, one, map);
    return std::array<int, 3>{map[0], map[1], map[2]};
  };
  const uint8_t v = 25;   // A 31, B 15, C 16, D 2
  const struct {
    int32_t code;
    std::array<int, 3> levels;
  } cases[] = {
      {1, {31, 15, 31}}, {2, {19, 19, 6}},  {6, {29, 31, 15}},  {30, {0, 16, 31}},  {31, {15, 23, 31}},
      {40, {6, 31, 31}}, {60, {15, 15, 31}}, {61, {16, 16, 31}}, {62, {16, 16, 16}}, {666, {6, 6, 6}},
      {7, {6, 6, 6}},
  };
  for (const auto& c : cases) EXPECT_EQ(blend(c.code, v), c.levels) << c.code;
  // Intensities past 31 light as 31 and no level goes below 0.
  EXPECT_EQ(blend(666, 200), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(LightTest, LightsOfEveryColourCodeAloneAndOverlappingLowerByTheirCurves) {
  // A graphic of each colour code: 666, 62, 60, 61, 40, 31, 30, 6, 2, 1.
  // Their channels are lowered alike, partly alike or not at all, so a
  // block's lights may share planes or leave a channel at the ambient level.
  const uint16_t graphics[] = {2581, 3629, 4017, 5703, 6587, 3553, 4012, 3676, 8148, 7885};
  constexpr size_t kCodes = sizeof graphics / sizeof graphics[0];
  // Screen column and row offsets from the candle in tiles (each a half
  // tile): two rows of lights apart from each other, one row of lights
  // overlapping their neighbours, codes mixed differently in each.
  struct Spot {
    int32_t column, row;
    size_t code;
  };
  std::vector<Spot> spots;
  for (int32_t i = 0; i < 6; ++i) spots.push_back({-10 + 4 * i, -6, size_t(i)});
  for (int32_t i = 0; i < 5; ++i) spots.push_back({-8 + 4 * i, -2, size_t(6 + i) % kCodes});
  for (int32_t i = 0; i < 11; ++i) spots.push_back({-10 + 2 * i, 4, size_t(3 + i) % kCodes});
  // The amount each code lowers each channel by at each intensity, as one
  // light blended into a map of 31s.
  auto amounts = [](int32_t code, uint8_t v) {
    int8_t map[3] = {31, 31, 31};
    const ScreenRect one{0, 0, 1, 1};
    BlendLightShape::Apply(code, LightShape{&v, 1, 1}, one, one, one, map);
    return std::array<int32_t, 3>{31 - map[0], 31 - map[1], 31 - map[2]};
  };
  // The coloured darkening in wide moves where the processor has them, and
  // without.
  const WideMovesKept kept;
  for (const bool wideMoves : {kept.wide, false}) {
    WideMovesChoice() = wideMoves;
    for (const LightState s : {LightState{20, false, true, false}, LightState{31, false, true, true}}) {
      Draw(kCandleScene, s);
      CObj* candle = Candle();
      ASSERT_NE(candle, nullptr);
      for (size_t i = 0; i < spots.size(); ++i) {
        CDynamicObj* light = NewDynamicObj(uint32_t(0x40008000 + i), graphics[spots[i].code], 0);
        ASSERT_NE(light, nullptr);
        light->direction = 1;   // the candle's shape
        const int32_t dx = (spots[i].row + spots[i].column) / 2, dy = (spots[i].row - spots[i].column) / 2;
        light->PlaceAt(int16_t(candle->x + dx), int16_t(candle->y + dy), candle->z);
        // Most of these graphics have no light flag in the kit's tile data:
        // put on the light list as the server's light items are.
        if (!WorldLists::OnLights(light)) {
          WorldLists::PushLight(light);
          light->inLightList = 1;
        }
      }
      const datakit::WorldPicture night = datakit::RedrawWorldPicture(kW, kH);
      Set({0, false, true, false});
      const datakit::WorldPicture day = datakit::RedrawWorldPicture(kW, kH);
      // Every light's amounts summed per pixel, the level never below 0.
      std::vector<std::array<int32_t, 3>> lowered(size_t(kW) * kH, std::array<int32_t, 3>{});
      size_t sources = 0;
      for (CObj* o = WorldLists::lights.head; o; o = o->lightNext) {
        CObj* holder = LightHolder(o);
        const int32_t id = LightIdOf(o, holder);
        ASSERT_EQ(id, 1) << o->graphic;
        const datakit::KitLight& shape = datakit::kKitLights[1];
        const ScreenRect r = LightRectOf(holder, shape.width, shape.height);
        const int32_t code = LightColourCode(o->graphic);
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, kH); ++y)
          for (int32_t x = std::max(r.left, 0); x < std::min(r.right, kW); ++x) {
            const std::array<int32_t, 3> a = amounts(code, datakit::KitLightIntensity(shape, x - r.left, y - r.top));
            for (size_t c = 0; c < 3; ++c) lowered[size_t(y) * kW + size_t(x)][c] += a[c];
          }
        ++sources;
      }
      ASSERT_EQ(sources, spots.size() + 1);
      std::vector<uint16_t> expected(day.pixels.size());
      for (size_t i = 0; i < expected.size(); ++i) {
        const uint16_t d = day.pixels[i];
        auto level = [&](size_t c) { return std::max(0, s.global - lowered[i][c]); };
        expected[i] = uint16_t((LevelTable[level(0)][RedOf(d)] << 10) | (LevelTable[level(1)][GreenOf(d)] << 5) |
                               LevelTable[level(2)][BlueOf(d)]);
      }
      if (s.use565) Convert555To565(expected.data(), expected.data(), int(expected.size()));
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
          ASSERT_EQ(At(night, x, y), expected[size_t(y) * kW + size_t(x)])
              << x << "," << y << " level " << s.global << " 565 " << s.use565;
    }
  }
}

// A candle item whose own light byte, as the server sent it, is 100: its
// graphic's tile data (light id 1) is not what it shines by.
struct DarkTorch : CDynamicObj {
  DarkTorch() {
    graphic = datakit::kKitCandle;
    direction = kLightIdCount;
  }
};

TEST_F(LightTest, ATorchOfLightIdOneHundredCastsAndDirtiesNothing) {
  const datakit::WorldPicture before = Draw(kCandleScene, {31, false, false, false});
  DarkTorch torch;
  DrawManager::ClearDirtyRects();
  DirtyLightRect(&torch);
  EXPECT_EQ(DrawManager::DirtyRectCount(), 0);
  // On the light list, two tiles right of the candle: nothing more is lit.
  torch.PlaceAt(int16_t(datakit::kKitCandleX + 2), int16_t(datakit::kKitCandleY - 2), 0);
  ASSERT_TRUE(WorldLists::OnLights(&torch));
  const datakit::WorldPicture after = datakit::RedrawWorldPicture(kW, kH);
  size_t litBefore = 0, litAfter = 0;
  for (size_t i = 0; i < before.pixels.size(); ++i) {
    litBefore += before.pixels[i] != 0;
    litAfter += after.pixels[i] != 0;
    if (!before.pixels[i]) {
      ASSERT_EQ(after.pixels[i], 0) << i;
    }
  }
  EXPECT_GT(litBefore, 200u);
  EXPECT_LE(litAfter, litBefore);
  torch.RemoveFromWorld();
}

// Hand-written light files: good, empty, past the end, too small for the
// shape, and an id past the records.
TEST(LightFiles, RecordsAreCheckedAgainstBothFiles) {
  test::TempFolder folder;
  ByteWriter index;
  auto record = [&](uint32_t offset, uint32_t length, uint16_t w, uint16_t h) {
    index.U32LE(offset), index.U32LE(length), index.U16LE(w), index.U16LE(h);
  };
  record(0, 4, 2, 2);                 // 0: the four bytes
  record(0xFFFFFFFFu, 0, 0, 0);       // 1: no shape
  record(2, 4, 2, 2);                 // 2: ends past the file
  record(0, 4, 3, 3);                 // 3: nine bytes in four
  record(0xFFFFFFF0u, 0x20, 1, 1);    // 4: the sum wraps in 32 bits
  const char shapes[] = {1, 2, 3, 4};
  ASSERT_TRUE(plat::WriteWholeFile(plat::JoinPath(folder.path(), kLightIndexFileName), index.bytes().data(),
                                   index.bytes().size()));
  ASSERT_TRUE(plat::WriteWholeFile(plat::JoinPath(folder.path(), kLightShapeFileName), shapes, sizeof shapes));
  const std::string saved = g_App.installFolder;
  g_App.installFolder = folder.path();
  thelightthingie::startup();
  LightShape s;
  ASSERT_TRUE(thelightthingie::GetShape(0, &s));
  EXPECT_EQ(s.width, 2);
  EXPECT_EQ(s.height, 2);
  EXPECT_EQ(s.data[3], 4);
  for (int32_t id : {1, 2, 3, 4, 5, 99, 100}) EXPECT_FALSE(thelightthingie::GetShape(id, &s)) << id;
  thelightthingie::shutdown();
  EXPECT_FALSE(thelightthingie::GetShape(0, &s));
  // Missing files: no light at all.
  test::TempFolder empty;
  g_App.installFolder = empty.path();
  thelightthingie::startup();
  EXPECT_FALSE(thelightthingie::GetShape(0, &s));
  thelightthingie::shutdown();
  g_App.installFolder = saved;
}

}  // namespace
