// Which draw-table cells a rectangle of the world screen meets, without
// looking at every cell.
//
// A frame that dirties a few thin strips (a step of the walk scrolls the
// view by a few pixels) would otherwise test the bounds of all 1,977 cells
// that can be on screen, in the table's diagonal order, to find the few
// dozen the strips cross. The buckets divide the world screen into squares
// of 64 pixels, and again in two grids shaped like the strips, narrow and
// tall for upright ones and wide and low for level ones, where a square
// bucket would name many cells beside them; each bucket lists the cells
// whose bounds (as they were grown, DrawMapThingie::cellBounds) reach into
// it. Each grid repeats after 2,048 pixels or more either way (more than
// the cells that can be on screen span), so two far places can share a
// bucket: the bounds of a listed cell are still tested against the
// rectangle before it is named.
//
// The buckets are kept between frames: a cell's growth adds it to the
// buckets its grown bounds newly reach; a cell that shrinks (a redraw made
// its bounds exact) stays listed where it was, which only adds cells to test.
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

  // For every cell whose bounds meet `r` (edges that touch meet; `r` is
  // not turned inside out), sets marks[slot[cell]] to kMarked (cell = row *
  // 64 + column). Slot 0 is nobody's: it takes the writes of the cells that
  // miss, so a slot of 0 leaves a cell out. The buckets only narrow which
  // cells' bounds are tested.
  static constexpr uint8_t kMarked = 0xFF;
  static void MarkMeeting(const ScreenRect& r, const int16_t* slot, uint8_t* marks);
};
