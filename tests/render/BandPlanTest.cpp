// A rider on the kit's mount is drawn in bands, each a draw of its owner
// clipped to a few rows. The bands take the plan of frames and colours the
// owner's drawing made in the same redraw: what they draw must be, pixel for
// pixel, what the owner drawn alone over each band's rows gives, also when
// the rider changes between its own draw and its bands'.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "render/BigMobComponent.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "tests/render/WorldPictureSupport.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

class BandPlanTest : public picturetest::PictureSuite<true> {
 protected:
  void TearDown() override { g_DrawingBase = savedBase_; }

  static void Clear(std::vector<uint16_t>* pixels) {
    pixels->assign(size_t(kWidth) * kHeight, 0);
    for (size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = uint16_t((i * 2654435761u >> 9) & 0x7FFF);
    g_DrawingBase = pixels->data();
  }

  // The band's rows of the window, as the band cuts them.
  static ScreenRect BandClip(const CBigMobComponent* band) {
    return ScreenRect{0, std::max(0, band->bandTop - DrawView::offsetY), kWidth,
                      std::min(kHeight, band->bandBottom - DrawView::offsetY)};
  }

  // Each band of the rider drawn after its owner in one redraw (so through
  // the owner's plan), against the owner alone drawn fresh in another
  // redraw over the band's rows. `change` runs between the owner's draw and
  // its bands'.
  void ExpectBandsDrawTheOwnersRows(CMobile* m, const std::string& what, const std::function<void()>& change) {
    ASSERT_TRUE(IsLivePointer(m->bigMobComponents)) << what;
    const ScreenRect window{0, 0, kWidth, kHeight};
    int32_t bands = 0, drawing = 0;
    std::vector<uint16_t> background;
    Clear(&background);
    // The kit's mount draws nothing below its base line, where the bands
    // lie: each band is also moved over the figure's rows, as a taller
    // creature's bands would lie, and given back its own after.
    for (CBigMobComponent* band = m->bigMobComponents; band; band = band->nextMobComp, ++bands) {
      const int32_t ownTop = band->bandTop, ownBottom = band->bandBottom;
      const int32_t tops[] = {ownTop, m->top, m->top + 40, m->top + 80, m->baseLine - 30};
      for (const int32_t top : tops) {
        band->bandTop = top;
        band->bandBottom = top == ownTop ? ownBottom : top + 44;
        ++CBigMobComponent::redrawPass;
        Clear(&throwaway_);
        m->DrawClip(&window);
        change();
        Clear(&planned_);
        band->DrawClip(&window);

        ++CBigMobComponent::redrawPass;
        Clear(&alone_);
        const ScreenRect rows = BandClip(band);
        CBigMobComponent::drawingComponent = true;
        m->DrawClip(&rows);
        CBigMobComponent::drawingComponent = false;

        drawing += planned_ != background;
        int32_t wrong = 0;
        for (size_t at = 0; at < planned_.size(); ++at) wrong += planned_[at] != alone_[at];
        EXPECT_EQ(wrong, 0) << what << " band " << bands << " rows from " << top;
      }
      band->bandTop = ownTop;
      band->bandBottom = ownBottom;
    }
    EXPECT_GT(drawing, 0) << what << ": no band drew anything";
  }

  uint16_t* savedBase_ = g_DrawingBase;
  std::vector<uint16_t> throwaway_, planned_, alone_;
};

TEST_F(BandPlanTest, BandsDrawThroughTheOwnersPlanTheOwnersRows) {
  datakit::DrawWorldPicture(datakit::kWorldScenes[4], kWidth, kHeight);
  ASSERT_EQ(g_Screen.gameAreaWidth, kWidth);
  CPlayerMobile* player = WorldLists::player;
  ASSERT_NE(player, nullptr);
  std::vector<CMobile*> riders;
  for (uint32_t i = 0; i < 8; ++i) {
    CMobile* m = datakit::NewCloakedPerson(0x3600 + i, 0x40003600 + 2 * i, uint8_t(i), player->x - 4 + int32_t(i),
                                           player->y - 2 + int32_t(i % 2));
    datakit::Wear(m, 0x40003601 + 2 * i, datakit::kKitMountItem, uint8_t(kMountLayer), 0);
    riders.push_back(m);
  }
  datakit::RedrawWorldPicture(kWidth, kHeight);

  // Each row: what changes between the owner's draw and its bands', and
  // whether the bands may still take the owner's plan.
  struct Case {
    const char* what;
    std::function<void(CMobile*)> change;
    bool reused;
  };
  const Case cases[] = {
      {"unchanged", [](CMobile*) {}, true},
      {"turned", [](CMobile* m) { m->direction = uint8_t((m->direction + 3) & 7); }, false},
      {"cloak hued", [](CMobile* m) {
         for (CDynamicObj* item : m->layers)
           if (IsLivePointer(item) && item->layer != kMountLayer) item->hue = uint16_t(item->hue + 7);
       }, false},
      {"stepped", [](CMobile* m) { m->frameCounter += 1; }, false},
  };
  for (const Case& c : cases)
    for (size_t i = 0; i < riders.size(); ++i) {
      CMobile* m = riders[i];
      const int64_t before = CBigMobComponent::plansReused;
      ExpectBandsDrawTheOwnersRows(m, std::string(c.what) + " rider " + std::to_string(i), [&] { c.change(m); });
      if (c.reused) {
        EXPECT_GT(CBigMobComponent::plansReused, before) << c.what << " rider " << i;
      } else {
        EXPECT_EQ(CBigMobComponent::plansReused, before) << c.what << " rider " << i;
      }
    }
}

}  // namespace
