// What the messenger's windows and the game-master chat window share: the
// mouse's clicks and drags, their texts drawn into a frame image through the HTML document
// (plain text, so that addresses in angle brackets show as written), their
// children drawn and hit, and the pre-draw that saves the world under the
// whole window, children that reach outside it included.
#pragma once

#include <cstdint>
#include <string>

#include "gumps/Gump.h"

// The widest line of a text in a document style.
int32_t MessengerTextWidth(const std::u16string& text, uint32_t style);
// The height of a text in a document style wrapped to the width.
int32_t MessengerTextHeight(const std::u16string& text, uint32_t style, int32_t width);
// A text from (x, y) in a style and RGB555 colour, clipped to `clip`; a
// wrapped text breaks at the clip's right edge, another is cut there.
void DrawMessengerText(Image16& image, const std::u16string& text, uint32_t style, int32_t colour, int32_t x,
                       int32_t y, const ScreenRect& clip, bool wrapped);

// The children, last child first, over the screen.
void DrawMessengerChildren(CGump* gump, const ScreenRect& dirty);
// Whether a visible child is hit at the window's point.
bool MessengerChildHit(CGump* gump, int32_t x, int32_t y);
// Whether the picture has a non-transparent pixel there.
bool MessengerPixelHit(const Image16* picture, int32_t x, int32_t y);

// The screen rectangle a window covers: its minimised picture's, else its
// own joined with its children's; clipped to the screen.
ScreenRect MessengerWindowRect(CGump* gump);
// The world under that rectangle saved before the window draws.
void PreDrawMessengerWindow(CGump* gump, const ScreenRect& dirty);

// The press, double click and drag of a window: a press raises the window
// (keeping the keyboard focus it has) and, while the window is minimised,
// counts clicks; the double-click time passing with the button held starts a
// drag.
struct WindowClicks {
  enum Release { kPlain, kEndedDrag, kDoubleClick };

  void Press(CGump* window, int32_t x, int32_t y);
  void Check();
  // What the release ended.
  Release Let();

  bool pressed = false;
  int32_t count = 0;   // 0, 1, 2
  uint32_t first = 0;
  bool dragging = false;
};
