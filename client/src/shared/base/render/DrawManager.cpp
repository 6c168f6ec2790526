// The dirty-rectangle list and the ring.
//
// Rectangles are split, never merged: a new one that overlaps a stored one
// is cut into the parts outside it, so the list stays disjoint and no pixel
// is drawn twice in a pass. The stored one it meets first is found by the
// squares of the window it covers, not by a scan of the list. A rectangle
// across the ring's wrap point is cut there too, so that each stored one
// lies in one piece of the buffer. When the list is full, one full redraw
// takes the place of all of them.
//
// A frame of many rectangles costs more than one full redraw: each
// rectangle walks the frame's items and starts each item it meets from the
// top of its art. Once the list's count or area passes what a full redraw
// costs, the frame is bound to be drawn whole (as one rectangle of the
// window; a full redraw is the reference picture, so the frame is the
// same), whatever comes after: the rest of the frame's announcements by
// items (a crowd's next animation frames) then skip their rectangle and
// hidden test (WholeViewDirty).
#include "render/DrawManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/KOReport.h"
#include "app/Presentation.h"
#include "render/DrawAhead.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "render/RunCopy.h"
#include "render/UnderPlayer.h"
#include "render/WorldPick.h"

bool DrawManager::wholeScreenDirty = false;
bool DrawManager::roofCutAway = false;
bool DrawManager::largeList = false;

namespace {

ScreenRect g_rects[kDirtyRectLargeCapacity];
int32_t g_count = 0;
// The pixels the stored rectangles cover (they are disjoint).
int64_t g_area = 0;
// Set when the list passed the bound; kept until the next redraw, even when
// a scroll moves rectangles out of the window.
bool g_bound = false;
// The strips the scrolls since the last redraw brought in, moved with the
// picture as the list's rectangles are: those the pictures drawn ahead
// hold are copied from them (render/DrawAhead.h).
std::vector<ScreenRect> g_incoming;

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.right > b.left && a.left < b.right && a.bottom > b.top && a.top < b.bottom;
}

// Where the stored rectangles lie, by squares of 64 pixels of the window:
// a new rectangle is tested only against those of the squares it covers,
// for the first one of the list it overlaps, as a scan of the whole list
// from its start finds it. Each square lists its rectangles in the list's
// order. Scanning the list at every insertion made a frame of many
// rectangles cost their square.
class RectSquares {
 public:
  void Clear() {
    for (int32_t square : used_) squares_[size_t(square)].clear();
    used_.clear();
  }
  void Add(int32_t index, const ScreenRect& r) {
    ForEachSquare(r, [&](int32_t square) {
      std::vector<int16_t>& list = squares_[size_t(square)];
      if (list.empty()) used_.push_back(square);
      list.push_back(int16_t(index));
      return true;
    });
  }
  // The list index of the first stored rectangle that overlaps `n`; -1
  // when none does.
  int32_t FirstOverlapping(const ScreenRect& n) const {
    int32_t first = INT32_MAX;
    ForEachSquare(n, [&](int32_t square) {
      for (int16_t index : squares_[size_t(square)]) {
        if (index >= first) break;
        if (Overlap(n, g_rects[index])) {
          first = index;
          break;
        }
      }
      return first != 0;
    });
    return first == INT32_MAX ? -1 : first;
  }

 private:
  static constexpr int32_t kShift = 6, kSide = 64;   // windows up to 4096 pixels square, the rest in the last
  static int32_t Square(int32_t v) { return std::clamp(v >> kShift, 0, kSide - 1); }
  template <class Each>
  static void ForEachSquare(const ScreenRect& r, Each each) {
    for (int32_t y = Square(r.top); y <= Square(r.bottom - 1); ++y)
      for (int32_t x = Square(r.left); x <= Square(r.right - 1); ++x)
        if (!each(y * kSide + x)) return;
  }
  std::vector<int16_t> squares_[kSide * kSide];
  std::vector<int32_t> used_;
};
RectSquares g_squares;

// Appends a rectangle to the list (which has room for it).
void Store(const ScreenRect& r) {
  g_squares.Add(g_count, r);
  g_rects[g_count++] = r;
  g_area += int64_t(r.right - r.left) * (r.bottom - r.top);
}

// Past either, a frame is drawn whole (measured on the redraw benchmark's
// crowd and rectangle-grid frames).
constexpr int32_t kFullRedrawRectCount = 32;
constexpr int64_t kFullRedrawAreaPercent = 35;

int32_t BufferWidth() { return g_Screen.gameAreaWidth; }
int64_t RingSize() { return int64_t(g_Screen.gameAreaWidth) * int64_t(g_Screen.gameAreaHeight); }

// The game window as far as the back buffer holds it: a game window made
// larger than the buffer (before the buffer is re-created) must not send
// the drawers past the buffer's end.
int32_t ViewWidth() { return std::min(GetGameWindowWidth(), g_Screen.gameAreaWidth); }
int32_t ViewHeight() { return std::min(GetGameWindowHeight(), g_Screen.gameAreaHeight); }

bool DeathScreenRunning() { return GraphicManager::DeathScreenCounter != 0; }

int32_t Capacity() { return DrawManager::largeList ? kDirtyRectLargeCapacity : kDirtyRectCapacity; }

void EmptyList() {
  g_count = 0;
  g_area = 0;
  g_bound = false;
  g_squares.Clear();
}

// One rectangle alone is drawn as it is, however large.
bool PassesTheBound() {
  if (g_count < 2) return false;
  return g_count >= kFullRedrawRectCount ||
         g_area * 100 >= int64_t(ViewWidth()) * ViewHeight() * kFullRedrawAreaPercent;
}

// Cuts a clipped rectangle at the ring's wrap point into the pieces that
// each lie on one side of it, and inserts them.
void InsertSplitAtWrap(const ScreenRect& r) {
  const int64_t w = BufferWidth();
  const int64_t size = RingSize();
  if (w <= 0 || size <= 0) {
    DirtyRect_Internal(&r);
    return;
  }
  const int64_t first = int64_t(r.top) * w + r.left;
  const int64_t last = int64_t(r.bottom - 1) * w + r.right - 1;
  const int64_t wrap = size - DrawManager::RingOffset();
  if ((first < wrap) == (last < wrap)) {
    DirtyRect_Internal(&r);
    return;
  }
  const int32_t c = int32_t(wrap % w);
  const int32_t row = int32_t(wrap / w);
  if (r.left < c && c < r.right) {
    const ScreenRect pieces[4] = {{r.left, r.top, c, row + 1},
                                  {c, r.top, r.right, row},
                                  {c, row, r.right, r.bottom},
                                  {r.left, row + 1, c, r.bottom}};
    for (const ScreenRect& p : pieces) DirtyRect_Internal(&p);
  } else {
    const int32_t s = c <= r.left ? row : row + 1;
    const ScreenRect pieces[2] = {{r.left, r.top, r.right, s}, {r.left, s, r.right, r.bottom}};
    for (const ScreenRect& p : pieces) DirtyRect_Internal(&p);
  }
}

// Calls `each(row, at, column, n)` for the pieces of game-window columns
// [x0, x1) of rows [y0, y1) as the ring lays them out: `n` pixels at ring
// index `at`, the band's columns from `column` on in its row `row` (a row
// that runs past the ring's end goes on at its start).
template <class Each>
void ForEachRingPiece(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Each each) {
  const int64_t size = RingSize();
  // Each row starts one buffer width after the one above, around the ring
  // (no division per row: a narrow band is many short rows).
  int64_t rowStart = DrawManager::RingIndex(x0, y0);
  for (int32_t y = y0; y < y1; ++y) {
    int64_t at = rowStart;
    for (int64_t column = 0; column < x1 - x0;) {
      const int64_t n = std::min(int64_t(x1 - x0) - column, size - at);
      each(y - y0, at, column, n);
      column += n;
      at = 0;
    }
    rowStart += BufferWidth();
    if (rowStart >= size) rowStart -= size;
  }
}

// A walking step's upright band is hundreds of rows of a few pixels: those
// are written by the few fixed-size moves of the run copy rather than by a
// call each.
constexpr int64_t kShortRowPixels = 32;

// Sets the pixels of game-window columns [x0, x1) of rows [y0, y1) to 0,
// following the ring.
void ClearRingBand(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  uint16_t* buffer = BackBufferPixels();
  if (!buffer || x1 <= x0 || y1 <= y0) return;
  static constexpr uint8_t kZeros[2 * kShortRowPixels] = {};
  ForEachRingPiece(x0, y0, x1, y1, [buffer](int32_t, int64_t at, int64_t, int64_t n) {
    if (n <= kShortRowPixels)
      CopyRunPixels(buffer + at, kZeros, int32_t(n));
    else
      std::fill(buffer + at, buffer + at + n, uint16_t(0));
  });
}

// The column band a scroll of the view brought in, left for its strip's
// draw to clear (DrawManager::TakeUnclearedBand): a walking step's band is
// hundreds of rows of a few pixels, and clearing them first costs about
// what drawing them front to back does, where the draw writes every pixel
// anyway and knows the few it left.
ScreenRect g_uncleared{};
bool g_hasUncleared = false;

void ClearUnclearedBand() {
  if (!g_hasUncleared) return;
  g_hasUncleared = false;
  ClearRingBand(g_uncleared.left, g_uncleared.top, g_uncleared.right, g_uncleared.bottom);
}

// Moves the ring by (dx, dy), clearing what leaves the game window: all of
// it, or with `leaveColumns` the row band only, the column band being left
// to the redraw of the strip it becomes.
void MoveRing(int32_t dx, int32_t dy, bool leaveColumns);
// DirtyRect without the note of a change (a strip a scroll brought in).
void AddToList(const ScreenRect& rect);

class DirtyRectList : public DirtyRectSink {
 public:
  void DirtyRect(const ScreenRect& rect) override { ::DirtyRect(&rect); }
  void RequestFullRedraw() override { DrawManager::RequestFullRedraw(); }
  bool WholeViewDirty() const override { return DrawManager::wholeScreenDirty || g_bound || DeathScreenRunning(); }
};

DirtyRectList g_list;

}  // namespace

uint16_t* g_DrawingBase = nullptr;

// The target of every announcement while no other sink is installed.
DirtyRectSink* DefaultDirtyRectSink() { return &g_list; }

void DirtyRect(const ScreenRect* rect) {
  if (!rect) {
    KOReport::error("DirtyRect: r == 0\n");
    return;
  }
  NotePointerPickArea(*rect);
  // Before it is clipped: a change beyond the window's edges is one in a
  // picture drawn ahead.
  const ScreenRect world{rect->left + DrawView::offsetX, rect->top + DrawView::offsetY,
                        rect->right + DrawView::offsetX, rect->bottom + DrawView::offsetY};
  DrawAhead::NoteChange(world);
  UnderPlayer::NoteChange(world);
  AddToList(*rect);
}

namespace {

void AddToList(const ScreenRect& rect) {
  if (DrawManager::wholeScreenDirty || DeathScreenRunning()) return;
  const int32_t width = ViewWidth(), height = ViewHeight();
  ScreenRect r = rect;
  if (r.left >= width || r.right <= 0 || r.top >= height || r.bottom <= 0) return;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width);
  r.bottom = std::min(r.bottom, height);
  if (r.right <= r.left || r.bottom <= r.top) return;
  InsertSplitAtWrap(r);
}

}  // namespace

namespace {

// Calls `each(part)` for the parts of `r` outside `hole`, which meets it:
// beside it to the left and right (over the rows they share), above and
// below it.
template <class Each>
void ForEachPartOutside(const ScreenRect& r, const ScreenRect& hole, Each each) {
  const int32_t top = std::max(r.top, hole.top), bottom = std::min(r.bottom, hole.bottom);
  if (hole.left > r.left) each(ScreenRect{r.left, top, hole.left, bottom});
  if (hole.right < r.right) each(ScreenRect{hole.right, top, r.right, bottom});
  if (hole.top > r.top) each(ScreenRect{r.left, r.top, r.right, hole.top});
  if (hole.bottom < r.bottom) each(ScreenRect{r.left, hole.bottom, r.right, r.bottom});
}

}  // namespace

void DirtyRect_Internal(const ScreenRect* rect) {
  if (!rect) {
    KOReport::error("DirtyRect_Internal: r == 0\n");
    return;
  }
  if (DrawManager::wholeScreenDirty) return;
  const ScreenRect n = *rect;
  if (!(n.left < ViewWidth() && n.right >= 1 && n.top < ViewHeight() && n.bottom >= 1 && n.right > n.left &&
        n.bottom > n.top))
    return;
  if (g_count >= Capacity()) {
    // One full redraw covers this rectangle and every stored one.
    DrawManager::RequestFullRedraw();
    return;
  }
  if (const int32_t first = g_squares.FirstOverlapping(n); first >= 0) {
    const ScreenRect e = g_rects[first];
    // Only the parts of n outside e are new; each is inserted on its own
    // and checked against the whole list again.
    ForEachPartOutside(n, e, [](const ScreenRect& part) { DirtyRect_Internal(&part); });
    return;
  }
  Store(n);
  g_bound = g_bound || PassesTheBound();
}

void DrawManager::startup() {
  KOReport::message("DrawManager::startup: begin.\n");
  roofCutAway = false;
}

int32_t DrawManager::RingOffset() { return g_Screen.ringStart; }
int32_t DrawManager::RingX() { return BufferWidth() > 0 ? g_Screen.ringStart % BufferWidth() : 0; }
int32_t DrawManager::RingY() { return BufferWidth() > 0 ? g_Screen.ringStart / BufferWidth() : 0; }

void DrawManager::SetRingOffset(int32_t offset) {
  const int64_t size = RingSize();
  int64_t o = size > 0 ? offset % size : 0;
  if (o < 0) o += size;
  g_Screen.ringStart = int32_t(o);
}

int32_t DrawManager::RingIndex(int32_t x, int32_t y) {
  const int64_t size = RingSize();
  if (size <= 0) return 0;
  int64_t i = (int64_t(g_Screen.ringStart) + int64_t(y) * BufferWidth() + x) % size;
  if (i < 0) i += size;
  return int32_t(i);
}

namespace {

// The most rectangles gathered among (a walking frame holds a few; every
// pair is tried), and the pixels a bounding rectangle may add, as a share
// of the two it replaces.
constexpr int32_t kMostGathered = 16;
constexpr int64_t kGatherSlackShare = 16;

int64_t Area(const ScreenRect& r) { return int64_t(r.right - r.left) * (r.bottom - r.top); }

bool AcrossTheWrap(const ScreenRect& r) {
  const int64_t w = BufferWidth(), size = RingSize();
  if (w <= 0 || size <= 0) return false;
  const int64_t wrap = size - DrawManager::RingOffset();
  return (int64_t(r.top) * w + r.left < wrap) != (int64_t(r.bottom - 1) * w + r.right - 1 < wrap);
}

// Whether the rectangles i and j of the list are gathered into their
// bounds `b`.
bool Gathers(int32_t i, int32_t j, ScreenRect* b) {
  const ScreenRect& x = g_rects[i];
  const ScreenRect& y = g_rects[j];
  *b = ScreenRect{std::min(x.left, y.left), std::min(x.top, y.top), std::max(x.right, y.right),
                  std::max(x.bottom, y.bottom)};
  const int64_t both = Area(x) + Area(y);
  if ((Area(*b) - both) * kGatherSlackShare > both || AcrossTheWrap(*b)) return false;
  for (int32_t k = 0; k < g_count; ++k)
    if (k != i && k != j && Overlap(*b, g_rects[k])) return false;
  return true;
}

}  // namespace

void DrawManager::GatherCloseRects() {
  if (g_count < 2 || g_count > kMostGathered || wholeScreenDirty || g_bound) return;
  for (bool gathered = true; gathered;) {
    gathered = false;
    for (int32_t i = 0; i < g_count && !gathered; ++i)
      for (int32_t j = i + 1; j < g_count && !gathered; ++j) {
        ScreenRect b;
        if (!Gathers(i, j, &b)) continue;
        g_area += Area(b) - Area(g_rects[i]) - Area(g_rects[j]);
        g_rects[i] = b;
        // The list keeps its order otherwise.
        std::copy(g_rects + j + 1, g_rects + g_count, g_rects + j);
        --g_count;
        gathered = true;
      }
  }
}

int32_t DrawManager::DirtyRectCount() { return g_count; }
const ScreenRect& DrawManager::DirtyRectAt(int32_t i) { return g_rects[i]; }
void DrawManager::ClearDirtyRects() { EmptyList(); }
bool DrawManager::CheaperAsFullRedraw() { return g_bound; }
bool DrawManager::ChangesPassTheBound(int32_t count) { return count >= kFullRedrawRectCount; }
void DrawManager::BindToFullRedraw() { g_bound = true; }

void DrawManager::ReplaceRectsWithWholeView() {
  // A full redraw's clear of the whole buffer costs about a tenth of the
  // redraw (a crowd's frame is bound whole at every step), and a rectangle
  // is never cleared before it is drawn: the land under it draws all of it.
  // The window as one rectangle needs the ring at the buffer's start, where
  // the window lies in one piece: a ring the view scrolled is put back
  // there (a crowd's frame with the player walking among it), its pixels
  // left where they lie, and the whole window is then the band to clear
  // unless a draw writes every pixel of it.
  if (DeathScreenRunning() || !BackBufferPixels()) return RequestFullRedraw();
  ForgetPointerPick();
  EmptyList();
  const ScreenRect whole{0, 0, ViewWidth(), ViewHeight()};
  if (RingOffset() != 0) {
    SetRingOffset(0);
    g_incoming.clear();
    g_uncleared = whole;
    g_hasUncleared = whole.right > whole.left && whole.bottom > whole.top;
  }
  Store(whole);
}

void DrawManager::ScrollRing(int32_t dx, int32_t dy) { MoveRing(dx, dy, false); }

namespace {

void MoveRing(int32_t dx, int32_t dy, bool leaveColumns) {
  if (DrawManager::wholeScreenDirty) return;
  // A band left by the scroll before lies at the ring's places of then.
  ClearUnclearedBand();
  const int32_t width = ViewWidth(), height = ViewHeight();
  // What leaves the game window comes back on the opposite edge through the
  // ring, so it is cleared before the ring moves.
  const int32_t rows = std::min(std::abs(dy), height);
  const int32_t columns = std::min(std::abs(dx), width);
  int32_t bandTop = 0, bandBottom = 0;
  if (dy > 0) {
    bandTop = height - rows;
    bandBottom = height;
  } else if (dy < 0) {
    bandBottom = rows;
  }
  ClearRingBand(0, bandTop, width, bandBottom);
  if (columns > 0 && !leaveColumns) {
    const int32_t x0 = dx > 0 ? width - columns : 0;
    const int32_t x1 = x0 + columns;
    // The rows outside the row band: above it and below it.
    ClearRingBand(x0, 0, x1, bandTop);
    ClearRingBand(x0, bandBottom, x1, height);
  }

  DrawManager::SetRingOffset(int32_t(int64_t(g_Screen.ringStart) - (int64_t(dx) + int64_t(dy) * BufferWidth())));

  // The stored rectangles move with the picture. A moved one may now lie
  // across the new wrap point, so each goes through the split again.
  // Kept between scrolls: a walking step scrolls every frame.
  static std::vector<ScreenRect> moved;
  moved.assign(g_rects, g_rects + g_count);
  g_count = 0;
  g_area = 0;
  g_squares.Clear();
  auto move = [&](ScreenRect r) {
    r.left = std::max(r.left + dx, 0);
    r.top = std::max(r.top + dy, 0);
    r.right = std::min(r.right + dx, width);
    r.bottom = std::min(r.bottom + dy, height);
    return r;
  };
  for (const ScreenRect& m : moved)
    if (const ScreenRect r = move(m); r.right > r.left && r.bottom > r.top) InsertSplitAtWrap(r);
  size_t kept = 0;
  for (const ScreenRect& m : g_incoming)
    if (const ScreenRect r = move(m); r.right > r.left && r.bottom > r.top) g_incoming[kept++] = r;
  g_incoming.resize(kept);
}

}  // namespace

void DrawManager::ScrollView(int32_t dx, int32_t dy) {
  MoveRing(dx, dy, true);
  if (wholeScreenDirty) return;
  const int32_t w = ViewWidth(), h = ViewHeight();
  ScreenRect strips[2];
  int32_t count = 0;
  if (dx < 0) {
    strips[count++] = {w + dx, 0, w, h};
    if (dy < 0) strips[count++] = {0, h + dy, w + dx, h};
    if (dy > 0) strips[count++] = {0, 0, w + dx, dy};
  } else if (dx > 0) {
    strips[count++] = {0, 0, dx, h};
    if (dy < 0) strips[count++] = {dx, h + dy, w, h};
    if (dy > 0) strips[count++] = {dx, 0, w, dy};
  } else if (dy < 0) {
    strips[count++] = {0, h + dy, w, h};
  } else if (dy > 0) {
    strips[count++] = {0, 0, w, dy};
  }
  // Every pixel of the column band that left the window came back in the
  // upright strip's columns, which span the window's rows.
  if (dx != 0) {
    g_uncleared = strips[0];
    g_uncleared.left = std::max(g_uncleared.left, 0);
    g_uncleared.right = std::min(g_uncleared.right, w);
    g_hasUncleared = g_uncleared.right > g_uncleared.left && g_uncleared.bottom > g_uncleared.top;
  }
  // Dirtied as DirtyRect does, without the note of a change: what is drawn
  // ahead there did not change.
  for (int32_t i = 0; i < count; ++i) {
    NotePointerPickArea(strips[i]);
    AddToList(strips[i]);
    if (strips[i].right > strips[i].left && strips[i].bottom > strips[i].top && !DeathScreenRunning())
      g_incoming.push_back(strips[i]);
  }
}

void DrawManager::TakeIncomingStrips(std::vector<ScreenRect>* strips) {
  strips->swap(g_incoming);
  g_incoming.clear();
}

bool DrawManager::StripServed(const ScreenRect& strip) {
  // The list without the strip: each rectangle's parts above, below and to
  // either side of it. They lie inside the rectangle they come from, so
  // they stay disjoint and on its side of the wrap point.
  static std::vector<ScreenRect> parts;
  parts.clear();
  for (int32_t i = 0; i < g_count; ++i) {
    const ScreenRect& r = g_rects[i];
    if (Overlap(r, strip))
      ForEachPartOutside(r, strip, [](const ScreenRect& part) { parts.push_back(part); });
    else
      parts.push_back(r);
  }
  if (int32_t(parts.size()) > Capacity()) return false;
  const bool bound = g_bound;
  EmptyList();
  for (const ScreenRect& r : parts) Store(r);
  g_bound = bound;
  // Every pixel of a band left uncleared inside the strip was copied.
  if (g_hasUncleared && g_uncleared.left >= strip.left && g_uncleared.top >= strip.top &&
      g_uncleared.right <= strip.right && g_uncleared.bottom <= strip.bottom)
    g_hasUncleared = false;
  return true;
}

void DrawManager::RedrawDrawnAhead(const ScreenRect& r) { AddToList(r); }

bool DrawManager::TakeUnclearedBand(ScreenRect* band) {
  if (!g_hasUncleared) return false;
  *band = g_uncleared;
  g_hasUncleared = false;
  return true;
}

void DrawManager::ClearRingRect(const ScreenRect& r) { ClearRingBand(r.left, r.top, r.right, r.bottom); }

// A walking step's upright strip is hundreds of rows of a few pixels: the
// width is the same for every row, so the moves a row takes are chosen
// once, and nothing but the two pointers moves per row.
void DrawManager::CopyRows(uint16_t* to, int64_t toPitch, const uint16_t* from, int64_t fromPitch, int64_t rows,
                           int32_t width) {
  if (width <= kShortRowPixels) {
    for (int64_t y = 0; y < rows; ++y, to += toPitch, from += fromPitch)
      CopyRunPixels(to, reinterpret_cast<const uint8_t*>(from), width);
    return;
  }
  for (int64_t y = 0; y < rows; ++y, to += toPitch, from += fromPitch) memcpy(to, from, size_t(width) * 2);
}

void DrawManager::CopyToRing(const ScreenRect& r, const uint16_t* from, int32_t pitch) {
  uint16_t* buffer = BackBufferPixels();
  if (!buffer || r.right <= r.left || r.bottom <= r.top) return;
  // The rows lie one buffer width apart around the ring: those before the
  // row that runs past the ring's end are copied as one stretch, that row
  // in its two parts, and the rows after it (from the ring's start) as
  // another stretch.
  const int64_t size = RingSize(), width = BufferWidth();
  const int32_t columns = r.right - r.left;
  const int64_t rows = r.bottom - r.top;
  int64_t at = RingIndex(r.left, r.top);
  for (int64_t row = 0; row < rows;) {
    const int64_t whole = at + columns <= size ? std::min((size - at - columns) / width + 1, rows - row) : 0;
    CopyRows(buffer + at, width, from + row * pitch, pitch, whole, columns);
    row += whole;
    at += whole * width;
    if (row == rows) break;
    if (at >= size) {
      at -= size;
      continue;
    }
    // The row that runs past the end goes on at the ring's start.
    const int64_t first = size - at;
    CopyRows(buffer + at, 0, from + row * pitch, 0, 1, int32_t(first));
    CopyRows(buffer, 0, from + row * pitch + first, 0, 1, int32_t(columns - first));
    ++row;
    at += width - size;
  }
}

void DrawManager::RequestFullRedraw() {
  ForgetPointerPick();
  // Whatever made the request may have changed without an announcement in
  // its place.
  DrawAhead::Forget();
  UnderPlayer::Forget();
  if (wholeScreenDirty || DeathScreenRunning() || !BackBufferPixels()) return;
  SetRingOffset(0);
  EmptyList();
  g_incoming.clear();
  const ScreenRect whole{0, 0, ViewWidth(), ViewHeight()};
  DirtyRect(&whole);
  wholeScreenDirty = true;
  ClearBackBuffer();
  g_hasUncleared = false;
}

void DrawManager::ClearBackgroundAndRedraw() {
  wholeScreenDirty = false;
  RequestFullRedraw();
}

void DrawManager::ResetForTests() {
  EmptyList();
  g_incoming.clear();
  DrawAhead::Forget();
  wholeScreenDirty = false;
  roofCutAway = false;
  largeList = false;
  g_Screen.ringStart = 0;
  g_hasUncleared = false;
  g_DrawingBase = BackBufferPixels();
  SetDrawTarget(nullptr, 0);
}
