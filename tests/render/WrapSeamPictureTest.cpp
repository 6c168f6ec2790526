// The wrap edge of facet 0 drawn: the last column of the wrapping part meets
// column 0 without a gap. The large world (written sparse) holds land on
// both sides of the seam; the picture is kept beside the other pictures.
#include "tests/render/WorldPictureSupport.h"
#include "tools/datakit/WorldKit.h"
#include "world/MapManager.h"

namespace {

using picturetest::PictureFolder;

class WrapSeamPicture : public picturetest::PictureSuite<false> {};

// Black pixels in the middle of the picture, where land covers everything
// unless the seam tears it open.
size_t BlackAroundTheCentre(const datakit::WorldPicture& p) {
  size_t black = 0;
  for (int32_t y = p.height / 4; y < p.height * 3 / 4; ++y)
    for (int32_t x = p.width / 4; x < p.width * 3 / 4; ++x) black += p.pixels[size_t(y) * size_t(p.width) + size_t(x)] == 0;
  return black;
}

TEST_F(WrapSeamPicture, TheLastColumnMeetsColumnZeroWithoutAGap) {
  const datakit::WorldScene seam{"wrap-seam", datakit::kKitEdgeMarkX, datakit::kKitEdgeMarkY, 0, 1, false};
  const datakit::WorldPicture picture = datakit::DrawWorldPicture(seam, 640, 480);
  EXPECT_TRUE(datakit::WriteBmp(PictureFolder() + "/wrap-seam-640x480.bmp", picture));
  EXPECT_EQ(BlackAroundTheCentre(picture), 0u);

  // The last column's east corners are column 0's heights.
  int8_t last[4], first[4];
  MapManager::GetCornerHeights(datakit::kKitEdgeMarkX, datakit::kKitEdgeMarkY, last);
  MapManager::GetCornerHeights(0, datakit::kKitEdgeMarkY, first);
  EXPECT_EQ(last[1], first[0]);
  EXPECT_EQ(last[2], first[3]);
}

}  // namespace
