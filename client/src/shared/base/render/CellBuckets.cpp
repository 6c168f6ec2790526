#include "render/CellBuckets.h"

#include <algorithm>
#include <array>
#include <vector>

#include "render/DrawItem.h"

namespace {

// Two grids of 64 x 64 buckets: a coarse one of 64-pixel squares for large
// rectangles (a full redraw's window visits few buckets), and a fine one of
// 32-pixel squares for thin ones (a walking step's 8-pixel and 6-pixel
// strips), whose buckets name about half the cells that a coarse bucket,
// mostly wider than the strip, names without meeting it. The coarse grid
// repeats every 4,096 pixels, more than the 64 x 64 tiles of the table span
// on screen; the fine one every 2,048, more than the cells that can be on
// screen span (those beyond are never marked).
constexpr int32_t kCoarseShift = 6, kFineShift = 5;
constexpr int32_t kBucketsPerSide = 64;
constexpr int32_t kBucketMask = kBucketsPerSide - 1;
// Bounds reaching over more than this many pixels on either side are listed
// once among the wide cells instead (an item thousands of pixels across).
constexpr int32_t kWidePixels = 1024;
constexpr size_t kWideEntries = 64;
// Entries past this (cells that grew again and again without the table
// being cleared) rebuild the lists from the cells' bounds of now.
constexpr size_t kEntryRoom = size_t(8) * kDrawTableCells;
// A rectangle less than this wide or high is looked up in the fine grid.
constexpr int32_t kThin = 1 << kCoarseShift;

struct Span {
  int32_t x0, y0, x1, y1;   // buckets, inclusive
  bool empty;
};

bool Holds(const Span& s, int32_t x, int32_t y) { return !s.empty && x >= s.x0 && x <= s.x1 && y >= s.y0 && y <= s.y1; }

template <int32_t kShift>
struct Grid {
  static constexpr int32_t kWideSpan = kWidePixels >> kShift;

  static Span SpanOf(const ScreenRect& r) {
    if (r.left > r.right || r.top > r.bottom) return Span{0, 0, -1, -1, true};
    return Span{r.left >> kShift, r.top >> kShift, r.right >> kShift, r.bottom >> kShift, false};
  }

  std::array<std::vector<uint16_t>, kBucketsPerSide * kBucketsPerSide> buckets;
  // Per cell, the union of the bounds it was listed for since the last
  // rebuild: the buckets it is in.
  std::array<ScreenRect, kDrawTableCells> listed;
  std::array<bool, kDrawTableCells> wide{};
  std::vector<uint16_t> wideCells;
  size_t entries = 0;
  size_t room = kEntryRoom;
  bool stale = true;

  std::vector<uint16_t>& Bucket(int32_t x, int32_t y) {
    return buckets[size_t((y & kBucketMask) * kBucketsPerSide + (x & kBucketMask))];
  }

  // Lists `cell` in the buckets `now` reaches and `before` did not.
  void List(uint16_t cell, const ScreenRect& before, const ScreenRect& now) {
    if (wide[cell]) return;
    const Span s = SpanOf(now), old = SpanOf(before);
    if (s.empty) return;
    if (s.x1 - s.x0 >= kWideSpan || s.y1 - s.y0 >= kWideSpan) {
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

  void MarkCandidates(const ScreenRect& r, const int16_t* order, uint64_t* marks);
};

struct Grids {
  Grid<kCoarseShift> coarse;
  Grid<kFineShift> fine;
  uint32_t growths = 0;
};

Grids& TheGrids() {
  static Grids grids;
  return grids;
}

void Mark(uint16_t cell, const int16_t* order, uint64_t* marks) {
  const int32_t o = order[cell];
  if (o >= 0) marks[o >> 6] |= uint64_t(1) << (o & 63);
}

template <int32_t kShift>
void Grid<kShift>::MarkCandidates(const ScreenRect& r, const int16_t* order, uint64_t* marks) {
  if (stale) Rebuild();
  for (uint16_t cell : wideCells) Mark(cell, order, marks);
  const Span s = SpanOf(r);
  if (s.empty) return;
  // A rectangle wider than the grid visits each bucket once.
  const int32_t x1 = std::min(s.x1, s.x0 + kBucketMask), y1 = std::min(s.y1, s.y0 + kBucketMask);
  for (int32_t y = s.y0; y <= y1; ++y)
    for (int32_t x = s.x0; x <= x1; ++x)
      for (uint16_t cell : Bucket(x, y)) Mark(cell, order, marks);
}

}  // namespace

void CellBuckets::Grow(int32_t column, int32_t row, const ScreenRect& r) {
  Grids& g = TheGrids();
  ++g.growths;
  const uint16_t cell = uint16_t((row & kDrawTableMask) * kDrawTableSize + (column & kDrawTableMask));
  g.coarse.Grow(cell, r);
  g.fine.Grow(cell, r);
}

void CellBuckets::Forget() {
  Grids& g = TheGrids();
  ++g.growths;
  g.coarse.stale = true;
  g.fine.stale = true;
}

uint32_t CellBuckets::Growths() { return TheGrids().growths; }

void CellBuckets::MarkCandidates(const ScreenRect& r, const int16_t* order, uint64_t* marks) {
  Grids& g = TheGrids();
  if (r.right - r.left < kThin || r.bottom - r.top < kThin)
    g.fine.MarkCandidates(r, order, marks);
  else
    g.coarse.MarkCandidates(r, order, marks);
}
