/*
 * Assembles the window from its parts and passes messages between them. The scroll bar and the
 * text box do not call each other here: each reports to the window, which forwards to the other.
 * SetRect is the single layout routine, used both when the window is built and when a resize ends
 * in SetSize.
 */
#include "gumps/TextWindowGump.h"

#include <algorithm>

#include "app/KOCfg.h"
#include "data/HueManager.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/ResizeGump.h"
#include "render/GumpArt.h"

namespace {

constexpr int kHueRampEntry = 30;

// The handle's command: the free resize, from the window's size at the
// pointer, ending in the window's SetSize.
void ResizeFreeGump(CGump* window) {
  if (!window) return;
  int32_t sx = 0, sy = 0;
  window->GumpToScreenCoords(&sx, &sy);
  // The grab point is set to the lower right corner, so the outline starts there with the window's
  // present size. The resize can then go from 100 x 60 up to the full screen.
  window->grabX = window->width;
  window->grabY = window->height;
  auto* band = new ResizeGump(sx, sy, window->width, window->height, TextWindowGump::kMinWidth,
                              TextWindowGump::kMinHeight, CGumpManager::ScreenWidth(), CGumpManager::ScreenHeight(),
                              window, 0);
  CGumpManager::AddGump(band, nullptr);
}

}  // namespace

TextWindowGump::TextWindowGump(int32_t x0, int32_t y0, bool wrap, int32_t maximumLines) {
  className = "TextWindowGump";
  x = x0;
  y = y0;
  textBox = new ChatTextBox(this, wrap, false, maximumLines, 0, 0);
  scrollBar = new ChatScrollBar(this);
  topBorder = new ChatBorder(this);
  bottomBorder = new ChatBorder(this);
  leftBorder = new ChatBorder(this);
  rightBorder = new ChatBorder(this);
}

TextWindowGump::TextWindowGump(int32_t x0, int32_t y0, int32_t w, int32_t h, const std::u16string& title)
    : TextWindowGump(x0, y0, false, kMaxLines) {
  resizeHandle = new CButtonGump(0, 0, this, CButtonGump::kPush, 0, ResizeFreeGump, kHandleArt, kHandleArt, 0);
  CGumpManager::AddGump(resizeHandle, this);
  // The handle must exist by now to be placed by SetRect, and the text box gets its size before
  // the title goes in.
  SetRect(w, h);
  AddLine(title);
  textBox->SetScrollPos(0);
  CGumpManager::AddGump(this, nullptr);
}

void TextWindowGump::SetRect(int32_t w, int32_t h) {
  width = rowLength = w;
  height = h;
  const int32_t h2700 = GumpArtHeight(kHorizontalBorderArt), v = GumpArtWidth(kVerticalBorderArt);
  const int32_t s = GumpArtWidth(ChatScrollBar::kWidthArt);
  topBorder->SetRect(false, kHorizontalBorderArt, 0, 0, w);
  bottomBorder->SetRect(false, kHorizontalBorderArt, 0, h - h2700, w);
  leftBorder->SetRect(true, kVerticalBorderArt, 0, h2700, h - 2 * h2700);
  rightBorder->SetRect(true, kVerticalBorderArt, w - v, h2700, h - 2 * h2700);
  scrollBar->SetRect(v, h2700, h - 2 * h2700);
  // The box fills what the borders and the bar leave. With w 200, side borders 4 and a bar 14
  // wide, it starts at 18 and is 200 - 8 - 14 = 178 wide, ending at 196 where the right border
  // begins.
  textBox->SetRect(v + s, h2700, w - 2 * v - s, h - 2 * h2700);
  // Windows made through the protected constructor have no handle, and their layout ends here.
  if (!resizeHandle) return;
  resizeHandle->x = w - resizeHandle->width - v;
  resizeHandle->y = h - resizeHandle->height - h2700;
}

void TextWindowGump::AddLine(const std::u16string& text) {
  const uint16_t* ramp = HueManager::GetHueColours(uint32_t(g_Config.partyMessageColor));
  // Without a ramp for the setting's hue, the setting's number itself serves as the colour, cut to
  // 16 bits.
  const uint16_t colour = ramp ? ramp[kHueRampEntry] : uint16_t(g_Config.partyMessageColor);
  textBox->AddLine(text, colour, 0, -1, -1);
}

bool TextWindowGump::HitTest(int32_t px, int32_t py) {
  for (CGump* c = firstChild; c; c = c->next) {
    // Each part expects coordinates relative to its own corner, hence the subtraction.
    if (c->HitTest(px - c->x, py - c->y)) return true;
  }
  return false;
}

void TextWindowGump::OnLButtonDown(int32_t px, int32_t py) {
  dragging = 1;
  // The resize command stores the window's size in these same fields, so each press must set them
  // anew before a drag uses them.
  grabX = px;
  grabY = py;
}

void TextWindowGump::OnLButtonUp(int32_t, int32_t) {
  dragging = 0;
  MouseManager::SetCapture(nullptr);
}

// A right click anywhere on the window closes it.
void TextWindowGump::OnRButtonUp(int32_t, int32_t) { delete this; }

void TextWindowGump::OnMouseMove(int32_t px, int32_t py) {
  if (dragging) Move(px - grabX, py - grabY, true, nullptr, true);
}

void TextWindowGump::SetSize(int32_t w, int32_t h, int32_t) { SetRect(w, h); }

void TextWindowGump::OnScrollChanged(int32_t position, int32_t maximum, int32_t) {
  scrollBar->SetThumbPosition(position, maximum);
}
void TextWindowGump::OnScrollThumb(int32_t position, int32_t range, ChatScrollBar*) {
  textBox->OnThumbMoved(position, range);
}
void TextWindowGump::OnScrollStep(int32_t direction, ChatScrollBar*) { textBox->ScrollLine(direction != 0); }
