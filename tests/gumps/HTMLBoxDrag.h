// A player's presses, drags and releases on a scrolling HTML box, through
// the pointer, for every window that shows one.
#pragma once

#include <gtest/gtest.h>

#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "support/GumpHarness.h"

namespace gumptest {

// On a box with more text than it shows, scrolled to its top: a press on
// the track below the thumb steps the view down, and moving the pointer
// while it is held moves nothing more; the thumb dragged down scrolls
// further; a press in the text dragged across it and onto the bar, and let
// go there, selects what it passed over in a box that can be edited and
// leaves the view where it was. Each release gives the pointer back.
inline void ExpectScrollBarPressesAndDragsMoveTheView(GumpHarness& desk, HTMLBox* box) {
  ASSERT_NE(box->scrollBar, nullptr);
  ASSERT_EQ(box->scroll, 0);
  desk.Frame();
  ChatScrollBar* bar = box->scrollBar;
  const ScreenRect track = bar->ScreenRectangle();
  const int32_t barX = (track.left + track.right) / 2;
  const ScreenRect thumb = bar->thumb->ScreenRectangle();
  const int32_t below = bar->downArrow->ScreenRectangle().top;
  ASSERT_LT(thumb.bottom + 4, below) << "the track shows below the thumb";

  const int32_t trackY = (thumb.bottom + below) / 2;
  desk.Press(barX, trackY);
  const int32_t stepped = box->scroll;
  EXPECT_GT(stepped, 0) << "the press on the track stepped the view";
  desk.MoveTo(barX + 1, trackY);
  desk.MoveTo(barX + 1, trackY + 3);
  EXPECT_EQ(box->scroll, stepped) << "a move while the track is held scrolls nothing";
  desk.Release(barX + 1, trackY + 3);
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
  EXPECT_EQ(box->selectionStart, -1) << "nothing selected on the bar";

  desk.Frame();
  const ScreenRect held = bar->thumb->ScreenRectangle();
  const int32_t thumbX = (held.left + held.right) / 2, thumbY = (held.top + held.bottom) / 2;
  desk.Press(thumbX, thumbY);
  desk.MoveTo(thumbX, thumbY + 12);
  desk.MoveTo(thumbX + 1, thumbY + 24);
  desk.Release(thumbX + 1, thumbY + 24);
  EXPECT_GT(box->scroll, stepped) << "the thumb dragged down scrolled the view";
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);

  desk.Frame();
  const int32_t dragged = box->scroll;
  const ScreenRect at = box->ScreenRectangle();
  const ScreenRect& text = box->TextArea();
  const int32_t textY = at.top + text.top + 4;
  desk.Press(at.left + text.left + 2, textY);
  desk.MoveTo(at.left + (text.left + text.right) / 2, textY + 20);
  desk.MoveTo(barX, textY + 20);
  desk.MoveTo(barX + 1, textY + 21);
  desk.Release(barX + 1, textY + 21);
  EXPECT_EQ(box->scroll, dragged) << "a drag from the text onto the bar leaves the view";
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
  if (box->flags & kHtmlReadOnly) {
    EXPECT_EQ(box->selectionStart, -1);
  } else {
    EXPECT_GE(box->selectionStart, 0);
    EXPECT_GT(box->selectionEnd, box->selectionStart) << "the drag selected the text it passed over";
  }
}

}  // namespace gumptest
