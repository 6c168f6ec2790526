/*
 * Both functions choose the frame by altSize, so the picture on screen is also the one tested for
 * hits. A missing frame draws nothing and is never hit.
 */
#include "windows/MinimisableWindow.h"

void DrawMinimisableWindow(CGump* window, const ScreenRect& dirty) {
  if (!window->visible) return;
  Image16* bitmap = window->FrameBitmap(window->altSize ? 1 : 0);
  if (!bitmap) return;
  // The minimised face is a picture of its own size.
  const int32_t savedW = window->width, savedH = window->height;
  // The window takes the picture's size only for the copy; its own size is back before the
  // children draw.
  window->width = bitmap->width;
  window->height = bitmap->height;
  window->BlitFrame(*bitmap, bitmap->width, dirty, SpanCopyTransparent);
  window->width = savedW;
  window->height = savedH;
  for (CGump* c = window->lastChild; c; c = c->prev) {
    if (window->altSize && !(c->IsButton() && c->DrawnWhenMinimised())) continue;
    c->Draw(dirty);
  }
}

bool HitMinimisableWindow(CGump* window, int32_t x, int32_t y) {
  const Image16* bitmap = window->FrameBitmap(window->altSize ? 1 : 0);
  if (!bitmap || x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height) return false;
  return bitmap->at(x, y) != 0;
}
