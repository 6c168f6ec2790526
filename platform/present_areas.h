// Presenting a frame that changed only in known areas: the comparison with
// the frame shown is limited to those areas (the tiles they meet are shown),
// so that a frame at rest, where a few small things move, costs what moved
// rather than a comparison of the whole window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace plat {

// PresentFrame for a frame that the caller knows to equal the one it last
// gave outside `areas`. A new size or format shows the whole frame.
void PresentFrameAreas(const uint16_t* pixels, int width, int height, int pitch, PixelFormat format,
                       const std::vector<PresentRect>& areas);

// The frame held in a ring of width x height pixels whose frame pixel
// (0, 0) lies at index `start` (rows follow on, and go on at the ring's
// beginning past its end), shown as PresentFrame or, given `areas`, as
// PresentFrameAreas shows a straight one: the shown copy is taken from the
// ring itself, without a straight copy of the frame in between.
void PresentRing(const uint16_t* ring, int width, int height, int32_t start, PixelFormat format,
                 const std::vector<PresentRect>* areas);

}  // namespace plat
