// Which draw-table cells a rectangle of the world screen can meet, without
// looking at every cell.
//
// A frame that dirties a few thin strips (a step of the walk scrolls the
// view by a few pixels) would otherwise test the bounds of all 1,977 cells
// that can be on screen, in the table's diagonal order, to find the few
// dozen the strips cross. The buckets divide the world screen into squares
// of 64 pixels, and again into squares of 32 for rectangles thinner than
// 64 (the strips), where a larger bucket would name many cells beside them;
// each bucket lists the cells whose bounds (as they were grown,
// DrawMapThingie::cellBounds) reach into it. Each grid wraps every 64
// buckets (4,096 and 2,048 pixels, more than the cells that can be on
// screen span), so two far places can share a bucket: a listed cell is a
// candidate whose bounds the caller still tests.
//
// The buckets are kept between frames: a cell's growth adds it to the
// buckets its grown bounds newly reach; a cell that shrinks (a redraw made
// its bounds exact) stays listed where it was, which only adds candidates.
// Clearing the table, or lists grown past their room, rebuild the buckets
// from the cells' bounds at the next question. Main thread only.
#pragma once

#include <cstdint>

#include "render/DirtyRect.h"

class CellBuckets {
 public:
  // The cell (column, row) of the table grew by `r` (DrawMapThingie::
  // GrowCellBounds).
  static void Grow(int32_t column, int32_t row, const ScreenRect& r);
  // The table was cleared: every list is rebuilt at the next question.
  static void Forget();

  // Counts the growths and clearings: a walk that draws while it goes
  // learns from it that a cell may have grown under it.
  static uint32_t Growths();

  // For every cell whose bounds may meet `r`, sets the bit `order[cell]`
  // of `marks` (cell = row * 64 + column; a negative order leaves the cell
  // out). Cells whose bounds are far larger than a bucket are always
  // candidates.
  static void MarkCandidates(const ScreenRect& r, const int16_t* order, uint64_t* marks);
};
