/*
 * Shows a choice list on a panel of its own, using the row handling of CChoiceListGump. Hovering
 * lights every row and leaving brings back their own hues, with a redraw at each change. Choosing
 * a row fills the target, if there is one, and then notifies the owner.
 */
#include "login/PanelChoiceGump.h"

#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"

CPanelChoiceGump::CPanelChoiceGump(int32_t x0, int32_t y0, int32_t w, int32_t h, CGump* owner0, CGump* target0,
                                   int32_t art, int32_t wide)
    : CChoiceListGump(owner0, target0, wide), frameArt(art) {
  className = "CPanelChoiceGump";
  x = x0;
  y = y0;
  width = w;
  height = h;
  rowLength = w;
  rowFont = kRowFont;
  // The rectangle ends at the panel's position plus its size, so every
  // point of the panel lies inside it.
  listLeft = 0, listTop = 0, listRight = x0 + w, listBottom = y0 + h;
  AllocateFrames(1);
  MakeFrameBitmap(0, w, h);
  Redraw();
}

CPanelChoiceGump::~CPanelChoiceGump() {
  // A deleted panel must not stay behind as the modal window; another window's modal state is left
  // untouched.
  if (CGumpManager::modal == this) CGumpManager::modal = nullptr;
}

void CPanelChoiceGump::Redraw() {
  Image16* image = FrameBitmap(0);
  if (!image) return;
  // The frame is not cleared: the rows are drawn over what is there.
  DrawCaption(*image);
  const int32_t rowHeight = RowHeight();
  for (int32_t row = firstVisible, top = listTop; row < count && top < listBottom; ++row, top += rowHeight) {
    DrawMarks(*image, row, top);
    const uint16_t own = hues[size_t(row)];
    // Lit rows ignore their own hue; otherwise a hue of 0 counts as none and the default is used.
    const uint16_t hue = (row == highlighted || panelHover) ? kLitHue : own ? own : kDefaultHue;
    DrawRowText(*image, row, top, hue);
  }
}

void CPanelChoiceGump::Draw(const ScreenRect& dirty) {
  if (visible) CGump::Draw(dirty);
}

bool CPanelChoiceGump::HitTest(int32_t px, int32_t py) { return InsideOwnRectangle(px, py); }

void CPanelChoiceGump::OnLButtonDown(int32_t px, int32_t py) {
  // The press may delete the panel, so the live reference is tested before any member is read
  // again.
  const LiveRef<CGump> self = this;
  Press(px, py);
  if (self && owner) owner->OnChildKey(this);
}

void CPanelChoiceGump::OnRButtonUp(int32_t, int32_t) {
  MouseManager::SetCapture(nullptr);
  // The panel is only marked as closed here, not deleted inside its own handler.
  closedByUser = 1;
}

void CPanelChoiceGump::OnMouseOver(int32_t px, int32_t py) {
  // Redraws only on entry, not at every hover call.
  if (!panelHover) {
    panelHover = 1;
    Redraw();
  }
  CGump::OnMouseOver(px, py);
  SetHighlight(RowAt(px, py));
}

void CPanelChoiceGump::OnMouseLeave() {
  CGump::OnMouseLeave();
  if (panelHover) {
    panelHover = 0;
    Redraw();
  }
  SetHighlight(-1);
  // A click begun before the pointer left must not count towards one made after it returns.
  click.state = ClickCount::kIdle;
}

void CPanelChoiceGump::OnMouseMove(int32_t px, int32_t py) { CGump::OnMouseOver(px, py); }

void CPanelChoiceGump::ChooseRowAt(int32_t px, int32_t py) {
  const int32_t row = RowAt(px, py);
  // A negative row means the point is on no row, so neither target nor owner hears of it.
  if (row < 0) return;
  const LiveRef<CGump> self = this;
  if (target) FillTarget(row);
  // The owner told of the filled field may have closed the panel.
  if (self && owner) owner->OnChildKey(this);
}
