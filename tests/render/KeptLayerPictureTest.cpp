// A crowd's frames drawn over the kept layer of the world without its
// movers (render/KeptLayer.h) against full redraws of the same state: every
// frame the same picture, while the crowd loops its actions among dense
// statics, some riding, two to a tile, in front of and behind walls, and
// while statics come, go and change, a person walks up to a translucent
// static, the view scrolls, night falls and a candle is lit; and while the
// player walks among a crowd.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/KOCfg.h"
#include "render/AnimatingMobiles.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/KeptLayer.h"
#include "render/ObjectDraw.h"
#include "render/RenderTestSupport.h"
#include "support/EffectServices.h"
#include "tests/render/WorldPictureSupport.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

namespace {

class KeptLayerPictureTest : public picturetest::PictureSuite<true> {
 protected:
  void SetUp() override { ActionListServicesSlot::Set(&actions_); }
  void TearDown() override {
    AnimatingMobiles::Clear();
    WorldLists::globalLightLevel = 0;
    g_Config.coloredLighting = 0;
    ActionListServicesSlot::Set(nullptr);
  }

  test::AnimationListServices actions_;
};

// What a frame of the run changes before the crowd steps.
enum class Change {
  kNothing,
  kStaticAdded,     // a wall in front of a person
  kStaticChanged,   // the wall hued, its change announced
  kStaticRemoved,
  kToTheGlass,      // a person steps in front of the translucent static
  kFromTheGlass,
  kScroll,          // the view moves a tile's width
  kNightfall,
  kCandle,
  kColouredLight,
};

struct FrameChange {
  int32_t frame;
  Change change;
};

constexpr FrameChange kChanges[] = {
    {10, Change::kStaticAdded},  {16, Change::kStaticChanged}, {22, Change::kStaticRemoved},
    {28, Change::kToTheGlass},   {31, Change::kFromTheGlass},  {36, Change::kScroll},
    {46, Change::kNightfall},    {54, Change::kCandle},        {62, Change::kColouredLight},
};
constexpr int32_t kFrames = 72;

Change ChangeAt(int32_t frame) {
  for (const FrameChange& c : kChanges)
    if (c.frame == frame) return c.change;
  return Change::kNothing;
}

// Where the pixels of two pictures differ, for a reader of a failure.
std::string Differences(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int32_t width) {
  ScreenRect d{INT32_MAX, INT32_MAX, -1, -1};
  int32_t count = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) {
      ++count;
      const int32_t x = int32_t(i) % width, y = int32_t(i) / width;
      d.left = std::min(d.left, x), d.right = std::max(d.right, x);
      d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
    }
  return std::to_string(count) + " pixels in {" + std::to_string(d.left) + "," + std::to_string(d.top) + "," +
         std::to_string(d.right) + "," + std::to_string(d.bottom) + "}";
}

// A frame of a crowd: those whose actions ended start them again, and all
// step until the steps in sight bind the frame to be drawn whole; then the
// frame is drawn. Whether it was bound and drawn over the layer, and where
// it differs from a full redraw ("" nowhere).
struct CrowdFrame {
  bool bound, layered;
  std::string difference;
};
CrowdFrame DrawCrowdFrame(const std::vector<CMobile*>& crowd) {
  for (size_t i = 0; i < crowd.size(); ++i)
    if (!crowd[i]->actionPlaying) crowd[i]->StartAction(int32_t(i % 3 == 0 ? 9 : 4), 7, int32_t(i % 2), 1, 0, 0);
  for (int32_t step = 0; step < 8 && !DrawManager::CheaperAsFullRedraw(); ++step) AnimatingMobiles::UpdateAll();
  CrowdFrame f{DrawManager::CheaperAsFullRedraw(), false, ""};
  const int64_t before = KeptLayer::framesDrawn;
  DrawManager::RedrawDirtyRects();
  f.layered = KeptLayer::framesDrawn != before;
  const std::vector<uint16_t> drawn = rendertest::RedrawTest::Picture();
  const datakit::WorldPicture full = datakit::RedrawWorldPicture(640, 480);
  if (drawn != full.pixels) f.difference = Differences(drawn, full.pixels, 640);
  return f;
}

TEST_F(KeptLayerPictureTest, CrowdFramesOverTheLayerMatchFullRedraws) {
  AnimatingMobiles::Clear();
  // The town with its showcase.
  const datakit::WorldScene& scene = datakit::kWorldScenes[0];
  datakit::DrawWorldPicture(scene, 640, 480);
  CPlayerMobile* player = WorldLists::player;
  const int16_t px = player->x, py = player->y;
  // The showcase's translucent static, moved away from the player to the
  // east, where only the person sent to it meets its pixels.
  CObj* glass = nullptr;
  for (const auto& rowHeads : DrawMapThingie::table)
    for (CDrawItem* head : rowHeads)
      for (CDrawItem* item = head; item; item = item->nextDraw)
        if (CellItems::DrawsAsObject(item) && (static_cast<CObj*>(item)->drawFlags & int32_t(kDrawModeTranslucent)))
          glass = static_cast<CObj*>(item);
  ASSERT_NE(glass, nullptr);
  const int16_t glassX = int16_t(px + 6), glassY = int16_t(py - 4);
  glass->MoveTo(glassX, glassY, 0);
  // A crowd west and south of the player, away from the translucent static:
  // every third one riding, the last four on the tiles of the first four.
  std::vector<CMobile*> crowd;
  for (uint32_t i = 0; i < 40; ++i) {
    const int32_t at = int32_t(i < 36 ? i : i - 36);
    const int16_t x = int16_t(px - 9 + at % 9), y = int16_t(py + 1 + at / 9);
    CMobile* m = datakit::NewCloakedPerson(0x3600 + i, 0x40003600 + 2 * i, uint8_t(i % 8), x, y);
    if (i % 3 == 1) datakit::Wear(m, 0x40003601 + 2 * i, datakit::kKitMountItem, uint8_t(kMountLayer), 0);
    crowd.push_back(m);
  }
  // Two to four statics on every tile around (the layer pays where statics
  // stand dense): one at the people's own height (linked before them: its
  // key is the one a person is drawn after), others higher (linked after
  // them: the next keys), and walls here and there.
  int32_t n = 0;
  for (int32_t y = py - 12; y <= py + 12; ++y)
    for (int32_t x = px - 12; x <= px + 12; ++x) {
      if ((x == px && y == py) || (x == glassX && y == glassY)) continue;
      for (int32_t k = 0; k < 2 + (x * 7 + y * 3) % 3; ++k, ++n)
        if (CObj* obj = NewStaticObj(uint16_t(n % 16))) obj->PlaceAt(int16_t(x), int16_t(y), int16_t(k * 3));
      if (n % 7 == 3)
        if (CObj* wall = NewStaticObj(datakit::kKitWall)) wall->PlaceAt(int16_t(x), int16_t(y), 0);
    }
  datakit::RedrawWorldPicture(640, 480);

  CObj* added = nullptr;
  CMobile* walker = crowd[35];
  const int16_t walkerX = walker->x, walkerY = walker->y;
  int32_t overLayer = 0;
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    const Change change = ChangeAt(frame);
    switch (change) {
      case Change::kNothing: break;
      case Change::kStaticAdded:
        added = NewStaticObj(datakit::kKitWall);
        added->PlaceAt(int16_t(crowd[5]->x + 1), int16_t(crowd[5]->y + 1), 0);
        break;
      case Change::kStaticChanged:
        added->effectiveHue = 33;
        CDrawItem::InvalidateRect(added);
        break;
      case Change::kStaticRemoved: added->Release(); break;
      case Change::kToTheGlass: walker->MoveTo(glassX, int16_t(glassY + 1), 0); break;
      case Change::kFromTheGlass: walker->MoveTo(walkerX, walkerY, 0); break;
      case Change::kScroll:
        DrawView::offsetX -= 44;
        DrawManager::ScrollView(44, 0);
        break;
      // A change of light is announced as the environment's packets do:
      // the layer, drawn unlit, holds.
      case Change::kNightfall:
        WorldLists::globalLightLevel = 20;
        DrawManager::RequestFullRedraw();
        break;
      case Change::kCandle:
        if (CObj* candle = NewStaticObj(datakit::kKitCandle)) candle->PlaceAt(int16_t(px - 4), int16_t(py + 2), 12);
        break;
      case Change::kColouredLight:
        g_Config.coloredLighting = 1;
        DrawManager::RequestFullRedraw();
        break;
    }
    const CrowdFrame drawn = DrawCrowdFrame(crowd);
    const bool layered = drawn.layered;
    overLayer += layered ? 1 : 0;
    ASSERT_EQ(drawn.difference, "") << "frame " << frame << (layered ? " over the layer" : " drawn whole");
    // A person over the translucent static's pixels: its blend would have
    // taken the person's, so the frame is drawn the old way.
    // Any change of a static makes the layer again, not before the world
    // held still for a frame. A scroll of a tile's width keeps it: the
    // layer holds a margin around the window.
    const bool oldWay = change == Change::kToTheGlass || change == Change::kStaticAdded ||
                        change == Change::kStaticChanged || change == Change::kStaticRemoved ||
                        change == Change::kCandle;
    if (oldWay) {
      EXPECT_FALSE(layered) << "frame " << frame;
    }
    if (change == Change::kScroll) {
      EXPECT_TRUE(layered) << "frame " << frame;
    }
  }
  // Most frames, lit or not, were drawn over a layer.
  EXPECT_GT(overLayer, kFrames / 2);
  AnimatingMobiles::Clear();
}

// The player walks among a crowd whose steps bind every frame to be drawn
// whole: the layer scrolls with the view (it holds a margin around the
// window), and is made again where the walk leaves it. Diagonally and
// straight down and up the screen, plain and lit, nine steps there and
// back; meanwhile a static beside his path takes another hue and a candle
// is lit beside it: every frame must be the one a full redraw gives.
TEST_F(KeptLayerPictureTest, CrowdFramesWithThePlayerWalkingOverTheScrollingLayerMatchFullRedraws) {
  constexpr int32_t kLeg = 9, kHued = 13, kCandleLit = 29;
  for (const picturetest::WalkCase& c : picturetest::kWalkCases) {
    AnimatingMobiles::Clear();
    const datakit::WorldScene& scene = datakit::kWorldScenes[0];
    datakit::DrawWorldPicture(scene, 640, 480);
    CPlayerMobile* player = WorldLists::player;
    ASSERT_NE(player, nullptr);
    const int16_t px = player->x, py = player->y;
    // Statics dense around, off the player's path; people on one tile in
    // five, every third one riding.
    std::vector<CMobile*> crowd;
    int32_t n = 0;
    for (int32_t y = py - 14; y <= py + 14; ++y)
      for (int32_t x = px - 14; x <= px + 14; ++x) {
        const int32_t along = c.there == picturetest::kSouth ? std::abs(x - px - (y - py)) : std::abs(x - y - (px - py));
        if (along <= 1) continue;
        for (int32_t k = 0; k < 2 + (x * 7 + y * 3) % 3; ++k, ++n)
          if (CObj* obj = NewStaticObj(uint16_t(n % 16))) obj->PlaceAt(int16_t(x), int16_t(y), int16_t(k * 3));
        if ((x * 3 + y * 7) % 5 == 0) {
          const uint32_t i = uint32_t(crowd.size());
          CMobile* m = datakit::NewCloakedPerson(0x3700 + i, 0x40003700 + 2 * i, uint8_t(i % 8), x, y);
          if (i % 3 == 1) datakit::Wear(m, 0x40003701 + 2 * i, datakit::kKitMountItem, uint8_t(kMountLayer), 0);
          crowd.push_back(m);
        }
      }
    player->direction = c.there;
    g_Walk = WalkState{};
    ResetWalk(-1, -1, -1, -1);
    WorldLists::globalLightLevel = c.level;
    g_Config.coloredLighting = c.coloured;
    datakit::RedrawWorldPicture(640, 480);
    const int64_t builds = KeptLayer::builds;
    int32_t queued = 0, frame = 0, overLayer = 0, bound = 0;
    for (; (queued < 2 * kLeg || g_Walk.count > 0) && frame < 400; ++frame) {
      if (g_Walk.count == 0) datakit::QueueAgreedStep(queued++ < kLeg ? c.there : c.back);
      if (frame == kHued) {
        // A static two tiles beside the player, announced as the world
        // announces its changes.
        for (CDrawItem* at = DrawMapThingie::table[(player->y + 2) & kDrawTableMask][player->x & kDrawTableMask]; at;
             at = at->nextDraw)
          if (&typeid(*at) == &typeid(CObj)) {
            static_cast<CObj*>(at)->effectiveHue = 17;
            CDrawItem::InvalidateRect(at);
          }
      }
      if (frame == kCandleLit)
        if (CObj* candle = NewStaticObj(datakit::kKitCandle))
          candle->PlaceAt(int16_t(player->x - 2), int16_t(player->y), 12);
      WalkUpdate();
      const CrowdFrame drawn = DrawCrowdFrame(crowd);
      bound += drawn.bound ? 1 : 0;
      overLayer += drawn.layered ? 1 : 0;
      ASSERT_EQ(drawn.difference, "") << c.name << ", frame " << frame
                                      << (drawn.layered ? " over the layer" : " drawn whole");
    }
    EXPECT_EQ(queued, 2 * kLeg) << c.name;
    EXPECT_EQ(player->x, px) << c.name;
    EXPECT_EQ(player->y, py) << c.name;
    // Most frames were bound whole, and most of those drawn over a layer
    // that scrolled: made again where the walk left it and after each
    // change of a static, not at every step.
    EXPECT_GT(bound, frame * 3 / 4) << c.name;
    EXPECT_GT(overLayer, bound * 2 / 3) << c.name;
    EXPECT_GE(KeptLayer::builds - builds, 3) << c.name;
    EXPECT_LT(KeptLayer::builds - builds, 2 * kLeg) << c.name;
    g_Walk = WalkState{};
    AnimatingMobiles::Clear();
    WorldLists::globalLightLevel = 0;
    g_Config.coloredLighting = 0;
  }
}

}  // namespace
