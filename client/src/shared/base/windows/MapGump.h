// The world view: an invisible window over the whole game area that turns
// the mouse on the world into actions. A held right button walks toward the
// pointer, a single right click walks one step, and a right double click
// walks to the clicked spot along a found path.
//
// Exactly one exists, made by the start-up and kept in
// GraphicManager::pMapGump. It is hidden until the player enters the world
// and again after logout, and bulk closing of the world's windows passes it
// over (it answers IsMapGump). Its position is in game-area coordinates.
//
// The left button, hovering and help wait for the windows they hand over to
// (the drag window, status bars, context menus, the property display): for
// now a left press only takes the keyboard focus away and a left release
// gives the mouse back. Main thread only.
#pragma once

#include <cstdint>

#include "gumps/Gump.h"

class CMobile;

class CMapGump : public CGump {
 public:
  // The distance, on either axis, the pointer may move from a press and the
  // press still counts as a click.
  static constexpr int32_t kClickSlop = 4;
  // Path searches from a click stop after this many nodes.
  static constexpr int32_t kPathNodeLimit = 500;

  // The pointer kinds over the world: the walking arrows, the target.
  static constexpr int32_t kCursorWalk = 0, kCursorTarget = 19;

  // Click states of either button.
  static constexpr int32_t kClickIdle = 0, kClickPending = 1, kClickDouble = 2;

  CMapGump();
  ~CMapGump() override;

  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonDown(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  // Over the world the pointer shows the walking direction, or the target
  // cursor while one is up.
  void OnMouseOver(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  bool AcceptsDrop() override { return true; }
  bool IsInGameArea() override { return true; }
  bool IsMapGump() override { return true; }

  // Shown from world entry on, hidden at logout; hiding forgets the right
  // button's state, so that nothing walks on from before.
  void Show(bool shown);

  // The right double click: a path from where the player will stand once
  // the queued steps are done to the object at the point, walked by
  // StepAlongPath. False when nothing was started.
  bool PathfindTo(int32_t x, int32_t y);
  // A left press dragged away from a mobile: its status bar comes out of
  // the world under the pointer.
  void DragFromWorld(int32_t x, int32_t y);
  void SingleClick();
  void HoverProperties(int32_t x, int32_t y);

  uint32_t pressedSerial = 0;
  bool pressShift = false;
  int32_t dragging = 0;
  int32_t leftHeld = 0;
  int32_t dragBegun = 0;
  uint32_t firstLeftPress = 0;
  int32_t leftClickState = kClickIdle;
  int32_t rightHeld = 0;
  // Set by every right press, taken by the first walk request after it.
  int32_t rightWalkPending = 0;
  uint32_t firstRightPress = 0;
  int32_t rightClickState = kClickIdle;
  int32_t rightPressX = 0, rightPressY = 0;
  int32_t leftPressX = 0, leftPressY = 0;
  int32_t lastX = 0, lastY = 0;
  CMobile* onMobile = nullptr;
  CDynamicObj* onObj = nullptr;
};
