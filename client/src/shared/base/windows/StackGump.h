// The stack split window: opened instead of lifting a whole stack, it shows
// the amount to take with a horizontal slider and lets the player type it;
// OK (or Enter) lifts that many. The stack object points back to the window
// while it is open. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gumps/Gump.h"

class CThumbGump;
class CDynamicObj;

class CStackGump : public CGump {
 public:
  static constexpr int32_t kArt = 2140;
  static constexpr int32_t kSliderX = 28, kSliderY = 16, kSliderEnd = 136, kSliderArt = 2117, kSliderArt2 = 2118;
  static constexpr int32_t kOkX = 102, kOkY = 37, kOkUp = 2141, kOkDown = 2142, kOkHover = 2076;
  static constexpr int32_t kTextX = 29, kTextY = 42, kFont = 1, kHue = 902;
  static constexpr size_t kMaxDigits = 5;

  CStackGump(int32_t x, int32_t y, CDynamicObj* stack);
  ~CStackGump() override;

  // The OK command: closes the window and lifts the amount.
  static void Accept(CGump* owner);
  void Redraw();

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnThumbMove(int32_t position, int32_t range, CGump* thumb) override;
  void OnKey(uint32_t key) override;
  bool IsPixelHit() override { return true; }
  bool IsClosable() override { return true; }
  bool IsStack() override { return true; }

  int32_t pressed = 0;
  int32_t typed = 0;
  int32_t amount = 0;
  int32_t maximum = 0;
  std::string text;
  LiveRef<CThumbGump> slider;

 private:
  void SetSlider();
  int32_t pressX = 0, pressY = 0;
};

// The stack split window of an object, opened at the pointer (the object
// manager's pick-up of a stack).
CGump* OpenStackGump(CDynamicObj* stack);
