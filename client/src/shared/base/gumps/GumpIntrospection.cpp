#include "gumps/GumpIntrospection.h"

#include <strings.h>

#include <algorithm>

#include "gumps/Gump.h"
#include "gumps/GumpManager.h"
#include "render/BitmapCompare.h"
#include "render/GraphicManager.h"

uint32_t CGump::GetSizeWord() const { return uint32_t(width) * 65536u + uint32_t(height); }

void CGump::GetRect(int32_t rect[4]) const {
  rect[0] = x;
  rect[1] = y;
  rect[2] = width;
  rect[3] = height;
}

// Frames are composed in the back buffer's format. Some windows make their
// frame's rows longer than the window is wide (a multiple of 8): the window
// shows, and is compared at, its own width, the frame's row length its pitch.
bool CGump::CompareWithBitmapFile(const char* path) {
  const Image16* picture = FrameBitmap(currentFrame);
  if (!picture || picture->pixels.empty()) return false;
  const int32_t shown = std::clamp(width, 0, picture->width);
  return PictureMatchesBmpFile(Picture16{picture->pixels.data(), shown, picture->height, picture->width, Use565()}, path);
}

CGump* FindGumpByName(const char* name) {
  if (!name) return nullptr;
  int guard = 0;
  for (CGump* g = CGumpManager::tail; g && guard < 1 << 20; g = g->prev, ++guard)
    if (g->className && strcasecmp(g->className, name) == 0) return g;
  return nullptr;
}
