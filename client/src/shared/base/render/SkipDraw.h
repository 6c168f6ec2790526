// Skip/draw art images: statics, items, effects and the art the gumps borrow.
//
// Layout (little-endian): u32 header (not read), u16 width, u16 height,
// u16 row offset[height]; row y starts 8 + 2 * (height + row offset[y]) bytes
// into the image and is a sequence of runs {u16 skip, u16 count, count
// pixels}, each skip counted from the end of the previous run; a run with
// count 0 ends the row. Transparency is carried by the skips: every pixel of
// a run is drawn, 0 included.
//
// The images come from the data files, the patch file and the server, so the
// walker trusts none of it: a run is cut at the image's width and at the end
// of its bytes, a row offset outside the bytes is an empty row, and a row
// ends at its bytes' end. The drawers write through the draw target of the
// world redraw (`SetDrawTarget`, render/DrawManager.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/DirtyRect.h"
#include "render/Spans.h"

// An image and the bytes it came in. A header that does not fit its bytes
// makes an empty image (width and height 0).
struct SkipImage {
  static constexpr size_t kHeaderSize = 8;
  const uint8_t* data = nullptr;
  size_t size = 0;
  int32_t width = 0;
  int32_t height = 0;

  // Every row's runs lie whole within the width and the bytes and the row
  // ends with its end mark: set by CheckRuns, after which the plain copy
  // walks the runs without testing each against the bounds. An image kept
  // across frames (an object's resolved look) is checked once.
  bool runsChecked = false;

  // The image's rows read once into one run each, for the plain copy of a
  // checked image whose every row holds at most one run (most art): a row
  // is then copied from its entry, without reading its run headers. Good
  // while `rowRunsKey` is the key of the kept rows (SkipRowRunsKey): the
  // art they were read from may move when the data caches change.
  const struct SkipRowRun* rowRuns = nullptr;
  uint64_t rowRunsKey = 0;

  SkipImage() = default;
  SkipImage(const uint8_t* bytes, size_t length);
  bool empty() const { return width <= 0 || height <= 0; }
  // Walks every run once and sets runsChecked when all of them hold.
  void CheckRuns();
};

// A row's one run: columns [start, start + count) with their pixels
// `offset` bytes into the image; count 0 for an empty row.
struct SkipRowRun {
  uint16_t start = 0, count = 0;
  uint32_t offset = 0;
};
// The key the rows kept for an image must carry to be good.
uint64_t SkipRowRunsKey();

// One run of a row, already cut to the width and to the bytes: columns
// [start, start + count) with their pixels (little-endian, maybe unaligned).
struct SkipRun {
  int32_t start = 0;
  int32_t count = 0;
  const uint8_t* pixels = nullptr;
};

// Walks the runs of one row of an image.
class SkipRowWalker {
 public:
  SkipRowWalker(const SkipImage& image, int32_t row);
  // The next run; false at the row's end.
  bool Next(SkipRun* run);

 private:
  const SkipImage& image_;
  size_t pos_ = 0;
  int32_t column_ = 0;
  bool done_ = false;
};

// A run's pixels as 16-bit values for a span. Aligned bytes are used in
// place; unaligned ones are copied into a buffer that lives until the next
// call.
const uint16_t* RunPixels(const uint8_t* pixels, int32_t count);

class SkipDrawHandler {
 public:
  // Only logs: the tables exist before the program starts.
  static void startup();
};

// The art image of an art id through the art files (index row 3, data row 4);
// an empty image when absent.
SkipImage GetArtImage(int32_t id);

// The pixel at (x, y); 0 for an empty image, a point outside it or in a skip.
uint16_t GetSkipImagePixel(const SkipImage& image, int32_t x, int32_t y);
// The same telling a pixel of a run (true, maybe 0) from a skip (false).
bool SkipImagePixelInRun(const SkipImage& image, int32_t x, int32_t y, uint16_t* pixel);

// Every run of every row through the span, top-left at (x, y) of the draw
// target. Nothing for an empty image or without a target.
void DrawSkipImage(SpanRoutine span, const SkipImage& image, int32_t x, int32_t y);
// The same limited to the clip rectangle (right and bottom exclusive).
void DrawSkipImageClipped(SpanRoutine span, const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y);

// The plain copy (SpanCopy) of an image clipped, as DrawSkipImageClipped
// draws it, for a drawer that knows its span already: a walking step's
// strips draw hundreds of statics of a few rows each, and the span's and
// target's tests cost about what copying those rows does.
void CopySkipImageClipped(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y);

// Whether an image's kept rows (SkipImage::rowRuns) may be read now.
bool SkipRowRunsGood(const SkipImage& image);

// The rows [first, last) of art kept as one run a row, copied into a window
// of at most kMaskedWindow columns front to back: `written` holds a bit per
// column for each row of the window, and a pixel is copied only where no art
// drawn before (in front) wrote it, then marked written. `columnOffset` is
// the art's column 0 less the window's first column, `to` the target pixel
// of the window's first column in the art's row `first`, `written` that
// row's entry. Only where masked moves are had (HasMaskedMoves).
void CopyRowRunsUnderWritten(const SkipRowRun* rows, const uint8_t* data, int32_t first, int32_t last,
                             int32_t columnOffset, int32_t width, uint16_t* to, int32_t pitch, uint16_t* written);

// The rows of art kept as one run a row (`rows`, `height` of them, the
// pixels at `data`) with its top-left pixel at (x, y) of the draw target,
// copied cut to the clip: the plain copy of the art, for a drawer that has
// the rows at hand already (a walking step's level strip).
void CopyRowRunsClipped(const SkipRowRun* rows, const uint8_t* data, int32_t height, int32_t x, int32_t y,
                        const ScreenRect& clip);

// The clipped walk with each run piece handed to a receiver instead of a
// span: the destination, the piece's pixels, its length, and the piece's
// column and row in the image (the circle of transparency blends per piece).
using SkipPieceReceiver = void (*)(void* context, uint16_t* destination, const uint16_t* source, int32_t count,
                                   int32_t column, int32_t row);
void WalkSkipImageClipped(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y,
                          SkipPieceReceiver receiver, void* context);
