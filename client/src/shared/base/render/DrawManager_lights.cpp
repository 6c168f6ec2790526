// The lighting of what the frame drew: each rectangle lit right after its
// draw, over the lights gathered once for a frame of many rectangles.
#include "render/DrawManager_local.h"
#include "render/Lights.h"

using namespace redraw;

void LightRect(const ScreenRect& rect, bool coloured) {
  if (coloured)
    LightPassColoured(rect);
  else
    LightPassMono(rect);
}
