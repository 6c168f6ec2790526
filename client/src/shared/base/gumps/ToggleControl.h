// The check box: a box art showing off or on and a one-line ASCII label,
// composed once into the control's own bitmap. A click anywhere on box or
// label flips the state on release and tells the owner through OnChildKey;
// the owner reads `state`. Hover and disabled arts are the owner's choice.
#pragma once

#include <string>

#include "gumps/Gump.h"

class CToggleControlGump : public CGump {
 public:
  CToggleControlGump(int32_t x, int32_t y, int32_t ignored, int32_t offArt, int32_t onArt, int32_t font,
                     int32_t hue, const char* label, uint8_t initialState, int32_t disabledOffArt,
                     int32_t disabledOnArt);

  // Redraws the box part of the bitmap for the current state; the label part
  // stays as composed.
  void Redraw();

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseOver(int32_t x, int32_t y) override;
  void OnMouseLeave() override;
  bool IsToggleControl() override { return true; }

  int32_t onArt = 0;
  int32_t disabledOffArt = 0;
  int32_t disabledOnArt = 0;
  int32_t hoverOffArt = 0;
  int32_t hoverOnArt = 0;
  int32_t pressed = 0;
  int32_t hovered = 0;
  uint8_t state = 0;
  int32_t disabledFlag = 0;
};
