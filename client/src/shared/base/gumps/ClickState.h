// The click recognition the windows share: a press while one click is
// pending is a double click; a pending click expires after the system's
// double-click time (a window that never lets it expire counts without a
// time limit). `ClickCount` is the count alone, for a window that keeps its
// own press point and hold; `ClickState`, which the radar and the course map
// use, adds them: a move of more than 4 px from the press with the button
// held is a drag.
#pragma once

#include <cstdint>
#include <cstdlib>

struct ClickCount {
  static constexpr int32_t kIdle = 0, kPending = 1, kDouble = 2;

  int32_t state = kIdle;
  uint32_t firstPress = 0;

  void Count(uint32_t now) {
    if (state == kPending) {
      state = kDouble;
    } else {
      state = kPending;
      firstPress = now;
    }
  }
  // True when a pending click has just expired (it is dropped).
  bool Expire(uint32_t now, uint32_t doubleClickTime) {
    if (state != kPending || now - firstPress <= doubleClickTime) return false;
    state = kIdle;
    return true;
  }
};

struct ClickState : ClickCount {
  static constexpr int32_t kDragSlop = 4;

  bool held = false;
  bool dragging = false;
  int32_t pressX = 0, pressY = 0;

  void Press(int32_t x, int32_t y, uint32_t now) {
    held = true;
    pressX = x;
    pressY = y;
    Count(now);
  }
  bool MovedBeyondSlop(int32_t x, int32_t y) const {
    return std::abs(x - pressX) > kDragSlop || std::abs(y - pressY) > kDragSlop;
  }
};
