/*
 * Builds a clickable box with a text label, painting the label once and later repainting just the
 * box columns. The constructor sizes the bitmap, draws the label, stores the state and then calls
 * Redraw, which picks the art from state, hover and disabled fields. The mouse handlers change
 * those fields and call Redraw when the picture has to follow. Code that writes these fields
 * directly has to call Redraw itself.
 */
#include "gumps/ToggleControl.h"

#include <algorithm>

#include "app/MainWindow.h"
#include "data/FontManager.h"
#include "gumps/MouseManager.h"
#include "render/Spans.h"

CToggleControlGump::CToggleControlGump(int32_t x0, int32_t y0, int32_t, int32_t offArt, int32_t on, int32_t font,
                                       int32_t hue, const char* label, uint8_t initialState, int32_t disabledOff,
                                       int32_t disabledOn)
    : onArt(on), disabledOffArt(disabledOff), disabledOnArt(disabledOn) {
  className = "ToggleControl gump";
  x = x0;
  y = y0;
  gumpArtId = offArt;
  int32_t boxWidth = 0, boxHeight = 0;
  GetGumpArtSize(offArt, &boxWidth, &boxHeight);
  int32_t labelWidth = 0, labelHeight = 0, labelBaseline = 0;
  const char* text = label ? label : "";
  FontManager::CalcInfo(font, text, &labelWidth, &labelHeight, &labelBaseline);
  width = boxWidth + labelWidth + 4;
  // The width is kept even: a box of 20 and a label of 31 give 55, which becomes 56.
  if (width & 1) ++width;
  height = boxHeight;
  rowLength = width;
  AllocateFrames(1);
  Image16& bitmap = MakeFrameBitmap(0, width, height);
  // A label taller than the box is cut at the bitmap's bottom edge.
  const ScreenRect clip{0, 0, width, height};
  FontManager::Drawstring(boxWidth + 4, (boxHeight - labelHeight) / 2 + labelBaseline + 2, font, hue, text,
                          bitmap.data(), width, clip);
  state = initialState;
  Redraw();
}

void CToggleControlGump::Redraw() {
  Image16* bitmap = FrameBitmap(0);
  if (!bitmap) return;
  int32_t boxWidth = 0, boxHeight = 0;
  GetGumpArtSize(gumpArtId, &boxWidth, &boxHeight);
  // Rounding up clears at most one extra column, which falls in the 4-pixel gap before the label.
  boxWidth += boxWidth & 1;
  for (int32_t row = 0; row < std::min(boxHeight, bitmap->height); ++row)
    std::fill_n(bitmap->pixels.begin() + ptrdiff_t(row) * bitmap->width, std::min(boxWidth, bitmap->width),
                uint16_t(0));
  int32_t art;
  // Hover art takes precedence over disabled art, and a zero hoverOffArt turns hover pictures off.
  if (hoverOffArt && hovered)
    art = state ? hoverOnArt : hoverOffArt;
  else if (disabledFlag)
    art = state ? disabledOnArt : disabledOffArt;
  else
    art = state ? onArt : gumpArtId;
  DrawGumpArt(SpanCopyTransparent, art, 0, 0, bitmap->data(), bitmap->width, bitmap->height);
}

void CToggleControlGump::Draw(const ScreenRect& dirty) { DrawOwnBitmap(dirty); }

bool CToggleControlGump::HitTest(int32_t px, int32_t py) { return InsideOwnRectangle(px, py); }

void CToggleControlGump::OnLButtonDown(int32_t px, int32_t py) {
  if (parent) parent->BringToFront(false);
  pressed = 1;
  grabX = px;
  grabY = py;
}

void CToggleControlGump::OnLButtonUp(int32_t, int32_t) {
  pressed = 0;
  MouseManager::SetCapture(nullptr);
  if (disabledFlag) return;
  // Expects 0 or 1. The flip and Redraw come before OnChildKey, so the owner already reads the new
  // state.
  state = uint8_t(1 - state);
  Redraw();
  if (parent) parent->OnChildKey(this);
}

void CToggleControlGump::OnRButtonUp(int32_t px, int32_t py) {
  MouseManager::SetCapture(nullptr);
  if (parent) parent->OnRButtonUp(px, py);
}

void CToggleControlGump::OnMouseOver(int32_t, int32_t) {
  if (!hovered) {
    hovered = 1;
    if (hoverOffArt) Redraw();
  }
  if (!disabledFlag) SetCursorForKind(0);
}

void CToggleControlGump::OnMouseLeave() {
  if (!hovered) return;
  hovered = 0;
  if (hoverOffArt) Redraw();
}
