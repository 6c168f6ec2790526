// What the application shell asks of the in-game windows when the war mode
// changes.
#pragma once

#include "app/ServiceSlot.h"

class WindowServices {
 public:
  virtual ~WindowServices() = default;
  // The world view's highlighted object is forgotten and its rectangle
  // invalidated.
  virtual void ClearWorldViewHighlight() {}
  // Every top-level status bar of the player is redrawn.
  virtual void RedrawPlayerStatusBars() {}
  // Every top-level paperdoll of the player gets these war-button arts for
  // its normal, pressed and highlighted states.
  virtual void SetPaperdollWarButton(int normalArt, int pressedArt, int highlightArt) {
    (void)normalArt, (void)pressedArt, (void)highlightArt;
  }
};

using WindowServicesSlot = ServiceSlot<WindowServices>;
