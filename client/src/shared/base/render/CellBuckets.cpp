#include "render/CellBuckets.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <vector>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "render/DrawItem.h"

namespace {

// Three grids, each shaped for the rectangles it answers: a coarse one of
// 64-pixel squares for large rectangles (a full redraw's window visits few
// buckets); one of buckets 16 pixels wide and 128 high for upright strips (a
// walking step's 8-pixel columns), and one of buckets 256 wide and 16 high
// for level strips (its 6-pixel rows). A strip visits few buckets of its
// own grid, each naming few cells beside it, and a cell of some 44 x 100
// pixels is listed in few buckets of each grid. Each grid repeats after at
// least 2,048 pixels either way, more than the cells that can be on screen
// span (those beyond are never marked); the coarse one after 4,096, more
// than the 64 x 64 tiles of the table span on screen.
struct Shape {
  int32_t shiftX, shiftY;   // a bucket's size, as powers of two
  int32_t bitsX, bitsY;     // the grid's buckets per side, as powers of two
};
constexpr Shape kCoarse{6, 6, 6, 6}, kUpright{4, 7, 7, 4}, kLevel{8, 4, 3, 7};
// Bounds reaching over more than this many pixels on either side are listed
// once among the wide cells instead (an item thousands of pixels across).
constexpr int32_t kWidePixels = 1024;
constexpr size_t kWideEntries = 64;
// Entries past this (cells that grew again and again without the table
// being cleared) rebuild the lists from the cells' bounds of now.
constexpr size_t kEntryRoom = size_t(8) * kDrawTableCells;
// A rectangle less than this wide or high is looked up in a strip's grid.
constexpr int32_t kThin = 64;

struct Span {
  int32_t x0, y0, x1, y1;   // buckets, inclusive
  bool empty;
};

bool Holds(const Span& s, int32_t x, int32_t y) { return !s.empty && x >= s.x0 && x <= s.x1 && y >= s.y0 && y <= s.y1; }

template <Shape kShape>
struct Grid {
  static constexpr int32_t kMaskX = (1 << kShape.bitsX) - 1, kMaskY = (1 << kShape.bitsY) - 1;
  static constexpr int32_t kWideX = kWidePixels >> kShape.shiftX, kWideY = kWidePixels >> kShape.shiftY;

  static Span SpanOf(const ScreenRect& r) {
    if (r.left > r.right || r.top > r.bottom) return Span{0, 0, -1, -1, true};
    return Span{r.left >> kShape.shiftX, r.top >> kShape.shiftY, r.right >> kShape.shiftX, r.bottom >> kShape.shiftY,
                false};
  }

  std::array<std::vector<uint16_t>, size_t(1) << (kShape.bitsX + kShape.bitsY)> buckets;
  // Per cell, the union of the bounds it was listed for since the last
  // rebuild: the buckets it is in.
  std::array<ScreenRect, kDrawTableCells> listed;
  std::array<bool, kDrawTableCells> wide{};
  std::vector<uint16_t> wideCells;
  size_t entries = 0;
  size_t room = kEntryRoom;
  bool stale = true;

  std::vector<uint16_t>& Bucket(int32_t x, int32_t y) {
    return buckets[size_t(((y & kMaskY) << kShape.bitsX) + (x & kMaskX))];
  }

  // Lists `cell` in the buckets `now` reaches and `before` did not.
  void List(uint16_t cell, const ScreenRect& before, const ScreenRect& now) {
    if (wide[cell]) return;
    const Span s = SpanOf(now), old = SpanOf(before);
    if (s.empty) return;
    if (s.x1 - s.x0 >= kWideX || s.y1 - s.y0 >= kWideY) {
      wide[cell] = true;
      wideCells.push_back(cell);
      // A cell whose items moved far (the table's window moved on and the
      // cell took the tiles of another place) is wide only by the union
      // of where it was and where it is: counted as many entries, so that
      // such cells soon bring a rebuild from their bounds of now.
      entries += kWideEntries;
      if (entries > room) stale = true;
      return;
    }
    for (int32_t y = s.y0; y <= s.y1; ++y)
      for (int32_t x = s.x0; x <= s.x1; ++x)
        if (!Holds(old, x, y)) {
          Bucket(x, y).push_back(cell);
          ++entries;
        }
    if (entries > room) stale = true;
  }

  void Rebuild() {
    for (std::vector<uint16_t>& b : buckets) b.clear();
    wide.fill(false);
    wideCells.clear();
    entries = 0;
    for (int32_t row = 0; row < kDrawTableSize; ++row)
      for (int32_t column = 0; column < kDrawTableSize; ++column) {
        const uint16_t cell = uint16_t(row * kDrawTableSize + column);
        listed[cell] = DrawMapThingie::cellBounds[row][column];
        List(cell, DrawMapThingie::kNoBounds, listed[cell]);
      }
    stale = false;
    room = std::max(kEntryRoom, 2 * entries);
  }

  void Grow(uint16_t cell, const ScreenRect& r) {
    if (stale) return;   // the rebuild reads the grown bounds
    const ScreenRect before = listed[cell];
    Widen(&listed[cell], r);
    // A crowd's steps mostly stay inside what their cells were listed for.
    if (listed[cell] == before) return;
    List(cell, before, listed[cell]);
  }

  void MarkMeeting(const ScreenRect& r, const int16_t* slot, uint8_t* marks);
};

struct Grids {
  Grid<kCoarse> coarse;
  Grid<kUpright> upright;
  Grid<kLevel> level;
  uint32_t growths = 0;
};

Grids& TheGrids() {
  static Grids grids;
  return grids;
}

// Whether bounds miss a rectangle (edges that touch meet), asked without a
// branch: four comparisons at once where the processor has them.
class Misses {
 public:
  explicit Misses(const ScreenRect& r)
#if defined(__x86_64__)
      // Missing is the bounds' left or top beyond the rectangle's right or
      // bottom, or the rectangle's left or top beyond the bounds' right or
      // bottom; the lanes without a comparison compare with the extremes.
      : above_(_mm_setr_epi32(r.right, r.bottom, INT32_MAX, INT32_MAX)),
        below_(_mm_setr_epi32(INT32_MIN, INT32_MIN, r.left, r.top))
#else
      : r_(r)
#endif
  {
  }
  bool operator()(const ScreenRect& b) const {
#if defined(__x86_64__)
    static_assert(sizeof(ScreenRect) == 16 && offsetof(ScreenRect, bottom) == 12);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&b));
    return _mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi32(v, above_), _mm_cmpgt_epi32(below_, v))) != 0;
#else
    return (int32_t(b.left > r_.right) | int32_t(b.top > r_.bottom) | int32_t(r_.left > b.right) |
            int32_t(r_.top > b.bottom)) != 0;
#endif
  }

 private:
#if defined(__x86_64__)
  __m128i above_, below_;
#else
  ScreenRect r_;
#endif
};

template <Shape kShape>
void Grid<kShape>::MarkMeeting(const ScreenRect& r, const int16_t* slot, uint8_t* marks) {
  if (stale) Rebuild();
  // Whether the cell's bounds meet `r` picks the slot written, the cell's
  // or slot 0, rather than a branch: about half the cells a bucket names
  // miss a strip, a choice no prediction learns. A byte written, not a bit
  // set, so that the cells of one bucket, mostly neighbours in the visible
  // order, do not each wait for the last one's write to the same word.
  const Misses misses(r);
  auto markIfMeets = [&misses, slot, marks](uint16_t cell) {
    const size_t meets = misses(DrawMapThingie::cellBounds[cell / kDrawTableSize][cell % kDrawTableSize]) ? 0 : 1;
    marks[size_t(uint16_t(slot[cell])) & (0 - meets)] = CellBuckets::kMarked;
  };
  for (uint16_t cell : wideCells) markIfMeets(cell);
  const Span s = SpanOf(r);
  if (s.empty) return;
  // A rectangle wider than the grid visits each bucket once.
  const int32_t x1 = std::min(s.x1, s.x0 + kMaskX), y1 = std::min(s.y1, s.y0 + kMaskY);
  for (int32_t y = s.y0; y <= y1; ++y)
    for (int32_t x = s.x0; x <= x1; ++x)
      for (uint16_t cell : Bucket(x, y)) markIfMeets(cell);
}

}  // namespace

void CellBuckets::Grow(int32_t column, int32_t row, const ScreenRect& r) {
  Grids& g = TheGrids();
  ++g.growths;
  const uint16_t cell = uint16_t((row & kDrawTableMask) * kDrawTableSize + (column & kDrawTableMask));
  g.coarse.Grow(cell, r);
  g.upright.Grow(cell, r);
  g.level.Grow(cell, r);
}

void CellBuckets::Forget() {
  Grids& g = TheGrids();
  ++g.growths;
  g.coarse.stale = true;
  g.upright.stale = true;
  g.level.stale = true;
}

uint32_t CellBuckets::Growths() { return TheGrids().growths; }

void CellBuckets::MarkMeeting(const ScreenRect& r, const int16_t* slot, uint8_t* marks) {
  Grids& g = TheGrids();
  const int32_t width = r.right - r.left, height = r.bottom - r.top;
  if (width < kThin && width <= height)
    g.upright.MarkMeeting(r, slot, marks);
  else if (height < kThin)
    g.level.MarkMeeting(r, slot, marks);
  else
    g.coarse.MarkMeeting(r, slot, marks);
}
