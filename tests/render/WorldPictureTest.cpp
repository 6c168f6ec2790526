// The first pictures of the world: the kit's world drawn around a point into
// the back buffer by the client's own redraw, each scene against a checksum
// kept here, and written as a bitmap beside the test program (pictures/)
// for a person to look at.
#include <set>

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
// stretched tiles, the floor, wall, stairs and candle, and the showcase
// objects; the ledge above the cut-off gone; the tree of season 4; the
// player standing in the middle of each; the kit's creatures (a walker in a
// hued cloak, a rider, the large creature, a corpse and a person seated on
// a chair).
const Expected kExpected[] = {
    {"town", 640, 480, 0xbabcf82fu},
    {"ledge", 640, 480, 0xae70ccf5u},
    {"ledge-cut-off", 640, 480, 0xfeab3089u},
    {"town-season-4", 640, 480, 0x3981e7f1u},
    {"town", 800, 600, 0x28d44969u},
    {"town-mobiles", 640, 480, 0xa09ff8fcu},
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

TEST_F(WorldPictureTest, TheSameSceneDrawsTheSamePictureTwice) {
  const datakit::WorldPicture a = datakit::DrawWorldPicture(datakit::kWorldScenes[0], 640, 480);
  const datakit::WorldPicture b = datakit::DrawWorldPicture(datakit::kWorldScenes[0], 640, 480);
  EXPECT_EQ(a.Checksum(), b.Checksum());
}

}  // namespace
