// The mouse as the windows see it: the captured window, the pointer position,
// the requested pointer kind and the busy count, and the button presses the
// window procedure hands over, turned into window events.
//
// This is the small core the windows need: a press goes to the window under
// the pointer, which keeps the capture until it gives it back; releases and
// moves go to the captured window. Hover, clicks by timer and the pointer
// art join it with the rest of the mouse handling. Main thread only.
#pragma once

#include <cstdint>

class CGump;

class MouseManager {
 public:
  static constexpr int32_t kCursorNormal = 17;
  static constexpr int32_t kCursorBusy = 20;

  static void startup();

  // A window that is not alive is refused: the capture becomes null.
  static void SetCapture(CGump* gump);
  static CGump* GetCapture();
  // Forgets the gump when it holds the capture (window destructor).
  static void ReleaseGump(CGump* gump);

  // The requested pointer kind; while the busy count is above 0 a normal
  // pointer shows as the busy one.
  static void SetCursorType(int32_t type);
  static int32_t CursorType();
  static int32_t ShownCursor();
  static void BeginBusy();
  static void EndBusy();
  static int32_t BusyCount();

  // The pointer's hotspot in screen coordinates and the current pointer
  // art's size.
  static void GetHotspotPosition(int32_t* x, int32_t* y);
  static void SetPosition(int32_t x, int32_t y);
  static void GetCursorSize(int32_t* width, int32_t* height);
  static void SetCursorSize(int32_t width, int32_t height);

  static void OnLButtonDown(int32_t x, int32_t y);
  static void OnLButtonUp(int32_t x, int32_t y);
  static void OnRButtonDown(int32_t x, int32_t y);
  static void OnRButtonUp(int32_t x, int32_t y);
  // Once per frame: the captured window gets the pointer's move.
  static void Update();

  static void ResetForTests();
};
