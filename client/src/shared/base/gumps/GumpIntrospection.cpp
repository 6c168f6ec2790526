#include "gumps/GumpIntrospection.h"

#include <strings.h>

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

// Frames are composed in the back buffer's format.
bool CGump::CompareWithBitmapFile(const char* path) {
  const Image16* picture = FrameBitmap(currentFrame);
  if (!picture || picture->pixels.empty()) return false;
  return PictureMatchesBmpFile(
      Picture16{picture->pixels.data(), picture->width, picture->height, picture->width, Use565()}, path);
}

CGump* FindGumpByName(const char* name) {
  if (!name) return nullptr;
  int guard = 0;
  for (CGump* g = CGumpManager::tail; IsLiveGump(g) && guard < 1 << 20; g = g->prev, ++guard)
    if (g->className && strcasecmp(g->className, name) == 0) return g;
  return nullptr;
}
