// The buckets that name the draw-table cells a rectangle meets: every cell
// whose bounds meet a rectangle, and no other, must be named, whatever the
// rectangle's shape (each shape is looked up in a grid of its own), through
// growth, the table's clearing, lists grown past their room, far and
// negative places and cells wider than the grid.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "render/CellBuckets.h"
#include "render/DrawItem.h"
#include "platform/platform.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/RenderTestSupport.h"

namespace {

// Slot 0 is nobody's.
using Marks = std::array<uint8_t, kDrawTableCells + 1>;

// Each cell's own number, plus one, as its slot.
const int16_t* Identity() {
  static const auto slots = [] {
    std::array<int16_t, kDrawTableCells> o{};
    for (int i = 0; i < kDrawTableCells; ++i) o[size_t(i)] = int16_t(i + 1);
    return o;
  }();
  return slots.data();
}

bool Marked(const Marks& m, int cell) { return m[size_t(cell + 1)] != 0; }

int CountMarked(const Marks& m) {
  int named = 0;
  for (size_t slot = 1; slot < m.size(); ++slot) named += m[slot] != 0 ? 1 : 0;
  return named;
}

bool Meets(const ScreenRect& a, const ScreenRect& b) {
  return a.top <= b.bottom && a.bottom >= b.top && a.left <= b.right && a.right >= b.left;
}

std::string Text(const ScreenRect& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}

// Every cell whose bounds meet `r` is named, and no other.
void ExpectAllMeetingNamed(const ScreenRect& r) {
  Marks m{};
  CellBuckets::MarkMeeting(r, Identity(), m.data());
  for (int row = 0; row < kDrawTableSize; ++row)
    for (int column = 0; column < kDrawTableSize; ++column) {
      const ScreenRect& b = DrawMapThingie::cellBounds[row][column];
      ASSERT_EQ(Marked(m, row * kDrawTableSize + column), Meets(b, r))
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

// Rectangles of every shape the grids are chosen by, each looked up at many
// places: a walking step's thin upright and level strips, small and large
// squares either side of the strips' width and rectangles larger than a
// grid repeats.
struct Shape {
  const char* name;
  int32_t width, height;
};
constexpr Shape kShapes[] = {
    {"thin upright", 8, 480}, {"short upright", 8, 40},  {"one pixel", 0, 0},       {"thin level", 640, 6},
    {"level", 632, 12},       {"square", 30, 30},        {"thinnest wide", 63, 63}, {"coarse", 64, 64},
    {"window", 640, 480},     {"huge", 5000, 5000},
};

void ExpectEveryShapeNamesWhatItMeets(std::mt19937* random, const char* when) {
  auto any = [&](int32_t from, int32_t to) { return std::uniform_int_distribution<int32_t>(from, to)(*random); };
  for (const Shape& shape : kShapes)
    for (int i = 0; i < 40; ++i) {
      const int32_t x = any(-1500, 1500) + (i % 10 == 0 ? 5000 : 0), y = any(-300, 3000);
      SCOPED_TRACE(std::string(shape.name) + ", " + when);
      ExpectAllMeetingNamed(ScreenRect{x, y, x + shape.width, y + shape.height});
    }
}

// The cells at their tiles' places on screen, each some 44 pixels across
// and up to 140 high, as a world's land and statics make them.
void GrowCellsAtTheirPlaces(std::mt19937* random) {
  auto any = [&](int32_t from, int32_t to) { return std::uniform_int_distribution<int32_t>(from, to)(*random); };
  for (int row = 0; row < kDrawTableSize; ++row)
    for (int column = 0; column < kDrawTableSize; ++column) {
      const int32_t x = (column - row) * 22, y = (column + row) * 22;
      DrawMapThingie::GrowCellBounds(column, row, ScreenRect{x - 22, y - any(0, 100), x + 22, y + 44});
    }
}

TEST_F(CellBucketsTest, EveryShapeNamesExactlyTheCellsItMeetsAsCellsGrowMoveAndAreCleared) {
  std::mt19937 random(11);
  auto any = [&](int32_t from, int32_t to) { return std::uniform_int_distribution<int32_t>(from, to)(random); };
  GrowCellsAtTheirPlaces(&random);
  ExpectEveryShapeNamesWhatItMeets(&random, "at their places");
  // Some grow a little (a person steps), some far (a tall or wide item).
  for (int i = 0; i < 600; ++i) {
    const int column = any(0, 63), row = any(0, 63);
    ScreenRect b = DrawMapThingie::cellBounds[row][column];
    const int32_t by = i % 3 == 0 ? 300 : 8;
    b = ScreenRect{b.left - any(0, by), b.top - any(0, by), b.right + any(0, by), b.bottom + any(0, by)};
    DrawMapThingie::GrowCellBounds(column, row, b);
  }
  ExpectEveryShapeNamesWhatItMeets(&random, "grown");
  // Some took tiles of another place, farther than a grid repeats (their
  // bounds made exact by a redraw first), one reaches over the whole grid.
  for (int i = 0; i < 300; ++i) {
    const int column = any(0, 63), row = any(0, 63);
    const ScreenRect b = DrawMapThingie::cellBounds[row][column];
    DrawMapThingie::cellBounds[row][column] = DrawMapThingie::kNoBounds;
    const int32_t dx = any(-1, 1) * 4096, dy = i % 2 == 0 ? 2048 : -5000;
    DrawMapThingie::GrowCellBounds(column, row, ScreenRect{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy});
  }
  DrawMapThingie::GrowCellBounds(17, 40, ScreenRect{-6000, -6000, 6000, 6000});
  ExpectEveryShapeNamesWhatItMeets(&random, "moved far");
  // Cleared, and filled again a little elsewhere.
  DrawMapThingie::Clear();
  ExpectEveryShapeNamesWhatItMeets(&random, "cleared");
  GrowCellsAtTheirPlaces(&random);
  for (int row = 0; row < kDrawTableSize; row += 3)
    for (int column = 0; column < kDrawTableSize; column += 2) {
      ScreenRect& b = DrawMapThingie::cellBounds[row][column];
      b = ScreenRect{b.left + 11, b.top + 30, b.right - 11, b.bottom - 5};
    }
  ExpectEveryShapeNamesWhatItMeets(&random, "filled again, some made exact");
}

TEST_F(CellBucketsTest, AClearedTableNamesOnlyWhatWasLinkedAfter) {
  DrawMapThingie::GrowCellBounds(3, 4, ScreenRect{10, 10, 40, 40});
  Marks m{};
  CellBuckets::MarkMeeting(ScreenRect{0, 0, 50, 50}, Identity(), m.data());
  EXPECT_TRUE(Marked(m, 4 * kDrawTableSize + 3));
  DrawMapThingie::Clear();
  DrawMapThingie::GrowCellBounds(7, 8, ScreenRect{20, 20, 30, 30});
  m = Marks{};
  CellBuckets::MarkMeeting(ScreenRect{0, 0, 50, 50}, Identity(), m.data());
  EXPECT_FALSE(Marked(m, 4 * kDrawTableSize + 3));
  EXPECT_TRUE(Marked(m, 8 * kDrawTableSize + 7));
  // A cell whose slot is 0 is never named.
  const std::array<int16_t, kDrawTableCells> nobody{};
  m = Marks{};
  CellBuckets::MarkMeeting(ScreenRect{0, 0, 50, 50}, nobody.data(), m.data());
  EXPECT_EQ(CountMarked(m), 0);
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

TEST_F(CellBucketsTest, CellsThatTookTilesFarAwayDoNotStayCandidatesEverywhere) {
  // Each cell once held something at one place and now holds something
  // 5,000 pixels away (the redraw found the first gone and made its bounds
  // exact): a small rectangle away from both names only a few cells.
  for (int cell = 0; cell < kDrawTableCells; ++cell) {
    const int32_t x = (cell % 64) * 44, y = (cell / 64) * 22;
    DrawMapThingie::GrowCellBounds(cell % 64, cell / 64, ScreenRect{x, y, x + 44, y + 60});
    Marks m{};
    CellBuckets::MarkMeeting(ScreenRect{0, 0, 1, 1}, Identity(), m.data());
    DrawMapThingie::cellBounds[cell / 64][cell % 64] = DrawMapThingie::kNoBounds;
    DrawMapThingie::GrowCellBounds(cell % 64, cell / 64, ScreenRect{x + 5000, y, x + 5044, y + 60});
  }
  Marks m{};
  CellBuckets::MarkMeeting(ScreenRect{-3000, -3000, -2990, -2990}, Identity(), m.data());
  EXPECT_LT(CountMarked(m), 600);
  ExpectAllMeetingNamed(ScreenRect{5000, 0, 5100, 400});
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

// The picture of every visible cell's items that meet the game window, back
// to front, drawn whole with no cell skipped: what any redraw must show.
std::vector<uint16_t> EveryCellPicture() {
  const int32_t w = GetGameWindowWidth(), h = GetGameWindowHeight();
  std::vector<uint16_t> picture(size_t(w) * size_t(h), 0);
  uint16_t* const base = DrawTargetBase();
  const int32_t pitch = DrawTargetPitch();
  SetDrawTarget(picture.data(), w);
  const ScreenRect window{0, 0, w, h};
  const ScreenRect world{DrawView::offsetX, DrawView::offsetY, DrawView::offsetX + w, DrawView::offsetY + h};
  const int16_t* visible = DrawManager::VisibleCells();
  for (int32_t i = 0; i < kVisibleCellCount; ++i) {
    const DrawMapThingie::TableCell c = DrawMapThingie::WindowCell(visible[i]);
    for (CDrawItem* item = DrawMapThingie::table[c.row][c.column]; item; item = item->nextDraw)
      if (Meets(item->Rect(), world)) item->DrawClip(&window);
  }
  SetDrawTarget(base, pitch);
  return picture;
}

// A walk across the map: the view scrolls a few pixels a frame, things move
// and the table recentres under the walker; every frame, and every full
// redraw after a recentring, shows what a walk of every cell shows.
// A box that stays in the table when it recentres, as statics do.
class StayingBox : public rendertest::BoxItem {
 public:
  using BoxItem::BoxItem;
  bool IsDropOnScroll() override { return false; }
};

TEST_F(CellBucketsRedrawTest, AWalkAcrossTheMapShowsWhatEveryCellHolds) {
  plat::SeedRandom(20261213);
  auto any = [](int32_t n) { return int32_t(plat::Random() % uint32_t(n)); };
  DrawView::centreX = DrawView::centreY = 32;
  DrawMapThingie::Recentre();
  std::vector<StayingBox*> boxes;
  auto add = [&](int16_t x, int16_t y, int16_t z, int32_t w, int32_t h, uint16_t colour) {
    auto* box = new StayingBox(x, y, z, w, h, colour);
    items_.push_back(box);
    box->AddToDrawList();
    return box;
  };
  for (int i = 0; i < 900; ++i)
    boxes.push_back(add(int16_t(any(140)), int16_t(any(140)), int16_t(any(60) - 20), 8 + any(60), 8 + any(120),
                        uint16_t(plat::Random())));
  add(40, 40, 0, 30, 3000, 0x4321);   // reaches over far more than a bucket
  DrawView::offsetX = -320;
  DrawView::offsetY = 32 * 2 * kTileStepPixels - 240;
  DrawManager::RequestFullRedraw();
  DrawManager::RedrawDirtyRects();
  ASSERT_EQ(Picture(), EveryCellPicture());
  for (int frame = 0; frame < 90; ++frame) {
    // Down and to the right on screen: both tile coordinates grow.
    const int32_t dx = -any(9), dy = -6 - any(7);
    DrawView::offsetX -= dx;
    DrawView::offsetY -= dy;
    DrawManager::ScrollView(dx, dy);
    if (frame % 3 == 0) {
      StayingBox* box = boxes[size_t(any(int32_t(boxes.size())))];
      box->x = int16_t(DrawView::centreX - 10 + any(20));
      box->y = int16_t(DrawView::centreY - 10 + any(20));
      box->AddToDrawList();
    }
    const int32_t centre = (DrawView::offsetY + 240) / (2 * kTileStepPixels);
    const bool recentred = centre != DrawView::centreX;
    if (recentred) {
      DrawView::centreX = DrawView::centreY = centre;
      DrawMapThingie::Recentre();
    }
    DrawManager::RedrawDirtyRects();
    ASSERT_EQ(Picture(), EveryCellPicture()) << "frame " << frame;
    if (!recentred) continue;
    DrawManager::RequestFullRedraw();
    DrawManager::RedrawDirtyRects();
    ASSERT_EQ(Picture(), EveryCellPicture()) << "full redraw, frame " << frame;
  }
  EXPECT_GT(DrawView::centreX, 40);
}

}  // namespace
