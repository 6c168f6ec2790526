// A mobile cut by the window's edges: people on foot and riding, facing
// every way, drawn with a clip cut from each side a pixel at a time, through
// the rectangle's shadow room, the shadow, the mount and the body and past
// the whole figure, or with a walking step's strip moved across it, give
// inside the clip the pixels of the uncut drawing and leave everything
// outside it as it was.
#include <algorithm>
#include <string>
#include <vector>

#include "app/Presentation.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "tests/render/WorldPictureSupport.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

class MobileClipTest : public picturetest::PictureSuite<true> {
 protected:
  void TearDown() override { g_DrawingBase = savedBase_; }

  // Varied colours under the figure, so that a halved or copied pixel
  // never matches what lay there by chance.
  static const std::vector<uint16_t>& Background() {
    static const std::vector<uint16_t> b = [] {
      std::vector<uint16_t> v(size_t(kWidth) * kHeight);
      for (size_t i = 0; i < v.size(); ++i) v[i] = uint16_t((i * 2654435761u >> 9) & 0x7FFF);
      return v;
    }();
    return b;
  }

  // The figure drawn over the background into `pixels` (kept between
  // drawings: a new buffer for each costs more than the drawing).
  static void Draw(CMobile* m, const ScreenRect& clip, std::vector<uint16_t>* pixels) {
    *pixels = Background();
    g_DrawingBase = pixels->data();
    m->DrawClip(&clip);
  }

  // Each side of the window moved into the mobile's rectangle a pixel at a
  // time, up to one past its far side: inside the clip the uncut pixels,
  // outside it the background.
  void ExpectCutsDrawTheUncutPixels(CMobile* m, const std::string& what) {
    const ScreenRect window{0, 0, kWidth, kHeight};
    const std::vector<uint16_t>& background = Background();
    std::vector<uint16_t> whole;
    Draw(m, window, &whole);
    const ScreenRect r{m->left - DrawView::offsetX, m->top - DrawView::offsetY, m->right - DrawView::offsetX,
                       m->bottom - DrawView::offsetY};
    ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= kWidth && r.bottom <= kHeight)
        << what << " " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    ASSERT_NE(whole, background) << what;
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    // Cuts 4 and 5: a walking step's strips, 8 columns or 6 rows, moved
    // across the rectangle a pixel at a time.
    constexpr int32_t kStripColumns = 8, kStripRows = 6;
    for (int32_t side = 0; side < 6; ++side)
      for (int32_t step = 1; step <= (side == 4 ? w + kStripColumns : side == 5 ? h + kStripRows : side < 2 ? w : h) + 1;
           ++step) {
        ScreenRect clip = window;
        if (side == 0) clip.left = std::min(r.left + step, r.right + 1);
        if (side == 1) clip.right = std::max(r.right - step, r.left - 1);
        if (side == 2) clip.top = std::min(r.top + step, r.bottom + 1);
        if (side == 3) clip.bottom = std::max(r.bottom - step, r.top - 1);
        if (side == 4) clip.left = r.left - kStripColumns + step, clip.right = clip.left + kStripColumns;
        if (side == 5) clip.top = r.top - kStripRows + step, clip.bottom = clip.top + kStripRows;
        // The whole window is compared: nothing may be drawn outside the
        // clip, wherever it lies.
        expected_ = background;
        for (int32_t y = clip.top; y < clip.bottom && clip.left < clip.right; ++y)
          std::copy(whole.begin() + (y * kWidth + clip.left), whole.begin() + (y * kWidth + clip.right),
                    expected_.begin() + (y * kWidth + clip.left));
        Draw(m, clip, &cut_);
        if (cut_ == expected_) continue;
        int32_t wrong = 0;
        for (size_t at = 0; at < cut_.size(); ++at) wrong += cut_[at] != expected_[at];
        EXPECT_EQ(wrong, 0) << what << " side " << side << " step " << step;
      }
  }

  uint16_t* savedBase_ = g_DrawingBase;
  std::vector<uint16_t> expected_, cut_;
};

TEST_F(MobileClipTest, CutFiguresDrawTheUncutPixelsInsideTheClip) {
  datakit::DrawWorldPicture(datakit::kWorldScenes[4], kWidth, kHeight);
  ASSERT_EQ(g_Screen.gameAreaWidth, kWidth);
  CPlayerMobile* player = WorldLists::player;
  ASSERT_NE(player, nullptr);
  // Four on foot and four riding, mirrored and not.
  std::vector<CMobile*> crowd;
  for (uint32_t i = 0; i < 8; ++i) {
    CMobile* m = datakit::NewCloakedPerson(0x3500 + i, 0x40003500 + 2 * i, uint8_t(i * 3 % 8),
                                           player->x - 4 + int32_t(2 * i % 8), player->y + 1 + int32_t(i / 4));
    if (i >= 4) datakit::Wear(m, 0x40003501 + 2 * i, datakit::kKitMountItem, uint8_t(kMountLayer), 0);
    crowd.push_back(m);
  }
  // Drawn in the redraw that made their plans, a figure's frames are drawn
  // one by one; from the next redraw on, as one kept figure.
  for (const char* how : {" from its frames", " as a kept figure"}) {
    datakit::RedrawWorldPicture(kWidth, kHeight);
    for (size_t i = 0; i < crowd.size(); ++i)
      ExpectCutsDrawTheUncutPixels(crowd[i], "mobile " + std::to_string(i) + (i >= 4 ? " riding" : " on foot") + how);
  }
}

}  // namespace
