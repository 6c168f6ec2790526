// What opaque art drawn later surely covers inside one rectangle of the game
// window, so that the redraw leaves out the rows of what lies behind it.
//
// A thin rectangle (a walking step's strip) is crossed by many items whose
// rows are mostly hidden under the statics drawn after them: land under the
// objects of its tile, objects under the ones stacked on them. The redraw
// walks the rectangle's items front to back once: an item's rows that are
// covered over all of its columns in the rectangle are cut from its draw,
// then the runs of its art join the cover when its draw is a plain copy
// (every pixel of a run replaces what is under it). Only such art covers:
// anything blended, recoloured from what is under it, or of unknown shape
// covers nothing, so the picture is exactly the one the full draw gives.
//
// The cover is a bit per pixel of the rectangle, row by row.
#pragma once

#include <cstdint>
#include <vector>

#include "render/DirtyRect.h"

struct SkipImage;

class CoverMask {
 public:
  // An empty cover over `rect` (game window).
  void Start(const ScreenRect& rect);

  // For a rectangle at most 16 pixels wide: the columns of each row's bits
  // (one entry a row, bit 0 the first column) are covered.
  void CoverRowBits(const uint16_t* rows);

  // The rows [top, bottom) of the rectangle that are not covered over
  // [x0, x1), cut to the first and last of them; false when every row is
  // covered.
  bool OpenRows(int32_t x0, int32_t x1, int32_t* top, int32_t* bottom) const;

  // The runs of the rows [rowTop, rowBottom) of the rectangle of `image`
  // drawn with its top-left pixel at (x, y) cover their pixels. The image's
  // runs must have been checked (SkipImage::runsChecked).
  void CoverArt(const SkipImage& image, int32_t x, int32_t y, int32_t rowTop, int32_t rowBottom);

 private:
  void CoverRow(int32_t y, int32_t x0, int32_t x1) {
    uint64_t* row = bits_.data() + size_t(y - rect_.top) * size_t(words_);
    const int32_t from = x0 - rect_.left, to = x1 - rect_.left;
    const int32_t w0 = from >> 6, w1 = (to - 1) >> 6;
    if (w0 == w1) {
      row[w0] |= Bits(from & 63, to - (w0 << 6));
      return;
    }
    CoverWords(row, from, to);
  }
  void CoverWords(uint64_t* row, int32_t from, int32_t to);
  // The bits [from, to) of a 64-bit word (0 <= from < to <= 64).
  static uint64_t Bits(int32_t from, int32_t to) {
    const uint64_t high = to >= 64 ? ~uint64_t(0) : (uint64_t(1) << to) - 1;
    return high & ~((uint64_t(1) << from) - 1);
  }
  const uint64_t* Row(int32_t y) const { return bits_.data() + size_t(y - rect_.top) * size_t(words_); }

  ScreenRect rect_{};
  int32_t words_ = 0;
  std::vector<uint64_t> bits_;
};
