// What the application shell asks of the in-game windows when the war mode
// changes, what the frame render asks for the death screen, and what the
// drawing of the world asks of the world view.
#pragma once

#include "app/ServiceSlot.h"

class CDrawItem;

class WindowServices {
 public:
  virtual ~WindowServices() = default;
  // The world view's highlighted object is forgotten and its rectangle
  // invalidated.
  virtual void ClearWorldViewHighlight() {}
  // The object under the pointer as the world view keeps it, drawn
  // highlighted (null: none).
  virtual CDrawItem* HighlightedObject() { return nullptr; }
  // Every top-level status bar of the player is redrawn (by default the
  // status windows' own redraw).
  virtual void RedrawPlayerStatusBars();
  // Every top-level paperdoll of the player gets these war-button arts for
  // its normal, pressed and highlighted states.
  virtual void SetPaperdollWarButton(int normalArt, int pressedArt, int highlightArt) {
    (void)normalArt, (void)pressedArt, (void)highlightArt;
  }
  // A bark text gump with no object, no owner and no keep flag, placed with
  // its top-left corner at (centreX - text width / 2, centreY - text
  // height / 2), each division rounded toward zero.
  virtual void OpenCentredBarkText(const char* text, int font, int hue, int centreX, int centreY) {
    (void)text, (void)font, (void)hue, (void)centreX, (void)centreY;
  }
};

using WindowServicesSlot = ServiceSlot<WindowServices>;
