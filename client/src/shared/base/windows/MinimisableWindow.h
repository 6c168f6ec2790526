// The drawing and hit test the character windows share: frame 1 (the
// minimised face) while minimised, else frame 0, copied with zero pixels
// transparent; the children over it, while minimised only the buttons that
// belong to the minimised face; hits on a non-zero pixel of the frame shown.
#pragma once

#include <cstdint>

#include "gumps/Gump.h"

void DrawMinimisableWindow(CGump* window, const ScreenRect& dirty);
bool HitMinimisableWindow(CGump* window, int32_t x, int32_t y);
