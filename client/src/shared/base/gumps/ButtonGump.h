// The three smallest controls: the button (push, toggle, auto-repeat; art or
// an invisible area), the text button that writes a centred Unicode label
// over its art, and the scroll thumb confined to a line between two ends.
//
// Controls tell their owner window (the parent) through plain functions and
// the parent's notification operations; the owner links them with AddGump
// and they die with it. A release always reaches the pressed control,
// because the mouse manager keeps the capture on it: a push button acts on
// release wherever the pointer is.
#pragma once

#include <string>

#include "gumps/Gump.h"

using GumpCommand = void (*)(CGump* owner);

// The shared button callback that closes the window the button sits on.
void CloseOwnerGump(CGump* owner);
// An invisible area (left, top)-(right, bottom) of the window, hit anywhere
// inside, that minimises it; shown only while the window is open.
class CButtonGump;
CButtonGump* AddMinimiseArea(CGump* owner, int32_t left, int32_t top, int32_t right, int32_t bottom);

class CButtonGump : public CGump {
 public:
  enum Mode { kPush = 0, kToggle = 1, kRepeat = 2 };
  static constexpr int32_t kRepeatDelay = 5;
  static constexpr int32_t kDisabledHue = 960;

  // An art button: the size is the up art's, or the down art's without one.
  // The parent is not stored; the owner links the button with AddGump.
  CButtonGump(int32_t x, int32_t y, CGump* parent, int32_t mode, int32_t frame, GumpCommand callback,
              int32_t upArt, int32_t downArt, int32_t drawnWhenMinimised);
  // An invisible area button over (left, top) .. (right, bottom); the width
  // is made even.
  static CButtonGump* CButtonGumpRect(int32_t left, int32_t top, int32_t right, int32_t bottom, CGump* parent,
                                      int32_t mode, int32_t frame, GumpCommand callback,
                                      int32_t drawnWhenMinimised);

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonDown(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseOver(int32_t x, int32_t y) override;
  void OnMouseLeave() override;
  void CheckClick() override;
  // The flash counts frames at every step, flashing or not; the frames the
  // loop left out since the last step are counted with it, so the count is
  // the same whether or not frames were left out.
  void Update() override;
  // Only the flash's art coming or going shows, and only on screen.
  bool StepsOnItsOwn() override;
  // Once hovered, the hover changes nothing more; the click's check acts
  // only while the button is held.
  bool StepsUnderPointer() override { return !hovered || pressed; }
  bool IsButton() override { return true; }
  int32_t DrawnWhenMinimised() override { return drawnWhenMinimised; }

  int32_t mode = kPush;
  int32_t repeatCountdown = 0;
  int32_t commandValue = 0;
  int32_t downArt = 0;
  int32_t hoverArt = 0;
  int32_t flashOffPeriod = 10;
  int32_t flashOnPeriod = 1;
  int32_t flashArt = 0;
  int32_t sendsCommand = 0;
  int32_t disabledFlag = 0;
  int32_t drawnWhenMinimised = 0;
  int32_t ownBitmaps = 0;
  int32_t hovered = 0;
  int32_t pixelExactHit = 1;
  GumpCommand callback = nullptr;
  int32_t pressed = 0;
  int32_t flashOn = 0;
  int32_t flashCounter = 0;
  // The flash art shown after the last step, 0 for none.
  int32_t steppedFlashArt = 0;
  // The loop's count of frames left out at the last step (or the making).
  uint64_t leftOutSeen = 0;

 protected:
  // Sets the parent's command id when the button sends one, then calls the
  // callback with the parent. The callback may delete the parent and with it
  // this button: nothing of the button is touched after it.
  void Fire();
  // Whether the button is drawn at all and, when it is, its screen rectangle.
  bool ShownIn(const ScreenRect& dirty, ScreenRect* screen);
  void DrawArt(int32_t art, bool hued, const ScreenRect& dirty);
};

class CTextButtonGump : public CButtonGump {
 public:
  static constexpr uint16_t kHighlightColour = 0x7FE0;

  CTextButtonGump(int32_t x, int32_t y, CGump* parent, int32_t mode, int32_t frame, GumpCommand callback,
                  int32_t upArt, int32_t downArt, int32_t drawnWhenMinimised);

  void Draw(const ScreenRect& dirty) override;
  void Update() override;
  bool StepsOnItsOwn() override { return flashArt || flashOn || flashCounter != flashOffPeriod; }

  // The label from the localised texts, or given; centred on the button.
  void SetLabel(uint32_t number);
  void SetLabelText(const std::u16string& text);
  void SetLabelColor(uint16_t colour) { labelColour = colour; }

  std::u16string label;
  int32_t labelX = 0, labelY = 0;
  uint16_t labelColour = 1;
  // 0 nothing composed yet; 1 normal, 2 highlighted, 3 pressed.
  int32_t composedState = 0;
  Image16 composition;
};

class CThumbGump : public CGump {
 public:
  // Starts at (x, y), its minimum; a vertical thumb travels down to
  // end - art height, a horizontal one right to end - art width.
  CThumbGump(int32_t x, int32_t y, bool vertical, int32_t end, int32_t ignored, int32_t art);

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonDown(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseOver(int32_t x, int32_t y) override;
  void OnMouseLeave() override;
  void OnMouseMove(int32_t x, int32_t y) override;
  bool IsThumb() override { return true; }

  // value of range along the travel, limited to the far end.
  void SetPosition(int32_t value, int32_t range);
  // Places the thumb of a journal window from the heights of the entries
  // before its first shown one (h1 plus the pixel offset into that entry)
  // and of all entries. An empty journal (total 0) leaves the thumb at its
  // minimum instead of dividing by zero.
  void SetPositionFromText(int32_t heightBefore, int32_t offsetIntoFirst, int32_t totalHeight);

  int32_t Position() const { return vertical ? y - minY : x - minX; }
  int32_t Range() const { return vertical ? maxY - minY : maxX - minX; }

  bool vertical = true;
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  int32_t hoverArt = 0;
  int32_t dragging = 0;
  int32_t hovered = 0;
};
