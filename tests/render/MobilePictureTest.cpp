// The kit's creatures in the demo world: the picture (kept beside the test
// program), the pick at exact pixels, the roof cut-off over the player and
// over a covered mobile, and the incremental redraw against a full one
// while mobiles walk, act, sit down and stand up under the circle of
// transparency.
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "app/KOCfg.h"
#include "audio/AudioServices.h"
#include "data/DataChanges.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "platform/platform.h"
#include "render/AnimatingMobiles.h"
#include "render/BigMobComponent.h"
#include "render/CircleOfTransparency.h"
#include "render/DrawManager.h"
#include "render/MobileFrames.h"
#include "render/ObjectDraw.h"
#include "render/ObjectRenderServices.h"
#include "render/RenderTestSupport.h"
#include "render/WorldPick.h"
#include "tests/render/WorldPictureSupport.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/PacketBytes.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

namespace {

using picturetest::PictureFolder;

struct ListServices : ActionListServices, AudioServices {
  void AnimationStart(CMobile* m) override { AnimatingMobiles::Start(m); }
  bool AnimationStop(CMobile* m) override { return AnimatingMobiles::Stop(m, 0) != 0; }
  void PlaySoundAt(int32_t id, int32_t x, int32_t y, int32_t z, float, int32_t, int32_t, int32_t) override {
    if (sounds) sounds->push_back({id, x, y, z});
  }
  // The positioned sounds played (id, place), while set.
  std::vector<std::array<int32_t, 4>>* sounds = nullptr;
};

class MobilePictureTest : public picturetest::PictureSuite<true> {
 protected:
  void SetUp() override {
    ActionListServicesSlot::Set(&movement_);
    AudioServicesSlot::Set(&movement_);
    RoofCut::cutHeight = RoofCut::floodHeight = RoofCut::kNothingCut;
  }
  void TearDown() override {
    AnimatingMobiles::Clear();
    g_Config.useCircleTrans = 0;
    RoofCut::cutHeight = RoofCut::floodHeight = RoofCut::kNothingCut;
    AudioServicesSlot::Set(nullptr);
    ActionListServicesSlot::Set(nullptr);
  }

  static const datakit::WorldScene& Scene() { return datakit::kWorldScenes[4]; }

  // The screen points where the item's own pixels are picked.
  static std::vector<std::pair<int32_t, int32_t>> PickedPoints(CDrawItem* item) {
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t y = item->top; y < item->bottom; ++y)
      for (int32_t x = item->left; x < item->right; ++x) {
        const int32_t sx = x - DrawView::offsetX, sy = y - DrawView::offsetY;
        if (PickDrawItemAtScreenPoint(sx, sy, true) == item) points.emplace_back(sx, sy);
      }
    return points;
  }

  ListServices movement_;
};

TEST_F(MobilePictureTest, TheTownWithCreatures) {
  const datakit::WorldPicture picture = datakit::DrawWorldPicture(Scene(), 640, 480);
  EXPECT_TRUE(datakit::WriteBmp(PictureFolder() + "/town-mobiles-640x480.bmp", picture));
  const datakit::SceneMobiles& s = datakit::LastSceneMobiles();
  ASSERT_NE(s.walker, nullptr);
  // Every creature has a rectangle from its frames, and pixels of its own.
  for (CDrawItem* item : std::initializer_list<CDrawItem*>{s.walker, s.rider, s.beast, s.corpse, s.sitter,
                                                          WorldLists::player}) {
    EXPECT_LT(item->left, item->right);
    EXPECT_LT(item->top, item->bottom);
    EXPECT_FALSE(PickedPoints(item).empty());
  }
  // The large creature reaches below its tile: its parts are linked.
  EXPECT_NE(s.beast->bigMobComponents, nullptr);
  EXPECT_GT(s.rider->right - s.rider->left, 150) << "the mount's box";
  // The rider is drawn raised by its mount; its overhead text follows.
  const MountRecord* mount = FindMountRecord(datakit::kKitMountItem);
  ASSERT_NE(mount, nullptr);
  EXPECT_EQ(s.rider->mountOffset, -mount->raise);
  EXPECT_EQ(s.walker->mountOffset, 0);
  // The scene differs from the town without creatures.
  const datakit::WorldPicture town = datakit::DrawWorldPicture(datakit::kWorldScenes[0], 640, 480);
  EXPECT_NE(town.Checksum(), picture.Checksum());
}

TEST_F(MobilePictureTest, PickTakesTheFrontMostPixel) {
  datakit::DrawWorldPicture(Scene(), 640, 480);
  const datakit::SceneMobiles& s = datakit::LastSceneMobiles();
  // A pixel of the walker's rectangle outside its figure is not the walker.
  const auto points = PickedPoints(s.walker);
  ASSERT_FALSE(points.empty());
  EXPECT_NE(PickDrawItemAtScreenPoint(s.walker->left - DrawView::offsetX, s.walker->top - DrawView::offsetY, true),
            s.walker);
  // A static in front of it takes the pixels they share (raised, so that
  // its small art meets the figure).
  CObj* front = NewStaticObj(datakit::kKitWall);
  front->PlaceAt(int16_t(s.walker->x + 1), int16_t(s.walker->y + 1), 20);
  int32_t covered = 0;
  for (auto [x, y] : points)
    if (PickDrawItemAtScreenPoint(x, y, true) == front) ++covered;
  EXPECT_GT(covered, 0);
  front->RemoveFromDrawList();
  for (auto [x, y] : points) ASSERT_EQ(PickDrawItemAtScreenPoint(x, y, true), s.walker);
  // Bare land: null without land, the land tile with it.
  const int32_t lx = 5, ly = 470;
  EXPECT_EQ(PickDrawItemAtScreenPoint(lx, ly, true), nullptr);
  CDrawItem* land = PickDrawItemAtScreenPoint(lx, ly, false);
  ASSERT_NE(land, nullptr);
  EXPECT_TRUE(land->IsLand());
}

TEST(LandDiamond, Edges) {
  EXPECT_TRUE(LandDiamondHolds(10, 11));    // u + v = 21
  EXPECT_FALSE(LandDiamondHolds(10, 10));   // 20
  EXPECT_TRUE(LandDiamondHolds(40, 25));    // 65
  EXPECT_FALSE(LandDiamondHolds(40, 26));   // 66
  EXPECT_TRUE(LandDiamondHolds(0, 22));     // v - u = 22: 65
  EXPECT_FALSE(LandDiamondHolds(0, 23));    // 23: 66
  EXPECT_FALSE(LandDiamondHolds(23, 0));    // v - u + 43 = 20
  EXPECT_TRUE(LandDiamondHolds(22, 0));     // 21
}

// The kit's static 3 made a roof for a test, as it was again after it.
struct RoofArt {
  static constexpr uint16_t kGraphic = 3;
  RoofArt() : tile(MutableItemTileData(kGraphic)), saved(*tile) { tile->flags = kTileFlagRoof; }
  ~RoofArt() { *tile = saved; }
  RoofArt(const RoofArt&) = delete;
  RoofArt& operator=(const RoofArt&) = delete;
  ItemTileData* tile;
  const ItemTileData saved;
};

TEST_F(MobilePictureTest, RoofOverThePlayerAndOverACoveredMobile) {
  datakit::DrawWorldPicture(Scene(), 640, 480);
  const RoofArt roof;
  // A roof at 20 over a house east of the player, and a mobile inside.
  const int32_t hx = 30, hy = 30;
  for (int32_t y = hy - 3; y <= hy + 3; ++y)
    for (int32_t x = hx - 3; x <= hx + 3; ++x) NewStaticObj(RoofArt::kGraphic)->PlaceAt(int16_t(x), int16_t(y), 20);
  auto* inside = new CMobile(0x2001, 400, 0);
  inside->PlaceAt(int16_t(hx), int16_t(hy), 0);
  CPlayerMobile* player = WorldLists::player;
  DrawManager::ComputeRoofZ();
  EXPECT_EQ(RoofCut::cutHeight, RoofCut::kNothingCut);
  EXPECT_TRUE(inside->IsHidden()) << "covered by the roof";

  // The player walks in: the whole roof goes, and the mobile shows.
  player->MoveTo(int16_t(hx - 1), int16_t(hy - 1), 0);
  DrawManager::ComputeRoofZ();
  EXPECT_EQ(RoofCut::floodHeight, 20);
  EXPECT_EQ(RoofCut::cutHeight, 20);
  EXPECT_FALSE(inside->IsHidden());
  EXPECT_FALSE(player->IsHidden());
  // A lower roof than 16 above the player keeps the cut at 16 above.
  player->MoveTo(int16_t(hx - 1), int16_t(hy - 1), 5);
  DrawManager::ComputeRoofZ();
  EXPECT_EQ(RoofCut::cutHeight, 21);
  // Out again: nothing is cut.
  player->MoveTo(int16_t(hx - 6), int16_t(hy - 6), 0);
  DrawManager::ComputeRoofZ();
  EXPECT_EQ(RoofCut::cutHeight, RoofCut::kNothingCut);
}

// A mobile's roof search tells from what it keeps of each cell when nothing
// there stands high enough to cover it: roofs linked, taken away, moved
// lower or higher and the mobile moved are each seen at the next ask.
TEST_F(MobilePictureTest, TheRoofSearchSeesEveryRoofLinkedMovedOrTakenAway) {
  datakit::DrawWorldPicture(Scene(), 640, 480);
  const RoofArt roof;
  const int32_t hx = 30, hy = 30;
  auto* inside = new CMobile(0x2002, 400, 0);
  inside->PlaceAt(int16_t(hx), int16_t(hy), 0);
  EXPECT_FALSE(inside->IsHidden()) << "nothing above";
  // The five cells the search looks at, each roofed in turn: covered only
  // once all five are.
  const int32_t cover[5][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}, {2, 2}};
  std::vector<CObj*> roofs;
  for (const auto& d : cover) {
    EXPECT_FALSE(inside->IsHidden()) << roofs.size() << " cells roofed";
    roofs.push_back(NewStaticObj(RoofArt::kGraphic));
    roofs.back()->PlaceAt(int16_t(hx + d[0]), int16_t(hy + d[1]), 20);
  }
  EXPECT_TRUE(inside->IsHidden()) << "all five roofed";
  struct Step {
    const char* what;
    std::function<void()> change;
    bool hidden;
  };
  const Step steps[] = {
      {"a roof taken away", [&] { roofs[2]->RemoveFromDrawList(); }, false},
      {"put back", [&] { roofs[2]->PlaceAt(int16_t(hx + 1), int16_t(hy), 20); }, true},
      {"one moved too low to cover", [&] { roofs[4]->SetPosition(int16_t(hx + 2), int16_t(hy + 2), 19); }, false},
      {"moved up again", [&] { roofs[4]->SetPosition(int16_t(hx + 2), int16_t(hy + 2), 25); }, true},
      {"the mobile raised to the roofs", [&] { inside->MoveTo(int16_t(hx), int16_t(hy), 6); }, false},
      {"the mobile lowered", [&] { inside->MoveTo(int16_t(hx), int16_t(hy), 0); }, true},
      {"the mobile moved out", [&] { inside->MoveTo(int16_t(hx + 3), int16_t(hy), 0); }, false},
      {"and back", [&] { inside->MoveTo(int16_t(hx), int16_t(hy), 0); }, true},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(inside->IsHidden(), step.hidden) << step.what;
    EXPECT_EQ(inside->IsHidden(), step.hidden) << step.what << ", asked again";
  }
}

TEST_F(MobilePictureTest, IncrementalRedrawMatchesAFullOneWithCreatures) {
  g_Config.useCircleTrans = 1;
  g_CircleOfTransparency.SetRadius(64);
  g_CircleOfTransparency.SetCentre(320, 240);
  datakit::DrawWorldPicture(Scene(), 640, 480);
  const datakit::SceneMobiles& s = datakit::LastSceneMobiles();
  // A tall static in front of the player, under the circle.
  CPlayerMobile* player = WorldLists::player;
  CObj* wall = NewStaticObj(datakit::kKitWall);
  wall->PlaceAt(int16_t(player->x + 1), int16_t(player->y + 1), 10);
  ASSERT_TRUE(g_CircleOfTransparency.Covers(wall));
  datakit::RedrawWorldPicture(640, 480);

  plat::SeedRandom(20261212);
  CMobile* movers[] = {s.walker, s.rider, s.beast, s.sitter};
  const int16_t chairX = s.chair->x, chairY = s.chair->y;
  for (int frame = 0; frame < 40; ++frame) {
    CMobile* m = movers[plat::Random() % 4];
    const int change = plat::Random() % 5;
    switch (change) {
      case 0:   // an action
        m->StartAction(plat::Random() % 30, 5, plat::Random() % 2, 1 + plat::Random() % 2, plat::Random() % 2,
                       plat::Random() % 2);
        break;
      case 1:   // a step
        m->MoveTo(int16_t(m->x + plat::Random() % 3 - 1), int16_t(m->y + plat::Random() % 3 - 1), 0);
        break;
      case 2:   // a turn
        m->SetDirection(uint8_t(plat::Random() % 8));
        break;
      case 3:   // onto the chair and off again
        if (m->x == chairX && m->y == chairY)
          m->MoveTo(int16_t(chairX + 1), chairY, 0);
        else
          m->MoveTo(chairX, chairY, 0);
        break;
      default:   // the walking frame
        m->frameCounter += 1;
        m->SetIdle(plat::Random() % 2);
        break;
    }
    for (int step = 0; step < 3; ++step) AnimatingMobiles::UpdateAll();
    DrawManager::RedrawDirtyRects();
    // The mobile's place, for a reader of a failure.
    ASSERT_EQ(picturetest::DifferenceFromWholeRedraw(), "")
        << "frame " << frame << ", change " << change << " of mobile " << std::hex << m->serial() << std::dec
        << ", mobile at {" << m->left - DrawView::offsetX << "," << m->top - DrawView::offsetY << ","
        << m->right - DrawView::offsetX << "," << m->bottom - DrawView::offsetY << "}";
  }
}

}  // namespace

namespace {

// One of a test crowd: a person in a cloak, every third one riding (the
// mount item's serial follows the cloak's).
CMobile* CrowdMember(uint32_t serial, uint32_t cloakSerial, uint32_t i, int32_t x, int32_t y) {
  CMobile* m = datakit::NewCloakedPerson(serial, cloakSerial, uint8_t(i % 8), x, y);
  if (i % 3 == 1) datakit::Wear(m, cloakSerial + 1, datakit::kKitMountItem, uint8_t(kMountLayer), 0);
  return m;
}

// A run of a crowd test starts from an empty animation list and the scene
// drawn, with off-view steps put off or not; the player stands in its middle.
CPlayerMobile* OpenCrowdScene(const datakit::WorldScene& scene, bool putOff) {
  AnimatingMobiles::Clear();
  CMobile::putOffUnreachable = putOff;
  datakit::DrawWorldPicture(scene, 640, 480);
  return WorldLists::player;
}

// What the draw lists of the visible cells hold, in order, as values that
// two runs of the same scene share.
std::vector<std::array<int32_t, 11>> DrawLists() {
  std::vector<std::array<int32_t, 11>> lists;
  const int16_t* cells = DrawManager::VisibleCells();
  for (int32_t i = 0; i < kVisibleCellCount; ++i) {
    const DrawMapThingie::TableCell c = DrawMapThingie::WindowCell(cells[i]);
    for (CDrawItem* item = DrawMapThingie::table[c.row][c.column]; item; item = item->nextDraw)
      lists.push_back({i, item->x, item->y, item->z, item->drawZ, item->left, item->top, item->right, item->bottom,
                       item->IsMobile() ? int32_t(static_cast<CMobile*>(item)->serial()) : 0,
                       item->IsBigMobComponent() ? 1 : item->IsLand() ? 2 : 0});
  }
  return lists;
}

}  // namespace

// A crowd looping its actions, some riding, two on a tile: each frame change
// taken where the mobile stands, with the rectangles of the frames met
// before kept, leaves the draw lists and the picture exactly as taking the
// mobile out and linking it again with every rectangle worked out anew
// does, and every frame equals a full redraw; also while people turn, put a
// mount on or off, change clothes, a wall is put where one stands and the
// data caches change mid-action.
TEST_F(MobilePictureTest, ACrowdsFrameChangesInPlaceMatchRelinking) {
  struct Run {
    std::vector<std::vector<uint16_t>> pictures;
    std::vector<std::vector<std::array<int32_t, 11>>> lists;
  };
  auto run = [&](bool inPlace) {
    AnimatingMobiles::Clear();
    CMobile::relinkInPlace = inPlace;
    CMobile::keepActionRects = inPlace;
    datakit::DrawWorldPicture(Scene(), 640, 480);
    const datakit::SceneMobiles& s = datakit::LastSceneMobiles();
    std::vector<CMobile*> crowd{s.walker, s.rider, s.beast};
    CPlayerMobile* player = WorldLists::player;
    for (uint32_t i = 0; i < 16; ++i) {
      const uint32_t serial = 0x3100 + i;
      // One to a tile, the last two on the tiles of the first two.
      const int32_t at = int32_t(i < 14 ? i : i - 14);
      crowd.push_back(CrowdMember(serial, 0x40003100 + 2 * i, i, player->x - 4 + at % 7, player->y + 1 + at / 7));
    }
    // Riders one behind the other on a diagonal: each one's bands share
    // cells with the bands of the ones in front, made again in turn.
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t serial = 0x3140 + i;
      CMobile* m = datakit::NewCloakedPerson(serial, 0x40003140 + 2 * i, uint8_t(i % 8), player->x + 2 + int32_t(i),
                                             player->y - 4 + int32_t(i));
      datakit::Wear(m, 0x40003141 + 2 * i, datakit::kKitMountItem, uint8_t(kMountLayer), 0);
      crowd.push_back(m);
    }
    datakit::RedrawWorldPicture(640, 480);
    Run out;
    for (int frame = 0; frame < 24; ++frame) {
      for (size_t i = 0; i < crowd.size(); ++i)
        if (!crowd[i]->actionPlaying)
          crowd[i]->StartAction(int32_t(i % 3 == 0 ? 9 : 4), 7, int32_t(i % 2), 1 + int32_t(i % 2), int32_t(i % 4 == 3),
                                int32_t(i % 5 == 2));
      // Changes in the middle of the actions, none of them a frame change.
      CMobile* changed = crowd[size_t(3 + frame % 13)];
      switch (frame) {
        case 5: changed->direction = uint8_t((changed->direction + 3) % 8); break;
        case 9: datakit::Wear(changed, 0x40003180, datakit::kKitMountItem, uint8_t(kMountLayer), 0); break;
        case 11:
          // Linked after the mobile at its draw height: linking the mobile
          // again puts it after the wall.
          NewStaticObj(datakit::kKitWall)->PlaceAt(changed->x, changed->y, changed->z);
          break;
        case 13:
          if (CDynamicObj* mount = changed->layers[kMountLayer]) mount->graphic = uint16_t(mount->graphic + 1);
          break;
        case 17:
          if (CDynamicObj* mount = changed->layers[kMountLayer]) mount->Release();
          break;
        case 19: DataChanges::Note(); break;
        case 21:
          if (CDynamicObj* cloak = changed->layers[20]) cloak->graphic = uint16_t(cloak->graphic + 1);
          break;
        default: break;
      }
      AnimatingMobiles::UpdateAll();
      out.lists.push_back(DrawLists());
      DrawManager::RedrawDirtyRects();
      const std::vector<uint16_t> incremental = rendertest::RedrawTest::Picture();
      const datakit::WorldPicture full = datakit::RedrawWorldPicture(640, 480);
      EXPECT_TRUE(incremental == full.pixels) << "frame " << frame << (inPlace ? " in place" : " relinked");
      out.pictures.push_back(incremental);
    }
    AnimatingMobiles::Clear();
    CMobile::relinkInPlace = true;
    CMobile::keepActionRects = true;
    return out;
  };
  const Run relinked = run(false);
  const int64_t before = CMobile::relinksInPlace, keptBefore = CMobile::actionRectsKept;
  const int64_t bandsBefore = CBigMobComponent::bandsKept;
  const Run inPlace = run(true);
  EXPECT_GT(CMobile::relinksInPlace - before, 100);
  // The riders' bands, some sharing cells with their neighbours' bands.
  EXPECT_GT(CBigMobComponent::bandsKept - bandsBefore, 20);
  // Fewer: the full redraws between the frames move the data caches' count.
  EXPECT_GT(CMobile::actionRectsKept - keptBefore, 20);
  ASSERT_EQ(relinked.lists.size(), inPlace.lists.size());
  for (size_t f = 0; f < relinked.lists.size(); ++f) {
    EXPECT_TRUE(relinked.lists[f] == inPlace.lists[f]) << "frame " << f;
    EXPECT_TRUE(relinked.pictures[f] == inPlace.pictures[f]) << "frame " << f;
  }
}

// As many steps in sight as the count past which a frame is drawn whole
// bind the frame to be drawn whole before they are made, so that none of
// them gathers a rectangle; fewer gather theirs. Either way the frame
// equals a full redraw.
TEST_F(MobilePictureTest, ACrowdSteppingInSightIsDrawnWholeFromTheStart) {
  struct Case {
    uint32_t people;
    bool whole;
  };
  for (const Case c : {Case{4, false}, Case{40, true}}) {
    AnimatingMobiles::Clear();
    datakit::DrawWorldPicture(Scene(), 640, 480);
    CPlayerMobile* player = WorldLists::player;
    std::vector<CMobile*> crowd;
    for (uint32_t i = 0; i < c.people; ++i)
      crowd.push_back(datakit::NewCloakedPerson(0x3300 + i, 0x40003300 + 2 * i, uint8_t(i % 8),
                                                player->x - 4 + int32_t(i % 8), player->y + 1 + int32_t(i / 8)));
    datakit::RedrawWorldPicture(640, 480);
    for (CMobile* m : crowd) m->StartAction(9, 7, 0, 1, 0, 0);
    // The counters pass the pace: nothing steps yet.
    AnimatingMobiles::UpdateAll();
    DrawManager::RedrawDirtyRects();
    AnimatingMobiles::UpdateAll();
    EXPECT_EQ(DrawManager::CheaperAsFullRedraw(), c.whole) << c.people << " people";
    if (c.whole) {
      EXPECT_EQ(DrawManager::DirtyRectCount(), 0) << c.people << " people";
    } else {
      EXPECT_GT(DrawManager::DirtyRectCount(), 0) << c.people << " people";
    }
    DrawManager::RedrawDirtyRects();
    const std::vector<uint16_t> incremental = rendertest::RedrawTest::Picture();
    EXPECT_TRUE(incremental == datakit::RedrawWorldPicture(640, 480).pixels) << c.people << " people";
  }
}

// A crowd looping its actions beside the view while the view scrolls over
// to it: the steps of the mobiles nothing can see leave their placements
// as they were, and each one the view comes near is placed before anything
// is drawn or picked, so that every frame, every pick and every rectangle
// in view equal those of a run that placed each step at once, and every
// frame equals a full redraw.
TEST_F(MobilePictureTest, ACrowdOutOfViewIsPlacedWhenTheViewComesNear) {
  struct Run {
    std::vector<std::vector<uint16_t>> pictures;
    std::vector<std::vector<int64_t>> picks;
    std::vector<std::vector<std::array<int32_t, 5>>> inView;
    size_t mostPutOff = 0;
  };
  // What the pick finds, as a value two runs share.
  auto pickedAt = [](int32_t x, int32_t y) -> int64_t {
    CDrawItem* item = PickDrawItemAtScreenPoint(x, y, true);
    if (!item) return -1;
    if (item->IsMobile()) return int64_t(static_cast<CMobile*>(item)->serial());
    return int64_t(item->x) << 32 | int64_t(item->y) << 16 | int64_t(uint16_t(item->z));
  };
  auto run = [&](bool putOff) {
    CPlayerMobile* player = OpenCrowdScene(Scene(), putOff);
    std::vector<CMobile*> crowd;
    // Right of the view (one tile of x - y is 22 pixels across) and below
    // it (one of x + y, 22 down), some riding, beyond what any of their
    // frames reaches.
    for (uint32_t i = 0; i < 24; ++i) {
      const uint32_t serial = 0x3200 + i;
      const bool right = i < 14;
      const int32_t x = right ? player->x + 15 + int32_t(i % 4) : player->x + 9 + int32_t(i % 5);
      const int32_t y = right ? player->y - 9 + int32_t(i / 4) : player->y + 10 + int32_t(i / 5);
      crowd.push_back(CrowdMember(serial, 0x40003200 + 2 * i, i, x, y));
    }
    datakit::RedrawWorldPicture(640, 480);
    Run out;
    for (int frame = 0; frame < 44; ++frame) {
      for (size_t i = 0; i < crowd.size(); ++i)
        if (!crowd[i]->actionPlaying)
          crowd[i]->StartAction(int32_t(i % 3 == 0 ? 9 : 4), 7, int32_t(i % 2), 1 + int32_t(i % 2), int32_t(i % 4 == 3),
                                int32_t(i % 5 == 2));
      AnimatingMobiles::UpdateAll();
      out.mostPutOff = std::max(out.mostPutOff, AnimatingMobiles::PutOffCount());
      // The view moves right and down, the strips that came into view
      // dirtied, as a walking step's scroll does.
      DrawView::offsetX += 8;
      DrawView::offsetY += 6;
      DrawManager::ScrollView(-8, -6);
      DrawManager::RedrawDirtyRects();
      const std::vector<uint16_t> incremental = rendertest::RedrawTest::Picture();
      std::vector<int64_t> picks;
      for (int32_t y = 4; y < 480; y += 12)
        for (int32_t x = 4; x < 640; x += 12) picks.push_back(pickedAt(x, y));
      std::vector<std::array<int32_t, 5>> inView;
      const ScreenRect view{DrawView::offsetX, DrawView::offsetY, DrawView::offsetX + 640, DrawView::offsetY + 480};
      for (CMobile* m : crowd)
        if (RectsIntersect(m->Rect(), view))
          inView.push_back({int32_t(m->serial()), m->left, m->top, m->right, m->bottom});
      const datakit::WorldPicture full = datakit::RedrawWorldPicture(640, 480);
      EXPECT_TRUE(incremental == full.pixels) << "frame " << frame << (putOff ? " put off" : " placed");
      out.pictures.push_back(incremental);
      out.picks.push_back(picks);
      out.inView.push_back(inView);
    }
    AnimatingMobiles::Clear();
    CMobile::putOffUnreachable = true;
    return out;
  };
  const Run placed = run(false);
  const int64_t before = CMobile::placementsPutOff;
  const Run putOff = run(true);
  // The crowd's steps were put off while nothing could see it, and the
  // view came to it.
  EXPECT_EQ(placed.mostPutOff, 0u);
  EXPECT_GT(putOff.mostPutOff, 6u);
  EXPECT_GT(CMobile::placementsPutOff - before, 50);
  ASSERT_EQ(placed.inView.size(), putOff.inView.size());
  EXPECT_TRUE(placed.inView.front().empty());
  EXPECT_GT(placed.inView.back().size(), 12u);
  for (size_t f = 0; f < placed.pictures.size(); ++f) {
    EXPECT_TRUE(placed.pictures[f] == putOff.pictures[f]) << "frame " << f;
    EXPECT_TRUE(placed.picks[f] == putOff.picks[f]) << "frame " << f;
    EXPECT_TRUE(placed.inView[f] == putOff.inView[f]) << "frame " << f;
  }
}

// A crowd out of sight looping actions of every kind (paces, repeats,
// backwards, back and forth, with and without footsteps) skips the walks
// of the steps that only change a frame nobody can see. Read at any walk,
// or after many, each mobile's action (the action and frame shown, the
// step counter, the repeats, the way it plays) is the one of a crowd
// stepped at every walk, its footsteps sound at the same walks, and the
// frames once the view comes to it are the same.
TEST_F(MobilePictureTest, AParkedCrowdReadsAsACrowdSteppedAtEveryWalk) {
  using State = std::array<int32_t, 9>;
  struct Run {
    std::vector<std::vector<State>> states;
    std::vector<std::vector<uint16_t>> pictures;
    std::vector<std::vector<std::array<int32_t, 4>>> sounds;
    size_t mostParked = 0;
  };
  auto read = [](uint32_t i, CMobile* m) {
    int32_t action = 0, frame = 0;
    m->GetShownActionFrame(&action, &frame);
    return State{int32_t(i),         action,           frame,           m->actionFrameTimer, m->actionRepeatLeft,
                 m->actionReverse, m->actionRepeatFlag, m->actionPlaying, m->actionFrame};
  };
  auto run = [&](bool putOff) {
    CPlayerMobile* player = OpenCrowdScene(Scene(), putOff);
    std::vector<CMobile*> crowd;
    // Right of the view, beyond what any of their frames reaches.
    for (uint32_t i = 0; i < 20; ++i) {
      const int32_t x = player->x + 15 + int32_t(i % 4), y = player->y - 9 + int32_t(i / 4);
      crowd.push_back(CrowdMember(0x3400 + i, 0x40003400 + 2 * i, i, x, y));
    }
    datakit::RedrawWorldPicture(640, 480);
    Run out;
    const int32_t footsteps = g_Config.footsteps;
    g_Config.footsteps = 1;
    for (int walk = 0; walk < 160; ++walk) {
      std::vector<std::array<int32_t, 4>> sounds;
      movement_.sounds = &sounds;
      for (uint32_t i = 0; i < crowd.size(); ++i)
        if (!crowd[i]->actionPlaying)
          crowd[i]->StartAction(int32_t(i % 3 == 0 ? 9 : 4), 7, int32_t(i % 4), 1 + int32_t(i % 2),
                                int32_t(i % 4 == 3), int32_t(i % 5 == 2));
      AnimatingMobiles::UpdateAll();
      out.mostParked = std::max(out.mostParked, AnimatingMobiles::ParkedCount());
      // A few read at each walk (which takes a parked one back); the
      // others are read only at the end.
      std::vector<State> states;
      for (uint32_t i = 0; i < crowd.size(); ++i)
        if ((i + uint32_t(walk)) % 9 == 0 && i % 2 == 0) states.push_back(read(i, crowd[i]));
      // From walk 120 on the view moves right, toward the crowd.
      if (walk >= 120) {
        DrawView::offsetX += 8;
        DrawManager::ScrollView(-8, 0);
      }
      DrawManager::RedrawDirtyRects();
      if (walk >= 120) out.pictures.push_back(rendertest::RedrawTest::Picture());
      out.states.push_back(states);
      movement_.sounds = nullptr;
      out.sounds.push_back(sounds);
    }
    g_Config.footsteps = footsteps;
    std::vector<State> last;
    for (uint32_t i = 0; i < crowd.size(); ++i) last.push_back(read(i, crowd[i]));
    out.states.push_back(last);
    AnimatingMobiles::Clear();
    CMobile::putOffUnreachable = true;
    return out;
  };
  const Run stepped = run(false);
  const Run parked = run(true);
  EXPECT_EQ(stepped.mostParked, 0u);
  EXPECT_GT(parked.mostParked, 8u);
  ASSERT_EQ(stepped.sounds.size(), parked.sounds.size());
  size_t played = 0;
  for (size_t w = 0; w < stepped.sounds.size(); ++w) {
    EXPECT_TRUE(stepped.sounds[w] == parked.sounds[w]) << "walk " << w;
    played += stepped.sounds[w].size();
  }
  EXPECT_GT(played, 20u);
  ASSERT_EQ(stepped.states.size(), parked.states.size());
  for (size_t w = 0; w < stepped.states.size(); ++w) EXPECT_TRUE(stepped.states[w] == parked.states[w]) << "walk " << w;
  ASSERT_EQ(stepped.pictures.size(), parked.pictures.size());
  for (size_t f = 0; f < stepped.pictures.size(); ++f)
    EXPECT_TRUE(stepped.pictures[f] == parked.pictures[f]) << "frame " << f;
}

namespace {

// The fields 0x77 and 0x78 share, for the player as it stands.
test::Bytes PlayerFields(const CPlayerMobile* p, uint8_t status, int32_t notoriety) {
  test::Bytes b;
  test::Put32(&b, p->serial());
  test::Put16(&b, uint16_t(p->graphic));
  test::Put16(&b, uint16_t(p->x));
  test::Put16(&b, uint16_t(p->y));
  b.push_back(uint8_t(p->z));
  b.push_back(uint8_t(p->direction));
  test::Put16(&b, p->hue);
  b.push_back(status);
  b.push_back(uint8_t(notoriety));
  return b;
}

void Deliver(const test::Bytes& packet) {
  PacketHandler handler = GetPacketHandler(packet[0]);
  ASSERT_NE(handler, nullptr);
  handler(PacketView(packet.data(), packet.size()));
}

bool Inside(const ScreenRect& r, const CDrawItem* item) {
  return r.left >= item->left - DrawView::offsetX && r.top >= item->top - DrawView::offsetY &&
         r.right <= item->right - DrawView::offsetX && r.bottom <= item->bottom - DrawView::offsetY;
}

}  // namespace

// With a crowd in view, the player's own move (0x77) and walk answer (0x22)
// that change nothing redraw nothing, and its own appearance (0x78) that
// changes nothing redraws only the player; the player keeps its place in
// its cell. A notoriety or status that changes redraws as before, and each
// frame equals a full redraw.
TEST_F(MobilePictureTest, ThePlayersOwnUnchangedMovesRedrawNothing) {
  CPlayerMobile* player = OpenCrowdScene(Scene(), false);
  // None on the player's own tile: one linked after it there would take
  // the player's place after it at a relink, which the unchanged move
  // leaves as it was.
  for (uint32_t i = 0; i < 40; ++i) {
    const int32_t dx = -3 + int32_t(i % 7), dy = -3 + int32_t(i / 7) + (i % 7 == 3 && i / 7 == 3 ? 4 : 0);
    CrowdMember(0x6000 + i, 0x46000000 + 2 * i, i, player->x + dx, player->y + dy);
  }
  datakit::RedrawWorldPicture(640, 480);
  RegisterPacketHandlers();
  CMobile* other = static_cast<CMobile*>(FindObjectBySerial(0x6003));
  ASSERT_NE(other, nullptr);
  const uint8_t status = player->status;
  const int32_t notoriety = player->notoriety;
  CDrawItem* const before = player->prevDraw;
  CDrawItem* const after = player->nextDraw;

  Deliver(test::Framed(0x77, PlayerFields(player, status, notoriety)));
  player->SetNotoriety(notoriety);   // what 0x22 does with the notoriety it carries
  other->SetNotoriety(other->notoriety);
  EXPECT_EQ(DrawManager::DirtyRectCount(), 0);
  EXPECT_FALSE(DrawManager::wholeScreenDirty);
  EXPECT_FALSE(DrawManager::CheaperAsFullRedraw());
  EXPECT_EQ(player->prevDraw, before);
  EXPECT_EQ(player->nextDraw, after);
  EXPECT_EQ(player->status, status);
  EXPECT_EQ(player->notoriety, notoriety);

  test::Bytes incoming = PlayerFields(player, status, notoriety);
  test::Put32(&incoming, 0);
  Deliver(test::Framed(0x78, incoming));
  EXPECT_FALSE(DrawManager::CheaperAsFullRedraw());
  for (int32_t i = 0; i < DrawManager::DirtyRectCount(); ++i)
    EXPECT_TRUE(Inside(DrawManager::DirtyRectAt(i), player)) << i;
  DrawManager::RedrawDirtyRects();
  EXPECT_EQ(picturetest::DifferenceFromWholeRedraw(), "");

  Deliver(test::Framed(0x77, PlayerFields(player, status, notoriety + 1)));
  EXPECT_EQ(player->notoriety, notoriety + 1);
  EXPECT_TRUE(DrawManager::CheaperAsFullRedraw() || DrawManager::wholeScreenDirty);   // every mobile
  DrawManager::RedrawDirtyRects();
  EXPECT_EQ(picturetest::DifferenceFromWholeRedraw(), "");
  Deliver(test::Framed(0x77, PlayerFields(player, uint8_t(status ^ 0x40), notoriety + 1)));
  EXPECT_EQ(player->status, status ^ 0x40);
  EXPECT_GT(DrawManager::DirtyRectCount(), 0);
  DrawManager::RedrawDirtyRects();
  EXPECT_EQ(picturetest::DifferenceFromWholeRedraw(), "");
  other->SetNotoriety(other->notoriety + 1);
  EXPECT_GT(DrawManager::DirtyRectCount(), 0);
  DrawManager::RedrawDirtyRects();
  EXPECT_EQ(picturetest::DifferenceFromWholeRedraw(), "");
  ClearPacketHandlers();
}

// A crowd of 30 on one tile in view, brought in and moved by the server's
// moves and stepped by the frame's movement: one after another they step
// to the next tile and back while the rest stand, every frame equals a full
// redraw, and each stands at last where its last move put it.
TEST_F(MobilePictureTest, ACrowdOnOneTileMovedByTheServerDrawsAsAFullRedraw) {
  CPlayerMobile* player = OpenCrowdScene(Scene(), false);
  const int32_t x = player->x + 2, y = player->y + 1;
  std::vector<int32_t> lastX(30, x);
  auto move = [&](int i, int32_t toX) {
    MoveRecord r;
    r.serial = 0x7000 + uint32_t(i);
    r.graphic = 400;
    r.x = toX;
    r.y = y;
    r.z = int8_t(player->z);
    r.direction = uint8_t(toX > x ? 2 : 6);
    CObjectManager::HandleMove(r);
    lastX[size_t(i)] = toX;
  };
  for (int i = 0; i < 30; ++i) move(i, x);
  datakit::RedrawWorldPicture(640, 480);
  for (int round = 0; round < 24; ++round) {
    const int i = round * 7 % 30;
    move(i, lastX[size_t(i)] == x ? x + 1 : x);
    for (int frame = 0; frame < 3; ++frame) {
      CObjectManager::UpdateMovement();
      DrawManager::RedrawDirtyRects();
      ASSERT_EQ(picturetest::DifferenceFromWholeRedraw(), "") << "round " << round << ", frame " << frame;
    }
  }
  for (int frame = 0; frame < 40; ++frame) CObjectManager::UpdateMovement();
  DrawManager::RedrawDirtyRects();
  EXPECT_EQ(picturetest::DifferenceFromWholeRedraw(), "");
  for (int i = 0; i < 30; ++i) {
    auto* m = static_cast<CMobile*>(FindObjectBySerial(0x7000 + uint32_t(i)));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->x, lastX[size_t(i)]) << i;
    EXPECT_EQ(m->stepCount, 0) << i;
    EXPECT_EQ(m->stepCountdown, 0) << i;
  }
}
