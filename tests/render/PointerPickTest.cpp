// The pick under the pointer kept from frame to frame: after each kind of
// change to the world it answers what a fresh pick answers, at every point
// of a creature's figure and around it.
#include <functional>
#include <string>
#include <vector>

#include "render/DirtyRect.h"
#include "render/DrawManager.h"
#include "render/WorldPick.h"
#include "tests/render/WorldPictureSupport.h"
#include "tools/datakit/WorldKit.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"

namespace {

// Rebuilds the scene for each probed point, asks PickDrawItemUnderPointer once so that it has an
// answer to keep, changes the world, then compares its next answer with that of
// PickDrawItemAtScreenPoint. SetUp doubles as the rebuild step and replaces walker, so the changes
// work on the current scene's mobile.
class PointerPickTest : public picturetest::PictureSuite<true> {
 protected:
  void SetUp() override {
    datakit::DrawWorldPicture(datakit::kWorldScenes[4], 640, 480);
    walker = datakit::LastSceneMobiles().walker;
    ASSERT_NE(walker, nullptr);
  }

  // Points over the walker's rectangle and a little beyond, in game-window
  // coordinates, every fourteenth pixel.
  std::vector<std::pair<int32_t, int32_t>> Points() const {
    std::vector<std::pair<int32_t, int32_t>> points;
    // Starts six pixels outside the rectangle: with top 100 and bottom 160 the rows are 94, 108,
    // 122, 136, 150 and 164.
    for (int32_t y = walker->top - 6; y < walker->bottom + 6; y += 14)
      for (int32_t x = walker->left - 6; x < walker->right + 6; x += 14)
        points.emplace_back(x - DrawView::offsetX, y - DrawView::offsetY);
    return points;
  }

  CMobile* walker = nullptr;
};

// The walker is a parameter, not a capture, because the table is built once while SetUp replaces
// walker before every probe.
struct Change {
  const char* name;
  std::function<void(CMobile* walker)> apply;
};

TEST_F(PointerPickTest, AnswersAsAFreshPickAfterEveryChange) {
  ASSERT_FALSE(WholeViewDirty()) << "the kept pick is in use only between full redraws";
  const Change changes[] = {
      {"nothing", [](CMobile*) {}},
      {"a static placed in front",
       [](CMobile* w) {
         CObj* front = NewStaticObj(datakit::kKitWall);
         front->PlaceAt(int16_t(w->x + 1), int16_t(w->y + 1), 20);
       }},
      {"the walker taken off the draw list", [](CMobile* w) { w->RemoveFromDrawList(); }},
      {"the walker moved a tile", [](CMobile* w) { w->PlaceAt(int16_t(w->x + 1), w->y, w->z); }},
      {"the view scrolled",
       [](CMobile*) {
         // The probed point stays fixed in the window, so it now lies over a world point 22 pixels
         // further right and down.
         DrawView::offsetX += 22;
         DrawView::offsetY += 22;
       }},
      {"a static placed while the whole view awaits its redraw",
       [](CMobile* w) {
         DrawManager::RequestFullRedraw();
         NewStaticObj(datakit::kKitWall)->PlaceAt(int16_t(w->x + 1), int16_t(w->y + 1), 20);
         DrawManager::RedrawDirtyRects();
       }},
      {"a static placed after the frame passed its bound",
       [](CMobile* w) {
         // Rectangles 4 wide and 12 apart leave gaps between them; even the last, at 468 to 472,
         // lies inside the 640-pixel view.
         for (int32_t i = 0; i < 40 && !WholeViewDirty(); ++i)
           DirtyRect(ScreenRect{i * 12, 0, i * 12 + 4, 4});
         ASSERT_TRUE(WholeViewDirty());
         NewStaticObj(datakit::kKitWall)->PlaceAt(int16_t(w->x + 1), int16_t(w->y + 1), 20);
         DrawManager::RedrawDirtyRects();
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    for (auto [x, y] : Points()) {
      SetUp();
      // Without this call there would be no answer from before the change to go stale.
      PickDrawItemUnderPointer(x, y, true);
      change.apply(walker);
      ASSERT_EQ(PickDrawItemUnderPointer(x, y, true), PickDrawItemAtScreenPoint(x, y, true)) << x << "," << y;
      // Same point, other flag: the answer just given for true must not be reused for false.
      ASSERT_EQ(PickDrawItemUnderPointer(x, y, false), PickDrawItemAtScreenPoint(x, y, false)) << x << "," << y;
    }
  }
}

// A kept pick of an item that is destroyed is not handed out again.
TEST_F(PointerPickTest, ForgetsAnItemThatGoesAway) {
  CObj* front = NewStaticObj(datakit::kKitWall);
  front->PlaceAt(int16_t(walker->x + 1), int16_t(walker->y + 1), 20);
  DrawManager::RedrawDirtyRects();
  const int32_t x = (front->left + front->right) / 2 - DrawView::offsetX;
  // Walks down the middle column to the first row where a fresh pick answers front.
  int32_t y = front->top - DrawView::offsetY;
  while (y < front->bottom - DrawView::offsetY && PickDrawItemAtScreenPoint(x, y, true) != front) ++y;
  ASSERT_EQ(PickDrawItemUnderPointer(x, y, true), front);
  // From here front is only a stale pointer and is not dereferenced.
  front->Release();
  EXPECT_EQ(PickDrawItemUnderPointer(x, y, true), PickDrawItemAtScreenPoint(x, y, true));
}

}  // namespace
