// The quest pointer: an arrow the server shows over the game area to point
// the player towards a world position (0xBA). It stands at the target's
// screen position, kept inside the game area, turns in eight steps to show
// the direction from the player to the target, flashes in hue 34 on one
// update in eleven, and reports clicks to the server. At most one exists
// (CGumpManager::pointerGump); it is hidden, not deleted, when the server
// hides it, and closing the world's windows leaves it.
#pragma once

#include <cstdint>

#include "gumps/Gump.h"
#include "render/GumpArt.h"

class CPointerGump : public CGump {
 public:
  // The art table: every kind starts at art 4500, the eight arrows follow.
  static constexpr int32_t kKinds = 3;
  static constexpr int32_t kArrowArt = 4500;
  static constexpr int32_t kBlinkPeriod = 10;
  static constexpr int32_t kFlashHue = 34;

  CPointerGump(int32_t targetX, int32_t targetY, int32_t kind);
  ~CPointerGump() override;

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void Update() override;
  bool StepsOnItsOwn() override { return true; }
  bool IsClosable() override { return false; }
  bool IsPointer() override { return true; }

  void SetTarget(int32_t tx, int32_t ty) {
    targetX = tx;
    targetY = ty;
  }
  // The arrow (0-7) for a direction in 256 steps (north 0, east 64): each
  // arrow covers the sector centred on its direction.
  static int32_t ArrowForAngle(int32_t angle256);
  // Paints an arrow into frame 0, hued on a flash.
  void PaintArrow(int32_t arrow, bool flash);

  int32_t targetX = 0, targetY = 0;
  int32_t kind = 0;
  int32_t blinkCounter = 0;
  int32_t arrow = -1;
  bool flashed = false;
};
