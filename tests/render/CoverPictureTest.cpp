// The walking frame leaves out what opaque art drawn later covers inside a
// strip: the picture must stay exactly the one a whole redraw gives. The
// town with its creatures and showcase (hued, see-through and piled art, a
// corpse) is crowded with stacked statics of every kind, some hued, lit by
// candles, with people in front of and behind the statics; the view walks
// in steps of every size and direction while the people step about. (The
// circle of transparency follows the player, who stays here: its frames
// are those of the creatures' picture test.)
#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/KOCfg.h"
#include "platform/platform.h"
#include "render/CoverMask.h"
#include "render/DrawAhead.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/LandTile.h"
#include "render/Effects.h"
#include "render/ObjectDraw.h"
#include "render/RenderTestSupport.h"
#include "render/SkipDraw.h"
#include "render/UnderPlayer.h"
#include "tests/render/WorldPictureSupport.h"
#include "tools/datakit/EffectArtWriter.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/WorldPicture.h"
#include "tools/datakit/WorldKit.h"
#include "windows/WindowServices.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/UpdateRange.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldObjectServices.h"

namespace {

class CoverPictureTest : public picturetest::PictureSuite<true> {
 protected:
  void TearDown() override {
    g_Config.coloredLighting = 0;
    WorldLists::globalLightLevel = 0;
  }

  // Two to four statics on every tile around the centre, every fifth one
  // hued; candles on one tile in seven.
  static void Crowd(int32_t cx, int32_t cy) {
    int32_t n = 0;
    for (int32_t y = cy - 12; y <= cy + 12; ++y)
      for (int32_t x = cx - 12; x <= cx + 12; ++x) {
        if (std::abs(x - cx) <= 1 && std::abs(y - cy) <= 1) continue;   // the player's ground
        for (int32_t k = 0; k < 2 + (x * 7 + y * 3) % 3; ++k, ++n)
          if (CObj* obj = NewStaticObj(uint16_t(n % 16))) {
            if (n % 5 == 0) obj->effectiveHue = uint16_t(1 + n % 40);
            obj->PlaceAt(int16_t(x), int16_t(y), int16_t(k * 3));
          }
        if ((x * 3 + y * 5) % 7 == 0)
          if (CObj* candle = NewStaticObj(datakit::kKitCandle)) candle->PlaceAt(int16_t(x), int16_t(y), 12);
      }
  }

  // A person in a hued cloak on (x, y), every other one riding; `serial`
  // counts them.
  static CMobile* PlacePerson(uint32_t* serial, int32_t x, int32_t y) {
    CMobile* m = datakit::NewCloakedPerson(*serial, 0x40000000 | (*serial << 1), uint8_t(*serial % 8), x, y);
    if (*serial % 2 == 1)
      datakit::Wear(m, 0x40000001 | (*serial << 1), datakit::kKitMountItem, uint8_t(kMountLayer), 0);
    ++*serial;
    return m;
  }

  // An item of `graphic` on the ground at (x, y), `amount` of it unless 0.
  static CDynamicObj* PlaceOnGround(uint32_t serial, uint16_t graphic, uint16_t amount, int32_t x, int32_t y) {
    auto* item = new CDynamicObj();
    item->SetIdentity(serial, graphic, 0);
    if (amount) item->amount = amount;
    item->PlaceAt(int16_t(x), int16_t(y), 0);
    return item;
  }

  // The player facing the way he sets out, no step taken or queued.
  static void FaceTheWalk(CPlayerMobile* player, uint8_t direction) {
    player->direction = direction;
    g_Walk = WalkState{};
    ResetWalk(-1, -1, -1, -1);
  }

  // The player's step goes on a frame and the frame is drawn; then the
  // bounds of the pixels that differ from a whole redraw's ("" for none).
  // The whole redraw lets go of nothing kept: what was drawn ahead, what
  // lies under the player.
  static std::string WalkingFrameAgainstWholeRedraw() {
    WalkUpdate();
    DrawManager::RedrawDirtyRects();
    DrawAhead::keptForComparison = UnderPlayer::keptForComparison = true;
    const std::string difference = picturetest::DifferenceFromWholeRedraw();
    DrawAhead::keptForComparison = UnderPlayer::keptForComparison = false;
    return difference;
  }

  // The town crowded (Crowd), with people on one tile in `oneIn` around
  // the centre, off the player's ground.
  static std::vector<CMobile*> CrowdedTown(int32_t oneIn, uint32_t* serial) {
    const datakit::WorldScene& scene = datakit::kWorldScenes[4];
    datakit::DrawWorldPicture(scene, 640, 480);
    Crowd(scene.x, scene.y);
    std::vector<CMobile*> people;
    for (int32_t y = scene.y - 12; y <= scene.y + 12; ++y)
      for (int32_t x = scene.x - 12; x <= scene.x + 12; ++x)
        if ((x * 3 + y * 7) % oneIn == 0 && (std::abs(x - scene.x) > 1 || std::abs(y - scene.y) > 1))
          people.push_back(PlacePerson(serial, x, y));
    return people;
  }
};

// Holes in the land: the tiles whose land is taken out of the table show
// black in a strip that came in over them, whatever the ring held there.
void TakeOutLand(int32_t cx, int32_t cy) {
  std::vector<CDrawItem*> land;
  for (int32_t row = 0; row < kDrawTableSize; ++row)
    for (int32_t column = 0; column < kDrawTableSize; ++column)
      for (CDrawItem* item = DrawMapThingie::table[row][column]; item; item = item->nextDraw)
        if (item->IsLand() && std::abs(item->x - cx) <= 12 && std::abs(item->y - cy) <= 12 &&
            (item->x * 5 + item->y * 3) % 4 == 0)
          land.push_back(item);
  for (CDrawItem* item : land) item->RemoveFromDrawList();
}

// Scrolls the view by a walking step and draws its strips; then the
// bounds of the pixels that differ from a whole redraw's ("" for none).
// The whole redraw forgets what was drawn ahead beyond the window's edges,
// as a full redraw does, so that the next frames draw their strips; with
// `ahead`, it lets go of nothing, and the walk goes on copying from it.
std::string WalkAgainstWholeRedraw(int32_t dx, int32_t dy, bool ahead = false) {
  DrawView::offsetX -= dx;
  DrawView::offsetY -= dy;
  DrawManager::ScrollView(dx, dy);
  DrawManager::RedrawDirtyRects();
  DrawAhead::keptForComparison = ahead;
  const std::string difference = picturetest::DifferenceFromWholeRedraw();
  DrawAhead::keptForComparison = false;
  if (difference.empty()) return "";
  return "step " + std::to_string(dx) + "," + std::to_string(dy) + ": " + difference;
}

// Drawing the strips, and copying them from what was drawn ahead.
TEST_F(CoverPictureTest, WalkingFramesMatchAWholeRedraw) {
  struct Light {
    int32_t level;
    int32_t coloured;
    bool holes;
    bool ahead;
  };
  const Light lights[] = {{0, 0, false, false}, {20, 0, false, false}, {20, 1, false, false}, {0, 0, true, false},
                          {0, 0, false, true},  {20, 0, false, true},  {20, 1, false, true},  {0, 0, true, true}};
  for (const Light& light : lights) {
    const datakit::WorldScene& scene = datakit::kWorldScenes[4];
    datakit::DrawWorldPicture(scene, 640, 480);
    Crowd(scene.x, scene.y);
    if (light.holes) TakeOutLand(scene.x, scene.y);
    WorldLists::globalLightLevel = light.level;
    g_Config.coloredLighting = light.coloured;
    datakit::RedrawWorldPicture(640, 480);
    const datakit::SceneMobiles& s = datakit::LastSceneMobiles();
    CMobile* movers[] = {s.walker, s.rider, s.beast};
    plat::SeedRandom(uint32_t(20261213 + light.level + light.coloured));
    for (int frame = 0; frame < 24; ++frame) {
      // (A rectangle is drawn over what it held, the land under it drawing
      // all of it: the people keep off the holes.)
      if (frame % 3 == 0 && !light.holes) {
        // A step in front of or behind the statics.
        CMobile* m = movers[plat::Random() % 3];
        m->MoveTo(int16_t(m->x + plat::Random() % 3 - 1), int16_t(m->y + plat::Random() % 3 - 1), 0);
      }
      const int32_t dx = int32_t(plat::Random() % 33) - 16, dy = int32_t(plat::Random() % 25) - 12;
      ASSERT_EQ(WalkAgainstWholeRedraw(dx, dy, light.ahead), "")
          << "light " << light.level << "/" << light.coloured << (light.holes ? ", holes" : "")
          << (light.ahead ? ", ahead" : "") << ", frame " << frame;
    }
  }
}

// The people of an upright strip are drawn after its land and statics, each
// only where nothing in front of it wrote. A crowd stands among the
// statics, one tile in five, every other one riding (a rider is drawn in
// bands, each in its own cell's turn); the view walks back and forth by a
// step (the people's figures kept), then by steps of every size while
// people step, then brings newcomers into view, then walks over people with
// sparkles on them (drawn otherwise than as kept figures).
TEST_F(CoverPictureTest, PeopleInWalkingStripsMatchAWholeRedraw) {
  struct Light {
    int32_t level;
    int32_t coloured;
  };
  const Light lights[] = {{0, 0}, {20, 0}, {20, 1}};
  for (const Light& light : lights) {
    const datakit::WorldScene& scene = datakit::kWorldScenes[4];
    uint32_t serial = 0x3800;
    std::vector<CMobile*> people = CrowdedTown(5, &serial);
    WorldLists::globalLightLevel = light.level;
    g_Config.coloredLighting = light.coloured;
    datakit::RedrawWorldPicture(640, 480);
    plat::SeedRandom(uint32_t(20261215 + light.level + light.coloured));
    int32_t direction = 1;
    for (int frame = 0; frame < 40; ++frame) {
      int32_t dx = 8 * direction, dy = 6 * direction;
      direction = -direction;
      if (frame >= 16) {
        dx = int32_t(plat::Random() % 33) - 16;
        dy = int32_t(plat::Random() % 25) - 12;
      }
      if (frame % 5 == 2) {
        // A step, in front of or behind the statics.
        CMobile* m = people[plat::Random() % people.size()];
        m->MoveTo(int16_t(m->x + plat::Random() % 3 - 1), int16_t(m->y + plat::Random() % 3 - 1), 0);
      }
      ASSERT_EQ(WalkAgainstWholeRedraw(dx, dy), "") << "light " << light.level << "/" << light.coloured << ", frame "
                                                    << frame;
    }
    // Someone new just past the left edge, among statics in front of it,
    // brought into view by upright strips: its middle some 90 pixels left
    // of the window (measured from the first person), near the centre's
    // row. A tile lies 22 pixels right on screen for each step of x - y,
    // 22 pixels down for each of x + y.
    const CMobile* first = people.front();
    const int32_t firstMiddle = (first->Rect().left + first->Rect().right) / 2;
    for (int32_t k = 0; k < 3; ++k) {
      ASSERT_EQ(WalkAgainstWholeRedraw(-64, 0), "");
      const int32_t across = (first->x - scene.x) - (first->y - scene.y) + (DrawView::offsetX - 90 - firstMiddle) / 22;
      const int32_t y = (2 * k + (across & 1) - across) / 2;
      people.push_back(PlacePerson(&serial, scene.x + y + across, scene.y + y));
      for (int32_t step = 0; step < 8; ++step)
        ASSERT_EQ(WalkAgainstWholeRedraw(8, 0), "") << "light " << light.level << "/" << light.coloured
                                                    << ", newcomer " << k << ", step " << step;
    }
    // Sparkles on every third person: such a person is drawn otherwise than
    // as a kept figure, over what stands in front of it, and the strip is
    // then drawn again back to front.
    for (size_t i = 0; i < people.size(); i += 3) {
      EffectArgs on;
      on.kind = kEffectFixedOn;
      on.source = people[i];
      on.graphic = datakit::kKitSparkleArt;
      on.duration = 200;
      CreateGraphicalEffect(on);
    }
    datakit::RedrawWorldPicture(640, 480);
    // Every column of the window's middle comes in as an upright strip.
    for (int32_t step = 0; step < 48; ++step)
      ASSERT_EQ(WalkAgainstWholeRedraw(step < 24 ? 8 : -8, 0), "")
          << "light " << light.level << "/" << light.coloured << ", sparkles, step " << step;
    CMissileGump::DeleteAll();
  }
}

// Walks of a dozen steps each way, diagonally, straight across, up and down
// the screen, copy their strips from pictures drawn ahead beyond the
// window's edges. Meanwhile people step, some of them beyond the edges,
// and statics just beyond the edge the walk goes to change (announced as
// the world announces its changes): every frame must be the one a whole
// redraw gives, in the three lights.
TEST_F(CoverPictureTest, WalksCopyingWhatWasDrawnAheadMatchAWholeRedraw) {
  struct Light {
    int32_t level;
    int32_t coloured;
  };
  const Light lights[] = {{0, 0}, {20, 0}, {20, 1}};
  struct Leg {
    int32_t dx, dy, frames;
  };
  const Leg legs[] = {{8, 6, 12}, {-8, -6, 12}, {0, 12, 6}, {0, -12, 6}, {-8, 0, 10}, {8, 0, 10},
                      {8, -6, 12}, {-8, 6, 12}, {-8, -6, 8}, {8, 6, 8}};
  for (const Light& light : lights) {
    uint32_t serial = 0x3C00;
    const std::vector<CMobile*> people = CrowdedTown(6, &serial);
    WorldLists::globalLightLevel = light.level;
    g_Config.coloredLighting = light.coloured;
    datakit::RedrawWorldPicture(640, 480);
    plat::SeedRandom(uint32_t(20261215 + light.level + light.coloured));
    const uint64_t copies = DrawAhead::Copies();
    int32_t frame = 0;
    for (const Leg& leg : legs)
      for (int32_t i = 0; i < leg.frames; ++i, ++frame) {
        if (frame % 3 == 1) {
          CMobile* m = people[plat::Random() % people.size()];
          m->MoveTo(int16_t(m->x + plat::Random() % 3 - 1), int16_t(m->y + plat::Random() % 3 - 1), 0);
        }
        if (frame % 4 == 2) {
          // A static some columns or rows past the edge the view moves to
          // takes another hue.
          const ScreenRect window{DrawView::offsetX, DrawView::offsetY, DrawView::offsetX + 640,
                                  DrawView::offsetY + 480};
          const ScreenRect beyond = leg.dx > 0   ? ScreenRect{window.left - 20, window.top, window.left - 4, window.bottom}
                                    : leg.dx < 0 ? ScreenRect{window.right + 4, window.top, window.right + 20, window.bottom}
                                    : leg.dy > 0 ? ScreenRect{window.left, window.top - 16, window.right, window.top - 4}
                                                 : ScreenRect{window.left, window.bottom + 4, window.right, window.bottom + 16};
          for (int32_t row = 0; row < kDrawTableSize; ++row)
            for (int32_t column = 0; column < kDrawTableSize; ++column)
              for (CDrawItem* item = DrawMapThingie::table[row][column]; item; item = item->nextDraw) {
                const ScreenRect r = item->Rect();
                if (&typeid(*item) != &typeid(CObj) || r.right <= beyond.left || r.left >= beyond.right ||
                    r.bottom <= beyond.top || r.top >= beyond.bottom || plat::Random() % 4 != 0)
                  continue;
                CObj* obj = static_cast<CObj*>(item);
                obj->effectiveHue = uint16_t(1 + (obj->effectiveHue + 11) % 40);
                CDrawItem::InvalidateRect(obj);
              }
        }
        ASSERT_EQ(WalkAgainstWholeRedraw(leg.dx, leg.dy, true), "")
            << "light " << light.level << "/" << light.coloured << ", frame " << frame;
      }
    // Most strips came from what was drawn ahead.
    EXPECT_GT(DrawAhead::Copies() - copies, uint64_t(frame));
  }
}

// The player himself walks, as the world step walks him: his figure is
// moved and linked again at every frame of a step, the view follows him,
// and the strips that come in are drawn or copied from what was drawn
// ahead. Diagonally and straight down and up the screen, plain and lit, a
// dozen steps there and back twice; meanwhile a person beside his path
// steps, an item on the ground beside it moves, statics ahead of him (some
// in the bands drawn ahead, some beside him) take another hue and candles
// are lit beside him and ahead of him: every frame must be the one a whole
// redraw gives.
TEST_F(CoverPictureTest, ThePlayersWalkMatchesAWholeRedrawAtEachFrame) {
  for (const picturetest::WalkCase& c : picturetest::kWalkCases) {
    const datakit::WorldScene& scene = datakit::kWorldScenes[4];
    uint32_t serial = 0x3E00;
    const std::vector<CMobile*> people = CrowdedTown(7, &serial);
    CPlayerMobile* player = WorldLists::player;
    ASSERT_NE(player, nullptr);
    FaceTheWalk(player, c.there);
    // An item on the ground two tiles beside the path's start.
    CDynamicObj* item = PlaceOnGround(0x40003E00u, datakit::kKitCoins, 2, scene.x + 2, scene.y - 1);
    // A candle on the ground beside the path, taken out of the draw list
    // and linked again elsewhere while it stays a light (as the animated
    // list relinks its items), its light's area announced each time.
    CDynamicObj* lantern = PlaceOnGround(0x40003E01u, datakit::kKitCandle, 0, scene.x - 2, scene.y + 2);
    WorldLists::globalLightLevel = c.level;
    g_Config.coloredLighting = c.coloured;
    datakit::RedrawWorldPicture(640, 480);
    plat::SeedRandom(20261217u + uint32_t(c.there + c.level));
    const uint64_t copies = DrawAhead::Copies();
    int32_t queued = 0, frame = 0;
    constexpr int32_t kLeg = 6, kLegs = 4;
    for (; (queued < kLeg * kLegs || g_Walk.count > 0) && frame < 400; ++frame) {
      if (g_Walk.count == 0) {
        datakit::QueueAgreedStep((queued++ / kLeg) % 2 == 0 ? c.there : c.back);
      }
      const int32_t px = player->x, py = player->y;
      if (frame % 3 == 1) {
        // The person nearest the player who is not on his tile steps.
        CMobile* nearest = nullptr;
        for (CMobile* m : people)
          if ((m->x != px || m->y != py) &&
              (!nearest || std::abs(m->x - px) + std::abs(m->y - py) <
                               std::abs(nearest->x - px) + std::abs(nearest->y - py)))
            nearest = m;
        nearest->MoveTo(int16_t(nearest->x + plat::Random() % 3 - 1), int16_t(nearest->y + plat::Random() % 3 - 1),
                        0);
      }
      if (frame % 5 == 2) item->MoveTo(int16_t(px + 2 - int32_t(plat::Random() % 5)), int16_t(py + 2), 0);
      if (frame % 6 == 1) {
        World().DirtyLightArea(lantern);
        if (lantern->inDrawList) {
          lantern->RemoveFromDrawList();
        } else {
          lantern->x = int16_t(px - 2 + int32_t(plat::Random() % 5));
          lantern->y = int16_t(py - 2);
          lantern->AddToDrawList();
          World().DirtyLightArea(lantern);
        }
      }
      if (frame % 9 == 4) {
        // A candle lit beside the path, and one ahead of him in the bands
        // drawn ahead: their light reaches past their own rectangles.
        const int32_t ahead = (queued - 1) / kLeg % 2 == 0 ? 4 : -4;
        if (CObj* candle = NewStaticObj(datakit::kKitCandle)) candle->PlaceAt(int16_t(px - 2), int16_t(py + 1), 12);
        if (CObj* candle = NewStaticObj(datakit::kKitCandle))
          candle->PlaceAt(int16_t(px + ahead), int16_t(py + ahead), 12);
      }
      if (frame % 4 == 3) {
        // Statics some tiles ahead of the player and beside him take
        // another hue, announced as the world announces its changes.
        const int32_t ahead = (queued - 1) / kLeg % 2 == 0 ? 1 : -1;
        for (int32_t row = 0; row < kDrawTableSize; ++row)
          for (int32_t column = 0; column < kDrawTableSize; ++column)
            for (CDrawItem* at = DrawMapThingie::table[row][column]; at; at = at->nextDraw) {
              if (&typeid(*at) != &typeid(CObj) || plat::Random() % 3 != 0) continue;
              const int32_t dx = (at->x - px) * ahead, dy = (at->y - py) * ahead;
              const bool beside = std::abs(at->x - px) + std::abs(at->y - py) == 2;
              const bool farAhead = dx + dy >= 10 && dx + dy <= 16 && std::abs(dx - dy) <= 4;
              if (!beside && !farAhead) continue;
              CObj* obj = static_cast<CObj*>(at);
              obj->effectiveHue = uint16_t(1 + (obj->effectiveHue + 7) % 40);
              CDrawItem::InvalidateRect(obj);
            }
      }
      ASSERT_EQ(WalkingFrameAgainstWholeRedraw(), "") << c.name << ", frame " << frame << ", step " << queued;
    }
    EXPECT_EQ(queued, kLeg * kLegs) << c.name;
    EXPECT_EQ(player->x, scene.x) << c.name;
    EXPECT_EQ(player->y, scene.y) << c.name;
    // Most strips came from what was drawn ahead.
    EXPECT_GT(DrawAhead::Copies() - copies, uint64_t(frame / 2)) << c.name;
    g_Walk = WalkState{};
  }
}

// The player walks through the town crowded with statics, one person near
// him, so that many frames draw his rectangle over the pixels kept under
// him (render/UnderPlayer.h): a person behind him steps, an item on the
// ground beside him moves, coins under him take another hue, statics beside
// him take another, a candle is placed beside him and a static in front of
// him is taken out and put back. Every frame must be the one a whole redraw
// gives; unlit, a good share of the frames go over what was kept (lit, the
// pixels are lit in place and never are).
TEST_F(CoverPictureTest, TheWalkOverWhatLiesUnderThePlayerMatchesAWholeRedraw) {
  for (const picturetest::WalkCase& c : picturetest::kWalkCases) {
    const datakit::WorldScene& scene = datakit::kWorldScenes[0];
    datakit::DrawWorldPicture(scene, 640, 480);
    Crowd(scene.x, scene.y);
    uint32_t serial = 0x3F00;
    CMobile* beside = PlacePerson(&serial, scene.x - 1, scene.y - 2);
    CPlayerMobile* player = WorldLists::player;
    ASSERT_NE(player, nullptr);
    FaceTheWalk(player, c.there);
    CDynamicObj* item = PlaceOnGround(0x40003F00u, datakit::kKitCoins, 2, scene.x + 1, scene.y - 1);
    // Coins on his tile, taking another hue right after he left it: their
    // rectangle lies inside his, so their announcement adds no rectangle
    // to the frame's one.
    CDynamicObj* coins = PlaceOnGround(0x40003F01u, datakit::kKitCoins, 3, scene.x, scene.y);
    WorldLists::globalLightLevel = c.level;
    g_Config.coloredLighting = c.coloured;
    datakit::RedrawWorldPicture(640, 480);
    plat::SeedRandom(20261218u + uint32_t(c.there + c.level));
    const int64_t over = UnderPlayer::framesOver;
    CDrawItem* takenOut = nullptr;
    int32_t queued = 0, frame = 0;
    constexpr int32_t kLeg = 5, kLegs = 4;
    for (; (queued < kLeg * kLegs || g_Walk.count > 0) && frame < 400; ++frame) {
      if (g_Walk.count == 0) datakit::QueueAgreedStep((queued++ / kLeg) % 2 == 0 ? c.there : c.back);
      const int32_t px = player->x, py = player->y;
      if (frame % 9 == 3)
        beside->MoveTo(int16_t(px - 1 - int32_t(plat::Random() % 2)), int16_t(py - 2), 0);
      if (frame % 16 == 0) coins->MoveTo(int16_t(px), int16_t(py), 0);
      if (frame % 16 == 2) {
        coins->effectiveHue = uint16_t(1 + (coins->effectiveHue + 5) % 40);
        CDrawItem::InvalidateRect(coins);
      }
      if (frame % 11 == 2) item->MoveTo(int16_t(px + 1 - int32_t(plat::Random() % 3)), int16_t(py + 1), 0);
      if (frame % 10 == 4) {
        // Statics a tile or two beside him take another hue, announced.
        for (int32_t row = 0; row < kDrawTableSize; ++row)
          for (int32_t column = 0; column < kDrawTableSize; ++column)
            for (CDrawItem* at = DrawMapThingie::table[row][column]; at; at = at->nextDraw) {
              const int32_t away = std::abs(at->x - px) + std::abs(at->y - py);
              if (&typeid(*at) != &typeid(CObj) || away < 1 || away > 2 || plat::Random() % 3 != 0) continue;
              CObj* obj = static_cast<CObj*>(at);
              obj->effectiveHue = uint16_t(1 + (obj->effectiveHue + 7) % 40);
              CDrawItem::InvalidateRect(obj);
            }
      }
      if (frame % 23 == 5)
        if (CObj* candle = NewStaticObj(datakit::kKitCandle)) candle->PlaceAt(int16_t(px + 1), int16_t(py), 12);
      if (frame % 17 == 6) {
        // A static right in front of him taken out, and put back later.
        if (takenOut) {
          takenOut->AddToDrawList();
          takenOut = nullptr;
        } else {
          for (int32_t row = 0; row < kDrawTableSize && !takenOut; ++row)
            for (int32_t column = 0; column < kDrawTableSize && !takenOut; ++column)
              for (CDrawItem* at = DrawMapThingie::table[row][column]; at && !takenOut; at = at->nextDraw)
                if (&typeid(*at) == &typeid(CObj) && at->x == px + 1 && at->y == py + 1) takenOut = at;
          if (takenOut) takenOut->RemoveFromDrawList();
        }
      }
      ASSERT_EQ(WalkingFrameAgainstWholeRedraw(), "") << c.name << ", frame " << frame << ", step " << queued;
    }
    if (takenOut) takenOut->AddToDrawList();
    EXPECT_EQ(queued, kLeg * kLegs) << c.name;
    if (c.level == 0)
      EXPECT_GT(UnderPlayer::framesOver - over, int64_t(frame / 5)) << c.name;
    else
      EXPECT_EQ(UnderPlayer::framesOver, over) << c.name;
    g_Walk = WalkState{};
  }
}

// With the update range coloured, the player's steps move the range: the
// items that come into it or leave it are announced over the window and
// the bands drawn ahead beyond its edges, so that a strip copied from them
// shows each in its colour of now.
TEST_F(CoverPictureTest, WalksDrawnAheadFollowTheColouredUpdateRange) {
  const uint8_t colouring = g_UpdateRange.colouring;
  g_UpdateRange.colouring = 1;
  const datakit::WorldScene& scene = datakit::kWorldScenes[4];
  datakit::DrawWorldPicture(scene, 640, 480);
  ASSERT_NE(WorldLists::player, nullptr);
  const uint8_t range = WorldLists::player->GetUpdateRange();
  // The range's edge crosses the window's lower right corner and the bands
  // beyond it, a few tiles at a time: a step of the player then changes
  // too few items to have its frame drawn whole.
  WorldLists::player->SetUpdateRange(10);
  datakit::RedrawWorldPicture(640, 480);
  const int32_t centreX = DrawView::centreX, centreY = DrawView::centreY;
  const uint64_t copies = DrawAhead::Copies();
  int32_t frame = 0;
  for (int32_t direction : {1, -1, 1, -1})
    for (int32_t i = 0; i < 12; ++i, ++frame) {
      // The view goes right and down; every sixth frame the player steps
      // a tile the same way (east), and back on the way back.
      if (frame % 6 == 5) {
        const int32_t x0 = DrawView::centreX, y0 = DrawView::centreY;
        DrawView::centreX += direction;
        DrawManager::DirtyItemsChangingRange(x0, y0, 10, DrawView::centreX, DrawView::centreY, 10, false);
      }
      ASSERT_EQ(WalkAgainstWholeRedraw(-8 * direction, -6 * direction, true), "") << "frame " << frame;
    }
  EXPECT_GT(DrawAhead::Copies() - copies, uint64_t(frame / 2));
  DrawView::centreX = centreX;
  DrawView::centreY = centreY;
  WorldLists::player->SetUpdateRange(range);
  g_UpdateRange.colouring = colouring;
}

// A stretched land tile fills no pixel outside its rectangle: a redraw of
// the pixels beside it that its rectangle misses would not draw it there,
// and a change of the tile dirties only its rectangle. Each tile of the
// town's hills drawn alone into a picture wider than itself.
TEST_F(CoverPictureTest, StretchedLandFillsOnlyItsRectangle) {
  const datakit::WorldScene& scene = datakit::kWorldScenes[4];
  datakit::DrawWorldPicture(scene, 640, 480);
  constexpr int32_t kSide = 400, kMargin = 100;
  constexpr uint16_t kUnwritten = 0x7777;
  std::vector<uint16_t> picture(size_t(kSide) * kSide);
  const int32_t offsetX = DrawView::offsetX, offsetY = DrawView::offsetY;
  uint16_t* const base = g_DrawingBase;
  int32_t tiles = 0;
  for (int32_t row = 0; row < kDrawTableSize; ++row)
    for (int32_t column = 0; column < kDrawTableSize; ++column)
      for (CDrawItem* item = DrawMapThingie::table[row][column]; item; item = item->nextDraw) {
        if (&typeid(*item) != &typeid(CStretchedLandTile)) continue;
        const ScreenRect r = item->Rect();
        ASSERT_LT(r.bottom - r.top, kSide - 2 * kMargin);
        std::fill(picture.begin(), picture.end(), kUnwritten);
        // The rectangle's corner at (kMargin, kMargin) of the picture.
        DrawView::offsetX = r.left - kMargin;
        DrawView::offsetY = r.top - kMargin;
        SetDrawTarget(picture.data(), kSide);
        g_DrawingBase = picture.data();
        const ScreenRect clip{0, 0, kSide, kSide};
        item->DrawClip(&clip);
        ScreenRect filled{kSide, kSide, 0, 0};
        for (int32_t y = 0; y < kSide; ++y)
          for (int32_t x = 0; x < kSide; ++x)
            if (picture[size_t(y) * kSide + size_t(x)] != kUnwritten)
              filled = ScreenRect{std::min(filled.left, x), std::min(filled.top, y), std::max(filled.right, x + 1),
                                  std::max(filled.bottom, y + 1)};
        if (filled.right == 0) continue;
        ++tiles;
        EXPECT_GE(filled.left, kMargin) << item->x << "," << item->y;
        EXPECT_GE(filled.top, kMargin) << item->x << "," << item->y;
        EXPECT_LE(filled.right, kMargin + r.right - r.left) << item->x << "," << item->y;
        EXPECT_LE(filled.bottom, kMargin + r.bottom - r.top) << item->x << "," << item->y;
      }
  DrawView::offsetX = offsetX;
  DrawView::offsetY = offsetY;
  g_DrawingBase = base;
  SetDrawTarget(base, 640);
  EXPECT_GT(tiles, 50);
}

// A static's hidden answer and plan are kept from one walking frame to the
// next. A change of the statics or of what their answers read, made without
// dirtying them, must show in the next strips that cross them exactly as a
// whole redraw shows it (outside the strips the old picture stays).
TEST_F(CoverPictureTest, StripsShowChangesOfStaticsKeptFromTheFramesBefore) {
  struct Highlight : WindowServices {
    CDrawItem* highlighted = nullptr;
    CDrawItem* HighlightedObject() override { return highlighted; }
  };
  Highlight services;
  WindowServicesSlot::Set(&services);
  struct Case {
    const char* name;
    // Changes the statics (given in draw order) or the frame.
    std::function<void(const std::vector<CObj*>&)> change;
  };
  const Case cases[] = {
      {"nothing", [](const std::vector<CObj*>&) {}},
      {"hue",
       [](const std::vector<CObj*>& statics) {
         for (CObj* obj : statics) obj->effectiveHue = uint16_t(1 + (obj->effectiveHue + 7) % 40);
       }},
      {"graphic",
       [](const std::vector<CObj*>& statics) {
         for (CObj* obj : statics) obj->graphic = uint16_t((obj->graphic + 5) % 16);
       }},
      {"draw flags",
       [](const std::vector<CObj*>& statics) {
         for (CObj* obj : statics) obj->drawFlags |= int32_t(kDrawModeTranslucent);
       }},
      {"roof cut", [](const std::vector<CObj*>&) { RoofCut::cutHeight = 3; }},
      {"update range moved", [](const std::vector<CObj*>&) { DrawView::centreX += 9; }},
      {"highlighted", [&](const std::vector<CObj*>& statics) { services.highlighted = statics[statics.size() / 2]; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services.highlighted = nullptr;
    WindowServicesSlot::Set(&services);
    const datakit::WorldScene& scene = datakit::kWorldScenes[4];
    datakit::DrawWorldPicture(scene, 640, 480);
    Crowd(scene.x, scene.y);
    datakit::RedrawWorldPicture(640, 480);
    const int32_t centreX = DrawView::centreX;
    // Steps right and down: each frame's upright strip lies 8 pixels right
    // of the one before in the world, and its level strip 6 pixels lower.
    auto step = [] {
      DrawView::offsetX -= 8;
      DrawView::offsetY -= 6;
      DrawManager::ScrollView(8, 6);
      DrawManager::RedrawDirtyRects();
    };
    step();
    step();
    // The statics the next frame's strips meet.
    const ScreenRect upright{DrawView::offsetX - 8, DrawView::offsetY - 6, DrawView::offsetX, DrawView::offsetY + 474};
    const ScreenRect level{DrawView::offsetX, DrawView::offsetY - 6, DrawView::offsetX + 632, DrawView::offsetY};
    std::vector<CObj*> statics;
    for (int32_t row = 0; row < kDrawTableSize; ++row)
      for (int32_t column = 0; column < kDrawTableSize; ++column)
        for (CDrawItem* item = DrawMapThingie::table[row][column]; item; item = item->nextDraw) {
          const ScreenRect r = item->Rect();
          auto meets = [&](const ScreenRect& s) {
            return r.left < s.right && r.right > s.left && r.top < s.bottom && r.bottom > s.top;
          };
          if (&typeid(*item) == &typeid(CObj) && (meets(upright) || meets(level)))
            statics.push_back(static_cast<CObj*>(item));
        }
    ASSERT_GT(statics.size(), 20u);
    c.change(statics);
    step();
    const std::vector<uint16_t> walked = rendertest::RedrawTest::Picture();
    const datakit::WorldPicture full = datakit::RedrawWorldPicture(640, 480);
    int32_t differ = 0;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x)
        if (x < 8 || y < 6) differ += walked[size_t(y) * 640 + size_t(x)] != full.pixels[size_t(y) * 640 + size_t(x)];
    EXPECT_EQ(differ, 0);
    RoofCut::cutHeight = RoofCut::kNothingCut;
    DrawView::centreX = centreX;
  }
  WindowServicesSlot::Set(nullptr);
}

// The cover against a plain model of it: a bool per pixel.
TEST(CoverMask, CoversExactlyTheRunsOfTheArtAndFindsTheOpenRows) {
  // A 14-row image 100 wide, its rows taking three patterns in turn: two
  // runs (the longer one counts), none, one run across 70 columns. Tall
  // enough for a narrow rectangle's rows to be covered several at a time.
  const struct {
    int32_t skip, count;
  } rows[3][2] = {{{5, 10}, {20, 40}}, {{0, 0}, {0, 0}}, {{10, 70}, {0, 0}}};
  constexpr int32_t kRows = 14;
  std::vector<uint8_t> bytes(8 + 2 * kRows);
  auto u16 = [&](size_t at, int32_t v) {
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
  };
  u16(4, 100);
  u16(6, kRows);
  for (int32_t r = 0; r < kRows; ++r) {
    u16(8 + 2 * size_t(r), int32_t(bytes.size() - 8 - 2 * kRows) / 2);
    for (const auto& run : rows[r % 3]) {
      if (run.count == 0) break;
      const size_t at = bytes.size();
      bytes.resize(at + 4 + 2 * size_t(run.count), 0x11);
      u16(at, run.skip);
      u16(at + 2, run.count);
    }
    bytes.resize(bytes.size() + 4, 0);
  }
  SkipImage image(bytes.data(), bytes.size());
  image.CheckRuns();
  ASSERT_TRUE(image.runsChecked);

  struct Case {
    ScreenRect rect;
    int32_t x, y;
  };
  const Case cases[] = {
      {{0, 0, 8, 40}, -30, 10},      // a thin upright strip, one word a row
      {{0, 0, 200, 6}, 50, 3},       // a wide strip over several words
      {{70, 2, 135, 9}, 63, 4},      // runs across a word's edge
      {{0, 0, 64, 3}, -200, 0},      // the art beside the rectangle
      {{0, 0, 64, 20}, -30, -3},     // narrow, the art's first rows above it
      {{5, 0, 13, 30}, -40, 9},      // narrow, the runs' ends inside it
      {{0, 0, 64, 40}, 20, 2},       // 64 wide, runs past its right edge
  };
  for (const Case& c : cases) {
    CoverMask mask;
    mask.Start(c.rect);
    mask.CoverArt(image, c.x, c.y, c.rect.top, c.rect.bottom);
    auto covered = [&](int32_t px, int32_t py) {
      const int32_t r = (py - c.y) % 3;
      if (py < c.y || py - c.y >= kRows) return false;
      const int32_t column = px - c.x;
      return (r == 0 && column >= 35 && column < 75) || (r == 2 && column >= 10 && column < 80);
    };
    for (int32_t x0 = c.rect.left; x0 < c.rect.right; x0 += 3)
      for (int32_t x1 = x0 + 1; x1 <= c.rect.right; x1 += 5) {
        int32_t top = c.rect.top, bottom = c.rect.bottom;
        int32_t open = -1, last = -1;
        for (int32_t y = c.rect.top; y < c.rect.bottom; ++y) {
          bool all = true;
          for (int32_t x = x0; x < x1; ++x) all = all && covered(x, y);
          if (!all) {
            if (open < 0) open = y;
            last = y;
          }
        }
        const bool any = mask.OpenRows(x0, x1, &top, &bottom);
        ASSERT_EQ(any, open >= 0) << c.rect.left << " " << x0 << "-" << x1;
        if (any) {
          EXPECT_EQ(top, open) << c.rect.left << " " << x0 << "-" << x1;
          EXPECT_EQ(bottom, last + 1) << c.rect.left << " " << x0 << "-" << x1;
        }
      }
  }
}

// The bands drawn ahead: a side's reaches beyond the window's top and
// bottom only the way the view goes up or down the screen (both ways when
// not known); a level band is as wide as the window whatever the way.
TEST(DrawAheadBands, ASideBandReachesBeyondTheWindowOnlyTheWayTheViewGoes) {
  using Way = DrawAhead::Way;
  constexpr int32_t c = DrawAhead::kColumns, r = DrawAhead::kRows;
  const ScreenRect window{1000, 2000, 1640, 2480};
  struct Case {
    DrawAhead::Side side;
    ScreenRect strip;
    Way way;
    ScreenRect band;
  };
  const Case cases[] = {
      {DrawAhead::kRight, {1634, 2000, 1640, 2480}, Way::kEither, {1634, 2000 - r, 1634 + c, 2480 + r}},
      {DrawAhead::kRight, {1634, 2000, 1640, 2480}, Way::kDown, {1634, 2000, 1634 + c, 2480 + r}},
      {DrawAhead::kRight, {1634, 2000, 1640, 2480}, Way::kUp, {1634, 2000 - r, 1634 + c, 2480}},
      {DrawAhead::kLeft, {1000, 2000, 1006, 2480}, Way::kEither, {1006 - c, 2000 - r, 1006, 2480 + r}},
      {DrawAhead::kLeft, {1000, 2000, 1006, 2480}, Way::kDown, {1006 - c, 2000, 1006, 2480 + r}},
      {DrawAhead::kLeft, {1000, 2000, 1006, 2480}, Way::kUp, {1006 - c, 2000 - r, 1006, 2480}},
      {DrawAhead::kBottom, {1000, 2474, 1640, 2480}, Way::kDown, {1000, 2474, 1640, 2474 + r}},
      {DrawAhead::kBottom, {1000, 2474, 1640, 2480}, Way::kUp, {1000, 2474, 1640, 2474 + r}},
      {DrawAhead::kTop, {1000, 2000, 1640, 2006}, Way::kUp, {1000, 2006 - r, 1640, 2006}},
      {DrawAhead::kTop, {1000, 2000, 1640, 2006}, Way::kEither, {1000, 2006 - r, 1640, 2006}},
  };
  for (const Case& k : cases) {
    const ScreenRect b = DrawAhead::BandFor(k.side, k.strip, window, k.way);
    EXPECT_TRUE(b == k.band) << int(k.side) << " " << int(k.way) << ": {" << b.left << "," << b.top << ","
                             << b.right << "," << b.bottom << "}";
  }
}

}  // namespace
