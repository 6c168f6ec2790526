// The skip/draw walker and its drawers. Clipping is decided once per run:
// the columns [cl, cr) and rows [rt, rb) of the image that the clip keeps
// are worked out first, and each run is then cut to them and handed to the
// span whole, so transparent areas cost only the walk over the skips.
#include "render/SkipDraw.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "app/KOReport.h"
#include "data/CDHDCache.h"
#include "data/DataChanges.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "render/RunCopy.h"

// The pixels of the files are little-endian and are handed to the spans in
// place.
static_assert(std::endian::native == std::endian::little);

namespace {

int32_t U16At(const uint8_t* p) { return p[0] | (p[1] << 8); }

// A piece of a run that the clip keeps: image columns [column, column +
// count), starting `offset` pixels into the run.
template <class Receive>
void ClipRow(const SkipImage& image, int32_t row, int32_t cl, int32_t cr, Receive&& receive) {
  SkipRowWalker walker(image, row);
  SkipRun run;
  while (walker.Next(&run)) {
    const int32_t p = run.start, end = run.start + run.count;
    if (p >= cr) break;   // the rest of the row lies right of the clip
    if (p < cl) {
      if (end > cr)
        receive(run, cl, cl - p, cr - cl);
      else if (end - cl > 0)
        receive(run, cl, cl - p, end - cl);
    } else if (end > cr) {
      receive(run, p, 0, cr - p);
    } else {
      receive(run, p, 0, run.count);
    }
  }
}

// The columns [cl, cr) and rows [rt, rb) of an image at (x, y) that the clip
// keeps; false when it keeps no column.
struct ImageClip {
  int32_t cl = 0, cr = 0, rt = 0, rb = 0;
  bool Set(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y) {
    if (image.empty()) return false;
    cl = x < clip.left ? clip.left - x : 0;
    cr = clip.right < x + image.width ? clip.right - x : image.width;
    rt = y < clip.top ? clip.top - y : 0;
    rb = clip.bottom < y + image.height ? clip.bottom - y : image.height;
    return cl < cr;
  }
};

template <class Receive>
void WalkClipped(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y, Receive&& receive) {
  ImageClip c;
  if (!c.Set(image, clip, x, y)) return;
  const int32_t cl = c.cl, cr = c.cr;
  for (int32_t row = c.rt; row < c.rb; ++row)
    ClipRow(image, row, cl, cr, [&](const SkipRun& run, int32_t column, int32_t offset, int32_t count) {
      receive(row, column, RunPixels(run.pixels + 2 * size_t(offset), count), count);
    });
}

uint16_t* TargetRow(int32_t x, int32_t y) {
  return DrawTargetBase() + int64_t(y) * DrawTargetPitch() + x;
}

// The rows [rt, rb) of an image copied, each run cut to the columns
// [cl, cr): the same walk as SkipRowWalker and ClipRow (every cut kept: the
// width, the bytes' end, the clip) without a walker or a span call per run.
// An image whose columns all lie inside the clip skips the column cut; an
// image whose runs were checked (SkipImage::CheckRuns) skips the cuts at the
// width and the bytes, which it never needs.
// The rows read into one run each, kept by image bytes. The whole store
// is forgotten when the data caches change (the bytes at an address may
// then be other art), when it grows past its budget, or when bytes at a
// kept address come back with another height; the key moves with it, so
// that rows an image still points at are no longer used. Bytes of the same
// height at a kept address are read into the kept rows in place: an image
// pointing there reads what its bytes hold now.
// The store's stamp lies outside it, a plain value: every copy of a static
// asks whether its kept rows are still good, and the store itself is made
// at its first use, behind a guard.
struct RowRunStamp {
  uint64_t dataCount = 0;
  uint64_t generation = 1;
};
constinit RowRunStamp g_rowRunStamp;

struct RowRunStore {
  std::unordered_map<const uint8_t*, std::vector<SkipRowRun>> rows;
  size_t entries = 0;

  void Forget() {
    rows.clear();
    entries = 0;
    g_rowRunStamp.dataCount = DataChanges::Count();
    ++g_rowRunStamp.generation;
  }
};
// Enough for the art of several screens (8 bytes a row).
constexpr size_t kRowRunBudget = size_t(1) << 18;

RowRunStore& TheRowRuns() {
  static RowRunStore store;
  return store;
}

// Whether the rows an image points at are still the store's, read from
// bytes the data caches have not changed since.
bool RowRunsGood(const SkipImage& image) {
  return image.rowRunsKey == SkipRowRunsKey() && g_rowRunStamp.dataCount == DataChanges::Count();
}

// Reads the rows of a checked image into one run each; false when a row
// holds more than one run.
bool ReadRowRuns(const SkipImage& image, SkipRowRun* rows) {
  const size_t table = SkipImage::kHeaderSize + 2 * size_t(image.height);
  for (int32_t r = 0; r < image.height; ++r) {
    // Checked: every run lies inside the width and the bytes, and the row
    // ends with its mark.
    const size_t pos = table + 2 * size_t(U16At(image.data + SkipImage::kHeaderSize + 2 * size_t(r)));
    const int32_t skip = U16At(image.data + pos), count = U16At(image.data + pos + 2);
    rows[r] = SkipRowRun{};
    if (count == 0) continue;
    if (U16At(image.data + pos + 4 + 2 * size_t(count) + 2) != 0) return false;
    rows[r] = SkipRowRun{uint16_t(skip), uint16_t(count), uint32_t(pos + 4)};
  }
  return true;
}

// The kept rows of a checked image; null when a row holds more than one
// run or the image is too wide or too long for an entry.
const SkipRowRun* KeepRowRuns(const SkipImage& image) {
  RowRunStore& store = TheRowRuns();
  if (g_rowRunStamp.dataCount != DataChanges::Count() || store.entries > kRowRunBudget) store.Forget();
  if (image.width > UINT16_MAX || image.size > UINT32_MAX) return nullptr;
  auto found = store.rows.find(image.data);
  if (found != store.rows.end() && found->second.size() != size_t(image.height)) {
    store.Forget();
    found = store.rows.end();
  }
  if (found == store.rows.end()) {
    std::vector<SkipRowRun> rows(size_t(image.height));
    if (!ReadRowRuns(image, rows.data())) return nullptr;
    store.entries += rows.size();
    return store.rows.emplace(image.data, std::move(rows)).first->second.data();
  }
  std::vector<SkipRowRun>& rows = found->second;
  if (ReadRowRuns(image, rows.data())) return rows.data();
  // The bytes there hold rows of several runs now: what was kept for
  // them is let go.
  store.Forget();
  return nullptr;
}

// The rows [rt, rb) of an image whose rows were kept as one run each,
// copied whole or cut to the columns [cl, cr).
template <bool kCutColumns, bool kWide>
[[gnu::always_inline]] inline void CopyRowRuns(const SkipRowRun* rows, const uint8_t* data, int32_t rt, int32_t rb,
                                               int32_t cl, int32_t cr, uint16_t* row, int32_t pitch) {
  for (const SkipRowRun *e = rows + rt, *end = rows + rb; e < end; ++e, row += pitch) {
    if constexpr (kCutColumns) {
      const int32_t from = std::max<int32_t>(e->start, cl), to = std::min<int32_t>(e->start + e->count, cr);
      if (to > from) CopyRunPixels<kWide>(row + from, data + e->offset + 2 * size_t(from - e->start), to - from);
    } else if (e->count) {
      CopyRunPixels<kWide>(row + e->start, data + e->offset, e->count);
    }
  }
}

template <bool kCutColumns, bool kChecked, bool kWide>
[[gnu::always_inline]] inline void CopyRows(const SkipImage& image, int32_t rt, int32_t rb, int32_t cl, int32_t cr, uint16_t* row, int32_t pitch) {
  const uint8_t* data = image.data;
  const size_t size = image.size;
  const int32_t width = image.width;
  const size_t table = SkipImage::kHeaderSize + 2 * size_t(image.height);
  for (int32_t r = rt; r < rb; ++r, row += pitch) {
    size_t pos = table + 2 * size_t(U16At(data + SkipImage::kHeaderSize + 2 * size_t(r)));
    int32_t column = 0;
    while (kChecked || pos + 4 <= size) {
      const int32_t skip = U16At(data + pos), count = U16At(data + pos + 2);
      pos += 4;
      const int32_t start = column + skip;
      int32_t kept = count;
      if constexpr (kChecked) {
        if (count == 0) break;
      } else {
        if (pos + 2 * size_t(count) > size) kept = int32_t((size - pos) / 2);
        if (kept > width - start) kept = width - start;
        if (count == 0 || kept <= 0) break;
      }
      if constexpr (kCutColumns) {
        if (start >= cr) break;
        const int32_t from = std::max(start, cl), to = std::min(start + kept, cr);
        if (to > from) CopyRunPixels<kWide>(row + from, data + pos + 2 * size_t(from - start), to - from);
      } else {
        CopyRunPixels<kWide>(row + start, data + pos, kept);
      }
      pos += 2 * size_t(count);
      column = start + count;
    }
  }
}

template <bool kCutColumns, bool kWide>
[[gnu::always_inline]] inline void CopyImageRows(const SkipImage& image, int32_t rt, int32_t rb, int32_t cl, int32_t cr,
                                                 uint16_t* row, int32_t pitch) {
  if (image.rowRuns && RowRunsGood(image))
    CopyRowRuns<kCutColumns, kWide>(image.rowRuns, image.data, rt, rb, cl, cr, row, pitch);
  else if (image.runsChecked)
    CopyRows<kCutColumns, true, kWide>(image, rt, rb, cl, cr, row, pitch);
  else
    CopyRows<kCutColumns, false, kWide>(image, rt, rb, cl, cr, row, pitch);
}

// The rows of an image copied cut to the columns [cl, cr) or whole, with
// the moves the processor has.
template <bool kCutColumns>
void CopyRowsPlain(const SkipImage& image, int32_t rt, int32_t rb, int32_t cl, int32_t cr, uint16_t* row,
                   int32_t pitch) {
  CopyImageRows<kCutColumns, false>(image, rt, rb, cl, cr, row, pitch);
}
template <bool kCutColumns>
KO_WIDE_MOVES void CopyRowsWide(const SkipImage& image, int32_t rt, int32_t rb, int32_t cl, int32_t cr, uint16_t* row,
                                int32_t pitch) {
  CopyImageRows<kCutColumns, true>(image, rt, rb, cl, cr, row, pitch);
}
template <bool kCutColumns>
void CopyRowsOf(const SkipImage& image, int32_t rt, int32_t rb, int32_t cl, int32_t cr, uint16_t* row, int32_t pitch) {
  if (HasWideMoves())
    CopyRowsWide<kCutColumns>(image, rt, rb, cl, cr, row, pitch);
  else
    CopyRowsPlain<kCutColumns>(image, rt, rb, cl, cr, row, pitch);
}

#if defined(__x86_64__)
// The rows [rt, rb) of an image whose rows were kept as one run each, cut
// to the columns [cl, cr), at most kMaskedWindow of them: each row is one
// masked move of the window of columns from cl, whatever part of it the
// row's run covers.
KO_MASKED_MOVES void CopyRowRunsMasked(const SkipImage& image, int32_t rt, int32_t rb, int32_t cl, int32_t cr,
                                       uint16_t* row, int32_t pitch) {
  // A row's pixel of column cl would lie at window + offset - 2 * start.
  const uintptr_t window = reinterpret_cast<uintptr_t>(image.data) + 2 * uintptr_t(cl);
  const int32_t width = cr - cl;
  uint16_t* to = row + cl;
  for (const SkipRowRun *e = image.rowRuns + rt, *end = image.rowRuns + rb; e < end; ++e, to += pitch) {
    const int32_t lo = std::max(e->start - cl, 0), hi = std::min(e->start + e->count - cl, width);
    if (hi > lo) CopyWindowPixels(to, window + e->offset - 2 * uintptr_t(e->start), lo, hi);
  }
}
#endif

#if defined(__x86_64__)
// A row's entry read as one 64-bit value: start | count << 16 | offset << 32.
static_assert(sizeof(SkipRowRun) == 8 && offsetof(SkipRowRun, start) == 0 && offsetof(SkipRowRun, count) == 2 &&
              offsetof(SkipRowRun, offset) == 4);

KO_MASKED_MOVES void CopyRowRunsUnderWrittenMasked(const SkipRowRun* rows, const uint8_t* data, int32_t first,
                                                  int32_t last, int32_t columnOffset, int32_t width, uint16_t* to,
                                                  int32_t pitch, uint16_t* written) {
  const SkipRowRun* e = rows + first;
  const SkipRowRun* const end = rows + last;
  // Four rows at a time: their columns, their bits and where their pixels
  // lie are worked out side by side, then each row is one masked move. A
  // walking step's upright strip copies some thousands of rows, and working
  // them out one by one took more than the moves (the redraw benchmark's
  // walking frame came out about 5 % faster this way).
  const __m256i offset = _mm256_set1_epi64x(columnOffset), right = _mm256_set1_epi64x(width);
  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi64x(1), low16 = _mm256_set1_epi64x(0xFFFF);
  const __m256i base = _mm256_set1_epi64x(int64_t(reinterpret_cast<uintptr_t>(data)));
  for (; end - e >= 4; e += 4, written += 4) {
    __m256i entries;
    memcpy(&entries, e, sizeof entries);
    const __m256i from = _mm256_add_epi64(_mm256_and_si256(entries, low16), offset);
    const __m256i until = _mm256_add_epi64(from, _mm256_and_si256(_mm256_srli_epi64(entries, 16), low16));
    const __m256i lo = _mm256_min_epi64(_mm256_max_epi64(from, zero), right);
    const __m256i hi = _mm256_min_epi64(_mm256_max_epi64(until, zero), right);
    const __m256i run = _mm256_andnot_si256(_mm256_sub_epi64(_mm256_sllv_epi64(one, lo), one),
                                            _mm256_sub_epi64(_mm256_sllv_epi64(one, hi), one));
    uint64_t heldBits;
    memcpy(&heldBits, written, sizeof heldBits);
    const __m256i held = _mm256_cvtepu16_epi64(_mm_cvtsi64_si128(int64_t(heldBits)));
    const uint64_t nowHeld = uint64_t(_mm_cvtsi128_si64(_mm256_maskz_cvtepi64_epi16(0xF, _mm256_or_si256(held, run))));
    memcpy(written, &nowHeld, sizeof nowHeld);
    const __m256i source =
        _mm256_sub_epi64(_mm256_add_epi64(base, _mm256_srli_epi64(entries, 32)), _mm256_add_epi64(from, from));
    alignas(32) uint64_t open[4], at[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(open), _mm256_andnot_si256(held, run));
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), source);
    for (int32_t i = 0; i < 4; ++i, to += pitch) {
      const __mmask16 keep = __mmask16(open[i]);
      const __m256i pixels = _mm256_maskz_loadu_epi16(keep, reinterpret_cast<const void*>(at[i]));
      _mm256_mask_storeu_epi16(to, keep, pixels);
    }
  }
  for (; e < end; ++e, to += pitch, ++written) {
    const int64_t from = int64_t(e->start) + columnOffset;
    CopyWindowUnderWritten(to, reinterpret_cast<uintptr_t>(data) + e->offset - 2 * uintptr_t(from), from,
                           from + e->count, width, written);
  }
}
#endif

// The kept rows [rt, rb) cut to the columns [cl, cr), with the moves the
// processor has.
KO_WIDE_MOVES void CopyRowRunsCutWide(const SkipRowRun* rows, const uint8_t* data, int32_t rt, int32_t rb, int32_t cl,
                                      int32_t cr, uint16_t* row, int32_t pitch) {
  CopyRowRuns<true, true>(rows, data, rt, rb, cl, cr, row, pitch);
}
void CopyRowRunsCutPlain(const SkipRowRun* rows, const uint8_t* data, int32_t rt, int32_t rb, int32_t cl, int32_t cr,
                         uint16_t* row, int32_t pitch) {
  CopyRowRuns<true, false>(rows, data, rt, rb, cl, cr, row, pitch);
}

// The opaque copy of a whole image, clipped.
void CopyImageClipped(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y) {
  ImageClip c;
  if (!c.Set(image, clip, x, y)) return;
  uint16_t* row = TargetRow(x, y + c.rt);
#if defined(__x86_64__)
  if (c.cr - c.cl <= kMaskedWindow && HasMaskedMoves() && image.rowRuns && RowRunsGood(image))
    return CopyRowRunsMasked(image, c.rt, c.rb, c.cl, c.cr, row, DrawTargetPitch());
#endif
  if (c.cl == 0 && c.cr == image.width)
    CopyRowsOf<false>(image, c.rt, c.rb, c.cl, c.cr, row, DrawTargetPitch());
  else
    CopyRowsOf<true>(image, c.rt, c.rb, c.cl, c.cr, row, DrawTargetPitch());
}

}  // namespace

SkipImage::SkipImage(const uint8_t* bytes, size_t length) : data(bytes), size(bytes ? length : 0) {
  if (!bytes || length < kHeaderSize) return;
  const int32_t w = U16At(bytes + 4), h = U16At(bytes + 6);
  // The row-offset table must lie inside the bytes.
  if (kHeaderSize + 2 * size_t(h) > length) return;
  width = w;
  height = h;
}

void SkipImage::CheckRuns() {
  runsChecked = false;
  rowRuns = nullptr;
  if (empty()) return;
  const size_t table = kHeaderSize + 2 * size_t(height);
  for (int32_t r = 0; r < height; ++r) {
    size_t pos = table + 2 * size_t(U16At(data + kHeaderSize + 2 * size_t(r)));
    int32_t column = 0;
    for (;;) {
      if (pos > size || size - pos < 4) return;
      const int32_t skip = U16At(data + pos), count = U16At(data + pos + 2);
      pos += 4;
      if (count == 0) break;
      const int32_t start = column + skip;
      if (size_t(count) > (size - pos) / 2 || count > width - start) return;
      pos += 2 * size_t(count);
      column = start + count;
    }
  }
  runsChecked = true;
  rowRuns = KeepRowRuns(*this);
  rowRunsKey = SkipRowRunsKey();
}

uint64_t SkipRowRunsKey() { return g_rowRunStamp.generation << 32 ^ g_rowRunStamp.dataCount; }

SkipRowWalker::SkipRowWalker(const SkipImage& image, int32_t row) : image_(image) {
  if (image.empty() || row < 0 || row >= image.height) {
    done_ = true;
    return;
  }
  const size_t table = SkipImage::kHeaderSize + 2 * size_t(image.height);
  pos_ = table + 2 * size_t(U16At(image.data + SkipImage::kHeaderSize + 2 * size_t(row)));
}

bool SkipRowWalker::Next(SkipRun* run) {
  if (done_ || pos_ + 4 > image_.size) return done_ = true, false;
  const uint8_t* p = image_.data + pos_;
  const int32_t skip = U16At(p), count = U16At(p + 2);
  pos_ += 4;
  const int32_t start = column_ + skip;
  // A run is cut at the width and at the image's last whole pixel.
  const int32_t fits = int32_t(std::min<size_t>(size_t(count), (image_.size - pos_) / 2));
  const int32_t kept = std::min(fits, image_.width - start);
  if (count == 0 || kept <= 0) return done_ = true, false;
  run->start = start;
  run->count = kept;
  run->pixels = image_.data + pos_;
  pos_ += 2 * size_t(count);
  column_ = start + count;
  return true;
}

const uint16_t* RunPixels(const uint8_t* pixels, int32_t count) {
  if ((reinterpret_cast<uintptr_t>(pixels) & 1) == 0) return reinterpret_cast<const uint16_t*>(pixels);
  static std::vector<uint16_t> copy;
  if (copy.size() < size_t(count)) copy.resize(size_t(count));
  memcpy(copy.data(), pixels, size_t(count) * 2);
  return copy.data();
}

void SkipDrawHandler::startup() { KOReport::message("SkipDrawHandler::startup: begin.\n"); }

SkipImage GetArtImage(int32_t id) {
  int32_t length = 0;
  const uint8_t* p = GetArtCacheItem(id, &length);
  if (!p) return SkipImage();
  SkipImage image(p, size_t(length));
  if (image.empty())
    ReportRefusedRecord(kRowArtIndex, id, "its %d bytes in art.mul hold no image whose row table fits them",
                        int(length));
  return image;
}

bool SkipImagePixelInRun(const SkipImage& image, int32_t x, int32_t y, uint16_t* pixel) {
  if (x < 0 || x >= image.width) return false;
  SkipRowWalker walker(image, y);
  SkipRun run;
  while (walker.Next(&run)) {
    if (x < run.start) return false;
    if (x < run.start + run.count) {
      *pixel = uint16_t(U16At(run.pixels + 2 * size_t(x - run.start)));
      return true;
    }
  }
  return false;
}

uint16_t GetSkipImagePixel(const SkipImage& image, int32_t x, int32_t y) {
  uint16_t pixel = 0;
  return SkipImagePixelInRun(image, x, y, &pixel) ? pixel : 0;
}

void DrawSkipImage(SpanRoutine span, const SkipImage& image, int32_t x, int32_t y) {
  if (image.empty() || !DrawTargetBase() || !span) return;
  if (span == SpanCopy)
    return CopyRowsOf<false>(image, 0, image.height, 0, image.width, TargetRow(x, y), DrawTargetPitch());
  for (int32_t row = 0; row < image.height; ++row) {
    uint16_t* destination = TargetRow(x, y + row);
    SkipRowWalker walker(image, row);
    SkipRun run;
    while (walker.Next(&run)) span(destination + run.start, RunPixels(run.pixels, run.count), run.count);
  }
}

void DrawSkipImageClipped(SpanRoutine span, const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y) {
  if (!DrawTargetBase() || !span) return;
  // Most of the world is drawn by the plain copy.
  if (span == SpanCopy) return CopyImageClipped(image, clip, x, y);
  WalkClipped(image, clip, x, y, [&](int32_t row, int32_t column, const uint16_t* source, int32_t count) {
    span(TargetRow(x + column, y + row), source, count);
  });
}

bool SkipRowRunsGood(const SkipImage& image) { return image.rowRuns && RowRunsGood(image); }

void CopyRowRunsUnderWritten(const SkipRowRun* rows, const uint8_t* data, int32_t first, int32_t last,
                             int32_t columnOffset, int32_t width, uint16_t* to, int32_t pitch, uint16_t* written) {
#if defined(__x86_64__)
  CopyRowRunsUnderWrittenMasked(rows, data, first, last, columnOffset, width, to, pitch, written);
#endif
}

void CopySkipImageClipped(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y) {
  if (DrawTargetBase()) CopyImageClipped(image, clip, x, y);
}

void WalkSkipImageClipped(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y,
                          SkipPieceReceiver receiver, void* context) {
  if (!DrawTargetBase() || !receiver) return;
  WalkClipped(image, clip, x, y, [&](int32_t row, int32_t column, const uint16_t* source, int32_t count) {
    receiver(context, TargetRow(x + column, y + row), source, count, column, row);
  });
}

void CopyRowRunsClipped(const SkipRowRun* rows, const uint8_t* data, int32_t height, int32_t x, int32_t y,
                        const ScreenRect& clip) {
  if (!DrawTargetBase() || !rows) return;
  const int32_t rt = std::max(clip.top - y, 0), rb = std::min(clip.bottom - y, height);
  const int32_t cl = clip.left - x, cr = clip.right - x;
  if (rt >= rb || cl >= cr) return;
  uint16_t* row = TargetRow(x, y + rt);
  if (HasWideMoves())
    CopyRowRunsCutWide(rows, data, rt, rb, cl, cr, row, DrawTargetPitch());
  else
    CopyRowRunsCutPlain(rows, data, rt, rb, cl, cr, row, DrawTargetPitch());
}
