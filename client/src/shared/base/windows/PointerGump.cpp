/*
 * Keeps an arrow on screen that points from the player to a target tile. Update does the work: it
 * moves the window to the target's screen position, picks one of eight arrows from the angle and
 * repaints only when the arrow or the flash changes. Draw then just copies frame 0, and clicks go
 * to the server without changing anything here. The newest instance is the one registered in
 * CGumpManager::pointerGump.
 */
#include "windows/PointerGump.h"

#include <algorithm>

#include "app/MemoryManager.h"
#include "app/EntryLinks.h"
#include "app/Presentation.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "net/GeneralInfoPackets.h"
#include "render/GraphicManager.h"
#include "render/Spans.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {
constexpr int32_t kArrows = 8;
constexpr int32_t kSector = 256 / kArrows;
}  // namespace

CPointerGump::CPointerGump(int32_t tx, int32_t ty, int32_t k) : targetX(tx), targetY(ty), kind(k) {
  className = "CPointerGump";
  int32_t w = 0, h = 0;
  GetGumpArtSize(kArrowArt, &w, &h);
  width = w;
  height = h;
  rowLength = RowLengthFor(w);
  AllocateFrames(1);
  MakeFrameBitmap(0, w, h);
  PaintArrow(0, false);
  // Marks the painted arrow as provisional: no direction equals -1, so the first Update paints
  // again.
  arrow = -1;
  CGumpManager::pointerGump = this;
}

CPointerGump::~CPointerGump() {
  // An older pointer must not clear the registration of one created after it.
  if (CGumpManager::pointerGump == this) CGumpManager::pointerGump = nullptr;
}

int32_t CPointerGump::ArrowForAngle(int32_t angle256) {
  // The second modulo brings negative angles into 0 to 255, so -16 becomes 240. Adding half a
  // sector (16) centres each arrow: 240 gives (256 / 32 + 1) % 8 = 1, while 239 gives 0.
  const int32_t a = ((angle256 % 256) + 256) % 256;
  // Arrow 1 points north, 3 east, 5 south, 7 west; 0 is north-west.
  return ((a + kSector / 2) / kSector + 1) % kArrows;
}

void CPointerGump::PaintArrow(int32_t which, bool flash) {
  Image16* frame = FrameBitmap(0);
  const int32_t art = kArrowArt + which;
  int32_t w = 0, h = 0;
  GetGumpArtSize(art, &w, &h);
  // The arrows may differ in size, so the frame is remade whenever the new art does not match it.
  if (!frame || frame->width != w || frame->height != h) {
    width = w;
    height = h;
    rowLength = RowLengthFor(w);
    frame = &MakeFrameBitmap(0, w, h);
  }
  std::fill(frame->pixels.begin(), frame->pixels.end(), uint16_t(0));
  if (flash) {
    // The span hue is global and shared with other drawing, so it is put back once the arrow is
    // painted.
    const int32_t saved = CurrentSpanHue;
    CurrentSpanHue = kFlashHue - 1;
    DrawGumpArt(SpanHue, art, 0, 0, frame->data(), frame->width, frame->height);
    CurrentSpanHue = saved;
  } else {
    DrawGumpArt(SpanCopy, art, 0, 0, frame->data(), frame->width, frame->height);
  }
  arrow = which;
  flashed = flash;
}

void CPointerGump::Draw(const ScreenRect& dirty) {
  if (!visible || !Application().InGame()) return;
  if (Image16* frame = FrameBitmap(0)) BlitFrame(*frame, frame->width, dirty, SpanCopyTransparent);
}

bool CPointerGump::HitTest(int32_t px, int32_t py) {
  const Image16* frame = FrameBitmap(0);
  if (!visible || !frame || px < 0 || py < 0 || px >= frame->width || py >= frame->height) return false;
  return frame->at(px, py) != 0;
}

void CPointerGump::OnLButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  SendQuestArrowClick(0);
}

void CPointerGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  SendQuestArrowClick(1);
}

void CPointerGump::Update() {
  bool flash = false;
  if (++blinkCounter > kBlinkPeriod) {
    blinkCounter = 0;
    flash = true;
  }
  int32_t sx = 0, sy = 0;
  TileToScreen(targetX, targetY, &sx, &sy);
  if (g_Screen.viewOffsetX || g_Screen.viewOffsetY || GetGameWindowWidth() < g_Screen.gameAreaWidth ||
      GetGameWindowHeight() < g_Screen.gameAreaHeight) {
    const int32_t ax = g_Screen.viewOffsetX, ay = g_Screen.viewOffsetY;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With offset 100, a game window 800 wide and an arrow 40 wide, x stays within 100
    // to 860.
    sx = std::clamp(sx + ax, ax, std::max(ax, ax + GetGameWindowWidth() - width));
    sy = std::clamp(sy + ay, ay, std::max(ay, ay + GetGameWindowHeight() - height));
  }
  if (sx != x || sy != y) MoveTo(sx, sy, true, nullptr, false);
  CPlayerMobile* player = WorldLists::player;
  // Without a player there is no direction to compute, so the last arrow stays, or arrow 0 before
  // any was chosen.
  int32_t next = arrow < 0 ? 0 : arrow;
  if (player) next = ArrowForAngle(GetAngle256(player->x, player->y, targetX, targetY));
  // Comparing the flash as well makes the update after a flash repaint the arrow in its normal
  // colours.
  if (next != arrow || flash != flashed) {
    PaintArrow(next, flash);
  } else {
    KeptLook();
  }
}
