// The per-frame redraw: each dirty rectangle is drawn from the draw-list
// table, cells back to front and items in their list order, then lit.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <vector>

#include "app/KOCfg.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "house/HouseServices.h"
#include "platform/platform.h"
#include "render/CellBuckets.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/Lights.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

// Cells of the table that can be on screen: the diamond around the player's
// cell (32, 32), ordered by diagonal and, within one, by row descending.
std::array<int16_t, kVisibleCellCount> BuildVisibleCellList() {
  std::array<int16_t, kVisibleCellCount> cells{};
  size_t n = 0;
  for (int diagonal = 0; diagonal <= 2 * (kDrawTableSize - 1); ++diagonal)
    for (int row = std::min(diagonal, kDrawTableSize - 1); row >= 0 && diagonal - row < kDrawTableSize; --row) {
      const int column = diagonal - row;
      if (std::abs(column - row) > 29 || diagonal < 31 || diagonal > 97) continue;
      if (n < cells.size()) cells[n] = int16_t(row * kDrawTableSize + column);
      ++n;
    }
  return cells;
}

// Built before the program's entry runs; it depends on nothing loaded.
const std::array<int16_t, kVisibleCellCount> g_visibleCells = BuildVisibleCellList();

CDrawItem* CellList(int16_t cell) {
  const DrawMapThingie::TableCell c = DrawMapThingie::WindowCell(cell);
  return DrawMapThingie::table[c.row][c.column];
}

// Edges that touch count as meeting.
bool Meets(const ScreenRect& a, const ScreenRect& world) {
  return a.top <= world.bottom && a.bottom >= world.top && a.left <= world.right && a.right >= world.left;
}

bool MeetsWorldRect(const CDrawItem* item, const ScreenRect& world) { return Meets(item->Rect(), world); }

// The cells' places in the visible list (back to front) as bits of a mask.
constexpr int32_t kVisibleWords = (kVisibleCellCount + 63) / 64;
using CellMarks = std::array<uint64_t, kVisibleWords>;

// A table cell's (row * 64 + column) place in the visible list, -1 for a
// cell that can not be on screen; made again when the table's window
// corner moves.
const int16_t* VisibleOrder() {
  static std::array<int16_t, kDrawTableCells> order;
  static int32_t cornerX = -1, cornerY = -1;
  if (cornerX != DrawMapThingie::maskedCornerX || cornerY != DrawMapThingie::maskedCornerY) {
    order.fill(-1);
    for (size_t i = 0; i < g_visibleCells.size(); ++i) {
      const DrawMapThingie::TableCell c = DrawMapThingie::WindowCell(g_visibleCells[i]);
      order[size_t(c.row * kDrawTableSize + c.column)] = int16_t(i);
    }
    cornerX = DrawMapThingie::maskedCornerX;
    cornerY = DrawMapThingie::maskedCornerY;
  }
  return order.data();
}

// The visible cells the buckets name as candidates for `world`.
void MarkCellsNear(const ScreenRect& world, CellMarks* marks) {
  CellBuckets::MarkCandidates(world, VisibleOrder(), marks->data());
}

DrawMapThingie::TableCell CellAt(int32_t place) { return DrawMapThingie::WindowCell(g_visibleCells[size_t(place)]); }

// Calls `each(place)` for the marked places, back to front; stops early
// when `each` returns false. The first items of the cells two places on
// are fetched ahead: the items lie scattered in memory, and each cell's
// walk would otherwise start with a wait.
template <class Each>
void ForEachMarked(const CellMarks& marks, Each each) {
  std::array<int16_t, kVisibleCellCount> places;
  int32_t count = 0;
  for (int32_t w = 0; w < kVisibleWords; ++w)
    for (uint64_t bits = marks[size_t(w)]; bits; bits &= bits - 1)
      places[size_t(count++)] = int16_t(w * 64 + std::countr_zero(bits));
  for (int32_t k = 0; k < count; ++k) {
    if (k + 2 < count) {
      const DrawMapThingie::TableCell ahead = CellAt(places[size_t(k + 2)]);
      __builtin_prefetch(DrawMapThingie::table[ahead.row][ahead.column]);
    }
    if (!each(int32_t(places[size_t(k)]))) return;
  }
}

// Walks every item of a cell, calling `each(item, rect)`, and gives the
// exact bounds of their rectangles; the cell's bounds become those, unless
// something was linked into it during the walk.
template <class Each>
ScreenRect WalkCellItems(const DrawMapThingie::TableCell& c, Each&& each) {
  ScreenRect& bounds = DrawMapThingie::cellBounds[c.row][c.column];
  const ScreenRect before = bounds;
  ScreenRect exact = DrawMapThingie::kNoBounds;
  for (CDrawItem* item = DrawMapThingie::table[c.row][c.column]; item; item = item->nextDraw) {
    const ScreenRect r = item->Rect();
    Widen(&exact, r);
    each(item, r);
  }
  if (bounds == before) bounds = exact;
  return exact;
}

// Walks the items of the cell at visible place i when its bounds meet
// `world`, calling `each(item, rect)` for those whose rectangles meet it.
template <class Each>
void WalkCellMeeting(int32_t place, const ScreenRect& world, Each& each) {
  const DrawMapThingie::TableCell c = CellAt(place);
  if (!Meets(DrawMapThingie::cellBounds[c.row][c.column], world)) return;
  WalkCellItems(c, [&](CDrawItem* item, const ScreenRect& r) {
    if (Meets(r, world)) each(item, r);
  });
}

// Calls `each(item, rect)` for the items of the visible cells whose
// rectangles meet `world`, back to front. Only the cells the buckets name
// are looked at. Should the drawing link something into a cell (the
// buckets change), the cells after it are all looked at, as they may have
// grown to meet `world`.
template <class Each>
void ForEachItemMeeting(const ScreenRect& world, Each each) {
  CellMarks marks{};
  MarkCellsNear(world, &marks);
  const uint32_t growths = CellBuckets::Growths();
  ForEachMarked(marks, [&](int32_t i) {
    WalkCellMeeting(i, world, each);
    if (CellBuckets::Growths() == growths) return true;
    for (int32_t j = i + 1; j < kVisibleCellCount; ++j) WalkCellMeeting(j, world, each);
    return false;
  });
}

// A hidden world object of the foliage flag is still drawn, translucent.
bool IsTranslucentHidden(CDrawItem* item) {
  return item->IsObj() && IsFoliageGraphic(static_cast<CObj*>(item)->graphic);
}

void DrawItemClipped(CDrawItem* item, const ScreenRect& rect, bool hidden) {
  if (!hidden) {
    item->DrawClip(&rect);
    return;
  }
  // Drawn with the translucent mode bit for this draw only; the tile data
  // itself is never changed.
  if (IsTranslucentHidden(item)) static_cast<CObj*>(item)->DrawSeeThrough(&rect);
}

void DrawItemClipped(CDrawItem* item, const ScreenRect& rect) { DrawItemClipped(item, rect, item->IsHidden()); }

// An item that meets the game window, with its rectangle, in draw order,
// and whether it is hidden, asked at its first draw of the frame (a mobile
// looks through five cells for a roof) and kept for the frame's other
// rectangles.
struct FrameItem {
  enum Hidden : int8_t { kUnknown = -1, kShown = 0, kHidden = 1 };
  CDrawItem* item;
  ScreenRect rect;
  Hidden hidden = kUnknown;
};

// A walked cell of the frame: the exact bounds of its items and where they
// lie in the frame's item list.
struct FrameCell {
  ScreenRect bounds;
  uint32_t begin, end;
};

// The items of one frame, back to front, grouped by cell: what every dirty
// rectangle of the frame walks instead of the whole table. Drawing changes
// no list and no rectangle, so the order and the rectangles hold for the
// whole frame.
struct FrameItems {
  std::vector<FrameItem> items;
  std::vector<FrameCell> cells;
};

bool MeetsAny(const ScreenRect& bounds, const std::vector<ScreenRect>& rects) {
  for (const ScreenRect& r : rects)
    if (Meets(bounds, r)) return true;
  return false;
}

// Collects the items of the cells that some rectangle of `rects`
// (world-screen) meets, keeping those that meet `window`: only the cells
// the buckets name near a rectangle are looked at (a walking frame dirties
// a few strips of the window). A walked cell gets its bounds made exact,
// as in ForEachItemMeeting.
void CollectFrameItems(const ScreenRect& window, const std::vector<ScreenRect>& rects, FrameItems* frame) {
  frame->items.clear();
  frame->cells.clear();
  CellMarks marks{};
  for (const ScreenRect& r : rects) MarkCellsNear(r, &marks);
  ForEachMarked(marks, [&](int32_t i) {
    const DrawMapThingie::TableCell c = CellAt(i);
    const ScreenRect& bounds = DrawMapThingie::cellBounds[c.row][c.column];
    if (!Meets(bounds, window) || !MeetsAny(bounds, rects)) return true;
    const uint32_t begin = uint32_t(frame->items.size());
    const ScreenRect exact = WalkCellItems(c, [&](CDrawItem* item, const ScreenRect& r) {
      if (Meets(r, window)) frame->items.push_back(FrameItem{item, r, FrameItem::kUnknown});
    });
    if (uint32_t(frame->items.size()) != begin) frame->cells.push_back(FrameCell{exact, begin, uint32_t(frame->items.size())});
    return true;
  });
}

// The world-screen rectangle of a game-window rectangle.
ScreenRect WorldRect(const ScreenRect& rect) {
  return ScreenRect{rect.left + DrawView::offsetX, rect.top + DrawView::offsetY, rect.right + DrawView::offsetX,
                    rect.bottom + DrawView::offsetY};
}

// Sets the draw target for one rectangle of the game window (drawing base
// set), clears it when the roof is cut away, and gives its world-screen
// rectangle.
ScreenRect StartFrameRect(const ScreenRect& rect) {
  const int32_t pitch = g_Screen.gameAreaWidth;
  SetDrawTarget(g_DrawingBase, pitch);
  if (DrawManager::roofCutAway && g_DrawingBase)
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      std::fill(g_DrawingBase + int64_t(y) * pitch + rect.left, g_DrawingBase + int64_t(y) * pitch + rect.right,
                uint16_t(0));
  return WorldRect(rect);
}

// Draws one rectangle from the items collected for the frame.
void DrawFrameRect(const ScreenRect& rect, FrameItems& frame) {
  const ScreenRect world = StartFrameRect(rect);
  for (const FrameCell& cell : frame.cells) {
    if (!Meets(cell.bounds, world)) continue;
    for (uint32_t i = cell.begin; i < cell.end; ++i) {
      FrameItem& f = frame.items[i];
      if (!Meets(f.rect, world)) continue;
      if (f.hidden == FrameItem::kUnknown) f.hidden = f.item->IsHidden() ? FrameItem::kHidden : FrameItem::kShown;
      DrawItemClipped(f.item, rect, f.hidden == FrameItem::kHidden);
    }
  }
}

// Draws the one rectangle of a frame straight from the table: collecting
// first would walk the same items twice.
void DrawOnlyRect(const ScreenRect& rect) {
  const ScreenRect world = StartFrameRect(rect);
  ForEachItemMeeting(world, [&](CDrawItem* item, const ScreenRect&) { DrawItemClipped(item, rect); });
}


bool PreviewActive() { return g_MultiPreview && g_MultiPreview->Active(); }

// The preview follows the pointer while the pointer is over the world. The
// house designer's tools aim at their level: the pointer is taken relative
// to the game area and raised by the level's height above the player.
void PlacePreviewUnderPointer(RedrawServices& s) {
  if (!s.PointerOverWorldView()) return;
  int32_t x = 0, y = 0;
  s.HotspotPosition(&x, &y);
  const int32_t mode = HouseDesignServicesSlot::Get().ToolMode();
  if (mode == 0 || mode == 2 || mode == 3 || mode == 4) {
    int32_t cornerX = 0, cornerY = 0;
    s.GameAreaCorner(&cornerX, &cornerY);
    x -= cornerX;
    y -= cornerY;
    const int32_t playerZ = WorldLists::player ? WorldLists::player->z : 0;
    y -= 4 * (playerZ - g_MultiPreview->lastZ);
  }
  int32_t mapX = 0, mapY = 0;
  if (s.ObjectOffsetAt(x, y, &mapX, &mapY)) g_MultiPreview->Place(mapX, mapY);
}

}  // namespace

void RedrawServices::LightRect(const ScreenRect& rect, bool coloured) {
  if (coloured)
    LightPassColoured(rect);
  else
    LightPassMono(rect);
}

const int16_t* DrawManager::VisibleCells() { return g_visibleCells.data(); }

bool RedrawServices::PointerOverWorldView() {
  int32_t x = 0, y = 0, cornerX = 0, cornerY = 0;
  HotspotPosition(&x, &y);
  GameAreaCorner(&cornerX, &cornerY);
  return x >= cornerX && y >= cornerY && x < cornerX + GetGameWindowWidth() && y < cornerY + GetGameWindowHeight();
}

void RedrawServices::HotspotPosition(int32_t* x, int32_t* y) {
  int px = 0, py = 0;
  plat::GetMousePosition(&px, &py);
  *x = px;
  *y = py;
}

void RedrawServices::GameAreaCorner(int32_t* x, int32_t* y) {
  *x = g_Screen.viewOffsetX;
  *y = g_Screen.viewOffsetY;
}

bool RedrawServices::ObjectOffsetAt(int32_t x, int32_t y, int32_t* mapX, int32_t* mapY) {
  int32_t cornerX = 0, cornerY = 0;
  GameAreaCorner(&cornerX, &cornerY);
  CDrawItem* land = DrawMapThingie::FindLandTileNearPoint(x - cornerX, y - cornerY);
  if (!land) return false;
  *mapX = land->x;
  *mapY = land->y;
  return true;
}

CDrawItem* DrawMapThingie::FindLandTileNearPoint(int32_t x, int32_t y) {
  const int32_t wx = x + DrawView::offsetX, wy = y + DrawView::offsetY;
  CDrawItem* best = nullptr;
  int32_t bestDistance = 9999;
  for (int32_t i = kVisibleCellCount - 1; i >= 0; --i)
    for (CDrawItem* item = CellList(g_visibleCells[size_t(i)]); item; item = item->nextDraw) {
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

bool DrawManager::HasWorkToDraw() { return wholeScreenDirty || DirtyRectCount() > 0 || PreviewActive(); }

void DrawManager::RedrawDirtyRects() {
  RedrawServices& s = RedrawServicesSlot::Get();
  if (PreviewActive()) PlacePreviewUnderPointer(s);

  if (!wholeScreenDirty && CheaperAsFullRedraw())
    RequestFullRedraw();   // takes the place of the stored rectangles
  if (wholeScreenDirty) {
    // The game window may have changed size since the request; the whole
    // window of now is what needs drawing.
    ClearDirtyRects();
    wholeScreenDirty = false;
    const ScreenRect whole{0, 0, GetGameWindowWidth(), GetGameWindowHeight()};
    DirtyRect(&whole);
  }

  uint16_t* buffer = BackBufferPixels();
  const int32_t w = g_Screen.gameAreaWidth;
  const int64_t size = int64_t(w) * g_Screen.gameAreaHeight;
  const int32_t gameWidth = std::min(GetGameWindowWidth(), w);
  const int32_t gameHeight = std::min(GetGameWindowHeight(), g_Screen.gameAreaHeight);
  if (buffer && DirtyRectCount() > 0) {
    static FrameItems frame;
    static std::vector<ScreenRect> worldRects;
    const bool one = DirtyRectCount() == 1;
    if (!one) {
      worldRects.clear();
      for (int32_t i = 0; i < DirtyRectCount(); ++i) worldRects.push_back(WorldRect(DirtyRectAt(i)));
      CollectFrameItems(ScreenRect{DrawView::offsetX, DrawView::offsetY, DrawView::offsetX + gameWidth,
                                   DrawView::offsetY + gameHeight},
                        worldRects, &frame);
    }
    // Many rectangles share one gathering of the lights.
    if (!one && AmbientLightLevel(g_Config.coloredLighting != 0) != 0)
      GatherFrameLights(ScreenRect{0, 0, gameWidth, gameHeight}, g_Config.coloredLighting != 0);
    const int64_t wrap = size - RingOffset();
    for (int32_t i = 0; i < DirtyRectCount(); ++i) {
      ScreenRect r = DirtyRectAt(i);
      r.left = std::max(r.left, 0);
      r.top = std::max(r.top, 0);
      r.right = std::min(r.right, gameWidth);
      r.bottom = std::min(r.bottom, gameHeight);
      if (r.right <= r.left || r.bottom <= r.top) continue;
      // The rectangle lies on one side of the wrap point, so every pixel of
      // it is at base + y * w + x without further wrapping.
      const int64_t first = int64_t(r.top) * w + r.left;
      g_DrawingBase = buffer + RingOffset() - (first >= wrap ? size : 0);
      if (one)
        DrawOnlyRect(r);
      else
        DrawFrameRect(r, frame);
      s.LightRect(r, g_Config.coloredLighting != 0);
      g_DrawingBase = buffer;
    }
    ForgetFrameLights();
  }
  wholeScreenDirty = false;
  ClearDirtyRects();

  if (PreviewActive()) {
    // Removing the preview's objects dirties their rectangles for the next
    // frame; there may be many.
    largeList = true;
    ClearMultiPreviewObjects();
    largeList = false;
  }
}

void DrawManager::DrawWorldRect(const ScreenRect& rect) {
  FrameItems frame;
  const ScreenRect world = WorldRect(rect);
  CollectFrameItems(world, {world}, &frame);
  DrawFrameRect(rect, frame);
}

void DrawManager::DirtyItemsChangingRange(int32_t x0, int32_t y0, int32_t range0, int32_t x1, int32_t y1,
                                          int32_t range1, bool force) {
  const ScreenRect world{DrawView::offsetX, DrawView::offsetY, DrawView::offsetX + GetGameWindowWidth(),
                         DrawView::offsetY + GetGameWindowHeight()};
  for (int16_t cell : g_visibleCells)
    for (CDrawItem* item = CellList(cell); item; item = item->nextDraw) {
      if (!MeetsWorldRect(item, world)) continue;
      if (item->IsHidden() && !IsTranslucentHidden(item)) continue;
      const bool a = item->IsWithinRange(range0, x0, y0);
      const bool b = item->IsWithinRange(range1, x1, y1);
      if (a != b || (force && !b)) CDrawItem::InvalidateRect(item);
    }
}
