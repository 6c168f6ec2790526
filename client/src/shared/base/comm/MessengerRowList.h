// What the messenger's two list boxes (the message list and the contact
// list) share: a frame of arts 3500-3508 with the scroll bar along its right
// edge, rows 18 pixels high, and a scroll position and range in pixels that
// move by whole rows. Each box draws its frame and rows again in `Refresh`.
#pragma once

#include <cstdint>
#include <string>

#include "gumps/HTMLBoxRows.h"

class MessengerRowList : public HTMLMessageList {
 public:
  static constexpr int32_t kRowHeight = 18;
  // A notice in place of the rows: its style, its colours, and how far
  // right of its column it starts.
  static constexpr uint32_t kNoticeStyle = 4;
  static constexpr int32_t kUnavailableColour = 0x3C00, kEmptyColour = 1;
  static constexpr int32_t kTextInset = 2;
  // What a box says while the messenger connection is down.
  static constexpr const char16_t* kUnavailableText = u"Kestra Messenger not available";

  explicit MessengerRowList(CGump* parent) : HTMLMessageList(parent, nullptr) {}

  // A bar no taller than its arrows reports a range of 0: nothing moves.
  void OnScrollThumb(int32_t position, int32_t range, ChatScrollBar* bar) override;
  // direction: 0 up, 1 down; redrawn only when the position changed.
  void OnScrollStep(int32_t direction, ChatScrollBar* bar) override;
  // Escape gives the keyboard back.
  void OnKey(uint32_t key) override;

  int32_t scrollPosition = 0;
  int32_t scrollRange = 1;
  ScreenRect inner{};

 protected:
  // The box in its parent and its bitmap at that size; the inner rectangle
  // starts inside the top and left edges and ends left of the scroll bar
  // and above the bottom edge.
  void PlaceFrame(const ScreenRect& rect);
  // The frame's bitmap cleared and its arts drawn; null before it is placed.
  Image16* ClearFrame();
  // The range that shows content `contentHeight` high: 1 while it fits,
  // else what overhangs rounded up to whole rows.
  void SetRange(int32_t contentHeight);
  // The position held within the range, which a shorter list may have left
  // it beyond; true when it moved.
  bool ClampScroll();
  static int32_t RoundDownToRow(int32_t value) { return value - value % kRowHeight; }
  // The notice on the top row, from the column at x (box coordinates).
  void DrawNotice(Image16& image, const std::u16string& text, int32_t colour, int32_t x) const;
};
