// The world view's right button. A press asks for a walk step toward the
// pointer at the next update, and so does every update while the button is
// held: the walk code refuses a step while the last one is still being
// shown, so the pace is the walk's own. A second press within the
// double-click time, released without the pointer having moved more than a
// few pixels, walks to the clicked spot along a found path instead.
#include "windows/MapGump.h"

#include <cstdlib>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "app/ServerFeatures.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/PopupMenu.h"
#include "platform/platform.h"
#include "render/DrawItem.h"
#include "render/GraphicManager.h"
#include "render/WorldPick.h"
#include "net/ClientPackets.h"
#include "windows/StatusBarTable.h"
#include "windows/StatusGump.h"
#include "windows/ItemPropGump.h"
#include "windows/ItemPropManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/PathManager.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

CMapGump* GraphicManager::pMapGump = nullptr;

namespace {

// The path searches of a click: the clicked tile itself first, then any
// tile next to it (the clicked one may be blocked).
constexpr int32_t kExactGoal = 0, kBesideGoal = 1;

bool MovedBeyondSlop(int32_t x, int32_t y, int32_t fromX, int32_t fromY) {
  return std::abs(x - fromX) > CMapGump::kClickSlop || std::abs(y - fromY) > CMapGump::kClickSlop;
}

// The pointer's eight directions go clockwise from straight up on the
// screen, which is the map's north-west: the walk code's 1-8 count from
// there too (0 is the same as 8). -1, outside the game area, walks nowhere.
void WalkToward(int32_t direction) {
  if (direction >= 0) RequestWalkTowards(direction, -1);
}

// The drag window keeps the mouse until its drop.
void GiveBackCapture() {
  CGump* captured = MouseManager::GetCapture();
  if (!captured || !captured->IsDragGump()) MouseManager::SetCapture(nullptr);
}

}  // namespace

CMapGump::CMapGump() {
  KOReport::print("CMapGump::CMapGump(): begin.\n");
  className = "map gump";
  gumpArtId = -1;
  AllocateFrames(1);
  currentFrame = 0;
  visible = 0;
  CGumpManager::AddGump(this, nullptr);
}

CMapGump::~CMapGump() {
  KOReport::print("CMapGump::~CMapGump()\n");
  onMobile = nullptr;
  onObj = nullptr;
  if (GraphicManager::pMapGump == this) GraphicManager::pMapGump = nullptr;
}

bool CMapGump::HitTest(int32_t px, int32_t py) {
  return px >= 0 && px < g_Screen.gameAreaWidth && py >= 0 && py < g_Screen.gameAreaHeight;
}

void CMapGump::Show(bool shown) {
  visible = shown ? 1 : 0;
  if (shown) return;
  rightHeld = rightWalkPending = 0;
  rightClickState = kClickIdle;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

// Of the left button only the double click is here so far: a second press
// within the double-click time uses the object under the first.
void CMapGump::OnLButtonDown(int32_t px, int32_t py) {
  CGumpManager::ReleaseFocus();
  leftHeld = 1;
  // A drag that ended over another window (a status bar out of the world)
  // never came back here.
  dragging = 0;
  if (leftClickState == kClickPending && plat::Ticks() - firstLeftPress <= GetDoubleClickTime()) {
    leftClickState = kClickDouble;
    return;
  }
  leftClickState = kClickPending;
  firstLeftPress = plat::Ticks();
  leftPressX = px;
  leftPressY = py;
  pressShift = plat::KeyHeld(0x10);
  CDrawItem* picked = PickDrawItemAtScreenPoint(px, py, true);
  pressedSerial = picked && picked->IsDropOnScroll() ? static_cast<CDynamicObj*>(picked)->serial() : 0;
}

void CMapGump::OnLButtonUp(int32_t px, int32_t py) {
  leftHeld = 0;
  if (dragging) {
    dragging = 0;
    leftClickState = kClickIdle;
  }
  // Under a target cursor a click answers the request at once: the object
  // pressed, else what lies at the point (land only for a place target).
  if (g_App.targeting && g_App.targetCallback && leftClickState == kClickPending) {
    leftClickState = kClickIdle;
    CDrawItem* target = pressedSerial ? FindObjectBySerial(pressedSerial) : nullptr;
    if (!target) target = PickDrawItemAtScreenPoint(px, py, g_TargetCursor.type != 1);
    pressedSerial = 0;
    g_App.targetCallback(target);
  }
  dragBegun = 0;
  if (leftClickState == kClickDouble) {
    leftClickState = kClickIdle;
    CDynamicObj* used = pressedSerial ? FindObjectBySerial(pressedSerial) : nullptr;
    if (used && !g_App.targeting) UseObject(used);
  }
  GiveBackCapture();
}

void CMapGump::OnRButtonDown(int32_t px, int32_t py) {
  rightHeld = 1;
  if (rightClickState != kClickIdle) {
    rightClickState = kClickDouble;
  } else {
    rightClickState = kClickPending;
    firstRightPress = plat::Ticks();
  }
  rightPressX = px;
  rightPressY = py;
  rightWalkPending = 1;
}

void CMapGump::OnRButtonUp(int32_t px, int32_t py) {
  rightHeld = 0;
  if (rightClickState == kClickDouble) {
    rightClickState = kClickIdle;
    // The second press's step toward the pointer would move the player off
    // the path's start before its first step.
    if (PathfindTo(px, py)) rightWalkPending = 0;
    return;
  }
  // A press whose click was already decided (the pointer moved or the time
  // passed) and whose step has not been asked for yet walks on release.
  if (rightWalkPending && rightClickState == kClickIdle && !WalkBusy()) {
    rightWalkPending = 0;
    WalkToward(MouseManager::GetWalkDirection(false));
  }
  GiveBackCapture();
}

void CMapGump::OnMouseOver(int32_t px, int32_t py) {
  MouseManager::SetCursorType(g_App.targeting && g_App.targetCallback ? kCursorTarget : kCursorWalk);
  lastX = px;
  lastY = py;
  if (CharListExpansionFeatures()) HoverProperties(px, py);
}

void CMapGump::OnMouseMove(int32_t px, int32_t py) {
  if (rightHeld && rightClickState != kClickIdle && MovedBeyondSlop(px, py, rightPressX, rightPressY))
    rightClickState = kClickIdle;
  if (leftHeld && leftClickState != kClickIdle && !g_App.targeting &&
      MovedBeyondSlop(px, py, leftPressX, leftPressY)) {
    dragging = 1;
    leftClickState = kClickIdle;
    DragFromWorld(leftPressX, leftPressY);
  }
  lastX = px;
  lastY = py;
}

void CMapGump::CheckClick() {
  if (rightHeld || rightWalkPending) {
    rightWalkPending = 0;
    WalkToward(MouseManager::GetWalkDirection(true));
  }
  if (rightClickState == kClickPending && plat::Ticks() - firstRightPress > GetDoubleClickTime())
    rightClickState = kClickIdle;
  if (leftClickState == kClickPending && plat::Ticks() - firstLeftPress > GetDoubleClickTime()) {
    leftClickState = kClickIdle;
    // A press held past the double-click time becomes a drag; one let go
    // before it was a single click.
    if (leftHeld && !g_App.targeting) {
      dragging = 1;
      DragFromWorld(leftPressX, leftPressY);
    } else if (!leftHeld) {
      SingleClick();
    }
    pressedSerial = 0;
  }
}

// The single click on a world object: its context menu first, when the
// shift state at the press is the one the setting asks for, then its name
// or its properties.
void CMapGump::SingleClick() {
  CDynamicObj* object = pressedSerial ? FindObjectBySerial(pressedSerial) : nullptr;
  if (!object || g_App.targeting) return;
  if (pressShift == (g_Config.shiftForContext != 0) && CharListContextMenus()) CPopupMenuMgr::RequestMenu(object);
  SingleClickObject(object);
}

// The property display follows the object under the pointer: dynamic
// objects that move, mobiles, corpses and the kinds that carry properties.
void CMapGump::HoverProperties(int32_t px, int32_t py) {
  CDrawItem* picked = PickDrawItemAtScreenPoint(px, py, true);
  CDynamicObj* o = picked && picked->IsDropOnScroll() ? static_cast<CDynamicObj*>(picked) : nullptr;
  if (o && !(o->IsMovable() || o->IsMobile() || o->IsCorpse() || CItemPropManager::HasProperties(o))) o = nullptr;
  if (o) {
    if (o->serial() != g_ItemProps.shownSerial && o->serial() != g_ItemProps.hoverSerial)
      ShowItemProperties(o->serial(), false, true);
  } else if (g_ItemProps.shownSerial || g_ItemProps.showPending) {
    CollapseItemProperties();
  }
}

bool CMapGump::PathfindTo(int32_t px, int32_t py) {
  if (!g_Config.allowPathfind || g_PathWalker.active || WalkBusy()) return false;
  CPlayerMobile* player = WorldLists::player;
  if (!player) return false;
  const CDrawItem* goal = PickDrawItemAtScreenPoint(px, py, false);
  if (!goal) return false;
  int32_t x = 0, y = 0, z = 0;
  PredictedPlayerTile(&x, &y, &z);
  PathNode* found = PathManager::FindPath(x, y, z, goal->x, goal->y, goal->z, kPathNodeLimit, kExactGoal);
  if (!found) found = PathManager::FindPath(x, y, z, goal->x, goal->y, goal->z, kPathNodeLimit, kBesideGoal);
  if (!found) {
    WalkNotice("Can't get there");
    return false;
  }
  StartPathWalk(found, player->direction & 7);
  WalkNotice("Pathfinding!");
  MouseManager::SetCapture(nullptr);
  return true;
}

void CMapGump::DragFromWorld(int32_t px, int32_t py) {
  dragBegun = 1;
  CDynamicObj* object = pressedSerial ? FindObjectBySerial(pressedSerial) : nullptr;
  if (!object) {
    CDrawItem* picked = PickDrawItemAtScreenPoint(px, py, true);
    if (picked && picked->IsDropOnScroll()) object = static_cast<CDynamicObj*>(picked);
  }
  if (!object || !object->IsMobile()) return;
  CPlayerMobile* player = WorldLists::player;
  if (player && player->dead && !IsPartyMember(object->serial())) {
    dragging = 0;
    leftClickState = kClickIdle;
    return;
  }
  DragStatusBarFromWorld(static_cast<CMobile*>(object));
}
