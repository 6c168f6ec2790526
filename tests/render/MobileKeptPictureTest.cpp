// The town with its creatures and a crowd of people in hued cloaks, some
// riding, facing every way, looping their actions: every frame, redrawn in
// dirty rectangles and whole, is the same picture whether the animation
// frames are kept decoded or drawn from their bytes each time.
#include <vector>

#include "render/AnimFrameKeep.h"
#include "render/AnimatingMobiles.h"
#include "render/DrawManager.h"
#include "render/RenderTestSupport.h"
#include "support/EffectServices.h"
#include "tests/render/WorldPictureSupport.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

class MobileKeptPictureTest : public picturetest::PictureSuite<true> {
 protected:
  void SetUp() override { ActionListServicesSlot::Set(&actions_); }
  void TearDown() override {
    AnimatingMobiles::Clear();
    SetAnimFrameKeeping(true);
    ActionListServicesSlot::Set(nullptr);
  }

  // The pictures of each frame: the dirty rectangles' and the full redraw's.
  static std::vector<std::vector<uint16_t>> Frames(bool keep) {
    ClearKeptAnimFrames();
    SetAnimFrameKeeping(keep);
    AnimatingMobiles::Clear();
    datakit::DrawWorldPicture(datakit::kWorldScenes[4], 640, 480);
    std::vector<CMobile*> crowd;
    CPlayerMobile* player = WorldLists::player;
    for (uint32_t i = 0; i < 12; ++i) {
      CMobile* m = datakit::NewCloakedPerson(0x3300 + i, 0x40003300 + 2 * i, uint8_t(i % 8), player->x - 3 + int32_t(i % 6),
                                             player->y + 1 + int32_t(i / 6));
      if (i % 3 == 0) datakit::Wear(m, 0x40003301 + 2 * i, datakit::kKitMountItem, uint8_t(kMountLayer), 0);
      crowd.push_back(m);
    }
    std::vector<std::vector<uint16_t>> frames{datakit::RedrawWorldPicture(640, 480).pixels};
    for (int frame = 0; frame < 10; ++frame) {
      for (size_t i = 0; i < crowd.size(); ++i)
        if (!crowd[i]->actionPlaying) crowd[i]->StartAction(int32_t(i % 2 ? 9 : 4), 7, int32_t(i % 2), 1, 0, 0);
      AnimatingMobiles::UpdateAll();
      DrawManager::RedrawDirtyRects();
      frames.push_back(rendertest::RedrawTest::Picture());
      frames.push_back(datakit::RedrawWorldPicture(640, 480).pixels);
    }
    return frames;
  }

  test::AnimationListServices actions_;
};

TEST_F(MobileKeptPictureTest, KeptFramesDrawWhatTheirBytesDraw) {
  const std::vector<std::vector<uint16_t>> fromBytes = Frames(false);
  EXPECT_EQ(KeptAnimFrameCount(), 0u);
  const std::vector<std::vector<uint16_t>> kept = Frames(true);
  EXPECT_GT(KeptAnimFrameCount(), 20u);
  ASSERT_EQ(kept.size(), fromBytes.size());
  for (size_t f = 0; f < kept.size(); ++f) EXPECT_TRUE(kept[f] == fromBytes[f]) << "picture " << f;
  datakit::WorldPicture picture{640, 480, kept.back()};
  EXPECT_TRUE(datakit::WriteBmp(picturetest::PictureFolder() + "/town-crowd-kept-640x480.bmp", picture));
}

}  // namespace
