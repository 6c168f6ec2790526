// The background of windows whose height changes (the list box, the skills
// window, the profile): a vertical scroll of gump-art pieces, a top piece,
// middle pieces repeated as often as the height needs, and a bottom piece,
// painted into the window's frame image. Pieces are drawn with transparency.
#pragma once

#include <cstdint>

#include "render/GumpArt.h"

// Arts `base` (top), base + 1 .. base + middleCount (middles, in turn) and
// base + middleCount + 1 (bottom). The top piece stands at `top`; the bottom
// piece ends `bottomMargin` rows above the image's end. A missing first
// middle piece leaves only the top piece.
void DrawScrollBackground(int32_t base, int32_t middleCount, Image16& image, int32_t top, int32_t bottomMargin);
// Only the middle pieces, laid out as DrawScrollBackground lays them, drawn
// clipped to `band` (a row of a list repainted on its own).
void DrawScrollMiddles(int32_t base, int32_t middleCount, Image16& image, int32_t top, int32_t bottomMargin,
                       const ScreenRect& band);
