// The first pictures of the world: the kit's world drawn around a point into
// the back buffer by the client's own redraw, each scene against a checksum
// kept here, and written as a bitmap beside the test program (pictures/)
// for a person to look at.
#include <set>

#include "data/DataChanges.h"
#include "render/LandTileCache.h"
#include "render/RunCopy.h"
#include "world/MapManager.h"

#include "tests/render/WorldPictureSupport.h"

namespace {

using picturetest::PictureFolder;

class WorldPictureTest : public picturetest::PictureSuite<true> {};

struct Expected {
  const char* scene;
  int32_t width, height;
  uint32_t checksum;
};

// Reviewed by looking at the pictures: isometric land with the slope's
// stretched tiles, the cobbled floor, the stone wall, the stairs and the
// candle, and the showcase objects (a hued urn, a see-through crystal, a
// tree, ingots and coins); the ledge above the cut-off gone; the tree of
// season 4; the player standing in the middle of each; the kit's creatures
// (a walker in a hued cloak, a rider on a horse, the winged beast, a corpse
// and a person seated on a chair).
const Expected kExpected[] = {
    {"town", 640, 480, 0x1e40aaddu},
    {"ledge", 640, 480, 0xe8ff6ef6u},
    {"ledge-cut-off", 640, 480, 0xa6266d43u},
    {"town-season-4", 640, 480, 0xba11a455u},
    {"town", 800, 600, 0xf599e1cbu},
    {"town-mobiles", 640, 480, 0xe99d581eu},
};

TEST_F(WorldPictureTest, EachSceneDrawsToItsChecksum) {
  const std::string out = PictureFolder();
  std::set<uint32_t> seen;
  for (const Expected& e : kExpected) {
    const datakit::WorldScene* scene = nullptr;
    for (const datakit::WorldScene& s : datakit::kWorldScenes)
      if (std::string(s.name) == e.scene) scene = &s;
    ASSERT_NE(scene, nullptr) << e.scene;
    const datakit::WorldPicture picture = datakit::DrawWorldPicture(*scene, e.width, e.height);
    const std::string name = std::string(e.scene) + "-" + std::to_string(e.width) + "x" + std::to_string(e.height);
    EXPECT_TRUE(datakit::WriteBmp(out + "/" + name + ".bmp", picture)) << name;
    // Most of the window is drawn: land covers it.
    size_t black = 0;
    for (uint16_t p : picture.pixels) black += p == 0;
    EXPECT_LT(black, picture.pixels.size() / 4) << name;
    EXPECT_EQ(picture.Checksum(), e.checksum) << name << ": 0x" << std::hex << picture.Checksum();
    seen.insert(picture.Checksum());
  }
  EXPECT_EQ(seen.size(), std::size(kExpected));
}

TEST_F(WorldPictureTest, TheNarrowAndTheWideCopiesDrawTheSamePictures) {
  const bool wide = WideMovesChoice();
  for (const Expected& e : kExpected)
    for (const datakit::WorldScene& s : datakit::kWorldScenes)
      if (std::string(s.name) == e.scene)
        for (bool choice : {false, true}) {
          WideMovesChoice() = choice && wide;
          EXPECT_EQ(datakit::DrawWorldPicture(s, e.width, e.height).Checksum(), e.checksum)
              << e.scene << " wide " << WideMovesChoice();
        }
  WideMovesChoice() = wide;
}

TEST_F(WorldPictureTest, LandKeptBetweenFramesFollowsTheCutOffTheDataAndTheEmptiedCache) {
  // The land tiles keep what they drew between frames; a frame after the
  // cut-off, the data or the kept images changed draws what tiles drawing
  // afresh draw.
  const datakit::WorldScene* scene = nullptr;
  for (const datakit::WorldScene& s : datakit::kWorldScenes)
    if (std::string(s.name) == "ledge-cut-off") scene = &s;
  ASSERT_NE(scene, nullptr);
  const datakit::WorldPicture cut = datakit::DrawWorldPicture(*scene, 640, 480);
  ASSERT_TRUE(MapManager::view.cutOff);
  EXPECT_EQ(datakit::RedrawWorldPicture(640, 480).Checksum(), cut.Checksum());
  const MapManager::View saved = MapManager::view;
  MapManager::view.cutOff = 0;
  const datakit::WorldPicture open = datakit::RedrawWorldPicture(640, 480);
  EXPECT_NE(open.Checksum(), cut.Checksum());
  DataChanges::Note();
  EXPECT_EQ(datakit::RedrawWorldPicture(640, 480).Checksum(), open.Checksum());
  ClearLandTileImages();
  EXPECT_EQ(datakit::RedrawWorldPicture(640, 480).Checksum(), open.Checksum());
  MapManager::view = saved;
  EXPECT_EQ(datakit::RedrawWorldPicture(640, 480).Checksum(), cut.Checksum());
}

TEST_F(WorldPictureTest, TheSameSceneDrawsTheSamePictureTwice) {
  const datakit::WorldPicture a = datakit::DrawWorldPicture(datakit::kWorldScenes[0], 640, 480);
  const datakit::WorldPicture b = datakit::DrawWorldPicture(datakit::kWorldScenes[0], 640, 480);
  EXPECT_EQ(a.Checksum(), b.Checksum());
}

}  // namespace
