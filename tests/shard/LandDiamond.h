// The upper half of a land tile's diamond in a frame the program showed:
// where the view puts the tile of the kit's map (a diamond 44 high, rows 2,
// 4, ... 44 wide, centred), for the road tests that look at what is drawn
// on a bare tile. The lower half's edges are the next row's to draw over.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "render/DrawItem.h"
#include "render/DrawView.h"
#include "tools/datakit/WorldKit.h"

namespace test::road {

// How many of the diamond's upper-half pixels `differs` (pixel, index in
// the half diamond, row by row) counts; -1 when the diamond is not wholly
// in the frame.
template <class Differs>
int64_t CountLandDiamond(const plat::Frame& frame, int32_t x, int32_t y, Differs differs) {
  const datakit::MapCell cell = datakit::KitLandAt(x, y);
  const int32_t left = (x - y + DrawView::viewColumn) * kTileStepPixels - DrawView::offsetX;
  const int32_t top = (x + y) * kTileStepPixels - cell.z * kZUnitPixels - DrawView::offsetY;
  if (left - kTileStepPixels < 0 || top < 0 || left + kTileStepPixels > frame.width ||
      top + 2 * kTileStepPixels > frame.height)
    return -1;
  int64_t count = 0;
  size_t i = 0;
  for (int32_t row = 0; row < kTileStepPixels; ++row) {
    const int32_t half = row + 1;
    for (int32_t c = -half; c < half; ++c, ++i)
      count += differs(frame.pixels[size_t(top + row) * size_t(frame.width) + size_t(left + c)], i);
  }
  return count;
}

}  // namespace test::road
