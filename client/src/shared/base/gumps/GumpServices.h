// What the rest of the program asks of the gump framework, each answered by
// the gump manager from its start to its shut-down (CGumpManager::startup):
// the pointer shape, the popup-help switches and the gumps the program
// starts with (GumpServices); the window list's frame, drawing, keys and
// message box (WindowListServices); the desktop's windows
// (DesktopWindowServices); the mouse's buttons and the pointer drawn into the
// frame (MouseServices) and the mouse's frame step (MouseStepServices);
// what a step of the player asks of the pointer and the overhead texts
// (GumpWalkServices); the windows of an object picked up or used
// (ObjectGumpServices).
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class CGump;
class CDynamicObj;
struct HeldObject;

class GumpServices {
 public:
  virtual ~GumpServices() = default;
  // 17 plain pointer, 19 target pointer, 20 busy pointer.
  virtual void SetCursorType(int type) { (void)type; }
  // `PopupHelpSticky` on.
  virtual void SetPopupHelpSticky() {}
  // `PopupHelpPersistant` "no"/"off"/"false"/"0".
  virtual void ClearPopupHelpPersistent() {}
  // The options window's setters store either value into the help code's
  // copies, so that a switch turned off there is off at once.
  virtual void StorePopupHelpSticky(bool on) { (void)on; }
  virtual void StorePopupHelpPersistent(bool on) { (void)on; }
  // `PopupHelpEnabled` with any value: the tooltip code's enabled flag goes
  // to 0 and its turned-off-by-configuration flag to 1.
  virtual void DisablePopupHelp() {}
  // The world-view gump `CMapGump`, kept as the program-wide world view.
  virtual void CreateWorldViewGump() {}
  // The main menu gump `CMainMenuGump`, added to the top-level list.
  virtual void OpenMainMenuGump() {}
};

using GumpServicesSlot = ServiceSlot<GumpServices>;

// What a step asks of the pointer and the window list.
class GumpWalkServices {
 public:
  virtual ~GumpWalkServices() = default;
  // MouseManager::IsPointerNearCentre. Without a mouse manager the pointer
  // counts as near the centre, so that nothing runs by the pointer.
  virtual bool IsPointerNearCentre() { return true; }
  // The overhead texts are placed again after the view moved.
  virtual void RepositionBarks() {}
};

using GumpWalkServicesSlot = ServiceSlot<GumpWalkServices>;

// What the object manager asks of the window list when an object is picked
// up or used.
class ObjectGumpServices {
 public:
  virtual ~ObjectGumpServices() = default;
  // Opens the stack-split window (kind 49) for the object, grabbed at its
  // middle with the mouse captured; false when it cannot be made.
  virtual bool OpenStackSplit(CDynamicObj*) { return false; }
  // The drag window of a held object, and its closing.
  virtual CGump* CreateDragGump(const HeldObject&) { return nullptr; }
  virtual void CloseDragGump(CGump*) {}
  // The top-level window that shows the object, or null; bringing one to
  // the front.
  virtual CGump* FindGumpForObject(CDynamicObj*) { return nullptr; }
  virtual void BringToFront(CGump*) {}
};

using ObjectGumpServicesSlot = ServiceSlot<ObjectGumpServices>;
inline ObjectGumpServices& ObjectGumps() { return ObjectGumpServicesSlot::Get(); }

// The window list: its frame step, its drawing, the focused gump's keys and
// the simple message box.
class WindowListServices {
 public:
  virtual ~WindowListServices() = default;
  // CGumpManager::Update.
  virtual void GumpUpdate() {}
  // Whether the mouse's and the windows' steps at a frame at the given tick
  // would change nothing, nothing having happened since the last frame.
  virtual bool WindowsRestAt(uint32_t at) {
    (void)at;
    return false;
  }
  // CGumpManager::DrawAllGumps; false when no window list draws and shows
  // the frame (it is then shown as it is).
  virtual bool DrawAllGumps(int left, int top, int right, int bottom, int flag) {
    (void)left;
    (void)top;
    (void)right;
    (void)bottom;
    (void)flag;
    return false;
  }
  // The windows over the world at a world step, skipped while nothing they
  // show or lies under them has changed (CGumpManager::ComposeFrame); false
  // when the window list does not compose, and every window is drawn.
  virtual bool ComposeFrame(bool worldDrawn) {
    (void)worldDrawn;
    return false;
  }
  // CGumpManager::ResetDrawSurface; false when no window list does it (the
  // presentation then makes a new back buffer).
  virtual bool ResetDrawSurface() { return false; }
  virtual bool HasFocusedGump() { return false; }
  virtual void FocusedGumpKey(uint32_t code) { (void)code; }
  // A typed or pasted character for the focused gump, apart from its keys;
  // by default it goes as the key of its code.
  virtual void FocusedGumpText(char16_t unit) { FocusedGumpKey(unit); }
  virtual bool FocusedGumpIsOneLineText() { return false; }
  // Shows the text in a message gump; false when none can be shown.
  virtual bool MessageWindow(const char* text) {
    (void)text;
    return false;
  }
};
using WindowListServicesSlot = ServiceSlot<WindowListServices>;
inline WindowListServices& WindowList() { return WindowListServicesSlot::Get(); }

// The desktop's windows. A desktop put there before the window list starts
// (a test's) stands.
class DesktopWindowServices {
 public:
  virtual ~DesktopWindowServices() = default;
  // CGumpManager::SaveDesktop, before the program ends.
  virtual void SaveDesktop() {}
  virtual bool StatusRequestsDone() { return true; }
  // CGumpManager::ProcessStatusRequests.
  virtual void ProcessStatusRequests() {}
  // CGumpManager::OpenGump.
  virtual void OpenGump(int gumpId) { (void)gumpId; }
};
using DesktopWindowServicesSlot = ServiceSlot<DesktopWindowServices>;

// The mouse manager's buttons, the pointer it draws into the frame, and
// where the pointer is for the redraw's placement preview. Until the window
// list installs its answers, the pointer is the platform's and the whole
// game area is the world view.
class MouseServices {
 public:
  virtual ~MouseServices() = default;
  // MouseManager::OnLButtonDown, OnLButtonUp, OnRButtonDown, OnRButtonUp.
  // `secondOfDouble`: the press is the second of a double click.
  virtual void LButtonDown(int x, int y, bool secondOfDouble) {
    (void)x;
    (void)y;
    (void)secondOfDouble;
  }
  virtual void LButtonUp(int x, int y) {
    (void)x;
    (void)y;
  }
  virtual void RButtonDown(int x, int y) {
    (void)x;
    (void)y;
  }
  virtual void RButtonUp(int x, int y) {
    (void)x;
    (void)y;
  }
  // Into the back buffer before each present, saving what it covers.
  virtual void DrawSoftwareCursor() {}
  virtual void RestoreSoftwareCursor() {}
  // The gump under the pointer is the world-view gump.
  virtual bool PointerOverWorldView();
  // MouseManager::GetHotspotPosition.
  virtual void HotspotPosition(int32_t* x, int32_t* y);
  // MouseManager::GetObjectOffset: the map position of the land tile under
  // a point of the window; false when there is none.
  virtual bool ObjectOffsetAt(int32_t x, int32_t y, int32_t* mapX, int32_t* mapY);
};
using MouseServicesSlot = ServiceSlot<MouseServices>;

// The mouse manager's frame step (MouseManager::Update), from the window
// list's start to its shut-down. A step put there before the window list
// starts (a test's driver of the frames) stands, and the windows then never
// rest: only the mouse's own step is known to change nothing at rest.
class MouseStepServices {
 public:
  virtual ~MouseStepServices() = default;
  virtual void MouseUpdate() {}
  // Whether the step at a frame at `at` (plat::Ticks) would change nothing,
  // nothing having happened since the last one; a step that cannot tell
  // answers false, and the windows then never rest.
  virtual bool StepRestsAt(uint32_t at) {
    (void)at;
    return false;
  }
};
using MouseStepServicesSlot = ServiceSlot<MouseStepServices>;
