#include "gumps/Gump.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "windows/ItemPropGump.h"
#include "gumps/SimpleGumps.h"
#include "world/WorldObject.h"

namespace {

// Overhead texts and the shop's price list are raised with the window they
// belong to; these are the list steps of raising alone.
void RelinkAtFront(CGump* g) {
  if (!g->prev) return;
  CGump* p = g->parent;
  CGump*& first = p ? p->firstChild : CGumpManager::head;
  CGump*& last = p ? p->lastChild : CGumpManager::tail;
  g->prev->next = g->next;
  if (g->next)
    g->next->prev = g->prev;
  else
    last = g->prev;
  g->prev = nullptr;
  g->next = first;
  if (first) first->prev = g;
  first = g;
  if (!last) last = g;
}

// The top-level overhead texts hanging over `owner`, from the back of the
// list up to the owner.
std::vector<CGump*> BarksOf(CGump* owner) {
  std::vector<CGump*> barks;
  for (CGump* g = CGumpManager::tail; g && g != owner; g = g->prev) {
    if (g->IsBark() && g->OwnerGump() == owner) barks.push_back(g);
  }
  return barks;
}

}  // namespace

bool IsLiveGump(const CGump* gump) { return IsLivePointer(gump); }

bool ValidateGump(const CGump* gump, const char* where, const char* name, const char* then) {
  if (IsLiveGump(gump) && gump->checkWord == CGump::kCheckWord) return true;
  KOReport::error("%s: either pointer '%s' is not valid, or the data it points to is not valid. %s\n", where, name,
                  then);
  return false;
}

void BlitPixelRun(int32_t rows, int32_t rowLength, uint16_t* destination, const uint16_t* source,
                  int32_t destinationStep, int32_t sourceStep) {
  for (int32_t r = 0; r < rows; ++r) {
    SpanCopyTransparent(destination, source, rowLength);
    destination += destinationStep;
    source += sourceStep;
  }
}

// Windows made and removed change the frame where they stand.
void CGump::Register() {
  LiveObjects::Add(this);
  CGumpManager::NoteWindowMade(this);
}

namespace {
bool g_keptLook = false;
}  // namespace

void CGump::KeptLook() { g_keptLook = true; }

bool CGump::ShownWithParents() const {
  for (const CGump* g = this; g; g = g->parent)
    if (!g->visible) return false;
  return true;
}

void CGump::StepUpdate(CGump* gump) {
  // A window that is hidden, or inside a hidden one, shows nothing of its
  // step (the account window's flashing arrow behind the server list): the
  // frame is not composed again for it. Looked at before the step, which
  // may delete the window.
  const bool shown = gump->ShownWithParents();
  g_keptLook = false;
  gump->Update();
  if (!g_keptLook && shown) NoteFrameStep();
  g_keptLook = false;
}

CGump::CGump() { Register(); }

CGump::CGump(int32_t x0, int32_t y0, CGump* /*parent*/, CObj* shown, int32_t count, int32_t w, int32_t h)
    : width(w), height(h), x(x0), y(y0), object(shown) {
  rowLength = RowLengthFor(w);
  normalX = minimisedX = x0;
  normalY = minimisedY = y0;
  AllocateFrames(count);
  gumpArtId = (shown && shown->IsPlayer()) ? 0 : -1;
  Register();
}

void* CGump::operator new(std::size_t size) { return ::operator new(size); }

void CGump::operator delete(void* block) { ::operator delete(block); }

void CGump::operator delete(CGump* gump, std::destroying_delete_t) {
  void* block = dynamic_cast<void*>(gump);
  LiveObjects::Remove(gump);
  gump->LeaveLists();
  gump->~CGump();
  ::operator delete(block);
}

void CGump::LeaveLists() {
  // The walks in progress go on with the next window.
  if (CGumpManager::updateCursor == this) CGumpManager::updateCursor = next;
  if (CGumpManager::closeCursor == this) CGumpManager::closeCursor = next;
  CGumpManager::MoveSavedCursorsPast(this, next);
  CGumpManager::Unlink(this);
}

CGump::~CGump() {
  CGumpManager::NoteWindowGone();
  // 1. The cell of the minimised arrangement.
  if (gridCellX || gridCellY) ReleaseMinimisedCell(this);
  // 2. and 7. Out of its list, the walks in progress moved on: a window
  // deleted left it as its teardown began; one built in place (never
  // deleted) leaves it here.
  CGump::LeaveLists();
  // 3. The mouse, the hover, the focus and the manager's other references.
  MouseManager::ReleaseGump(this);
  if (CGumpManager::mouseonGump == this) CGumpManager::mouseonGump = nullptr;
  if (CGumpManager::focus == this) CGumpManager::ReleaseFocus();
  CGumpManager::Forget(this);
  // 4. Message boxes that would show this window again, or give it the
  // focus back, forget it. They hold it by LiveRef, which names nothing once
  // a deleted window's teardown began: only a window built in place, live
  // to its last step, is looked for (an overhead text's end does not walk
  // every window).
  if (!TeardownBegun(this)) {
    for (CGump* g = CGumpManager::head; g; g = g->next) {
      if (g->IsWaitingGump()) {
        auto* box = static_cast<CWaitingGump*>(g);
        if (box->owner == this) box->owner = nullptr;
        if (box->previousFocus == this) box->previousFocus = nullptr;
      }
    }
  }
  // 5. The shown object.
  if (CObj* shown = object.get()) {
    if (auto* dynamic = dynamic_cast<CDynamicObj*>(shown)) {
      if (dynamic->statusGump.raw() == this) dynamic->statusGump = nullptr;
      if (shown->IsContainer())
        if (auto* container = dynamic_cast<CContainerObj*>(shown); container && container->containerGump.raw() == this)
          container->containerGump = nullptr;
    }
  }
  // 6. The children, first to last; their focus release commits nothing.
  CGumpManager::SaveCloseCursor();
  const bool savedDeleting = CGumpManager::deletingChildren;
  CGumpManager::deletingChildren = true;
  // Each child leaves this list as its own teardown begins.
  while (CGump* child = firstChild) delete child;
  CGumpManager::deletingChildren = savedDeleting;
  CGumpManager::RestoreCloseCursor();
  // 8. The frame bitmaps, then the frame array.
  frames.clear();
  // 9. No longer a window.
  checkWord = 0;
  LiveObjects::Remove(this);
}

void CGump::AllocateFrames(int32_t count) {
  frames.clear();
  frames.resize(size_t(std::max(count, 0)));
  frameCount = int32_t(frames.size());
}

Image16& CGump::MakeFrameBitmap(int32_t index, int32_t w, int32_t h) {
  if (index >= frameCount) AllocateFrames(index + 1);
  frames[size_t(index)].bitmap = std::make_unique<Image16>(w, h);
  return *frames[size_t(index)].bitmap;
}

Image16* CGump::FrameBitmap(int32_t index) {
  if (index < 0 || index >= int32_t(frames.size())) return nullptr;
  return frames[size_t(index)].bitmap.get();
}

const uint16_t* CGump::GetCurrentFrame() {
  Image16* b = FrameBitmap(0);
  return b ? b->pixels.data() : nullptr;
}

CGump* CGump::TopLevel() {
  CGump* top = this;
  while (top->parent) top = top->parent;
  return top;
}

bool CGump::GumpToScreenCoords(int32_t* px, int32_t* py) {
  bool inGameArea = false;
  for (CGump* g = this; g; g = g->parent) {
    *px += g->x;
    *py += g->y;
    if (g->IsInGameArea()) inGameArea = true;
  }
  if (inGameArea) {
    *px += g_Screen.viewOffsetX;
    *py += g_Screen.viewOffsetY;
  }
  return inGameArea;
}

void CGump::ScreenToGumpCoords(int32_t* px, int32_t* py) {
  bool inGameArea = false;
  for (CGump* g = this; g; g = g->parent) {
    *px -= g->x;
    *py -= g->y;
    if (g->IsInGameArea()) inGameArea = true;
  }
  if (inGameArea) {
    *px -= g_Screen.viewOffsetX;
    *py -= g_Screen.viewOffsetY;
  }
}

ScreenRect CGump::ScreenRectangle() {
  int32_t sx = 0, sy = 0;
  GumpToScreenCoords(&sx, &sy);
  return ScreenRect{sx, sy, sx + width, sy + height};
}

void CGump::PreDraw(const ScreenRect& dirty) {
  if (!visible) return;
  SaveWorldUnder(ScreenRectangle(), dirty);
}

void CGump::SaveWorldUnder(ScreenRect r, const ScreenRect& dirty) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, CGumpManager::ScreenWidth());
  r.bottom = std::min(r.bottom, CGumpManager::ScreenHeight());
  // Touching edges do not overlap.
  if (!(r.left < dirty.right && dirty.left < r.right && r.top < dirty.bottom && dirty.top < r.bottom)) return;
  const ScreenRect cut{std::max(r.left, dirty.left), std::max(r.top, dirty.top), std::min(r.right, dirty.right),
                       std::min(r.bottom, dirty.bottom)};
  preDrawn = 1;
  if (CGumpManager::SaveHolds(cut)) return;
  const int64_t at = CGumpManager::BackIndex(cut.left, cut.top);
  CGumpManager::AddSaveRecord(GumpSaveRecord{at, at, cut});
  CGumpManager::SaveBack(at, cut);
}

CGump::BackCut CGump::CutToBack(const ScreenRect& dirty, int32_t w) {
  BackCut c;
  GumpToScreenCoords(&c.sx, &c.sy);
  c.cut = ScreenRect{std::max({c.sx, dirty.left, 0}), std::max({c.sy, dirty.top, 0}),
                     std::min({c.sx + w, dirty.right, CGumpManager::ScreenWidth()}),
                     std::min({c.sy + height, dirty.bottom, CGumpManager::ScreenHeight()})};
  if (c.cut.right <= c.cut.left || c.cut.bottom <= c.cut.top) return c;
  c.back = CGumpManager::BackPixels();
  c.size = int64_t(CGumpManager::ScreenWidth()) * CGumpManager::ScreenHeight();
  return c;
}

void CGump::BlitFrame(const Image16& bitmap, int32_t pitch, const ScreenRect& dirty, SpanRoutine span) {
  const BackCut c = CutToBack(dirty, std::min(width, pitch));
  if (!c.back) return;
  const ScreenRect& cut = c.cut;
  const int32_t sx = c.sx, sy = c.sy, n = cut.right - cut.left;
  uint16_t* back = c.back;
  const int64_t size = c.size;
  for (int32_t py = cut.top; py < cut.bottom; ++py) {
    const int64_t from = int64_t(py - sy) * pitch + (cut.left - sx);
    const int64_t to = CGumpManager::BackIndex(cut.left, py);
    // A bitmap smaller than its gump, or a piece outside the buffer's
    // straight stretch, is not read or written past.
    if (from + n > int64_t(bitmap.pixels.size()) || to < 0 || to + n > size) continue;
    span(back + to, bitmap.pixels.data() + from, n);
  }
}

void CGump::DrawOwnBitmap(const ScreenRect& dirty) {
  if (!visible) return;
  if (Image16* bitmap = FrameBitmap(0)) BlitFrame(*bitmap, bitmap->width, dirty, SpanCopyTransparent);
}

void CGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  if (Image16* bitmap = FrameBitmap(currentFrame))
    BlitFrame(*bitmap, rowLength, dirty, IsPixelHit() ? SpanCopyTransparent : SpanCopy);
  DrawChildGumps(dirty);
}

void CGump::DrawChildGumps(const ScreenRect& dirty) {
  for (CGump* c = lastChild; c;) {
    CGump* before = c->prev;
    c->Draw(dirty);
    c = before;
  }
}

bool CGump::HitTest(int32_t px, int32_t py) {
  if (disabled) return false;
  if (gumpArtId >= 0) {
    int32_t w = 0, h = 0;
    GetGumpArtSize(gumpArtId, &w, &h);
    if (px < 0 || py < 0 || px >= w || py >= h) return false;
    return GetGumpArtPixel(gumpArtId, px, py) != 0;
  }
  if (px < 0 || py < 0 || px >= width || py >= height) return false;
  if (!IsPixelHit()) return true;
  const Image16* bitmap = FrameBitmap(currentFrame);
  const size_t at = size_t(px) + size_t(py) * size_t(width);
  return bitmap && at < bitmap->pixels.size() && bitmap->pixels[at] != 0;
}

CGump* CGump::GetGumpAt(int32_t px, int32_t py, CGump* excluded) {
  if (!HitTest(px, py)) return nullptr;
  int32_t sx = px, sy = py;
  GumpToScreenCoords(&sx, &sy);
  for (CGump* c = firstChild; c; c = c->next) {
    if (!c->visible) continue;
    // Buttons belong either to the normal or to the minimised form.
    if (c->IsButton() && c->DrawnWhenMinimised() != altSize) continue;
    if (c->group != 0 && c->group != group) continue;
    int32_t cx = sx, cy = sy;
    c->ScreenToGumpCoords(&cx, &cy);
    if (c != excluded && c->HitTest(cx, cy)) return c->GetGumpAt(cx, cy, nullptr);
  }
  return this;
}

void CGump::OnMouseOver(int32_t, int32_t) { SetCursorForKind(0); }

// The object-property display collapses when the pointer leaves a window.
void CGump::OnMouseLeave() {
  MouseManager::SetCursorType(0);
  CollapseItemProperties();
}

std::u16string& CGump::GetTooltip(std::u16string& text, int32_t, int32_t) {
  const int32_t number = tooltipNumber == kTooltipFromArt ? gumpArtId : tooltipNumber;
  const char16_t* found = nullptr;
  if (number != kTooltipFromArt && number != kNoTooltip) found = GetGumpText(number);
  text = found ? found : u"";
  return text;
}

void CGump::SendCommand(int32_t value) {
  commandId = value;
  OnCommand(value);
}

namespace {

// A press on a part of the focused window (its list, say) is a press inside
// it: the window keeps the keyboard.
bool PartOfFocusedWindow(const CGump* gump) {
  for (const CGump* p = gump->parent; p; p = p->parent)
    if (p == CGumpManager::focus) return true;
  return false;
}

}  // namespace

void CGump::BringToFront(bool keepFocus) {
  if (IsCharCreation()) return;
  if (!keepFocus && CGumpManager::focus && CGumpManager::focus->parent != this && !PartOfFocusedWindow(this))
    CGumpManager::ReleaseFocus();
  if (!prev) return;
  RelinkAtFront(this);
  if (!IsBark())
    for (CGump* bark : BarksOf(this)) RelinkAtFront(bark);
  if (IsShop()) {
    CGump* list = CompanionGump();
    if (list) {
      RelinkAtFront(list);
      for (CGump* bark : BarksOf(list)) RelinkAtFront(bark);
    }
  }
}

void CGump::Move(int32_t dx, int32_t dy, bool topLevelCall, const ScreenRect* ignored, bool clamp) {
  if (topLevelCall) {
    const int32_t oldX = x, oldY = y;
    x += dx;
    y += dy;
    if (clamp) {
      const int32_t w = altSize ? altWidth : width, h = altSize ? altHeight : height;
      const int32_t a = std::min(w, 50), b = std::min(h, 50);
      x = std::max(std::min(x, CGumpManager::ScreenWidth() - a), a - w);
      y = std::max(std::min(y, CGumpManager::ScreenHeight() - b), b - h);
    }
    dx = x - oldX;
    dy = y - oldY;
  }
  for (CGump* c = firstChild; c; c = c->next) {
    c->Move(dx, dy, false, ignored, clamp);
  }
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (g->IsBark() && g->OwnerGump() == this) {
      g->x += dx;
      g->y += dy;
    }
  }
}

void CGump::MoveTo(int32_t nx, int32_t ny, bool topLevelCall, const ScreenRect* ignored, bool clamp) {
  Move(nx - x, ny - y, topLevelCall, ignored, clamp);
}

void CGump::ClampToScreen() {
  int32_t w = 0, h = 0;
  if (IsOptions() || IsPartyGump()) {
    w = 500, h = 400;
  } else if (IsHuePicker()) {
    w = 290, h = 170;
  } else if (IsChatGump()) {
    w = 300, h = 200;
  } else if (IsContextHelp()) {
    w = 400, h = 300;
  } else if (IsNewItemProp()) {
    w = width, h = height;
  } else {
    GetGumpArtSize(gumpArtId, &w, &h);
  }
  const int32_t sw = CGumpManager::ScreenWidth(), sh = CGumpManager::ScreenHeight();
  // A saved place may be anything up to the largest coordinate: the sums are
  // taken wide.
  if (x < 0)
    x = 0;
  else if (int64_t(x) + w > sw)
    x = sw - w;
  if (y < 0)
    y = 0;
  else if (int64_t(y) + h > sh)
    y = sh - h;
}

void CGump::PlaceNear(int32_t px, int32_t py) {
  x = px - width - 10;
  y = py + 10;
  ClampToScreen();
  bool again = false;
  if (x > px - width) {
    x = px + 10;
    again = true;
  }
  if (y < py + 10) {
    y = py - height;
    again = true;
  }
  if (again) ClampToScreen();
}

void CGump::PlaceNearMouse() {
  int32_t px = 0, py = 0;
  MouseManager::GetHotspotPosition(&px, &py);
  PlaceNear(px, py);
}

void CGump::PlaceBesideGameArea() {
  const int32_t gw = GetGameWindowWidth(), gh = GetGameWindowHeight();
  int32_t w = 0, h = 0;
  GetGumpArtSize(gumpArtId, &w, &h);
  if (gw + 5 - w / 2 - x > gh + 5 - h / 2 - y)
    y = gh + 5;
  else
    x = gw + 5;
  ClampToScreen();
}
