// An object's art and tile flags are looked up when it is linked and kept;
// whatever changes them under a linked object (art the server sends, tile
// data rewritten) moves the data caches' change count, and the next redraw
// shows the new look: the picture equals one of the same world built anew.
#include <vector>

#include "data/CDHDCache.h"
#include "data/DataChanges.h"
#include "render/GraphicManager.h"
#include "render/SkipDraw.h"
#include "tests/render/WorldPictureSupport.h"
#include "tools/datakit/WorldKit.h"
#include "world/TileData.h"

namespace {

class ResolvedLookTest : public picturetest::PictureSuite<true> {
 protected:
  static const datakit::WorldScene& Town() { return datakit::kWorldScenes[0]; }
};

// The art of `id` with every pixel of its runs inverted: the same size and
// shape, other colours.
std::vector<uint8_t> InvertedArt(int32_t id) {
  int32_t length = 0;
  const uint8_t* bytes = GetArtCacheItem(id, &length);
  if (!bytes) return {};
  std::vector<uint8_t> out(bytes, bytes + length);
  const SkipImage image(bytes, size_t(length));
  for (int32_t row = 0; row < image.height; ++row) {
    SkipRowWalker walker(image, row);
    SkipRun run;
    while (walker.Next(&run))
      for (int32_t i = 0; i < run.count; ++i) {
        const size_t at = size_t(run.pixels - bytes) + 2 * size_t(i);
        out[at] ^= 0xFF;
        out[at + 1] ^= 0x7F;
      }
  }
  return out;
}

TEST_F(ResolvedLookTest, ARedrawShowsWhatChangedUnderLinkedObjects) {
  constexpr int32_t kWallArt = 0x4000 + datakit::kKitWall;
  struct Case {
    const char* what;
    void (*change)();
  } cases[] = {
      {"art sent by the server",
       [] {
         const std::vector<uint8_t> art = InvertedArt(kWallArt);
         ASSERT_FALSE(art.empty());
         CDHDCache::AddVersionedItem(kRowArtIndex, kRowArt, kWallArt, 0, art.data(), int32_t(art.size()));
       }},
      {"tile data rewritten", [] { MutableItemTileData(datakit::kKitWall)->flags |= kTileFlagNoDraw; }},
  };
  datakit::DrawWorldPicture(Town(), 640, 480);
  for (const Case& c : cases) {
    const uint64_t before = DataChanges::Count();
    const datakit::WorldPicture old = datakit::RedrawWorldPicture(640, 480);
    EXPECT_EQ(DataChanges::Count(), before) << c.what << ": a redraw changes no data";
    c.change();
    EXPECT_GT(DataChanges::Count(), before) << c.what;
    const datakit::WorldPicture kept = datakit::RedrawWorldPicture(640, 480);
    const datakit::WorldPicture anew = datakit::DrawWorldPicture(Town(), 640, 480);
    EXPECT_NE(kept.Checksum(), old.Checksum()) << c.what;
    EXPECT_EQ(kept.Checksum(), anew.Checksum()) << c.what;
  }
}

}  // namespace
