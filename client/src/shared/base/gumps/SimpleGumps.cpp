/*
 * Composes small windows into frame bitmaps once and then copies those bitmaps to the screen at
 * each draw. The sign and the message box share the three drag helpers, which keep their state in
 * the window's own GumpDrag. The message box has the most order to keep: its constructor settles
 * the text and the size, Build saves the focus, paints frame 1 and calls Redraw for frame 0, and
 * the destructor undoes the busy state, the global pointers and the focus.
 */
#include "gumps/SimpleGumps.h"

#include <algorithm>
#include <cstring>

#include "app/EntryLinks.h"
#include "app/WideText.h"
#include "data/FontManager.h"
#include "data/UniFont.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "render/SkipDraw.h"

void (*g_LogoutToMainMenu)() = nullptr;

namespace {

// The sizes of the box's text area and its inner panel, small and large.
constexpr int32_t kTextLeft = 44, kTextTop = 44;
constexpr int32_t kLargeTextWidth = 268, kSmallTextWidth = 115;
constexpr int32_t kLargeExtraHeight = 124, kSmallExtraHeight = 33;
// The areas follow from the sizes above: 44 + 268 = 312 and 44 + 124 = 168, for the small box 44 +
// 115 = 159 and 44 + 33 = 77. The panels below add the inset on both sides, 268 + 2 * 15 = 298. A
// change to one number needs the others changed with it.
constexpr ScreenRect kLargeTextArea{44, 44, 312, 168};
constexpr ScreenRect kSmallTextArea{44, 44, 159, 77};
constexpr int32_t kPanelInset = 15;
constexpr int32_t kLargePanelWidth = 298, kLargePanelHeight = 154;
constexpr int32_t kSmallPanelWidth = 145, kSmallPanelHeight = 63;
// The buttons: with a busy request, and the plain "OK".
constexpr int32_t kBusyButton[3] = {1150, 1152, 1151};
// In both tables the third entry is the hover art; the first two go to the button's constructor in
// that order.
constexpr int32_t kOkButton[3] = {1153, 1155, 1154};
constexpr int32_t kWideFont = 0;
constexpr int32_t kWideSpaceWidth = 6;
constexpr uint16_t kWideTextColour = 0x0421;
constexpr int32_t kLargeFont = 2, kSmallFont = 1;
// Where the sign's text goes when its art has no item area.
constexpr ScreenRect kDefaultSignArea{0, 0, 200, 200};

}  // namespace

void DragPress(CGump* g, GumpDrag* d, int32_t x, int32_t y, bool raise) {
  if (raise) g->BringToFront(false);
  d->dragging = true;
  d->anchorX = x;
  d->anchorY = y;
}

// A press at (10, 5) followed by a move to (14, 5) asks for a step of (4, 0). The anchor stays as
// the press left it, and moves without a press do nothing.
void DragMove(CGump* g, GumpDrag* d, int32_t x, int32_t y) {
  if (d->dragging) g->Move(x - d->anchorX, y - d->anchorY, true, nullptr, true);
}

void DragRelease(GumpDrag* d) {
  d->dragging = false;
  MouseManager::SetCapture(nullptr);
}

// ---------------------------------------------------------------------------

CDumbGump::CDumbGump(int32_t x0, int32_t y0, int32_t, int32_t w, int32_t h, int32_t staticArt,
                     const uint16_t* source, int32_t artId)
    : staticArtId(staticArt) {
  className = "dumb gump";
  x = x0;
  y = y0;
  width = w;
  height = h;
  rowLength = w;
  gumpArtId = 0;
  altSize = 0;
  Image16& frame = MakeFrameBitmap(0, w, h);
  // The length comes from the frame, not from the source, so the caller's buffer must hold at
  // least as many pixels as the frame.
  if (source) std::copy(source, source + frame.pixels.size(), frame.pixels.begin());
  if (artId != -1) DrawGumpArt(SpanCopy, artId, 0, 0, frame.data(), frame.width, frame.height);
}

void CDumbGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  int32_t sx = 0, sy = 0;
  GumpToScreenCoords(&sx, &sy);
  // The frame's size decides this test in static art mode too, although its pixels are not drawn
  // then.
  if (!RectsIntersect(ScreenRect{sx, sy, sx + frame->width, sy + frame->height}, dirty)) return;
  if (staticArtMode) {
    if (!CGumpManager::BackPixels()) return;
    // The static art goes through the skip/draw blitters, pointed at the
    // piece of the back buffer being drawn.
    uint16_t* savedBase = DrawTargetBase();
    // The draw target is shared state: base and pitch are put back below, or later drawing through
    // it would land in the back buffer.
    const int32_t savedPitch = DrawTargetPitch();
    SetDrawTarget(CGumpManager::BackPixels() + CGumpManager::BackIndex(0, 0), CGumpManager::ScreenWidth());
    // The dirty rectangle may reach past the screen, so it is cut to the back buffer's bounds
    // before the blitter writes there.
    const ScreenRect clip{std::max(dirty.left, 0), std::max(dirty.top, 0),
                          std::min(dirty.right, CGumpManager::ScreenWidth()),
                          std::min(dirty.bottom, CGumpManager::ScreenHeight())};
    DrawSkipImageClipped(SpanCopy, GetArtImage(staticArtId), clip, sx, sy);
    SetDrawTarget(savedBase, savedPitch);
    return;
  }
  BlitFrame(*frame, frame->width, dirty, translucent ? SpanTranslucent : SpanCopyTransparent);
}

// ---------------------------------------------------------------------------

CSignGump::CSignGump(int32_t x0, int32_t y0, int32_t artId, int32_t, const char* text, CObj* shown) {
  className = "sign gump";
  x = x0;
  y = y0;
  object = shown;
  gumpArtId = artId;
  GetGumpArtSize(artId, &width, &height);
  rowLength = width;
  Image16& frame = MakeFrameBitmap(0, width, height);
  DrawGumpArt(SpanCopyTransparent, artId, 0, 0, frame.data(), frame.width, frame.height);
  // The text area is the item area of a container of the same art; no sign
  // art has one of its own, so the default area serves, within the art.
  ScreenRect area = kDefaultSignArea;
  // An art 150 wide cuts the default area's right edge from 200 to 150, which keeps the text
  // inside the bitmap.
  area.right = std::min(area.right, frame.width);
  area.bottom = std::min(area.bottom, frame.height);
  FontManager::DrawstringBuf(area.left, area.top, kTextFont, kTextHue, text ? text : "", area.right - area.left + 1,
                             frame.data(), frame.width, area, 0, 0, false);
}

void CSignGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  if (Image16* frame = FrameBitmap(0)) BlitFrame(*frame, frame->width, dirty, SpanCopyTransparent);
}

bool CSignGump::HitTest(int32_t px, int32_t py) {
  const Image16* frame = FrameBitmap(0);
  if (!frame || px < 0 || py < 0 || px >= frame->width || py >= frame->height) return false;
  // Pixel value 0 counts as a hole in the art, so a click there misses the sign. The bounds are
  // checked first because the pixel is read directly.
  return frame->at(px, py) != 0;
}

void CSignGump::OnLButtonDown(int32_t px, int32_t py) { DragPress(this, &drag, px, py, true); }
void CSignGump::OnLButtonUp(int32_t, int32_t) { DragRelease(&drag); }
void CSignGump::OnMouseMove(int32_t px, int32_t py) { DragMove(this, &drag, px, py); }

void CSignGump::OnRButtonUp(int32_t, int32_t) {
  MouseManager::SetCapture(nullptr);
  // The object is gone after this, so nothing may follow that uses a member.
  delete this;
}

// ---------------------------------------------------------------------------

CWaitingGump::CWaitingGump(int32_t, int32_t, const char* message, CGump* ownerGump, bool busyRequest,
                           bool isLarge, bool disconnectFlag, bool innerPanel)
    : large(isLarge), disconnect(disconnectFlag) {
  // Texts from the server (a refused login's reason) may be longer than the
  // box holds: the copy keeps to the bound.
  if (message) text.assign(message, strnlen(message, kTextLimit));
  // A text that runs past the small box's three lines (a refused login's
  // reason) would lose its end behind the OK button: it takes the large box.
  if (!large && !text.empty()) {
    int32_t maxWidth = 0, totalHeight = 0, baseline = 0;
    FontManager::CalcInfoWrap(kSmallFont, text.c_str(), kSmallTextWidth, &maxWidth, &totalHeight, &baseline, 0);
    // The small area is 33 rows high, so a text measuring 34 switches to the large box. The switch
    // goes one way only, and the wide-text constructor does not measure: its box keeps the size
    // asked for.
    large = totalHeight > kSmallTextArea.bottom - kSmallTextArea.top;
  }
  // Build reads `large` for the size, the panel and the busy state, so it must run after the
  // choice above.
  Build(ownerGump, busyRequest, innerPanel);
}

CWaitingGump::CWaitingGump(int32_t, int32_t, const char16_t* message, CGump* ownerGump, bool busyRequest,
                           bool isLarge, bool disconnectFlag, bool innerPanel)
    : large(isLarge), disconnect(disconnectFlag), wide(true) {
  if (message) {
    // The count is tested before the character, so at most 255 units are read even when no
    // terminator comes.
    size_t n = 0;
    while (n < kWideTextLimit && message[n]) ++n;
    wideText.assign(message, n);
  }
  Build(ownerGump, busyRequest, innerPanel);
}

void CWaitingGump::Build(CGump* ownerGump, bool busyRequest, bool innerPanel) {
  className = "waiting gump";
  altSize = 0;
  gumpArtId = kFrameArt;
  int32_t cw = 0, ch = 0;
  GetGumpArtSize(kFrameArt, &cw, &ch);
  owner = ownerGump;
  // Taken before the box claims the focus; the other way round the destructor would hand the focus
  // back to the box itself.
  previousFocus = CGumpManager::focus;
  CGumpManager::SetFocus(this);
  // The corner art counts twice: with corners 44 wide, a large box is 88 + 268 = 356 wide.
  width = 2 * cw + (large ? kLargeTextWidth : kSmallTextWidth);
  height = 2 * ch + (large ? kLargeExtraHeight : kSmallExtraHeight);
  rowLength = width;
  if (Application().InGame()) {
    x = GetGameWindowHalfWidth() - width / 2;
    y = GetGameWindowHalfHeight() - height / 2;
  } else {
    // Outside the game the centre is that of a 640 x 480 screen: a box 356 wide starts at 320 -
    // 178 = 142.
    x = 320 - width / 2;
    y = 240 - height / 2;
  }
  AllocateFrames(2);
  MakeFrameBitmap(0, width, height);
  // Frame 1 keeps the box without text. The border and the panel must be finished in it before
  // Redraw copies it to frame 0.
  Image16& background = MakeFrameBitmap(1, width, height);
  DrawResizePic(kFrameArt, background);
  if (innerPanel)
    DrawResizePicInRect(cw - kPanelInset, ch - kPanelInset, large ? kLargePanelWidth : kSmallPanelWidth,
                        large ? kLargePanelHeight : kSmallPanelHeight, kPanelArt, background);
  Redraw();

  const int32_t* arts = busyRequest ? kBusyButton : kOkButton;
  int32_t bw = 0, bh = 0;
  // The busy button's size places both kinds of button. Its top is two button heights above the
  // box's end, so a button 20 high leaves 20 rows free below it.
  GetGumpArtSize(kBusyButton[0], &bw, &bh);
  auto* button = new CButtonGump((width - bw) / 2, height - 2 * bh, this, CButtonGump::kPush, 0, OnCancel, arts[0],
                                 arts[1], 0);
  button->hoverArt = arts[2];
  CGumpManager::AddGump(button, this);
  // `large` is the final size here, so a small box enlarged for its text also becomes busy when
  // asked to. The `busy` member records that BeginBusy was called, so that the destructor calls
  // EndBusy only in that case.
  if (large && busyRequest) {
    busy = true;
    MouseManager::BeginBusy();
    MouseManager::SetCursorType(MouseManager::kCursorNormal);
  }
}

CWaitingGump::~CWaitingGump() {
  if (busy) {
    MouseManager::EndBusy();
    MouseManager::SetCursorType(MouseManager::kCursorNormal);
  }
  // These globals would otherwise keep pointing at a destroyed box. They are cleared only when
  // they name this one, as another box may have taken the place.
  if (CGumpManager::modal == this) CGumpManager::modal = nullptr;
  if (CGumpManager::loginWaitingGump == this) CGumpManager::loginWaitingGump = nullptr;
  if (previousFocus)
    CGumpManager::SetFocus(previousFocus.get());
  else
    CGumpManager::ReleaseFocus();
  frames.clear();
}

void CWaitingGump::Redraw() {
  Image16* frame = FrameBitmap(0);
  Image16* background = FrameBitmap(1);
  if (!frame || !background) return;
  ++composeCount;
  // Copying the whole background also wipes the previous text, so a changed message does not draw
  // over the old one.
  frame->pixels = background->pixels;
  // The text area is fixed while the box's size follows its corner art:
  // drawing keeps to the bitmap whatever the art.
  ScreenRect area = large ? kLargeTextArea : kSmallTextArea;
  area.right = std::min(area.right, frame->width);
  area.bottom = std::min(area.bottom, frame->height);
  const int32_t wrap = large ? kLargeTextWidth : kSmallTextWidth;
  if (wide) {
    // Font, space width and shading are global settings of the wide-text drawing; they are
    // restored below so that other texts keep their look.
    const int32_t savedFont = UnicodeGetFont();
    const int savedSpace = UnicodeGetSpaceWidth();
    const bool savedShaded = UnicodeGetShadedText();
    UnicodeSetFont(kWideFont);
    UnicodeSetSpaceWidth(kWideSpaceWidth);
    UnicodeSetShadedText(false);
    UnicodeDrawStringWrap(frame->data(), wrap, frame->width, wideText.c_str(), kTextLeft, kTextTop, kWideTextColour,
                          area, false);
    UnicodeSetFont(savedFont);
    UnicodeSetSpaceWidth(savedSpace);
    UnicodeSetShadedText(savedShaded);
    return;
  }
  const int32_t font = large ? kLargeFont : kSmallFont;
  if (large) {
    int32_t maxWidth = 0, totalHeight = 0, baseline = 0;
    FontManager::CalcInfoWrap(font, text.c_str(), wrap, &maxWidth, &totalHeight, &baseline, 0);
  }
  FontManager::DrawstringBuf(kTextLeft, kTextTop, font, kTextHue, text.c_str(), wrap, frame->data(), frame->width,
                             area, 0, 0, false);
}

void CWaitingGump::OnCancel(CGump* g) {
  if (!ValidateGump(g, "CWaitingGump::OnCancel", "pGump", "returning.")) return;
  auto* box = static_cast<CWaitingGump*>(g);
  // The owner is shown and the login pointer cleared before the branch, so both ways out leave
  // them settled. With the disconnect flag and a hook set, the hook runs in place of the delete;
  // otherwise the box no longer exists on return and the caller must not touch it.
  if (box->owner) box->owner->visible = 1;
  if (CGumpManager::loginWaitingGump == box) CGumpManager::loginWaitingGump = nullptr;
  if (box->disconnect && g_LogoutToMainMenu)
    g_LogoutToMainMenu();
  else
    delete box;
}

void CWaitingGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  if (Image16* frame = FrameBitmap(0)) BlitFrame(*frame, frame->width, dirty, SpanCopyTransparent);
  for (CGump* c = lastChild; c;) {
    // The neighbour is read before the child draws, so the walk survives a child that unlinks
    // itself. Going from last to first puts the first child on top.
    CGump* before = c->prev;
    c->Draw(dirty);
    c = before;
  }
}

bool CWaitingGump::HitTest(int32_t px, int32_t py) {
  // A large box takes the whole screen for the mouse.
  if (large) return true;
  const Image16* frame = FrameBitmap(0);
  if (!frame || px < 0 || py < 0 || px >= frame->width || py >= frame->height) return false;
  return frame->at(px, py) != 0;
}

void CWaitingGump::OnLButtonDown(int32_t px, int32_t py) {
  // A large box stays centred: no drag starts, so the later moves find `dragging` false.
  if (large) return;
  // A modal box can be dragged but is not raised.
  DragPress(this, &drag, px, py, CGumpManager::modal != this);
}

void CWaitingGump::OnLButtonUp(int32_t, int32_t) { DragRelease(&drag); }
void CWaitingGump::OnMouseMove(int32_t px, int32_t py) { DragMove(this, &drag, px, py); }

void CWaitingGump::OnKey(uint32_t key) {
  if (key == 13) OnCancel(this);
}
