// The four strips around the game area when the window is larger than it:
// they show where the world ends and serve as handles, a left drag on any of
// them moving the whole game area inside the window, never out of it. They
// exist while `AllowWindowResize` is on, from start-up to the end of the
// program; their positions are relative to the game area, so they move with
// it.
#pragma once

#include <cstdint>

#include "gumps/Gump.h"

class GameAreaEdgeGump : public CGump {
 public:
  enum Side { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
  static constexpr int32_t kHorizontalArt = 2700, kVerticalArt = 2701;

  explicit GameAreaEdgeGump(int32_t which);
  ~GameAreaEdgeGump() override;

  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonDown(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  bool IsInGameArea() override { return true; }
  bool IsPixelHit() override { return false; }
  bool IsGameAreaEdge() override { return true; }
  // The frame of the game area stays as long as the world view it frames.
  bool IsClosable() override { return false; }

  // Sizes, places and paints the strip of a side for the game area as it
  // stands.
  void Layout(int32_t which);
  static void RelayoutAll();
  // The four strips made when the option allows them and they are missing.
  static void CreateAll();
  static LiveRef<GameAreaEdgeGump> strips[4];

  int32_t dragging = 0;
  int32_t grabX = 0, grabY = 0;
};
