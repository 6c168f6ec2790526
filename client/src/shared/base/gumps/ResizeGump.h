// Two helpers of other windows: the options window's scroll bar (a track of
// three gump arts, an auto-repeat arrow at each end and a thumb) and the
// rubber band shown while a window is resized (a white outline that follows
// the pointer between a minimum and a maximum size and hands the last size
// to the window when the button is released).
#pragma once

#include "gumps/ButtonGump.h"
#include "gumps/Gump.h"

class CDumbGump;
class OptScrollBar;

// What the options window answers to its scroll bar.
class OptionsScrollOwner {
 public:
  virtual ~OptionsScrollOwner() = default;
  virtual void OnScroll(int32_t position, int32_t range, OptScrollBar* bar) = 0;
  // 0 one step up, 1 one step down.
  virtual void ScrollStep(int32_t step, OptScrollBar* bar) = 0;
};

class OptScrollBar : public CGump {
 public:
  static constexpr int32_t kTrackBottom = 255, kTrackMiddle = 256, kTrackTop = 257;
  static constexpr int32_t kUpArt = 250, kUpDownArt = 251, kDownArt = 252, kDownDownArt = 253;
  static constexpr int32_t kThumbArt = 254;

  // Makes its arrows and a thumb without travel and links itself under the
  // parent (the options window).
  explicit OptScrollBar(CGump* parent);

  // Places the bar and draws its track for the height; the thumb travels
  // between the arrows.
  void SetRect(int32_t x, int32_t y, int32_t height);

  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void CheckClick() override;
  void OnThumbMove(int32_t position, int32_t range, CGump* thumb) override;
  void OnCommand(int32_t value) override;

  CButtonGump* upButton = nullptr;
  CButtonGump* downButton = nullptr;
  CButtonGump* pressedChild = nullptr;
  CThumbGump* thumb = nullptr;
  uint8_t pressed = 0;
};

class ResizeGump : public CGump {
 public:
  enum Edge { kTop = 1, kRight = 2, kBottom = 3, kLeft = 4 };

  // Odd minimum and maximum widths are made even; the start size is brought
  // within them. The outline starts under the pointer (the target's grab
  // point) and the resize gump takes the capture.
  ResizeGump(int32_t x, int32_t y, int32_t startWidth, int32_t startHeight, int32_t minWidth, int32_t minHeight,
             int32_t maxWidth, int32_t maxHeight, CGump* target, int32_t sizeFlag);

  // The outline follows the pointer, kept within the limits, its width even.
  void SetOutline(int32_t width, int32_t height);

  void PreDraw(const ScreenRect& dirty) override;
  bool HitTest(int32_t, int32_t) override { return false; }
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  bool IsClosable() override { return false; }

  int32_t outlineWidth = 0, outlineHeight = 0;
  int32_t previousWidth = 0, previousHeight = 0;
  int32_t minWidth = 0, minHeight = 0;
  int32_t maxWidth = 0, maxHeight = 0;
  LiveRef<CGump> target;
  int32_t sizeFlag = 0;
  CDumbGump* edges[4] = {};
};

// The grips of the tall windows: a rubber band of the window's width, at
// least `minHeight` high and reaching 20 pixels short of the screen's bottom
// at most, grabbed at the window's bottom-right corner. The skills window
// and the text windows (journal, tips) start at 220, a board message at 260.
void ResizeTall(CGump* window, int32_t minHeight);
void ResizeTallGump(CGump* window);
void ResizeTextGump(CGump* window);
void ResizeBBMessage(CGump* window);
