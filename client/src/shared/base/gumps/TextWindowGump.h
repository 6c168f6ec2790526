// A resizable, draggable window of scrolling wide-text lines, assembled from
// the shared chat parts: four border strips, a scroll bar, a text box, and a
// resize handle in the lower right corner. The party chat window is one.
// It has no picture of its own and hit-tests only through its parts, so a
// click between them goes to the window behind; a right click anywhere on
// it closes it.
#pragma once

#include <string>

#include "comm/ChatParts.h"
#include "gumps/ButtonGump.h"
#include "gumps/Gump.h"

// Built like a chat part itself: it asks its parent (if any) for the click
// timer and the tooltip.
class TextWindowGump : public ChatPart {
 public:
  static constexpr int32_t kHorizontalBorderArt = 2700;
  static constexpr int32_t kVerticalBorderArt = 2701;
  static constexpr int32_t kHandleArt = 2703;
  static constexpr int32_t kMinWidth = 100, kMinHeight = 60;
  static constexpr int32_t kMaxLines = 500;

  // Builds and lays out the parts, adds the title as the first line and
  // links itself at the front of the top-level list.
  TextWindowGump(int32_t x, int32_t y, int32_t width, int32_t height, const std::u16string& title);

  // A line in the colour of the `PartyMessageColor` setting.
  void AddLine(const std::u16string& text);
  void SetRect(int32_t width, int32_t height);

  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void SetSize(int32_t width, int32_t height, int32_t flag) override;

  // The thumb follows the box; the bar's thumb and arrows scroll the box.
  void OnScrollChanged(int32_t position, int32_t maximum, int32_t boxId) override;
  void OnScrollThumb(int32_t position, int32_t range, ChatScrollBar* bar) override;
  void OnScrollStep(int32_t direction, ChatScrollBar* bar) override;

 protected:
  // The parts only, at (x, y), with a box of at most that many lines: no
  // title line, no resize handle; the caller lays them out and links the
  // window.
  TextWindowGump(int32_t x, int32_t y, bool wrap, int32_t maximumLines);

 public:

  ChatTextBox* textBox = nullptr;
  ChatScrollBar* scrollBar = nullptr;
  ChatBorder* topBorder = nullptr;
  ChatBorder* bottomBorder = nullptr;
  ChatBorder* leftBorder = nullptr;
  ChatBorder* rightBorder = nullptr;
  CButtonGump* resizeHandle = nullptr;
  uint8_t dragging = 0;
};
