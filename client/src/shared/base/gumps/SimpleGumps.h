// Three small windows with no logic of their own beyond their look: a
// picture that never takes the mouse, a sign with a text written on its art,
// and the client's message box ("Connecting...", errors), usually modal,
// with one button. Each keeps its pixels in its own frame bitmaps, composed
// when made (and, for the message box, when its text changes) and copied
// over the world with the transparent span at every draw.
#pragma once

#include <string>

#include "gumps/Gump.h"

// The press position of a window being dragged by its body.
struct GumpDrag {
  bool dragging = false;
  int32_t anchorX = 0, anchorY = 0;
};

// Dragging a window by its body, shared by the small windows: the press
// (raising the window when asked) sets the anchor, each move while dragging
// moves the window by the distance from it (kept on screen), and the
// release ends the drag and gives the capture back.
void DragPress(CGump* g, GumpDrag* d, int32_t x, int32_t y, bool raise);
void DragMove(CGump* g, GumpDrag* d, int32_t x, int32_t y);
void DragRelease(GumpDrag* d);

class CDumbGump : public CGump {
 public:
  // A frame of width x height, filled from `source` when given, with the
  // gump art drawn over it (plain copy) when `artId` is not -1.
  CDumbGump(int32_t x, int32_t y, int32_t ignored, int32_t width, int32_t height, int32_t staticArt,
            const uint16_t* source, int32_t artId);

  void Draw(const ScreenRect& dirty) override;
  // Never takes the mouse: the mouse passes to what lies under it.
  bool HitTest(int32_t, int32_t) override { return false; }
  bool IsClosable() override { return false; }

  bool staticArtMode = false;
  bool translucent = false;
  int32_t staticArtId = 0;
};

class CSignGump : public CGump {
 public:
  static constexpr int32_t kTextFont = 1;
  static constexpr int32_t kTextHue = 902;

  CSignGump(int32_t x, int32_t y, int32_t artId, int32_t ignored, const char* text, CObj* object);

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  // A right click closes the sign.
  void OnRButtonUp(int32_t x, int32_t y) override;
  bool IsSign() override { return true; }

  GumpDrag drag;
};

class CWaitingGump : public CGump {
 public:
  static constexpr int32_t kFrameArt = 2600;
  static constexpr int32_t kPanelArt = 3500;
  static constexpr int32_t kTextHue = 902;
  // The text's bounds: 255 wide units, or 511 bytes of 8-bit text.
  static constexpr size_t kWideTextLimit = 255;
  static constexpr size_t kTextLimit = 511;

  // The position given is replaced: the box is centred.
  CWaitingGump(int32_t x, int32_t y, const char* text, CGump* owner, bool busyRequest, bool large, bool disconnect,
               bool innerPanel);
  CWaitingGump(int32_t x, int32_t y, const char16_t* text, CGump* owner, bool busyRequest, bool large,
               bool disconnect, bool innerPanel);
  ~CWaitingGump() override;

  // Frame 0 again from frame 1 and the text.
  void Redraw();
  // The box's button (and Enter): shows the owner again, forgets the box as
  // the login road's status box, and logs out (disconnect flag) or closes
  // the box.
  static void OnCancel(CGump* box);

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnKey(uint32_t key) override;
  bool IsInGameArea() override { return true; }
  bool IsWaitingGump() override { return true; }
  bool IsClosable() override { return false; }

  GumpDrag drag;
  bool large = false;
  bool disconnect = false;
  std::string text;
  std::u16string wideText;
  LiveRef<CGump> owner;
  LiveRef<CGump> previousFocus;
  bool busy = false;
  bool wide = false;
  // The number of times frame 0 was composed.
  int32_t composeCount = 0;

 private:
  void Build(CGump* owner, bool busyRequest, bool innerPanel);
};

// What the disconnect flag of a message box leads to: back to the main menu.
// Set by the login road; without it the box only closes.
extern void (*g_LogoutToMainMenu)();
