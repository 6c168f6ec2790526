// Presenting a frame that changed only in known areas: the comparison with
// the frame shown is limited to the tiles those areas meet, so that a
// frame at rest, where a few small things move, costs what moved rather
// than a comparison of the whole window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace plat {

// PresentFrame for a frame that the caller knows to equal the one it last
// gave outside `areas`. A new size or format shows the whole frame.
void PresentFrameAreas(const uint16_t* pixels, int width, int height, int pitch, PixelFormat format,
                       const std::vector<PresentRect>& areas);

}  // namespace plat
