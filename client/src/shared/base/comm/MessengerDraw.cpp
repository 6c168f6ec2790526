/*
 * Measures and draws texts through an HTMLDocument made for each call, draws and hit-tests a
 * window's children, finds the screen area to save under a window, and tells clicks, double clicks
 * and drags apart. WindowClicks needs Check called between Press and Let, because a drag begins
 * there and not in the press itself.
 */
#include "comm/MessengerDraw.h"

#include <algorithm>

#include "gumps/GumpManager.h"
#include "gumps/HTMLDocument.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kTextFlags = kHtmlPlainText | kHtmlReadOnly;
constexpr int32_t kUnbounded = 0x7FFF;

}  // namespace

int32_t MessengerTextWidth(const std::u16string& text, uint32_t style) {
  // The ellipsis flag is taken out so that the measured width is that of the whole text.
  HTMLDocument document(text.c_str(), (style | kTextFlags) & ~kHtmlEllipsis, 0);
  int32_t widest = 0, height = 0;
  document.Measure(kUnbounded, &widest, &height, 0, 0, false);
  return widest;
}

int32_t MessengerTextHeight(const std::u16string& text, uint32_t style, int32_t width) {
  HTMLDocument document(text.c_str(), style | kTextFlags, 0);
  int32_t widest = 0, height = 0;
  document.Measure(std::max(width, 1), &widest, &height, 0, 0, false);
  return height;
}

void DrawMessengerText(Image16& image, const std::u16string& text, uint32_t style, int32_t colour, int32_t x,
                       int32_t y, const ScreenRect& clip, bool wrapped) {
  // A text that would start left of the clip starts at its edge instead.
  const ScreenRect area{std::max(x, clip.left), std::max(y, clip.top), clip.right, clip.bottom};
  if (area.left >= area.right || area.top >= area.bottom) return;
  HTMLDocument document(text.c_str(), style | kTextFlags | (wrapped ? 0u : kHtmlNoWrap), colour);
  document.Draw(image.data(), image.width, image.height, area, 0, -1, -1, false);
}

void DrawMessengerChildren(CGump* gump, const ScreenRect& dirty) {
  for (CGump* c = gump->lastChild; c;) {
    // The neighbour is read before the child draws, so the walk does not depend on the child's
    // links afterwards.
    CGump* before = c->prev;
    if (c->visible) c->Draw(dirty);
    c = before;
  }
}

bool MessengerChildHit(CGump* gump, int32_t px, int32_t py) {
  for (CGump* c = gump->firstChild; c; c = c->next) {
    if (c->visible && c->HitTest(px - c->x, py - c->y)) return true;
  }
  return false;
}

bool MessengerPixelHit(const Image16* picture, int32_t px, int32_t py) {
  if (!picture || px < 0 || py < 0 || px >= picture->width || py >= picture->height) return false;
  return picture->pixels[size_t(py) * size_t(picture->width) + size_t(px)] != 0;
}

ScreenRect MessengerWindowRect(CGump* gump) {
  int32_t sx = 0, sy = 0;
  gump->GumpToScreenCoords(&sx, &sy);
  ScreenRect r{sx, sy, sx + (gump->altSize ? gump->altWidth : gump->width),
               sy + (gump->altSize ? gump->altHeight : gump->height)};
  // A minimised window counts with its picture alone. Otherwise visible children widen the
  // rectangle: a window at 100 and 200 wide, with a child at 190 and 30 wide, reaches to 320
  // instead of 300.
  if (!gump->altSize) {
    for (CGump* c = gump->firstChild; c; c = c->next) {
      if (!c->visible) continue;
      const ScreenRect k{sx + c->x, sy + c->y, sx + c->x + c->width, sy + c->y + c->height};
      r = {std::min(r.left, k.left), std::min(r.top, k.top), std::max(r.right, k.right), std::max(r.bottom, k.bottom)};
    }
  }
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, CGumpManager::ScreenWidth());
  r.bottom = std::min(r.bottom, CGumpManager::ScreenHeight());
  return r;
}

void PreDrawMessengerWindow(CGump* gump, const ScreenRect& dirty) {
  if (gump->visible) gump->SaveWorldUnder(MessengerWindowRect(gump), dirty);
}

void WindowClicks::Press(CGump* window, int32_t px, int32_t py) {
  window->BringToFront(CGumpManager::focus == window);
  window->grabX = px;
  window->grabY = py;
  pressed = true;
  if (!window->altSize) return;
  // A press after a first click makes the pair; from 0 or 2 the count starts again at 1 with a new
  // time.
  if (count == 1) {
    count = 2;
  } else {
    count = 1;
    first = plat::Ticks();
  }
}

void WindowClicks::Check() {
  // A lone click that has outlived the double-click time is forgotten. If the button is still down
  // it becomes a drag, otherwise the next press counts as a first one.
  if (count != 1 || plat::Ticks() - first <= plat::DoubleClickTime()) return;
  count = 0;
  if (pressed) dragging = true;
}

WindowClicks::Release WindowClicks::Let() {
  pressed = false;
  // The drag is tested first and clears the count, so that a press right after it cannot complete
  // a double click.
  if (dragging) {
    dragging = false;
    count = 0;
    return kEndedDrag;
  }
  if (count != 2) return kPlain;
  count = 0;
  return kDoubleClick;
}
