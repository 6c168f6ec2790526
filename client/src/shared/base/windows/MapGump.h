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
// The left button (MapGump_left.cpp): a single click looks at an object or
// answers a target cursor, a double click uses, opens or attacks it, a drag
// lifts an item or pulls a mobile's status bar out of the world, and
// Alt+click starts or stops following a mobile. Which of these a press
// becomes is decided by the double-click time (CheckClick) and by the
// pointer moving more than kClickSlop pixels while held. The view also keeps
// what lies under the pointer (onMobile, onObj) for the world drawing and
// the property display, and answers help hovering. Main thread only.
#pragma once

#include <cstdint>

#include "app/MemoryManager.h"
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

  // Click states of either button. Not the windows' shared count
  // (gumps/ClickState.h): a right press after a double is double again,
  // and a first left press notes the shift key and the object pressed.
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
  void OnMouseOver(int32_t x, int32_t y) override { HandleMouseMove(x, y); }
  void OnMouseLeave() override { HandleMouseMoveAway(); }
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  // The pointer resting on the view changes nothing while no click waits
  // to be decided, no right-button walk is under way, no house design
  // follows the pointer, and the hover step last ran at this point with
  // the targeting, war mode and property display of now: what else it reads
  // is the object under the pointer, which the mouse's rest compares itself.
  bool StepsUnderPointer() override;
  void RequestHelpAt(int32_t x, int32_t y) override;
  bool AcceptsDrop() override { return true; }
  bool IsInGameArea() override { return true; }
  bool IsMapGump() override { return true; }
  // The world view lives from start-up to exit: death and logout close the
  // closable windows, and what shows the world must outlast them.
  bool IsClosable() override { return false; }

  // Shown from world entry on, hidden at logout; hiding forgets the right
  // button's state, so that nothing walks on from before.
  void Show(bool shown);

  // The right double click: a path from where the player will stand once
  // the queued steps are done to the object at the point, walked by
  // StepAlongPath. False when nothing was started.
  bool PathfindTo(int32_t x, int32_t y);
  // A left press dragged away from an object: a mobile's status bar comes
  // out of the world under the pointer, a movable item is picked up.
  void DragFromWorld(int32_t x, int32_t y);
  // Looks at the object at the point, or answers the target cursor with it.
  void SingleClick(int32_t x, int32_t y);
  // Hover tracking: the pointer kind, the highlighted mobile and object and
  // the property display follow what lies under the pointer.
  void HandleMouseMove(int32_t x, int32_t y);
  // The pointer left the view: the highlights go, and an undecided first
  // click is decided now.
  void HandleMouseMoveAway();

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
  // What is lit under the pointer; either may leave the world (and its
  // memory go to a new object) while it is lit.
  LiveRef<CMobile> onMobile;
  LiveRef<CDynamicObj> onObj;

  // The war-mode end forgets the highlighted mobile (redrawing it).
  void ClearHighlightedMobile() { SetOnMobile(nullptr); }
  // A lifted object leaves the world: nothing under the pointer stays lit.
  void ClearHighlightedObject() { SetOnObj(nullptr); }

 private:
  // What the hover step read besides the object under the pointer.
  struct HoverInputs {
    int32_t x = -1, y = -1;
    bool targeting = false, warMode = false, propertiesShown = false;
    uint32_t shownSerial = 0, hoverSerial = 0;
    bool showPending = false;
    bool operator==(const HoverInputs&) const = default;
  };
  HoverInputs HoverInputsAt(int32_t x, int32_t y) const;
  HoverInputs hoverSeen_;
  // Drops a highlight whose object is gone.
  void ValidateHighlights();
  void SetOnMobile(CMobile* mobile);
  void SetOnObj(CDynamicObj* object);
  // The first click still undecided when the time ran out or the pointer
  // left: a drag while the button is held, else a single click.
  void DecidePendingClick();
};

// The text both criminal-action questions ask; the attack question's text
// once a mobile's notoriety value of 100 or more has been seen.
inline constexpr const char* kCriminalWarningText = "This may flag you criminal!";
inline constexpr const char* kNotorietyWarningText = "This will lower notoriety !";

// The criminal-action questions of the world view: a target pick that may
// flag the player criminal, and an attack on an innocent. Each stores the
// serial and opens a yes/no box whose buttons run the callbacks below.
void ShowCriminalTargetWarning(uint32_t serial);
void ShowAttackWarning(uint32_t serial);
void CriminalAttackYes(CGump* box);
void CriminalTargetYes(CGump* box);
void CriminalTargetNo(CGump* box);
// The serial the open question is about (0 when none was asked).
uint32_t CriminalQuestionSerial();
