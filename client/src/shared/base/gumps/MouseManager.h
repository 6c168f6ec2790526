// The mouse as the windows see it: the captured window, the pointer position,
// the requested pointer kind and the busy count, the 46 pointer kinds, the
// walking direction the pointer gives from the game-area centre, and the
// popup help asked for a world object the pointer rests on.
//
// The window procedure hands over the four button messages; the position is
// polled once per frame. A press goes to the window under the pointer, which
// keeps the capture until it gives it back; while a window holds it, or a
// button is down, the platform keeps sending the mouse to us also outside
// the window. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/ServiceSlot.h"
#include "gumps/GumpServices.h"

class CGump;
class MouseStepServices;

// The world object under the pointer, which the press and the hover name.
class PointerPickServices {
 public:
  virtual ~PointerPickServices() = default;
  // The serial of the world object drawn under a screen point (0 none): the
  // world's hit test in game-area coordinates.
  virtual uint32_t ObjectSerialAt(int32_t x, int32_t y);
};
using PointerPickServicesSlot = ServiceSlot<PointerPickServices>;

class MouseManager {
 public:
  static constexpr int32_t kCursorNormal = 17;
  static constexpr int32_t kCursorBusy = 20;
  static constexpr int32_t kKindCount = 46;
  static constexpr int32_t kPeaceOffset = 23;
  static constexpr int32_t kFirstCursorArt = 0x6053;
  static constexpr int32_t kCursorArtCount = 39;
  static constexpr uint8_t kHelpRequestId = 0xB6;

  struct CursorKind {
    int32_t firstArt = 0, lastArt = 0;
    uint8_t hotX = 0, hotY = 0;
    int32_t width = 0, height = 0;
    bool loaded = false;
  };

  static void startup();
  // Hotspots, sizes and the pointer pictures from the 39 pointer arts; once
  // the data files are open.
  static void LoadCursors();
  // The picture of a pointer art: the normal or the grey set.
  static const std::vector<uint16_t>& CursorBitmap(int32_t art, bool grey, int32_t* width, int32_t* height);

  // A window that is not alive is refused: the capture becomes null.
  static void SetCapture(CGump* gump);
  static CGump* GetCapture();
  // Forgets the gump when it holds the capture (window destructor).
  static void ReleaseGump(CGump* gump);

  // The requested pointer kind: always the normal pointer before the world,
  // the busy pointer while the busy count is above 0.
  static void SetCursorType(int32_t type);
  static int32_t CursorType();
  static int32_t GetCursorType() { return CursorType(); }
  static bool IsCursorChanged();
  static int32_t ShownCursor();
  static void BeginBusy();
  static void EndBusy();
  static int32_t BusyCount();
  // The kind of the cursor table shown, -1 before the first choice.
  static int32_t DisplayedKind();
  // The picture of the shown kind: 0, or 1 while a two-art kind shows its
  // second art.
  static int32_t CursorFrame();
  static const CursorKind& Kind(int32_t kind);

  // The pointer's hotspot in screen coordinates and the current pointer
  // art's size.
  static void GetHotspotPosition(int32_t* x, int32_t* y);
  // A new hotspot position from the poll; chooses the kind shown.
  static void SetPosition(int32_t x, int32_t y);
  static void GetCursorSize(int32_t* width, int32_t* height);
  static void SetCursorSize(int32_t width, int32_t height);
  static void GetLastClickPosition(int32_t* x, int32_t* y);
  static uint32_t GetPressedSerial();
  static bool IsLeftButtonDown();
  static bool IsRightButtonDown();

  // `secondOfDouble`: the press is the second of a double click (the
  // platform's double-click message).
  static void OnLButtonDown(int32_t x, int32_t y, bool secondOfDouble = false);
  // While a left press is delivered: whether it is the second of a double
  // click.
  static bool PressIsSecondOfDouble();
  static void OnLButtonUp(int32_t x, int32_t y);
  static void OnRButtonDown(int32_t x, int32_t y);
  static void OnRButtonUp(int32_t x, int32_t y);
  // Once per frame: the pointer's second art in turn, hover help, then move,
  // over, leave and the click timers.
  static void Update();
  // Update as the frame's mouse step, which the window list installs at its
  // start; only this step is known to change nothing at rest (RestsAt).
  static MouseStepServices& OwnFrameStep();
  // Whether the step at a frame at `at` (plat::Ticks) would change nothing,
  // nothing having happened since the last one.
  static bool RestsAt(uint32_t at);
  // CGumpManager::GetGumpAt(x, y, nullptr, false), answered by the last
  // walk of a pointer resting at (x, y) when nothing that could change it
  // has changed since.
  static CGump* WindowAt(int32_t x, int32_t y);
  static void UpdateHelpHovering();
  static int32_t HoverState();

  // 0 .. 7 clockwise from straight up, or -1 outside the game area (unless
  // `anywhere`).
  static int32_t GetWalkDirection(bool anywhere);
  static bool IsPointerNearCentre();
  // The map x and y of the land tile at a point of the game area (the
  // visible land tile holding it whose centre is nearest), or (-1, -1).
  static void GetTileAt(int32_t x, int32_t y, int32_t* tileX, int32_t* tileY);

  // The pointer is the platform's colour pointer made from our pictures;
  // start-up sets this once the system arrow is hidden.
  static void SetSoftwareCursor(bool on);
  // Before each present: polls the platform's pointer and, when it moved,
  // takes the new position (and with it the kind shown). The picture itself
  // is the platform's, so nothing is drawn into the frame.
  static void DrawCursorIntoFrame();
  // After the present: the change has been shown.
  static void RestoreUnderCursor();
  // The pointer's picture onto the window: hands the shown kind's picture
  // (normal or grey set) to the platform's pointer when the art or the set
  // changed. Nothing without the software-cursor flag or a loaded kind.
  static void DrawCursorToWindow();

  static void ResetForTests();

 private:
  static void UpdateCursor();
  static void AnimateCursor();
};

// The help-text request for an object: serial, a zero byte and the first
// three bytes of the user's language code.
bool SendHelpTextRequest(uint32_t serial);
