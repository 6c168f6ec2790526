// The buckets that name the draw-table cells a rectangle can meet: every
// cell whose bounds meet a rectangle must be named, through growth, the
// table's clearing, lists grown past their room, far and negative places
// and cells wider than the grid.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "render/CellBuckets.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/RenderTestSupport.h"

namespace {

using Marks = std::array<uint64_t, kDrawTableCells / 64>;

// Each cell's own number as its bit.
const int16_t* Identity() {
  static const auto order = [] {
    std::array<int16_t, kDrawTableCells> o{};
    for (int i = 0; i < kDrawTableCells; ++i) o[size_t(i)] = int16_t(i);
    return o;
  }();
  return order.data();
}

bool Marked(const Marks& m, int cell) { return (m[size_t(cell / 64)] >> (cell % 64)) & 1; }

bool Meets(const ScreenRect& a, const ScreenRect& b) {
  return a.top <= b.bottom && a.bottom >= b.top && a.left <= b.right && a.right >= b.left;
}

std::string Text(const ScreenRect& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}

// Every cell whose bounds meet `r` is named.
void ExpectAllMeetingNamed(const ScreenRect& r) {
  Marks m{};
  CellBuckets::MarkCandidates(r, Identity(), m.data());
  for (int row = 0; row < kDrawTableSize; ++row)
    for (int column = 0; column < kDrawTableSize; ++column) {
      const ScreenRect& b = DrawMapThingie::cellBounds[row][column];
      if (!Meets(b, r)) continue;
      ASSERT_TRUE(Marked(m, row * kDrawTableSize + column))
          << "cell " << column << "," << row << " " << Text(b) << " against " << Text(r);
    }
}

class CellBucketsTest : public ::testing::Test {
 protected:
  void SetUp() override { DrawMapThingie::Clear(); }
  void TearDown() override { DrawMapThingie::Clear(); }
};

TEST_F(CellBucketsTest, NameEveryCellWhoseBoundsMeetTheRectangle) {
  std::mt19937 random(7);
  auto any = [&](int32_t from, int32_t to) { return std::uniform_int_distribution<int32_t>(from, to)(random); };
  // Cells at their tiles' places, some far away, some at negative places,
  // one wider than the whole grid.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 3000; ++i) {
      const int32_t x = any(-3000, 3000) + (i % 50 == 0 ? 100000 : 0), y = any(-3000, 3000);
      DrawMapThingie::GrowCellBounds(any(0, 63), any(0, 63), ScreenRect{x, y, x + any(0, 90), y + any(0, 140)});
    }
    DrawMapThingie::GrowCellBounds(5, 9, ScreenRect{-9000, -9000, 9000, 9000});
    const ScreenRect cases[] = {
        {0, 0, 8, 480},          {0, 0, 640, 6},       {-64, -64, -63, -63}, {63, 63, 64, 64},
        {100000, 0, 100100, 50}, {-3000, -3000, 3000, 3000}, {4096, 4096, 4100, 4100},
    };
    for (const ScreenRect& r : cases) ExpectAllMeetingNamed(r);
    for (int i = 0; i < 200; ++i) {
      const int32_t x = any(-3200, 3200), y = any(-3200, 3200);
      ExpectAllMeetingNamed(ScreenRect{x, y, x + any(0, 700), y + any(0, 500)});
    }
  }
}

TEST_F(CellBucketsTest, AClearedTableNamesOnlyWhatWasLinkedAfter) {
  DrawMapThingie::GrowCellBounds(3, 4, ScreenRect{10, 10, 40, 40});
  Marks m{};
  CellBuckets::MarkCandidates(ScreenRect{0, 0, 50, 50}, Identity(), m.data());
  EXPECT_TRUE(Marked(m, 4 * kDrawTableSize + 3));
  DrawMapThingie::Clear();
  DrawMapThingie::GrowCellBounds(7, 8, ScreenRect{20, 20, 30, 30});
  m = Marks{};
  CellBuckets::MarkCandidates(ScreenRect{0, 0, 50, 50}, Identity(), m.data());
  EXPECT_FALSE(Marked(m, 4 * kDrawTableSize + 3));
  EXPECT_TRUE(Marked(m, 8 * kDrawTableSize + 7));
  // A cell left out of the order is never named.
  std::array<int16_t, kDrawTableCells> order{};
  order.fill(-1);
  m = Marks{};
  CellBuckets::MarkCandidates(ScreenRect{0, 0, 50, 50}, order.data(), m.data());
  EXPECT_EQ(m, Marks{});
}

TEST_F(CellBucketsTest, ListsGrownPastTheirRoomAndShrunkBoundsStillNameEveryCell) {
  // Every cell grown in steps over hundreds of buckets: far more entries
  // than the lists' room, so they are rebuilt from the bounds on the way.
  const uint32_t before = CellBuckets::Growths();
  for (int32_t size : {1, 300, 900})
    for (int cell = 0; cell < kDrawTableCells; ++cell) {
      const int32_t x = (cell % 64) * 20, y = (cell / 64) * 20;
      DrawMapThingie::GrowCellBounds(cell % 64, cell / 64, ScreenRect{x, y, x + size, y + size});
      if (cell % 512 == 0) ExpectAllMeetingNamed(ScreenRect{x + size / 2, y, x + size / 2 + 8, y + 480});
    }
  EXPECT_GE(CellBuckets::Growths() - before, uint32_t(3 * kDrawTableCells));
  // A redraw makes a cell's bounds exact (smaller); grown again elsewhere,
  // it is named there.
  DrawMapThingie::cellBounds[9][9] = ScreenRect{180, 180, 190, 190};
  DrawMapThingie::GrowCellBounds(9, 9, ScreenRect{-2000, 3000, -1990, 3010});
  ExpectAllMeetingNamed(ScreenRect{-1995, 3005, -1994, 3006});
  ExpectAllMeetingNamed(ScreenRect{0, 0, 640, 480});
}

// A box that, drawn the first time, links another item: the redraw that
// draws it must still reach the other one, whose cell the buckets did not
// name when the pass began.
class LinkingBox : public rendertest::BoxItem {
 public:
  using BoxItem::BoxItem;
  void DrawClip(const ScreenRect* clip) override {
    BoxItem::DrawClip(clip);
    if (std::exchange(later, nullptr) != nullptr) linked->AddToDrawList();
  }
  CDrawItem* linked = nullptr;
  CDrawItem* later = nullptr;
};

class CellBucketsRedrawTest : public rendertest::RedrawTest {};

TEST_F(CellBucketsRedrawTest, AnItemLinkedWhileTheRectangleIsDrawnIsDrawnInTheSamePass) {
  const ScreenRect place{100, 100, 140, 140};
  auto* first = new LinkingBox(30, 30, 0, 40, 40, 0x100);
  items_.push_back(first);
  first->fixedRect = place;
  first->AddToDrawList();
  rendertest::BoxItem* second = new rendertest::BoxItem(31, 31, 0, 40, 40, 0x2200);
  items_.push_back(second);
  second->fixedRect = ScreenRect{place.left + 10, place.top + 10, place.right, place.bottom};
  first->linked = first->later = second;
  DrawManager::ClearDirtyRects();
  ScreenRect dirty = place;
  DirtyRect(&dirty);
  DrawManager::RedrawDirtyRects();
  EXPECT_EQ(first->draws, 1);
  EXPECT_EQ(second->draws, 1);
  EXPECT_EQ(Picture()[size_t(130 * GetGameWindowWidth() + 130)], second->Pixel(130, 130));
}

}  // namespace
