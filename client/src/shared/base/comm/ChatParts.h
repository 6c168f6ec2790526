// The shared parts of the chat windows: a border strip tiled from one art, a
// vertical scroll bar with its thumb, and a box of coloured text lines. The
// party chat window and the HTML text box are built from them.
//
// The parts tell their owner (the parent) through the chat family's own
// operations (`ChatScrollOwner`): the thumb moved, a line up or down. They
// take no pixel-exact clicks; a border passes its mouse to the owner, so the
// owner drags by its borders.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "gumps/ButtonGump.h"
#include "gumps/Gump.h"

// Set while the help-text window works on its text box: the box then draws
// in the font of the `PopupHelpTextFont` option instead of the chat font.
extern bool HelpTextFontOverride;

// Sets a flag for the life of the scope and restores its value after.
class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  ~ScopedFlag() { flag_ = saved_; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

// What a window built on the chat parts answers to them.
class ChatScrollOwner {
 public:
  virtual ~ChatScrollOwner() = default;
  // The thumb stands at `position` of `range` pixels.
  virtual void OnChatThumbMoved(int32_t position, int32_t range) = 0;
  // One line (18 pixels) down, or up.
  virtual void OnChatLineScroll(bool down) = 0;
};

// A part that passes its mouse on to its owner, at the owner's coordinates,
// and asks its owner for the click timer and the tooltip.
class ChatPart : public CGump {
 public:
  void CheckClick() override;
  std::u16string& GetTooltip(std::u16string& text, int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  bool IsPixelHit() override { return false; }
  bool IsHTMLFamily() override { return true; }
};

class ChatBorder : public ChatPart {
 public:
  explicit ChatBorder(CGump* owner);
  // Tiles the art along the length, down when vertical, else across.
  void SetRect(bool vertical, int32_t art, int32_t x, int32_t y, int32_t length);
};

class ChatScrollBar : public CGump {
 public:
  static constexpr int32_t kWidthArt = 252;
  static constexpr int32_t kTrackArt = 256;
  static constexpr int32_t kThumbArt = 254;

  // Linked under the owner, 1 pixel high until placed.
  explicit ChatScrollBar(CGump* owner);
  // Places the bar and draws its track for the height; the thumb travels
  // the height.
  void SetRect(int32_t x, int32_t y, int32_t height);
  // The thumb at position of range; a range of 0 counts as 1.
  void SetThumbPosition(int32_t position, int32_t range);

  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnThumbMove(int32_t position, int32_t range, CGump* thumb) override;
  bool IsPixelHit() override { return false; }
  bool IsHTMLFamily() override { return true; }

  CThumbGump* thumb = nullptr;
};

class ChatTextBox : public ChatPart {
 public:
  static constexpr size_t kMaxLines = 500;
  static constexpr int32_t kLineHeight = 18;

  struct Line {
    std::u16string text;
    uint16_t colour = 0;
    uint16_t secondColour = 0;
    int32_t values[2] = {};
    int32_t tag = 0;
  };

  ChatTextBox(int32_t x, int32_t y, int32_t width, int32_t height, CGump* owner);
  // Each side at least 1.
  void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
  // The oldest line is dropped when the box is full.
  void AddLine(const std::u16string& text, uint16_t colour, uint16_t secondColour, int32_t value1, int32_t value2,
               int32_t tag);
  // The top pixel of the shown text, within 0..largest offset.
  void SetScrollPos(int32_t top);
  // offset = position x largest offset / range.
  void OnThumbMoved(int32_t position, int32_t range);
  void ScrollLine(bool down);
  int32_t LargestOffset() const;
  void Redraw();

  // Pass a press, a drag or a release, given at `from`'s coordinates, to
  // the scroll bar when the point lies on it.
  static void ForwardMouseDown(CGump* from, ChatScrollBar* bar, int32_t x, int32_t y);
  static void ForwardMouseDrag(CGump* from, ChatScrollBar* bar, int32_t x, int32_t y);
  static void ForwardMouseUp(CGump* from, ChatScrollBar* bar, int32_t x, int32_t y);

  std::deque<Line> lines;
  int32_t scrollTop = 0;
};
