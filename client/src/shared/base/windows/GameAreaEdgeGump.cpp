/*
 * Builds the four border strips around the game area and lets a left drag on them shift the whole
 * area inside the window. CreateAll fills `strips`, indexed by side, and RelayoutAll resizes and
 * repaints those that exist. A drag does not move a strip directly: it changes the view offsets in
 * `g_Screen`, to which the strips' positions are relative, and asks for a full redraw.
 */
#include "windows/GameAreaEdgeGump.h"

#include <algorithm>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/Presentation.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "render/DrawManager.h"

LiveRef<GameAreaEdgeGump> GameAreaEdgeGump::strips[4] = {};

GameAreaEdgeGump::GameAreaEdgeGump(int32_t which) {
  KOReport::print("GameAreaEdgeGump::GameAreaEdgeGump(int which): begin.\n");
  className = "GameAreaEdgeGump";
  gumpArtId = -1;
  Layout(which);
  CGumpManager::AddGump(this, nullptr);
}

GameAreaEdgeGump::~GameAreaEdgeGump() {
  // The raw pointer is compared so that the slot of a dying strip is cleared, which lets CreateAll
  // make that side again.
  for (LiveRef<GameAreaEdgeGump>& s : strips)
    if (s.raw() == this) s = nullptr;
}

void GameAreaEdgeGump::Layout(int32_t which) {
  const int32_t W = GetGameWindowWidth(), H = GetGameWindowHeight();
  int32_t wh = 0, hh = 0, wv = 0, hv = 0;
  GetGumpArtSize(kHorizontalArt, &wh, &hh);
  GetGumpArtSize(kVerticalArt, &wv, &hv);
  const bool horizontal = which == kTop || which == kBottom;
  switch (which) {
    // The top and bottom strips extend by the vertical art's width on both sides and so cover the
    // corners; the left and right ones span just the area's height.
    case kTop: x = -wv, y = -hh, width = W + 2 * wv, height = hh; break;
    case kBottom: x = -wv, y = H, width = W + 2 * wv, height = hh; break;
    case kLeft: x = -wv, y = 0, width = wv, height = H; break;
    default: x = W, y = 0, width = wv, height = H; break;
  }
  width = std::max(width, 0);
  height = std::max(height, 0);
  rowLength = RowLengthFor(width);
  AllocateFrames(1);
  Image16& frame = MakeFrameBitmap(0, rowLength, height);
  // Pieces are laid from the strip's start; the last one is clipped.
  const int32_t art = horizontal ? kHorizontalArt : kVerticalArt;
  const int32_t step = horizontal ? wh : hv;
  const int32_t length = horizontal ? width : height;
  const ScreenRect clip{0, 0, width, height};
  // A step of 0, from art without a size, would loop forever, so nothing is painted then.
  for (int32_t at = 0; step > 0 && at < length; at += step)
    DrawGumpArtClipped(SpanCopyTransparent, art, clip, horizontal ? at : 0, horizontal ? 0 : at, frame.data(),
                       frame.width, frame.height);
}

void GameAreaEdgeGump::RelayoutAll() {
  for (int32_t i = 0; i < 4; ++i)
    if (strips[i]) strips[i]->Layout(i);
}

void GameAreaEdgeGump::CreateAll() {
  if (!g_Config.allowWindowResize) return;
  for (int32_t i = 0; i < 4; ++i)
    if (!strips[i]) strips[i] = new GameAreaEdgeGump(i);
}

void GameAreaEdgeGump::OnLButtonDown(int32_t px, int32_t py) {
  // Stored so that grabX plus the view offset equals the pressed px. With an offset of 100 and a
  // press at 30, grabX is -70.
  grabX = px - g_Screen.viewOffsetX;
  grabY = py - g_Screen.viewOffsetY;
  dragging = 1;
}

void GameAreaEdgeGump::OnLButtonUp(int32_t, int32_t) {
  dragging = 0;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void GameAreaEdgeGump::OnRButtonDown(int32_t px, int32_t py) {
  grabX = px - g_Screen.viewOffsetX;
  grabY = py - g_Screen.viewOffsetY;
  // A right press also ends a left drag in progress.
  dragging = 0;
}

void GameAreaEdgeGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void GameAreaEdgeGump::OnMouseMove(int32_t px, int32_t py) {
  if (!dragging) return;
  int32_t& ax = g_Screen.viewOffsetX;
  int32_t& ay = g_Screen.viewOffsetY;
  const int32_t W = GetGameWindowWidth(), H = GetGameWindowHeight();
  const int32_t SW = g_Screen.gameAreaWidth, SH = g_Screen.gameAreaHeight;
  // This is the distance from the press point: moving to px 35 in the example above gives 35 - 100
  // + 70 = 5.
  int32_t dx = px - ax - grabX, dy = py - ay - grabY;
  // The limits shorten the step instead of rejecting it, so the area stops flush with the window.
  // With W 640, SW 800 and an offset of 150, a step of 20 becomes 10.
  if (ax + dx < 0) dx = -ax;
  if (ay + dy < 0) dy = -ay;
  if (W + ax + dx > SW) dx = SW - ax - W;
  if (H + ay + dy > SH) dy = SH - ay - H;
  if (dx == 0 && dy == 0) return;
  // Lowering the grab by the step that the offset gains keeps their sum at the pressed px. Without
  // this, the next move would measure from the wrong point.
  grabX -= dx;
  grabY -= dy;
  ax += dx;
  ay += dy;
  DrawManager::RequestFullRedraw();
}
