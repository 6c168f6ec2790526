#include "gumps/MouseManager.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "app/Facet.h"
#include "app/Presentation.h"
#include "data/LanguageManager.h"
#include "gumps/GumpManager.h"
#include "gumps/GumpServices.h"
#include "gumps/PopupMenu.h"
#include "net/PacketCodec.h"
#include "render/DrawItem.h"
#include "render/GraphicManager.h"
#include "render/ObjectRenderServices.h"
#include "render/SkipDraw.h"
#include "render/Weather.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"
#include "world/WorldServices.h"
#include "platform/platform.h"

uint32_t PointerPickServices::ObjectSerialAt(int32_t x, int32_t y) {
  CDrawItem* item =
      WorldView().PickDrawItemAtScreenPoint(x - g_Screen.viewOffsetX, y - g_Screen.viewOffsetY);
  // Only a dynamic object has a serial to ask about.
  auto* object = dynamic_cast<CDynamicObj*>(item);
  return object ? object->serial() : 0;
}

// Before the window list starts: the platform's pointer, the whole game area
// as the world view, and the land tile nearest a point of it.
bool MouseServices::PointerOverWorldView() {
  int32_t x = 0, y = 0;
  HotspotPosition(&x, &y);
  const int32_t cornerX = g_Screen.viewOffsetX, cornerY = g_Screen.viewOffsetY;
  return x >= cornerX && y >= cornerY && x < cornerX + GetGameWindowWidth() && y < cornerY + GetGameWindowHeight();
}

void MouseServices::HotspotPosition(int32_t* x, int32_t* y) {
  int px = 0, py = 0;
  plat::GetMousePosition(&px, &py);
  *x = px;
  *y = py;
}

bool MouseServices::ObjectOffsetAt(int32_t x, int32_t y, int32_t* mapX, int32_t* mapY) {
  CDrawItem* land = DrawMapThingie::FindLandTileNearPoint(x - g_Screen.viewOffsetX, y - g_Screen.viewOffsetY);
  if (!land) return false;
  *mapX = land->x;
  *mapY = land->y;
  return true;
}

namespace {

struct MouseState {
  CGump* capture = nullptr;
  // The right press found the capture free (and took it), so its release
  // gives it back; a capture held before it while the left button is down
  // (a drag, a resize outline) outlives the right click.
  bool rightTookCapture = false;
  int32_t cursorType = 0;
  bool cursorChanged = true;
  int32_t busy = 0;
  int32_t imageX = 0, imageY = 0;
  int32_t displayedKind = -1;
  int32_t currentArt = 0;
  int32_t frame = 0;
  uint32_t frameStart = 0;
  int32_t cursorWidth = 0, cursorHeight = 0;
  bool leftDown = false, rightDown = false;
  bool shiftAtRelease = false;
  int32_t lastClickX = 0, lastClickY = 0;
  uint32_t pressedSerial = 0;
  // The window (its top level) the last left press went to, null for the
  // world; and whether the release of a dropped press is to be dropped too.
  LiveRef<CGump> pressedWindow;
  bool dropRelease = false;
  // The left press being delivered is the second of a double click.
  bool secondOfDouble = false;
  int32_t previousX = -1, previousY = -1;
  bool softwareCursor = false;
  // The platform pointer position last polled.
  int32_t polledX = 0, polledY = 0;
  // The popup help: state 0 idle, 1 hovering, 2 due, 3 asked, 4 shown.
  int32_t hoverState = 0;
  uint32_t hoverObject = 0;
  uint32_t hoverStart = 0, requestTime = 0;
  int32_t lastSeenX = -1, lastSeenY = -1;
  // Where the window holding the capture last saw the pointer: at its press
  // or at the last move a frame handed it.
  int32_t captureSawX = -1, captureSawY = -1;
};
MouseState g_mouse;
MouseManager::CursorKind g_kinds[MouseManager::kKindCount];

// What the windows under a pointer at rest can change by: input, a window's
// look or step, a window made or gone, one that stood elsewhere at the last
// composition, the network's packets, the modal window and the game area's
// place. The rain's drops drift, come and go at every world step but never
// take the mouse, so the weather's notes of them are left out (and the
// compositions count only the windows that can take it).
struct WalkSources {
  int32_t x = 0, y = 0;
  uint64_t changes = 0, steps = 0, motions = 0, places = 0, traffic = 0;
  const CGump* modal = nullptr;
  int32_t viewX = 0, viewY = 0;
  bool operator==(const WalkSources&) const = default;
};

WalkSources CurrentWalkSources(int32_t x, int32_t y) {
  return WalkSources{x,
                     y,
                     FrameChangeCount(),
                     FrameStepCount(),
                     FrameMotionCount() - WeatherManager::MotionCount(),
                     CGumpManager::PlaceChangeCount(),
                     plat::SocketTraffic(),
                     CGumpManager::modal,
                     g_Screen.viewOffsetX,
                     g_Screen.viewOffsetY};
}

// The last walk at a pointer at rest, and what it found: with nothing
// changed since, another walk would find the same windows.
struct RestingWalk {
  bool done = false;
  WalkSources sources;
  LiveRef<CGump> any, solid;
};
RestingWalk g_walk;

// The pointer pictures, one per art: the normal set (war arts tinted) and
// the grey set shown in peace on facets other than 0, made grey the first
// time it is needed.
struct CursorBitmaps {
  std::vector<uint16_t> normal[MouseManager::kCursorArtCount];
  std::vector<uint16_t> grey[MouseManager::kCursorArtCount];
  int32_t width[MouseManager::kCursorArtCount] = {};
  int32_t height[MouseManager::kCursorArtCount] = {};
  bool greyPrepared = false;
  // What the platform shows now: art and set, -1 for none yet.
  int32_t shownArt = -1;
  bool shownGrey = false;
};
CursorBitmaps g_bitmaps;

constexpr uint16_t kHotspotGreen = 0x03E0;
// How long each picture of a pointer kind with two arts (the normal pointer
// of war and of peace) is shown before the other takes its place.
constexpr uint32_t kCursorFrameMs = 500;

uint16_t To565(uint16_t p) { return uint16_t(((p & 0x7FE0) << 1) | (p & 0x1F)); }

// Kinds 0 .. 22 (war) and their peace forms 23 .. 45: first and last art.
void FillKindTable() {
  auto set = [](int32_t k, int32_t first, int32_t last) {
    g_kinds[k] = MouseManager::CursorKind{};
    g_kinds[k].firstArt = first;
    g_kinds[k].lastArt = last;
  };
  for (int32_t k = 0; k < 8; ++k) {
    set(k, 0x6053 + k, 0x6053 + k);
    set(k + 8, 0x6053 + k, 0x6053 + k);
    set(k + 23, 0x606A + k, 0x606A + k);
    set(k + 31, 0x606A + k, 0x606A + k);
  }
  set(16, 0x605B, 0x605B);
  set(17, 0x605C, 0x605D);
  for (int32_t k = 18; k <= 22; ++k) set(k, 0x605E + (k - 18), 0x605E + (k - 18));
  set(39, 0x6072, 0x6072);
  set(40, 0x6073, 0x6074);
  for (int32_t k = 41; k <= 45; ++k) set(k, 0x6075 + (k - 41), 0x6075 + (k - 41));
}


// The platform keeps the mouse coming to us outside the window while a
// window holds the capture or a button is down.
void SyncPlatformCapture() {
  const bool want = g_mouse.capture || g_mouse.leftDown || g_mouse.rightDown;
  if (plat::MouseCaptured() != want) plat::CaptureMouse(want);
}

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

// Image position from a hotspot position of a button message.
void PlaceImage(int32_t x, int32_t y) {
  const MouseManager::CursorKind* k =
      g_mouse.displayedKind >= 0 ? &g_kinds[g_mouse.displayedKind] : nullptr;
  g_mouse.imageX = x - (k && k->loaded ? k->hotX : 0);
  g_mouse.imageY = y - (k && k->loaded ? k->hotY : 0);
}

// The image position of a button message and the hotspot it gives; a popup
// menu closes when the press or release lies outside it (the popup menus join
// here with the context menus).
void ButtonMessageAt(int32_t x, int32_t y, int32_t* px, int32_t* py) {
  PlaceImage(x, y);
  MouseManager::GetHotspotPosition(px, py);
}

void CentreOffset(int32_t* dx, int32_t* dy) {
  int32_t x = 0, y = 0;
  MouseManager::GetHotspotPosition(&x, &y);
  *dx = x - (g_Screen.viewOffsetX + GetGameWindowWidth() / 2);
  *dy = y - (g_Screen.viewOffsetY + GetGameWindowHeight() / 2);
}

// A press anywhere but on the open context menu closes it.
void CloseContextMenuOutside(int32_t px, int32_t py) {
  if (IsContextMenuOpen() && !IsPointOverContextMenu(px, py)) CloseContextMenu();
}

bool HelpTextWindowHasCapture() {
  for (CGump* g = g_mouse.capture; g; g = g->parent)
    if (g == CGumpManager::helpTextGump) return true;
  return false;
}

}  // namespace

void MouseManager::LoadCursors() {
  for (CursorKind& kind : g_kinds) {
    for (int32_t art = kind.firstArt; art && art <= kind.lastArt; ++art) {
      const SkipImage image = GetArtImage(art);
      if (image.empty()) continue;
      for (int32_t x = 0; x < image.width; ++x)
        if (GetSkipImagePixel(image, x, 0) == kHotspotGreen) {
          kind.hotX = uint8_t(x);
          break;
        }
      for (int32_t y = 0; y < image.height; ++y)
        if (GetSkipImagePixel(image, 0, y) == kHotspotGreen) {
          kind.hotY = uint8_t(y);
          break;
        }
      kind.width = std::max(kind.width, image.width);
      kind.height = std::max(kind.height, image.height);
      kind.loaded = true;
    }
  }
  const int32_t tint = g_Config.combatHueColor;
  for (int32_t i = 0; i < kCursorArtCount; ++i) {
    const SkipImage image = GetArtImage(kFirstCursorArt + i);
    const int32_t w = image.empty() ? 0 : image.width & ~1, h = image.empty() ? 0 : image.height;
    g_bitmaps.width[i] = w;
    g_bitmaps.height[i] = h;
    std::vector<uint16_t>& normal = g_bitmaps.normal[i];
    normal.assign(size_t(w) * size_t(h), 0);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) normal[size_t(y) * size_t(w) + size_t(x)] = GetSkipImagePixel(image, x, y);
    g_bitmaps.grey[i] = normal;
    // The war pointers take the combat colour, scaled by each pixel's red.
    if (i < kPeaceOffset && tint != 0)
      for (uint16_t& p : normal) {
        if (!p) continue;
        const uint32_t r = (p >> 10) & 31;
        const uint32_t cr = (tint >> 10) & 31, cg = (tint >> 5) & 31, cb = tint & 31;
        p = uint16_t((r * cr / 32) << 10 | (r * cg / 32) << 5 | (r * cb / 32));
      }
    if (g_Config.use565) {
      for (uint16_t& p : normal) p = To565(p);
      for (uint16_t& p : g_bitmaps.grey[i]) p = To565(p);
    }
  }
  g_bitmaps.greyPrepared = false;
  g_bitmaps.shownArt = -1;
}

const std::vector<uint16_t>& MouseManager::CursorBitmap(int32_t art, bool grey, int32_t* width, int32_t* height) {
  const int32_t i = std::clamp(art - kFirstCursorArt, 0, kCursorArtCount - 1);
  *width = g_bitmaps.width[i];
  *height = g_bitmaps.height[i];
  return grey ? g_bitmaps.grey[i] : g_bitmaps.normal[i];
}

// The grey set, made once: each pixel through the grey table, a zero
// component counting as 1 in the index.
static void PrepareGreySet() {
  if (g_bitmaps.greyPrepared) return;
  g_bitmaps.greyPrepared = true;
  for (std::vector<uint16_t>& set : g_bitmaps.grey)
    for (uint16_t& p : set) {
      if (!p) continue;
      uint16_t c = g_Config.use565 ? uint16_t(((p >> 1) & 0x7FE0) | (p & 0x1F)) : p;
      uint32_t r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
      const uint32_t index = (r ? r : 1) << 10 | (g ? g : 1) << 5 | (b ? b : 1);
      p = GraphicManager::GreyTable[index & (kGreyTableSize - 1)];
      if (g_Config.use565) p = To565(p);
    }
}

void MouseManager::DrawCursorToWindow() {
  const int32_t kind = g_mouse.displayedKind;
  if (!g_mouse.softwareCursor || kind < 0 || !g_kinds[kind].loaded) return;
  const bool grey = !PlayerInWarMode() && g_CurrentFacetId != 0;
  if (grey) PrepareGreySet();
  if (g_mouse.currentArt == g_bitmaps.shownArt && grey == g_bitmaps.shownGrey) return;
  plat::CursorImage image;
  image.pixels = CursorBitmap(g_mouse.currentArt, grey, &image.width, &image.height);
  if (image.pixels.empty()) return;
  image.hotX = g_kinds[kind].hotX;
  image.hotY = g_kinds[kind].hotY;
  image.rgb565 = g_Config.use565 != 0;
  plat::SetColourCursor(image);
  g_bitmaps.shownArt = g_mouse.currentArt;
  g_bitmaps.shownGrey = grey;
}

// The poll starts from where the platform pointer is now: only a real move
// later changes the position.
void StartPolling() {
  int x = 0, y = 0;
  plat::GetMousePosition(&x, &y);
  g_mouse.polledX = x;
  g_mouse.polledY = y;
}

void MouseManager::startup() {
  KOReport::message("MouseManager::startup: begin.\n");
  const int32_t x = g_mouse.imageX, y = g_mouse.imageY;
  g_mouse = MouseState{};
  g_walk = RestingWalk{};
  g_mouse.imageX = x;
  g_mouse.imageY = y;
  FillKindTable();
  StartPolling();
}

void MouseManager::ResetForTests() {
  g_mouse = MouseState{};
  g_walk = RestingWalk{};
  g_bitmaps.shownArt = -1;
  FillKindTable();
  StartPolling();
  plat::CaptureMouse(false);
  PointerPickServicesSlot::Set(nullptr);
}

void MouseManager::SetSoftwareCursor(bool on) { g_mouse.softwareCursor = on; }

void MouseManager::DrawCursorIntoFrame() {
  int x = 0, y = 0;
  plat::GetMousePosition(&x, &y);
  if (x == g_mouse.polledX && y == g_mouse.polledY) return;
  g_mouse.polledX = x;
  g_mouse.polledY = y;
  SetPosition(x, y);
}

void MouseManager::RestoreUnderCursor() { g_mouse.cursorChanged = false; }

void MouseManager::SetCapture(CGump* gump) {
  if (gump && !ValidateGump(gump, "MouseManager::SetCapture", "pCapture", "setting 'pCapture = 0'.")) gump = nullptr;
  g_mouse.capture = gump;
  SyncPlatformCapture();
}

CGump* MouseManager::GetCapture() { return g_mouse.capture; }

void MouseManager::ReleaseGump(CGump* gump) {
  if (g_mouse.capture != gump) return;
  g_mouse.capture = nullptr;
  SyncPlatformCapture();
}

void MouseManager::SetCursorType(int32_t type) {
  if (!InGame()) type = kCursorNormal;
  if (type == kCursorBusy && g_mouse.busy == 0) g_mouse.busy = 1;
  const int32_t effective = g_mouse.busy > 0 ? kCursorBusy : type;
  if (effective != g_mouse.cursorType) {
    g_mouse.cursorType = effective;
    g_mouse.cursorChanged = true;
  }
}

int32_t MouseManager::CursorType() { return g_mouse.cursorType; }
bool MouseManager::IsCursorChanged() { return g_mouse.cursorChanged; }

int32_t MouseManager::ShownCursor() {
  if (g_mouse.busy > 0) return kCursorBusy;
  return g_mouse.cursorType == 0 ? kCursorNormal : g_mouse.cursorType;
}

void MouseManager::BeginBusy() { ++g_mouse.busy; }
void MouseManager::EndBusy() {
  if (g_mouse.busy > 0) --g_mouse.busy;
}
int32_t MouseManager::BusyCount() { return g_mouse.busy; }
int32_t MouseManager::DisplayedKind() { return g_mouse.displayedKind; }
const MouseManager::CursorKind& MouseManager::Kind(int32_t kind) { return g_kinds[kind]; }

void MouseManager::GetHotspotPosition(int32_t* x, int32_t* y) {
  *x = g_mouse.imageX;
  *y = g_mouse.imageY;
  if (g_mouse.displayedKind >= 0 && g_kinds[g_mouse.displayedKind].loaded) {
    *x += g_kinds[g_mouse.displayedKind].hotX;
    *y += g_kinds[g_mouse.displayedKind].hotY;
  }
}

void MouseManager::SetPosition(int32_t x, int32_t y) {
  PlaceImage(x, y);
  const int32_t before = g_mouse.displayedKind;
  UpdateCursor();
  // A kind with another hotspot keeps the acting point where the pointer
  // is: without this it would stay off by the hotspots' difference until the
  // pointer moved again.
  if (g_mouse.displayedKind != before) PlaceImage(x, y);
}

void MouseManager::GetCursorSize(int32_t* width, int32_t* height) {
  *width = g_mouse.cursorWidth;
  *height = g_mouse.cursorHeight;
}

void MouseManager::SetCursorSize(int32_t width, int32_t height) {
  g_mouse.cursorWidth = width;
  g_mouse.cursorHeight = height;
}

bool MouseManager::IsLeftButtonDown() { return g_mouse.leftDown; }
bool MouseManager::IsRightButtonDown() { return g_mouse.rightDown; }

void MouseManager::GetLastClickPosition(int32_t* x, int32_t* y) {
  *x = g_mouse.lastClickX;
  *y = g_mouse.lastClickY;
}

uint32_t MouseManager::GetPressedSerial() { return g_mouse.pressedSerial; }

void MouseManager::UpdateCursor() {
  const int32_t d = GetWalkDirection(false);
  int32_t k = g_mouse.cursorType;
  if (k == 0) k = d == -1 ? kCursorNormal : (IsPointerNearCentre() ? d + 8 : d);
  if (!PlayerInWarMode()) k += kPeaceOffset;
  if (k < -1 || k >= kKindCount) return;
  if (k == g_mouse.displayedKind) {
    // Same kind: the set may still have changed (war, facet).
    DrawCursorToWindow();
    return;
  }
  g_mouse.cursorChanged = true;
  if (k >= 0) {
    g_mouse.cursorWidth = g_kinds[k].width;
    g_mouse.cursorHeight = g_kinds[k].height;
    g_mouse.currentArt = g_kinds[k].firstArt;
  }
  g_mouse.displayedKind = k;
  g_mouse.frame = 0;
  g_mouse.frameStart = plat::Ticks();
  DrawCursorToWindow();
}

void MouseManager::AnimateCursor() {
  const int32_t kind = g_mouse.displayedKind;
  if (kind < 0) return;
  const int32_t frames = g_kinds[kind].lastArt - g_kinds[kind].firstArt + 1;
  const uint32_t now = plat::Ticks();
  if (frames < 2 || now - g_mouse.frameStart < kCursorFrameMs) return;
  g_mouse.frameStart = now;
  g_mouse.frame = (g_mouse.frame + 1) % frames;
  g_mouse.currentArt = g_kinds[kind].firstArt + g_mouse.frame;
  g_mouse.cursorChanged = true;
  DrawCursorToWindow();
}

int32_t MouseManager::CursorFrame() { return g_mouse.frame; }

int32_t MouseManager::GetWalkDirection(bool anywhere) {
  int32_t x = 0, y = 0;
  GetHotspotPosition(&x, &y);
  const int32_t ox = g_Screen.viewOffsetX, oy = g_Screen.viewOffsetY;
  if (!anywhere && (x < ox || x >= ox + GetGameWindowWidth() || y < oy || y >= oy + GetGameWindowHeight()))
    return -1;
  int32_t dx = 0, dy = 0;
  CentreOffset(&dx, &dy);
  if (dx > 0) {
    if (dy < -2 * dx) return 0;
    if (2 * dy < -dx) return 1;
    if (2 * dy < dx) return 2;
    if (dy < 2 * dx) return 3;
    return 4;
  }
  if (dy > -2 * dx) return 4;
  if (2 * dy > -dx) return 5;
  if (2 * dy > dx) return 6;
  if (dy > 2 * dx) return 7;
  return 0;
}

bool MouseManager::IsPointerNearCentre() {
  int32_t dx = 0, dy = 0;
  CentreOffset(&dx, &dy);
  return 9 * int64_t(dx) * dx + 16 * int64_t(dy) * dy < 409601;
}

void MouseManager::OnLButtonDown(int32_t x, int32_t y, bool secondOfDouble) {
  // The second press of a double click belongs to the window the first went
  // to. When the first click closed it (a reply's Send), the press is
  // dropped with its release: it would reach whatever lay beneath (the read
  // window's Delete) and act there, unasked.
  if (secondOfDouble && g_mouse.pressedWindow.raw() && !g_mouse.pressedWindow) {
    g_mouse.pressedWindow = nullptr;
    g_mouse.dropRelease = true;
    return;
  }
  // A release the window system never sent (the focus went mid-click) does
  // not cost this press its own.
  g_mouse.dropRelease = false;
  g_mouse.secondOfDouble = secondOfDouble;
  g_mouse.pressedSerial = 0;
  g_mouse.leftDown = true;
  int32_t px = 0, py = 0;
  ButtonMessageAt(x, y, &px, &py);
  CloseContextMenuOutside(px, py);
  if (!g_mouse.capture) g_mouse.capture = CGumpManager::GetGumpAt(px, py, nullptr, true);
  SyncPlatformCapture();
  LiveRef<CGump> g = Captured("MouseManager::OnLButtonDown");
  g_mouse.pressedWindow = g ? g->TopLevel() : nullptr;
  int32_t gx = px, gy = py;
  if (g) {
    g->ScreenToGumpCoords(&gx, &gy);
    g->OnLButtonDown(gx, gy);
    g_mouse.captureSawX = px;
    g_mouse.captureSawY = py;
  }
  g_mouse.lastClickX = px;
  g_mouse.lastClickY = py;
  if (!g.raw()) {
    g_mouse.pressedSerial = PointerPickServicesSlot::Get().ObjectSerialAt(px, py);
  } else if (g && g->IsContainer()) {
    // The press may have closed the window; a container still open names
    // the item it was on.
    if (CDynamicObj* item = g->GetItemAt(gx, gy)) g_mouse.pressedSerial = item->serial();
  }
}

bool MouseManager::PressIsSecondOfDouble() { return g_mouse.secondOfDouble; }

void MouseManager::OnLButtonUp(int32_t x, int32_t y) {
  if (std::exchange(g_mouse.dropRelease, false)) return;
  g_mouse.leftDown = false;
  g_mouse.shiftAtRelease = plat::KeyHeld(0x10);
  int32_t px = 0, py = 0;
  ButtonMessageAt(x, y, &px, &py);
  // A release where the window holding the capture has not seen the pointer
  // yet (it moved after the last frame) hands it that move first: a drag
  // ends where the button is let go, not a frame's move short of it.
  if (CGump* g = Captured("MouseManager::OnLButtonUp"); g && (px != g_mouse.captureSawX || py != g_mouse.captureSawY)) {
    g_mouse.captureSawX = px;
    g_mouse.captureSawY = py;
    Deliver(g, px, py, &CGump::OnMouseMove);
  }
  if (CGump* g = Captured("MouseManager::OnLButtonUp")) {
    if (HelpTextWindowHasCapture()) {
      g->OnLButtonUp(px, py);
      g_mouse.capture = nullptr;
    } else {
      // The window keeps the capture until it gives it back.
      Deliver(g, px, py, &CGump::OnLButtonUp);
    }
  }
  SyncPlatformCapture();
}

void MouseManager::OnRButtonDown(int32_t x, int32_t y) {
  g_mouse.rightDown = true;
  int32_t px = 0, py = 0;
  ButtonMessageAt(x, y, &px, &py);
  CloseContextMenuOutside(px, py);
  g_mouse.rightTookCapture = !g_mouse.capture;
  if (!g_mouse.capture) g_mouse.capture = CGumpManager::GetRightButtonTarget(px, py);
  SyncPlatformCapture();
  if (CGump* g = Captured("MouseManager::OnRButtonDown")) Deliver(g, px, py, &CGump::OnRButtonDown);
}

void MouseManager::OnRButtonUp(int32_t x, int32_t y) {
  g_mouse.rightDown = false;
  int32_t px = 0, py = 0;
  ButtonMessageAt(x, y, &px, &py);
  if (CGump* g = Captured("MouseManager::OnRButtonUp")) {
    if (HelpTextWindowHasCapture()) {
      g_mouse.capture = nullptr;
    } else {
      // The right button's capture ends with its release.
      if (g_mouse.rightTookCapture || !g_mouse.leftDown) g_mouse.capture = nullptr;
      Deliver(g, px, py, &CGump::OnRButtonUp);
    }
  }
  g_mouse.rightTookCapture = false;
  SyncPlatformCapture();
  // The manager's reference is cleared as the window goes.
  if (CGump* help = CGumpManager::helpTextGump) {
    const ScreenRect r = help->ScreenRectangle();
    if (px > r.left && px < r.right - 1 && py > r.top && py < r.bottom - 1) delete help;
  }
}

int32_t MouseManager::HoverState() { return g_mouse.hoverState; }

void MouseManager::UpdateHelpHovering() {
  int32_t px = 0, py = 0;
  GetHotspotPosition(&px, &py);
  const uint32_t now = plat::Ticks();
  const uint32_t under = PointerPickServicesSlot::Get().ObjectSerialAt(px, py);
  if (!under) g_mouse.hoverObject = 0;
  CGump* help = CGumpManager::helpTextGump;
  switch (g_mouse.hoverState) {
    case 0:
      g_mouse.hoverStart = now;
      if (under && under != g_mouse.hoverObject) {
        g_mouse.hoverObject = under;
        g_mouse.hoverState = 1;
      }
      break;
    case 1:
      if (px == g_mouse.lastSeenX && py == g_mouse.lastSeenY &&
          now - g_mouse.hoverStart >= uint32_t(g_Config.popupHelpPreDelay))
        g_mouse.hoverState = 2;
      else {
        g_mouse.lastSeenX = px;
        g_mouse.lastSeenY = py;
      }
      break;
    case 2:
      // The object may have left the world while the pointer rested on it.
      if (g_mouse.hoverObject && !CObjectManager::FindObjectBySerial(g_mouse.hoverObject)) {
        KOReport::error("MouseManager::UpdateHelpHovering: pointer 'hover_object' is not valid,setting to 0.\n");
        g_mouse.hoverObject = 0;
      }
      if (g_mouse.hoverObject && g_Config.popupHelpEnabled) SendHelpTextRequest(g_mouse.hoverObject);
      g_mouse.requestTime = now;
      g_mouse.hoverState = 3;
      break;
    case 3:
      if (help || now - g_mouse.requestTime > 1999) g_mouse.hoverState = 4;
      break;
    case 4:
      if (!g_Config.popupHelpPersistant || !help) g_mouse.hoverState = 0;
      break;
    default:
      g_mouse.hoverState = 0;
  }
  if (help) {
    const ScreenRect r = help->ScreenRectangle();
    const bool inside = px > r.left && px < r.right - 1 && py > r.top && py < r.bottom - 1;
    if (!inside && !g_Config.popupHelpSticky && !HelpTextWindowHasCapture()) delete help;
  }
}

MouseStepServices& MouseManager::OwnFrameStep() {
  class OwnStep : public MouseStepServices {
   public:
    void MouseUpdate() override { Update(); }
    bool StepRestsAt(uint32_t at) override { return RestsAt(at); }
  };
  static OwnStep step;
  return step;
}

void MouseManager::Update() {
  AnimateCursor();
  UpdateHelpHovering();
  int32_t px = 0, py = 0;
  GetHotspotPosition(&px, &py);
  if (CGump* c = Captured("MouseManager::Update")) {
    g_mouse.captureSawX = px;
    g_mouse.captureSawY = py;
    Deliver(c, px, py, &CGump::OnMouseMove);
  }
  // Each call below may close windows, the one under the pointer among
  // them (leaving the world view folds the property window's icon away):
  // the windows are held as references and looked at again before each
  // further call.
  // A pointer at rest asks both walks of one point, which one walk answers.
  LiveRef<CGump> g, before;
  if (px == g_mouse.previousX && py == g_mouse.previousY) {
    const WalkSources sources = CurrentWalkSources(px, py);
    if (g_walk.done && sources == g_walk.sources) {
      g = g_walk.any;
      before = g_walk.solid;
    } else {
      CGump* solidOnly = nullptr;
      g = CGumpManager::GetGumpsAt(px, py, &solidOnly);
      before = solidOnly;
      g_walk = RestingWalk{true, sources, g, before};
    }
  } else {
    g_walk.done = false;
    g = CGumpManager::GetGumpAt(px, py, nullptr, false);
    before = CGumpManager::GetGumpAt(g_mouse.previousX, g_mouse.previousY, nullptr, true);
  }
  if (before && before.raw() != g.raw() && before->IsGenericGump()) before->OnMouseOver(-1, -1);
  g_mouse.previousX = px;
  g_mouse.previousY = py;
  // A context menu the pointer has left no longer keeps its object lit.
  CPlayerMobile* player = WorldLists::player;
  if (player && player->contextMenu && player->contextMenu != g.get()) {
    if (player->highlightedTarget)
      CDrawItem::InvalidateRect(CObjectManager::FindObjectBySerial(player->highlightedTarget));
    player->contextMenu = nullptr;
    player->highlightedTarget = 0;
  }
  if (g.raw() && !ValidateGump(g.get(), "MouseManager::Update", "pGump", "setting 'pGump = 0'.")) g.reset();
  CGump* over = CGumpManager::mouseonGump;
  // The window the pointer left and the one it came to may change their
  // looks (a window that moved under a pointer at rest, too).
  if (over != g.raw()) NoteFrameChange();
  if (over && over != g.raw()) {
    if (ValidateGump(over, "MouseManager::Update", "CGumpManager::mouseonGump",
                     "setting 'CGumpManager::mouseonGump = 0'."))
      over->OnMouseLeave();
  }
  CGumpManager::mouseonGump = g.get();
  if (g) {
    Deliver(g.get(), px, py, &CGump::OnMouseOver);
    if (g) g->CheckClick();
  }
  // A captured window under the pointer has had its tick: an auto-repeat
  // button held down steps once per update, not twice.
  CGump* c = Captured("MouseManager::Update");
  if (c && c != g.raw()) c->CheckClick();
}

// At rest the step finds the pointer where it was, held by no window, over
// the window it was over (none, or one whose hover keeps nothing), the
// object under it the one its hover already saw, and the pointer's picture
// not due to turn: each part of the step then leaves things as they are.
bool MouseManager::RestsAt(uint32_t at) {
  if (g_mouse.capture || g_mouse.leftDown || g_mouse.rightDown || g_mouse.hoverState != 0) return false;
  if (CGumpManager::helpTextGump) return false;
  const int32_t kind = g_mouse.displayedKind;
  if (kind >= 0 && g_kinds[kind].lastArt > g_kinds[kind].firstArt && at - g_mouse.frameStart >= kCursorFrameMs)
    return false;
  if (CPlayerMobile* player = WorldLists::player; player && player->contextMenu) return false;
  int32_t px = 0, py = 0;
  GetHotspotPosition(&px, &py);
  if (px != g_mouse.previousX || py != g_mouse.previousY) return false;
  const uint32_t under = PointerPickServicesSlot::Get().ObjectSerialAt(px, py);
  if (under != g_mouse.hoverObject) return false;
  CGump* solid = nullptr;
  CGump* g = CGumpManager::GetGumpsAt(px, py, &solid);
  if (g != CGumpManager::mouseonGump || (solid && solid != g && solid->IsGenericGump())) return false;
  return !g || !g->StepsUnderPointer();
}

CGump* MouseManager::WindowAt(int32_t x, int32_t y) {
  if (g_walk.done && CurrentWalkSources(x, y) == g_walk.sources)
    if (CGump* g = g_walk.any.get()) return g;
  return CGumpManager::GetGumpAt(x, y, nullptr, false);
}

bool SendHelpTextRequest(uint32_t serial) {
  PacketBuilder packet;
  PacketBegin(packet, MouseManager::kHelpRequestId);
  PacketWriteInt(packet, serial);
  PacketWriteByte(packet, 0);
  char code[3] = {};
  if (const char* language = LanguageManager::getUserLanguageCodeString())
    std::memcpy(code, language, strnlen(language, sizeof code));
  PacketWriteBytes(packet, code, sizeof code);
  return SendPacket(packet);
}

void MouseManager::GetTileAt(int32_t x, int32_t y, int32_t* tileX, int32_t* tileY) {
  const CDrawItem* land = DrawMapThingie::FindLandTileNearPoint(x, y);
  *tileX = land ? land->x : -1;
  *tileY = land ? land->y : -1;
}
