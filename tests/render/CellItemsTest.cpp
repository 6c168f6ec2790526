// The cells' lists of their items' rectangles must hold what the cells'
// lists hold at every question: through links, removals by a cell worked
// out from a changed state, prunes, the table's clearing and rectangles
// that change in place.
#include <gtest/gtest.h>

#include "render/CellItems.h"
#include "render/DrawItem.h"
#include "render/RenderTestSupport.h"

namespace {

// A box that a prune takes out of its cell without releasing it, so that
// the test still owns it.
class KeptBox : public rendertest::BoxItem {
 public:
  using BoxItem::BoxItem;
  bool CanRelease() override { return false; }
};

class CellItemsTest : public rendertest::RedrawTest {
 protected:
  KeptBox* AddKept(int16_t x, int16_t y, int16_t z, int32_t w, int32_t h) {
    auto* box = new KeptBox(x, y, z, w, h, 0x100);
    items_.push_back(box);
    box->AddToDrawList();
    return box;
  }
};

TEST_F(CellItemsTest, ListsFollowLinksMovesPrunesAndClearing) {
  std::vector<rendertest::BoxItem*> boxes;
  for (int i = 0; i < 40; ++i) boxes.push_back(AddKept(int16_t(i % 4), int16_t(i % 3), int16_t(i % 5), 20 + i, 30));
  rendertest::ExpectCellListsMirrorTheTable();

  struct Step {
    const char* what;
    void (*apply)(std::vector<rendertest::BoxItem*>&);
  };
  const Step steps[] = {
      // Moved without leaving first: the removal is asked of the new cell,
      // while the item, not the head of its list, is taken out of the old.
      {"moved", [](std::vector<rendertest::BoxItem*>& b) {
         for (size_t i = 1; i < b.size(); i += 3) {
           b[i]->x = int16_t(b[i]->x + 7);
           b[i]->AddToDrawList();
         }
       }},
      // A rectangle changed in place, the item left where it is.
      {"grown in place", [](std::vector<rendertest::BoxItem*>& b) {
         for (size_t i = 0; i < b.size(); i += 5) {
           b[i]->fixedRect = ScreenRect{10, 20, 300 + int32_t(i), 400};
           b[i]->ComputeRect();
         }
       }},
      {"taken out", [](std::vector<rendertest::BoxItem*>& b) {
         for (size_t i = 2; i < b.size(); i += 4) b[i]->RemoveFromDrawList();
       }},
      {"linked again", [](std::vector<rendertest::BoxItem*>& b) {
         for (size_t i = 2; i < b.size(); i += 4) b[i]->AddToDrawList();
       }},
      {"pruned", [](std::vector<rendertest::BoxItem*>&) {
         DrawMapThingie::PruneCell(1, 1);
         DrawMapThingie::PruneCell(2, 0);
       }},
  };
  for (const Step& step : steps) {
    step.apply(boxes);
    SCOPED_TRACE(step.what);
    rendertest::ExpectCellListsMirrorTheTable();
  }

  // The table forgets its lists without taking the items out of them.
  DrawMapThingie::Clear();
  rendertest::ExpectCellListsMirrorTheTable();
  for (rendertest::BoxItem* b : boxes) b->inDrawList = 0;
  AddKept(3, 3, 0, 10, 10);
  rendertest::ExpectCellListsMirrorTheTable();
}

}  // namespace
