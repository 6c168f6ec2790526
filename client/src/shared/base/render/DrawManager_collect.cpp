// The frame's collection: the items of the draw-list table's cells that its
// dirty rectangles meet, found through the cells' buckets and gathered back
// to front once for all the rectangles, each object with the answers kept
// for it while it stays a plain static that draws the same.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <typeinfo>
#include <vector>

#include "render/AnimatingMobiles.h"
#include "render/DrawAhead.h"
#include "render/DrawManager_local.h"

namespace redraw {

namespace {

std::array<int16_t, kDrawnCellCount> BuildDrawnCellList() {
  std::array<int16_t, kDrawnCellCount> cells{};
  size_t n = 0;
  for (int diagonal = 0; diagonal <= 2 * (kDrawTableSize - 1); ++diagonal)
    for (int row = std::min(diagonal, kDrawTableSize - 1); row >= 0 && diagonal - row < kDrawTableSize; --row) {
      const int column = diagonal - row;
      if (!IsDrawnCell(row, column)) continue;
      if (n < cells.size()) cells[n] = int16_t(row * kDrawTableSize + column);
      ++n;
    }
  return cells;
}

}  // namespace

// Built before the program's entry runs; it depends on nothing loaded.
const std::array<int16_t, kDrawnCellCount> g_drawnCells = BuildDrawnCellList();

CDrawItem* CellList(int16_t cell) {
  const DrawMapThingie::TableCell c = DrawMapThingie::WindowCell(cell);
  return DrawMapThingie::table[c.row][c.column];
}

const VisibleSlots& Slots() {
  static VisibleSlots slots;
  static int32_t cornerX = -1, cornerY = -1;
  if (cornerX != DrawMapThingie::maskedCornerX || cornerY != DrawMapThingie::maskedCornerY) {
    slots.slotOf.fill(0);
    slots.cellAt[0] = 0;
    for (size_t i = 0; i < g_drawnCells.size(); ++i) {
      const DrawMapThingie::TableCell c = DrawMapThingie::WindowCell(g_drawnCells[i]);
      const uint16_t cell = uint16_t(c.row * kDrawTableSize + c.column);
      slots.slotOf[cell] = int16_t(i + 1);
      slots.cellAt[i + 1] = cell;
    }
    cornerX = DrawMapThingie::maskedCornerX;
    cornerY = DrawMapThingie::maskedCornerY;
  }
  return slots;
}

// The cells walked whose bounds meet `world`.
void MarkCellsNear(const ScreenRect& world, CellMarks* marks) {
  CellBuckets::MarkMeeting(world, Slots().slotOf.data(), marks->data());
}

KeptState g_keptState;
uint32_t g_keptNow = 0;

bool KeptObjectDraw::InRangeHolds(CObj* obj) const {
  if (range == g_keptState.Range()) return true;
  if (obj->IsInUpdateRange() != inRange) return false;
  // The same answer in the range of now.
  const_cast<KeptObjectDraw*>(this)->range = g_keptState.Range();
  return true;
}

namespace {

// Per cell of the table, a kept answer for each of the first entries of its
// list, at a place worked out from the cell alone: a step's strips cross a
// hundred cells, and reading where each cell keeps its answers would be one
// more wait per cell before its answers could be fetched. A cell holds a
// tile's land and its few statics; objects past the first entries are
// asked and planned at each frame. Zero, made at compile time: only the
// pages of the cells a walk visits are ever written.
constexpr size_t kKeptPerCell = 8;
constinit std::array<std::array<KeptObjectDraw, kKeptPerCell>, kDrawTableCells> g_kept{};

KeptObjectDraw* KeptOfCell(const DrawMapThingie::TableCell& c) {
  return g_kept[size_t(c.row * kDrawTableSize + c.column)].data();
}

bool MeetsAny(const ScreenRect& bounds, const std::vector<ScreenRect>& rects) {
  for (const ScreenRect& r : rects)
    if (Meets(bounds, r)) return true;
  return false;
}

}  // namespace

MobilesHidden g_mobilesHidden;

void CollectFrameItems(const ScreenRect& window, const std::vector<ScreenRect>& rects, FrameItems* frame) {
  frame->items.clear();
  frame->cells.clear();
  g_mobilesHidden.NewFrame();
  g_keptNow = g_keptState.ForFrame();
  CellMarks marks{};
  for (const ScreenRect& r : rects) MarkCellsNear(r, &marks);
  // The marked cells meet a rectangle; those that also meet the window (all
  // of them when the rectangles lie inside it, as a walking step's strips
  // do), written into an array of room for every visible cell: pushed one
  // by one onto a vector, each would wait for the vector's end stored by
  // the last.
  bool inside = true;
  for (const ScreenRect& r : rects)
    inside = inside && r.left >= window.left && r.top >= window.top && r.right <= window.right &&
             r.bottom <= window.bottom;
  static std::array<DrawMapThingie::TableCell, kDrawnCellCount> meeting;
  size_t count = 0;
  const uint16_t* cellAt = Slots().cellAt.data();
  ForEachMarkedSlot(marks, [&](int32_t slot) {
    const DrawMapThingie::TableCell c{cellAt[slot] / kDrawTableSize, cellAt[slot] % kDrawTableSize};
    meeting[count] = c;
    if (inside || Meets(DrawMapThingie::cellBounds[c.row][c.column], window)) ++count;
  });
  const std::span<const DrawMapThingie::TableCell> walked(meeting.data(), count);
  // Two cells ahead, all the lines of the cell's list; one cell ahead, the
  // rectangles of its mobiles and bands, which are read from the items
  // themselves (they change in place as the mobiles step): each would
  // otherwise be a wait in the middle of its cell's walk.
  auto fetchList = [&](size_t k) {
    const std::vector<CellItems::Entry>& ahead = CellItems::Of(walked[k].row, walked[k].column);
    const char* from = reinterpret_cast<const char*>(ahead.data());
    const char* to = reinterpret_cast<const char*>(ahead.data() + ahead.size());
    for (const char* line = from; line < to; line += 64) __builtin_prefetch(line);
    if (!ahead.empty()) __builtin_prefetch(to - 1);
  };
  auto fetchLiveRects = [&](size_t k) {
    for (const CellItems::Entry& e : CellItems::Of(walked[k].row, walked[k].column))
      if (e.KindOf() > CellItems::kLand) {
        const CDrawItem* item = e.Item();
        __builtin_prefetch(&item->left);
        __builtin_prefetch(&item->bottom);
      }
  };
  if (!walked.empty()) fetchList(0);
  if (walked.size() > 1) fetchList(1);
  if (!walked.empty()) fetchLiveRects(0);
  for (size_t k = 0; k < walked.size(); ++k) {
    const DrawMapThingie::TableCell& c = walked[k];
    if (k + 2 < walked.size()) fetchList(k + 2);
    if (k + 1 < walked.size()) fetchLiveRects(k + 1);
    // The cell's bounds become the exact bounds of its items, as a walk
    // of ForEachItemMeeting makes them (collecting links nothing).
    ScreenRect exact = DrawMapThingie::kNoBounds;
    const uint32_t begin = uint32_t(frame->items.size());
    const std::vector<CellItems::Entry>& entries = CellItems::Of(c.row, c.column);
    KeptObjectDraw* kept = g_keptNow ? KeptOfCell(c) : nullptr;
    for (const CellItems::Entry& e : entries) {
      const ScreenRect r = e.Rect();
      Widen(&exact, r);
      // A rectangle of the frame meets a cell's bounds, not every item of
      // the cell: an item no rectangle meets is left out here, where its
      // rectangle is at hand, rather than tested by each rectangle.
      if (Meets(r, window) && MeetsAny(r, rects)) {
        const CellItems::Kind kind = e.KindOf();
        const size_t entry = size_t(&e - entries.data());
        KeptObjectDraw* k = kept && kind == CellItems::kObject && entry < kKeptPerCell ? kept + entry : nullptr;
        frame->items.push_back(FrameItem{e.Item(), r, FrameItem::kUnknown, kind, k});
        // Fetched while the cells' lists are still read: the items of a
        // walking step's strips are mostly out of the caches.
        if (k) {
          // Its two lines, with the object's lines that a kept answer
          // that holds reads (KeptObjectDraw::Holds: the fields from left
          // to drawFlags, laid out together), wherever the object lies
          // across lines: the answers lie scattered too.
          __builtin_prefetch(k);
          __builtin_prefetch(reinterpret_cast<const char*>(k) + 64);
          const CObj* obj = static_cast<const CObj*>(e.Item());
          __builtin_prefetch(&obj->left);
          __builtin_prefetch(&obj->inDrawList);
          __builtin_prefetch(&obj->drawFlags);
        } else {
          FetchItemAhead(e.Item());
        }
      }
    }
    DrawMapThingie::cellBounds[c.row][c.column] = exact;
    if (uint32_t(frame->items.size()) != begin)
      frame->cells.push_back(FrameCell{exact, begin, uint32_t(frame->items.size())});
  }
}

}  // namespace redraw

using namespace redraw;

const int16_t* DrawManager::VisibleCells() { return redraw::g_drawnCells.data(); }

CDrawItem* DrawMapThingie::FindLandTileNearPoint(int32_t x, int32_t y) {
  const int32_t wx = x + DrawView::offsetX, wy = y + DrawView::offsetY;
  CDrawItem* best = nullptr;
  int32_t bestDistance = 9999;
  for (int32_t i = kVisibleCellCount - 1; i >= 0; --i)
    for (CDrawItem* item = CellList(g_drawnCells[size_t(i)]); item; item = item->nextDraw) {
      if (!item->IsLand() || wx < item->left || wx >= item->right || wy < item->top || wy >= item->bottom) continue;
      const int32_t distance =
          std::abs((item->left + item->right) / 2 - wx) + std::abs((item->top + item->bottom) / 2 - wy);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = item;
      }
    }
  return best;
}

void DrawManager::DirtyItemsChangingRange(int32_t x0, int32_t y0, int32_t range0, int32_t x1, int32_t y1,
                                          int32_t range1, bool force) {
  // The window and the bands drawn ahead beyond its edges.
  const ScreenRect world{DrawView::offsetX - DrawAhead::kColumns, DrawView::offsetY - DrawAhead::kRows,
                         DrawView::offsetX + GetGameWindowWidth() + DrawAhead::kColumns,
                         DrawView::offsetY + GetGameWindowHeight() + DrawAhead::kRows};
  AnimatingMobiles::SettleFor(world);
  for (int16_t cell : g_drawnCells)
    for (CDrawItem* item = CellList(cell); item; item = item->nextDraw) {
      if (!MeetsWorldRect(item, world)) continue;
      if (item->IsHidden() && !IsTranslucentHidden(item)) continue;
      const bool a = item->IsWithinRange(range0, x0, y0);
      const bool b = item->IsWithinRange(range1, x1, y1);
      if (a != b || (force && !b)) CDrawItem::InvalidateRect(item);
    }
}
