// The part of a rectangle that lies on an image. Drawers that are given only
// a pitch (the Unicode text drawers among them) write anywhere inside their
// clip, so a clip named in window coordinates is cut to the window's frame
// first: a frame smaller than its art (an art missing from the data) then
// takes no pixel outside itself.
#pragma once

#include <algorithm>

#include "render/GumpArt.h"

inline ScreenRect ClipToImage(const Image16& image, const ScreenRect& r) {
  return ScreenRect{std::clamp(r.left, 0, image.width), std::clamp(r.top, 0, image.height),
                    std::clamp(r.right, 0, image.width), std::clamp(r.bottom, 0, image.height)};
}
