/*
 * Provides a scroll bar and a frame for resizing windows with the mouse. The bar passes its
 * buttons' steps and its thumb's movement to a parent that is an OptionsScrollOwner, and needs
 * SetRect to get its real size and track. The frame takes the mouse capture when built, redraws
 * four edge lines as the pointer moves, and on release hands the final size to its target and
 * deletes itself. ResizeTall starts such a frame with the width held fixed.
 */
#include "gumps/ResizeGump.h"

#include <algorithm>

#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/SimpleGumps.h"
#include "render/GraphicManager.h"

namespace {

// The arrows' command: the value goes to the bar as a step.
void SendCommandToBar(CGump* bar) {
  if (bar) bar->OnCommand(bar->commandId);
}

// Rounds up: 7 becomes 8, 8 stays.
int32_t MakeEven(int32_t n) { return n + (n & 1); }

}  // namespace

OptScrollBar::OptScrollBar(CGump* owner) {
  upButton = new CButtonGump(0, 0, this, CButtonGump::kRepeat, 0, SendCommandToBar, kUpArt, kUpDownArt, 0);
  // The two values tell the directions apart: 0 for the upper button, 1 for the lower.
  upButton->commandValue = 0;
  upButton->sendsCommand = 1;
  downButton = new CButtonGump(0, 0, this, CButtonGump::kRepeat, 0, SendCommandToBar, kDownArt, kDownDownArt, 0);
  downButton->commandValue = 1;
  downButton->sendsCommand = 1;
  thumb = new CThumbGump(0, 0, true, GumpArtHeight(kThumbArt), 0, kThumbArt);
  CGumpManager::AddGump(upButton, this);
  CGumpManager::AddGump(downButton, this);
  CGumpManager::AddGump(thumb, this);
  CGumpManager::AddGump(this, owner);
  width = height = rowLength = 1;
  AllocateFrames(1);
  MakeFrameBitmap(0, 1, 1);
}

void OptScrollBar::SetRect(int32_t x0, int32_t y0, int32_t h) {
  x = x0;
  y = y0;
  int32_t w = 0, topHeight = 0, middleHeight = 0, bottomHeight = 0, unused = 0;
  GetGumpArtSize(kTrackTop, &w, &topHeight);
  GetGumpArtSize(kTrackMiddle, &unused, &middleHeight);
  GetGumpArtSize(kTrackBottom, &unused, &bottomHeight);
  // The top piece alone sets the width; the widths of the other two are not used.
  width = rowLength = w;
  height = h;
  Image16& track = MakeFrameBitmap(0, w, h);
  DrawGumpArt(SpanCopy, kTrackTop, 0, 0, track.data(), w, h);
  // The middle piece tiles down to the bottom piece; the last tile is cut
  // where the bottom piece starts.
  const ScreenRect middle{0, 0, w, h - bottomHeight};
  // With a height of 200, end pieces of 20 and a middle of 50, tiles start at 20, 70, 120 and 170,
  // the last cut at 180. The test on middleHeight prevents an endless loop when the art has no
  // height.
  for (int32_t ty = topHeight; middleHeight > 0 && ty < h - bottomHeight; ty += middleHeight)
    DrawGumpArtClipped(SpanCopy, kTrackMiddle, middle, 0, ty, track.data(), w, h);
  DrawGumpArt(SpanCopy, kTrackBottom, 0, h - bottomHeight, track.data(), w, h);
  downButton->y = h - downButton->height;
  // The thumb is built anew because its limits are given to its constructor. It starts again just
  // below the upper button, and pointers to the old thumb are no longer valid.
  delete thumb;
  thumb = new CThumbGump(0, upButton->height, true, h - downButton->height, 0, kThumbArt);
  CGumpManager::AddGump(thumb, this);
}

void OptScrollBar::OnLButtonDown(int32_t px, int32_t py) {
  // Above the thumb the track steps up, below it down, until the release.
  pressedChild = py < thumb->y ? upButton : downButton;
  // The button gets the point relative to its own corner, which for a press on the track lies
  // outside it: y 100 with the button at 180 arrives as -80.
  pressedChild->OnLButtonDown(px - pressedChild->x, py - pressedChild->y);
  pressed = 1;
}

void OptScrollBar::OnLButtonUp(int32_t px, int32_t py) {
  pressed = 0;
  MouseManager::SetCapture(nullptr);
  if (pressedChild) pressedChild->OnLButtonUp(px - pressedChild->x, py - pressedChild->y);
}

void OptScrollBar::CheckClick() {
  // The bar received the press, so it must pass the click timer on for the button to repeat while
  // held.
  if (pressed && pressedChild) pressedChild->CheckClick();
}

void OptScrollBar::OnThumbMove(int32_t position, int32_t range, CGump*) {
  // A parent that does not implement OptionsScrollOwner is passed over silently.
  if (auto* owner = dynamic_cast<OptionsScrollOwner*>(parent)) owner->OnScroll(position, range, this);
}

void OptScrollBar::OnCommand(int32_t value) {
  if (auto* owner = dynamic_cast<OptionsScrollOwner*>(parent)) owner->ScrollStep(value, this);
}

ResizeGump::ResizeGump(int32_t x0, int32_t y0, int32_t startWidth, int32_t startHeight, int32_t minW, int32_t minH,
                       int32_t maxW, int32_t maxH, CGump* resized, int32_t flag)
    : target(resized), sizeFlag(flag) {
  className = "resize gump";
  x = x0;
  y = y0;
  altSize = 0;
  gumpArtId = 0;
  // The frame covers the largest size from the start, so the outline can grow without new
  // pictures.
  width = MakeEven(maxW);
  height = maxH;
  minWidth = MakeEven(minW);
  minHeight = minH;
  maxWidth = MakeEven(maxW);
  maxHeight = maxH;
  // Clamped first, then made even: a start of 301 between 200 and 400 gives 302.
  outlineWidth = MakeEven(std::min(std::max(startWidth, minWidth), maxWidth));
  outlineHeight = std::min(std::max(startHeight, minHeight), maxHeight);
  const uint16_t white = MakePixel16(255, 255, 255);
  // Each edge picture has the greatest length it can need; later only the painted part changes.
  // The art number field holds which side the edge is.
  edges[0] = new CDumbGump(0, 0, 0, maxWidth, 2, kTop, nullptr, -1);
  edges[1] = new CDumbGump(outlineWidth - 2, 0, 0, 2, maxHeight, kRight, nullptr, -1);
  edges[2] = new CDumbGump(0, outlineHeight - 2, 0, maxWidth, 2, kBottom, nullptr, -1);
  edges[3] = new CDumbGump(0, 0, 0, 2, maxHeight, kLeft, nullptr, -1);
  for (CDumbGump* edge : edges) {
    CGumpManager::AddGump(edge, this);
    const bool horizontal = edge->staticArtId == kTop || edge->staticArtId == kBottom;
    if (horizontal)
      FillImageRect16(0, 0, outlineWidth - 1, 1, white, *edge->FrameBitmap(0));
    else
      FillImageRect16(0, 0, 1, outlineHeight - 1, white, *edge->FrameBitmap(0));
  }
  // The target's grabX and grabY replace the starting size, so they must hold the wanted size
  // before the frame is created.
  if (target) SetOutline(target->grabX, target->grabY);
  MouseManager::SetCapture(this);
}

void ResizeGump::SetOutline(int32_t w, int32_t h) {
  previousWidth = outlineWidth;
  previousHeight = outlineHeight;
  // Rounding up cannot pass maxWidth, because that is even itself.
  outlineWidth = MakeEven(std::min(std::max(w, minWidth), maxWidth));
  outlineHeight = std::min(std::max(h, minHeight), maxHeight);
  const uint16_t white = MakePixel16(255, 255, 255);
  for (CDumbGump* edge : edges) {
    Image16& line = *edge->FrameBitmap(0);
    // Wipes the whole line first, or a shrinking outline would leave the end of the longer one
    // behind.
    std::fill(line.pixels.begin(), line.pixels.end(), uint16_t(0));
    // Only the right and bottom edges move; the top and left ones stay at the corner and just
    // change length.
    switch (edge->staticArtId) {
      case kRight:
        edge->x = outlineWidth - 2;
        FillImageRect16(0, 0, 1, outlineHeight - 1, white, line);
        break;
      case kBottom:
        edge->y = outlineHeight - 2;
        FillImageRect16(0, 0, outlineWidth - 1, 1, white, line);
        break;
      case kTop:
        FillImageRect16(0, 0, outlineWidth - 1, 1, white, line);
        break;
      default:
        FillImageRect16(0, 0, 1, outlineHeight - 1, white, line);
    }
  }
}

void ResizeGump::PreDraw(const ScreenRect& dirty) {
  for (CGump* edge : edges) edge->PreDraw(dirty);
}

// The point is relative to the frame's corner, which makes it the wanted size: a pointer at 250,
// 300 asks for 250 by 300 before clamping.
void ResizeGump::OnMouseMove(int32_t px, int32_t py) { SetOutline(px, py); }

void ResizeGump::OnLButtonUp(int32_t, int32_t) {
  MouseManager::SetCapture(nullptr);
  if (target) target->SetSize(outlineWidth, outlineHeight, sizeFlag);
  // Must stay last, as no member exists afterwards; the frame therefore has to be created with
  // new.
  delete this;
}

namespace {
constexpr int32_t kTallBottomMargin = 20;
constexpr int32_t kTallMinHeight = 220, kBoardMessageMinHeight = 260;
}  // namespace

void ResizeTall(CGump* window, int32_t minHeight) {
  if (!IsLiveGump(window)) return;
  int32_t sx = 0, sy = 0;
  window->GumpToScreenCoords(&sx, &sy);
  // Seeds the size that the ResizeGump constructor reads back for its first outline.
  window->grabX = window->width;
  window->grabY = window->height;
  // On a screen 600 high, a window at 100 may grow to 480. At 400 only 180 would remain, so the
  // minimum applies instead and keeps the upper limit from falling below the lower.
  const int32_t tallest = std::max(CGumpManager::ScreenHeight() - sy - kTallBottomMargin, minHeight);
  // The current width serves as start, minimum and maximum, which leaves only the height to the
  // pointer. Without a parent, the frame's position is in screen coordinates.
  CGumpManager::AddGump(new ResizeGump(sx, sy, window->width, window->height, window->width, minHeight, window->width,
                                       tallest, window, 0),
                        nullptr);
}

void ResizeTallGump(CGump* window) { ResizeTall(window, kTallMinHeight); }
void ResizeTextGump(CGump* window) { ResizeTall(window, kTallMinHeight); }
// Where 230 pixels remain, this window may still reach 260, while the two above stop at 230.
void ResizeBBMessage(CGump* window) { ResizeTall(window, kBoardMessageMinHeight); }
