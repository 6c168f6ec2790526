// The plain push button: three gump arts (up, pressed, under the pointer)
// and a command, a plain function called with the window that owns the
// button when a press is released over it.
//
// The look of each state is composed once from its art into a frame bitmap
// whose rows are the width rounded up to 8, the row step of the base draw;
// the hit test reads the up art itself.
#pragma once

#include "gumps/Gump.h"

using GumpCommand = void (*)(CGump* owner);

class CButtonGump : public CGump {
 public:
  enum Frame { kUp = 0, kDown = 1, kOver = 2 };

  CButtonGump(int32_t x, int32_t y, int32_t upArt, int32_t downArt, int32_t overArt, GumpCommand command);

  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnMouseOver(int32_t x, int32_t y) override;
  void OnMouseLeave() override;
  bool IsButton() override { return true; }
  int32_t DrawnWhenMinimised() override { return drawnWhenMinimised; }

  int32_t arts[3] = {-1, -1, -1};
  GumpCommand command = nullptr;
  // 1: the button belongs to the owner's minimised form.
  int32_t drawnWhenMinimised = 0;
  bool pressed = false;
};
