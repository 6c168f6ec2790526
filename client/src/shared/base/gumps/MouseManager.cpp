#include "gumps/MouseManager.h"

#include "app/KOReport.h"
#include "gumps/GumpManager.h"

namespace {

struct MouseState {
  CGump* capture = nullptr;
  int32_t cursorType = 0;
  int32_t busy = 0;
  int32_t x = 0, y = 0;
  int32_t cursorWidth = 0, cursorHeight = 0;
};
MouseState g_mouse;

// The captured window when it is still alive; a dead one is reported with
// the caller's name and dropped.
CGump* Captured(const char* where) {
  CGump* g = g_mouse.capture;
  if (!g) return nullptr;
  if (ValidateGump(g, where, "pCapture", "setting 'pCapture = 0'.")) return g;
  g_mouse.capture = nullptr;
  return nullptr;
}

void Deliver(CGump* g, int32_t x, int32_t y, void (CGump::*handler)(int32_t, int32_t)) {
  g->ScreenToGumpCoords(&x, &y);
  (g->*handler)(x, y);
}

}  // namespace

void MouseManager::startup() {
  KOReport::message("MouseManager::startup: begin.\n");
  const int32_t x = g_mouse.x, y = g_mouse.y;
  g_mouse = MouseState{};
  g_mouse.x = x;
  g_mouse.y = y;
}

void MouseManager::ResetForTests() { g_mouse = MouseState{}; }

void MouseManager::SetCapture(CGump* gump) {
  if (gump && !ValidateGump(gump, "MouseManager::SetCapture", "pCapture", "setting 'pCapture = 0'.")) gump = nullptr;
  g_mouse.capture = gump;
}

CGump* MouseManager::GetCapture() { return g_mouse.capture; }

void MouseManager::ReleaseGump(CGump* gump) {
  if (g_mouse.capture == gump) g_mouse.capture = nullptr;
}

void MouseManager::SetCursorType(int32_t type) { g_mouse.cursorType = type; }
int32_t MouseManager::CursorType() { return g_mouse.cursorType; }

int32_t MouseManager::ShownCursor() {
  const int32_t type = g_mouse.cursorType == 0 ? kCursorNormal : g_mouse.cursorType;
  return (type == kCursorNormal && g_mouse.busy > 0) ? kCursorBusy : type;
}

void MouseManager::BeginBusy() { ++g_mouse.busy; }
void MouseManager::EndBusy() {
  if (g_mouse.busy > 0) --g_mouse.busy;
}
int32_t MouseManager::BusyCount() { return g_mouse.busy; }

void MouseManager::GetHotspotPosition(int32_t* x, int32_t* y) {
  *x = g_mouse.x;
  *y = g_mouse.y;
}

void MouseManager::SetPosition(int32_t x, int32_t y) {
  g_mouse.x = x;
  g_mouse.y = y;
}

void MouseManager::GetCursorSize(int32_t* width, int32_t* height) {
  *width = g_mouse.cursorWidth;
  *height = g_mouse.cursorHeight;
}

void MouseManager::SetCursorSize(int32_t width, int32_t height) {
  g_mouse.cursorWidth = width;
  g_mouse.cursorHeight = height;
}

void MouseManager::OnLButtonDown(int32_t x, int32_t y) {
  SetPosition(x, y);
  if (!g_mouse.capture) g_mouse.capture = CGumpManager::GetGumpAt(x, y, nullptr, true);
  if (CGump* g = Captured("MouseManager::OnLButtonDown")) Deliver(g, x, y, &CGump::OnLButtonDown);
}

void MouseManager::OnLButtonUp(int32_t x, int32_t y) {
  SetPosition(x, y);
  // The window keeps the capture until it gives it back.
  if (CGump* g = Captured("MouseManager::OnLButtonUp")) Deliver(g, x, y, &CGump::OnLButtonUp);
}

void MouseManager::OnRButtonDown(int32_t x, int32_t y) {
  SetPosition(x, y);
  if (!g_mouse.capture) g_mouse.capture = CGumpManager::GetGumpAt(x, y, nullptr, true);
  if (CGump* g = Captured("MouseManager::OnRButtonDown")) Deliver(g, x, y, &CGump::OnRButtonDown);
}

void MouseManager::OnRButtonUp(int32_t x, int32_t y) {
  SetPosition(x, y);
  CGump* g = Captured("MouseManager::OnRButtonUp");
  if (!g) return;
  // The right button's capture ends with its release.
  g_mouse.capture = nullptr;
  Deliver(g, x, y, &CGump::OnRButtonUp);
}

void MouseManager::Update() {
  if (CGump* g = Captured("MouseManager::Update")) Deliver(g, g_mouse.x, g_mouse.y, &CGump::OnMouseMove);
}
