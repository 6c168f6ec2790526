#include "gumps/ButtonGump.h"

#include "gumps/MouseManager.h"

CButtonGump::CButtonGump(int32_t x0, int32_t y0, int32_t upArt, int32_t downArt, int32_t overArt, GumpCommand cmd)
    : command(cmd) {
  className = "button gump";
  x = x0;
  y = y0;
  arts[kUp] = upArt;
  arts[kDown] = downArt;
  arts[kOver] = overArt;
  gumpArtId = upArt;
  GetGumpArtSize(upArt, &width, &height);
  rowLength = RowLengthFor(width);
  AllocateFrames(3);
  for (int32_t f = 0; f < 3; ++f) {
    Image16& bitmap = MakeFrameBitmap(f, rowLength, height);
    DrawGumpArt(SpanCopy, arts[f], 0, 0, bitmap.data(), bitmap.width, bitmap.height);
  }
}

void CButtonGump::OnLButtonDown(int32_t, int32_t) {
  pressed = true;
  userWord = 0;
  currentFrame = kDown;
  MouseManager::SetCapture(this);
}

void CButtonGump::OnLButtonUp(int32_t px, int32_t py) {
  const bool fire = pressed && HitTest(px, py);
  pressed = false;
  userWord = 0;
  currentFrame = kUp;
  MouseManager::SetCapture(nullptr);
  // The command may delete the owner and with it this button: nothing of
  // the button is touched after it.
  if (fire && command) command(parent);
}

void CButtonGump::OnMouseOver(int32_t px, int32_t py) {
  CGump::OnMouseOver(px, py);
  if (!pressed) currentFrame = (px == -1 && py == -1) ? kUp : kOver;
}

void CButtonGump::OnMouseLeave() {
  CGump::OnMouseLeave();
  if (!pressed) currentFrame = kUp;
}
