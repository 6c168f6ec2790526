#include "render/CoverMask.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "data/DataChanges.h"
#include "render/SkipDraw.h"

namespace {

int32_t U16At(const uint8_t* p) { return p[0] | (p[1] << 8); }

}  // namespace

void CoverMask::Start(const ScreenRect& rect) {
  rect_ = rect;
  words_ = rect.right > rect.left ? (rect.right - rect.left + 63) / 64 : 0;
  const int32_t rows = rect.bottom > rect.top ? rect.bottom - rect.top : 0;
  bits_.assign(size_t(words_) * size_t(rows), 0);
}

void CoverMask::CoverRowBits(const uint16_t* rows) {
  for (size_t i = 0, n = words_ == 1 ? bits_.size() : 0; i < n; ++i) bits_[i] |= rows[i];
}

bool CoverMask::OpenRows(int32_t x0, int32_t x1, int32_t* top, int32_t* bottom) const {
  int32_t t = *top, b = *bottom;
  const int32_t from = x0 - rect_.left, to = x1 - rect_.left;
  if (words_ == 1) {
    // A rectangle at most 64 pixels wide (a walking step's upright strip):
    // one word a row.
    const uint64_t need = Bits(from, to);
    const uint64_t* bits = bits_.data() - rect_.top;
    // Four rows at a time while all four are covered.
    while (b - t >= 4 && (bits[t] & bits[t + 1] & bits[t + 2] & bits[t + 3] & need) == need) t += 4;
    while (t < b && (bits[t] & need) == need) ++t;
    if (t == b) return false;
    while (b - t >= 4 && (bits[b - 1] & bits[b - 2] & bits[b - 3] & bits[b - 4] & need) == need) b -= 4;
    while ((bits[b - 1] & need) == need) --b;
  } else {
    // The words of the columns: the first and last in part, those between
    // whole.
    const int32_t w0 = from >> 6, w1 = (to - 1) >> 6;
    const uint64_t first = w0 == w1 ? Bits(from & 63, to - (w0 << 6)) : Bits(from & 63, 64);
    const uint64_t last = Bits(0, to - (w1 << 6));
    auto covered = [&](int32_t y) {
      const uint64_t* row = Row(y);
      if ((row[w0] & first) != first) return false;
      if (w0 == w1) return true;
      if ((row[w1] & last) != last) return false;
      for (int32_t w = w0 + 1; w < w1; ++w)
        if (row[w] != ~uint64_t(0)) return false;
      return true;
    };
    while (t < b && covered(t)) ++t;
    if (t == b) return false;
    while (covered(b - 1)) --b;
  }
  *top = t;
  *bottom = b;
  return true;
}

void CoverMask::CoverWords(uint64_t* row, int32_t from, int32_t to) {
  const int32_t w0 = from >> 6, w1 = (to - 1) >> 6;
  row[w0] |= Bits(from & 63, 64);
  for (int32_t w = w0 + 1; w < w1; ++w) row[w] = ~uint64_t(0);
  row[w1] |= Bits(0, to - (w1 << 6));
}

namespace {

// Per art, the longest run of each row (image columns [start, end); an
// empty row has none), found once: walking the runs again at every cover
// would cost about what drawing them does. Kept by the address of the
// art's bytes, for as long as the data caches keep those (DataChanges), in
// a table of fixed size where an art takes the place of the one before it
// at its slot.
struct ArtRows {
  const uint8_t* data = nullptr;
  size_t size = 0;
  int32_t width = 0, height = 0;
  std::vector<int16_t> spans;   // start, end per row
};

constexpr size_t kArtSlots = 1024;

const ArtRows& RowsOf(const SkipImage& image) {
  static std::vector<ArtRows> slots(kArtSlots);
  static uint64_t stamp = 0;
  if (stamp != DataChanges::Count()) {
    for (ArtRows& rows : slots) rows.data = nullptr;
    stamp = DataChanges::Count();
  }
  const uintptr_t key = reinterpret_cast<uintptr_t>(image.data);
  ArtRows& rows = slots[(key >> 4 ^ key >> 14) & (kArtSlots - 1)];
  if (rows.data == image.data && rows.size == image.size && rows.width == image.width && rows.height == image.height)
    return rows;
  rows.data = image.data;
  rows.size = image.size;
  rows.width = image.width;
  rows.height = image.height;
  rows.spans.assign(2 * size_t(image.height), 0);
  const uint8_t* data = image.data;
  const uint8_t* runs = data + SkipImage::kHeaderSize + 2 * size_t(image.height);
  for (int32_t r = 0; r < image.height; ++r) {
    // The runs were checked: each lies whole inside the width and the bytes,
    // and the row ends with its end mark.
    const uint8_t* run = runs + 2 * size_t(U16At(data + SkipImage::kHeaderSize + 2 * size_t(r)));
    int32_t column = 0, best = 0;
    for (;;) {
      const int32_t skip = U16At(run), count = U16At(run + 2);
      if (count == 0) break;
      const int32_t start = column + skip;
      if (count > best) {
        best = count;
        rows.spans[2 * size_t(r)] = int16_t(start);
        rows.spans[2 * size_t(r) + 1] = int16_t(start + count);
      }
      column = start + count;
      run += 4 + 2 * size_t(count);
    }
  }
  return rows;
}

// A rectangle at most 64 pixels wide keeps one word a row: each row's
// longest run, moved by `shift` and cut to [0, width), joins the row's word.
// Written without branches, so that the loop runs in vectors where the
// processor has them (a walking step's upright strip is hundreds of rows).
#if defined(__x86_64__)
#define KO_COVER_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KO_COVER_CLONES
#endif
KO_COVER_CLONES void CoverNarrowRows(uint64_t* bits, const int16_t* span, int32_t rows, int32_t shift, int32_t width) {
  using Pairs = int16_t __attribute__((vector_size(16)));
  using Ends = int16_t __attribute__((vector_size(8)));
  using Lanes = int64_t __attribute__((vector_size(32)));
  using Words = uint64_t __attribute__((vector_size(32)));
  const Lanes moved = Lanes{} + shift, right = Lanes{} + width;
  const Lanes one = Lanes{} + 1, last = Lanes{} + 63, all64 = Lanes{} + 64;
  const Words ones = ~Words{};
  int32_t i = 0;
  for (; i + 4 <= rows; i += 4) {
    Pairs pairs;
    memcpy(&pairs, span + 2 * i, sizeof pairs);
    const Ends starts = __builtin_shufflevector(pairs, pairs, 0, 2, 4, 6);
    const Ends ends = __builtin_shufflevector(pairs, pairs, 1, 3, 5, 7);
    Lanes from = __builtin_convertvector(starts, Lanes) + moved;
    Lanes to = __builtin_convertvector(ends, Lanes) + moved;
    from &= ~(from < 0);
    to = (to & (to <= right)) | (right & (to > right));
    const Lanes some = from < to;
    // Both shifts are kept in range; an empty piece selects no bits.
    const Lanes t = (to & (to >= one)) | (one & (to < one));
    const Lanes f = (from & (from <= last)) | (last & (from > last));
    const Words m = (ones >> Words(all64 - t)) & (ones << Words(f));
    Words w;
    memcpy(&w, bits + i, sizeof w);
    w |= m & Words(some);
    memcpy(bits + i, &w, sizeof w);
  }
  for (; i < rows; ++i) {
    const int32_t from = std::max(span[2 * i] + shift, 0), to = std::min(span[2 * i + 1] + shift, width);
    if (from < to) bits[i] |= (~uint64_t(0) >> (64 - to)) & (~uint64_t(0) << from);
  }
}

}  // namespace

void CoverMask::CoverArt(const SkipImage& image, int32_t x, int32_t y, int32_t rowTop, int32_t rowBottom) {
  // An image wider than the spans hold is left out (it covers nothing).
  if (!image.runsChecked || image.empty() || image.width > INT16_MAX) return;
  const int32_t top = std::max({rowTop, y, rect_.top}), bottom = std::min({rowBottom, y + image.height, rect_.bottom});
  if (top >= bottom) return;
  const int16_t* span = RowsOf(image).spans.data() + 2 * size_t(top - y);
  const int32_t left = rect_.left, right = rect_.right;
  if (words_ == 1) {
    CoverNarrowRows(bits_.data() + (top - rect_.top), span, bottom - top, x - left, right - left);
    return;
  }
  for (int32_t row = top; row < bottom; ++row, span += 2) {
    const int32_t from = std::max(span[0] + x, left), to = std::min(span[1] + x, right);
    if (from < to) CoverRow(row, from, to);
  }
}
