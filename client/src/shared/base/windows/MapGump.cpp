// The world view's right button. A press asks for a walk step toward the
// pointer at the next update, and so does every update while the button is
// held: the walk code refuses a step while the last one is still being
// shown, so the pace is the walk's own. A second press within the
// double-click time, released without the pointer having moved more than a
// few pixels, walks to the clicked spot along a found path instead.
#include "windows/MapGump.h"
#include "windows/MapGump_local.h"

#include <cstdlib>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "app/ServerFeatures.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "house/HouseServices.h"
#include "platform/platform.h"
#include "render/DrawItem.h"
#include "render/GraphicManager.h"
#include "render/WorldPick.h"
#include "net/ClientPackets.h"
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

}  // namespace

// While the designer's tool places parts, a press and every move of a drag
// place one more.
void mapgump::HouseDesignClick() {
  HouseDesignServices& house = HouseDesignServicesSlot::Get();
  const HouseTool tool = house.ToolMode();
  if (g_App.targeting && g_App.targetCallback && g_App.targetCallback == house.DesignTargetCallback() &&
      (tool == kToolPlace || tool == kToolWall || tool == kToolStairPiece))
    g_App.targetCallback(nullptr);
}

namespace {

// The pointer's eight directions go clockwise from straight up on the
// screen, which is the map's north-west: the walk code's 1-8 count from
// there too (0 is the same as 8). -1, outside the game area, walks nowhere.
void WalkToward(int32_t direction) {
  if (direction >= 0) RequestWalkTowards(direction, -1);
}

}  // namespace

// The drag window keeps the mouse until its drop.
void mapgump::GiveBackCapture() {
  CGump* captured = MouseManager::GetCapture();
  if (!captured || !captured->IsDragGump()) MouseManager::SetCapture(nullptr);
}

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
  mapgump::GiveBackCapture();
}

void CMapGump::OnMouseMove(int32_t px, int32_t py) {
  if (dragging) mapgump::HouseDesignClick();
  if (rightHeld && rightClickState != kClickIdle && MovedBeyondSlop(px, py, rightPressX, rightPressY))
    rightClickState = kClickIdle;
  if (leftHeld && leftClickState != kClickIdle && MovedBeyondSlop(px, py, leftPressX, leftPressY)) {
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
  if (leftClickState == kClickPending && plat::Ticks() - firstLeftPress > GetDoubleClickTime()) DecidePendingClick();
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
