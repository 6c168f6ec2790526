#include "render/CellBuckets.h"

#include <algorithm>
#include <array>
#include <vector>

#include "render/DrawItem.h"

namespace {

// 64 x 64 buckets of 64 x 64 pixels: the grid repeats every 4,096 pixels,
// more than the 64 x 64 tiles of the table span on screen.
constexpr int32_t kBucketShift = 6;
constexpr int32_t kBucketsPerSide = 64;
constexpr int32_t kBucketMask = kBucketsPerSide - 1;
// Bounds reaching over more buckets than this on either side are listed
// once among the wide cells instead (an item thousands of pixels across).
constexpr int32_t kWideSpan = 16;
constexpr size_t kWideEntries = 64;
// Entries past this (cells that grew again and again without the table
// being cleared) rebuild the lists from the cells' bounds of now.
constexpr size_t kEntryRoom = size_t(8) * kDrawTableCells;

struct Span {
  int32_t x0, y0, x1, y1;   // buckets, inclusive
  bool empty;
};

Span SpanOf(const ScreenRect& r) {
  if (r.left > r.right || r.top > r.bottom) return Span{0, 0, -1, -1, true};
  return Span{r.left >> kBucketShift, r.top >> kBucketShift, r.right >> kBucketShift, r.bottom >> kBucketShift,
              false};
}

bool Holds(const Span& s, int32_t x, int32_t y) { return !s.empty && x >= s.x0 && x <= s.x1 && y >= s.y0 && y <= s.y1; }

struct Grid {
  std::array<std::vector<uint16_t>, kBucketsPerSide * kBucketsPerSide> buckets;
  // Per cell, the union of the bounds it was listed for since the last
  // rebuild: the buckets it is in.
  std::array<ScreenRect, kDrawTableCells> listed;
  std::array<bool, kDrawTableCells> wide{};
  std::vector<uint16_t> wideCells;
  size_t entries = 0;
  size_t room = kEntryRoom;
  bool stale = true;
  uint32_t growths = 0;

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
};

Grid& TheGrid() {
  static Grid grid;
  return grid;
}

void Mark(uint16_t cell, const int16_t* order, uint64_t* marks) {
  const int32_t o = order[cell];
  if (o >= 0) marks[o >> 6] |= uint64_t(1) << (o & 63);
}

}  // namespace

void CellBuckets::Grow(int32_t column, int32_t row, const ScreenRect& r) {
  Grid& g = TheGrid();
  ++g.growths;
  if (g.stale) return;   // the rebuild reads the grown bounds
  const uint16_t cell = uint16_t((row & kDrawTableMask) * kDrawTableSize + (column & kDrawTableMask));
  const ScreenRect before = g.listed[cell];
  Widen(&g.listed[cell], r);
  // A crowd's steps mostly stay inside what their cells were listed for.
  if (g.listed[cell] == before) return;
  g.List(cell, before, g.listed[cell]);
}

void CellBuckets::Forget() {
  Grid& g = TheGrid();
  ++g.growths;
  g.stale = true;
}

uint32_t CellBuckets::Growths() { return TheGrid().growths; }

void CellBuckets::MarkCandidates(const ScreenRect& r, const int16_t* order, uint64_t* marks) {
  Grid& g = TheGrid();
  if (g.stale) g.Rebuild();
  for (uint16_t cell : g.wideCells) Mark(cell, order, marks);
  const Span s = SpanOf(r);
  if (s.empty) return;
  // A rectangle wider than the grid visits each bucket once.
  const int32_t x1 = std::min(s.x1, s.x0 + kBucketMask), y1 = std::min(s.y1, s.y0 + kBucketMask);
  for (int32_t y = s.y0; y <= y1; ++y)
    for (int32_t x = s.x0; x <= x1; ++x)
      for (uint16_t cell : g.Bucket(x, y)) Mark(cell, order, marks);
}
