// A whole redraw asks what the objects' plans read of the frame (the object
// under the pointer among it) once for the window: its picture must be the
// one every item's own draw gives, each asking for itself.
#include <algorithm>
#include <vector>

#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "windows/WindowServices.h"
#include "tests/render/WorldPictureSupport.h"
#include "world/TileData.h"
#include "world/WorldObject.h"

namespace {

class WholeRedrawFrameStateTest : public picturetest::PictureSuite<true> {
 protected:
  void TearDown() override { WindowServicesSlot::Set(nullptr); }
};

// The object under the pointer as the world view gives it.
struct FrameState : WindowServices {
  CDrawItem* highlighted = nullptr;
  CDrawItem* HighlightedObject() override { return highlighted; }
};

// The window drawn item by item through each item's own draw, back to
// front, into a buffer of its own.
std::vector<uint16_t> DrawnItemByItem(int32_t width, int32_t height) {
  std::vector<uint16_t> pixels(size_t(width) * size_t(height), 0);
  uint16_t* const base = g_DrawingBase;
  g_DrawingBase = pixels.data();
  SetDrawTarget(pixels.data(), width);
  const ScreenRect window{0, 0, width, height};
  const int16_t* visible = DrawManager::VisibleCells();
  for (int32_t i = 0; i < kVisibleCellCount; ++i) {
    const DrawMapThingie::TableCell c = DrawMapThingie::WindowCell(visible[i]);
    for (CDrawItem* item = DrawMapThingie::table[c.row][c.column]; item; item = item->nextDraw) {
      if (!item->IsHidden())
        item->DrawClip(&window);
      else if (item->IsObj() && IsFoliageGraphic(static_cast<CObj*>(item)->graphic))
        static_cast<CObj*>(item)->DrawSeeThrough(&window);   // hidden foliage is drawn faintly
    }
  }
  g_DrawingBase = base;
  SetDrawTarget(nullptr, 0);
  return pixels;
}

// The first static in the window's middle cells, for the pointer to be on.
CObj* StaticNearTheMiddle() {
  const int16_t* visible = DrawManager::VisibleCells();
  for (int32_t i = kVisibleCellCount / 2; i < kVisibleCellCount; ++i) {
    const DrawMapThingie::TableCell c = DrawMapThingie::WindowCell(visible[i]);
    for (CDrawItem* item = DrawMapThingie::table[c.row][c.column]; item; item = item->nextDraw)
      if (item->IsObj() && !item->IsHidden() && !item->IsMobile()) return static_cast<CObj*>(item);
  }
  return nullptr;
}

TEST_F(WholeRedrawFrameStateTest, AWholeRedrawDrawsTheFramesStateAsEachItemsOwnDrawDoes) {
  struct Case {
    const char* name;
    bool highlight;
  };
  const Case cases[] = {{"plain", false}, {"highlighted", true}};
  const datakit::WorldScene& scene = datakit::kWorldScenes[0];
  const std::vector<uint16_t> plain = datakit::DrawWorldPicture(scene, 640, 480).pixels;
  CObj* pointed = StaticNearTheMiddle();
  ASSERT_NE(pointed, nullptr);
  FrameState state;
  WindowServicesSlot::Set(&state);
  for (const Case& c : cases) {
    state.highlighted = c.highlight ? pointed : nullptr;
    const std::vector<uint16_t> whole = datakit::RedrawWorldPicture(640, 480).pixels;
    const std::vector<uint16_t> byItem = DrawnItemByItem(640, 480);
    ASSERT_EQ(whole.size(), byItem.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), byItem.begin())) << c.name;
    if (c.highlight) {
      EXPECT_FALSE(std::equal(whole.begin(), whole.end(), plain.begin())) << c.name << ": the state changes nothing";
    }
  }
}

}  // namespace
