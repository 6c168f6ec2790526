#include "windows/TargetGump.h"

#include <algorithm>

#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "net/GeneralInfoPackets.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "render/MobileFrames.h"
#include "render/Spans.h"
#include "windows/StatusBarTable.h"
#include "windows/StatusGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

std::vector<CTargetGump*> TargetGumpList;
LastTarget g_LastTarget;

namespace {

constexpr uint8_t kStatusRequestMobile = 4;

bool ShownByTargetBar(uint32_t serial) { return FindTargetGumpBySerial(serial) != nullptr; }

// A slot of the table for the serial: the party half for a member, the
// other half for anyone else; a full half gives up the first slot no target
// bar shows, closing that serial's status windows.
void TakeTableSlot(uint32_t serial) {
  StatusBarTable& table = g_StatusBarTable;
  if (table.Find(serial) >= 0) return;
  const int first = IsPartyMember(serial) ? StatusBarTable::kPartyFirst : StatusBarTable::kOthersFirst;
  for (int i = first; i < first + StatusBarTable::kHalf; ++i)
    if (table.serials[i] == 0) {
      table.serials[i] = serial;
      return;
    }
  for (int i = first; i < first + StatusBarTable::kHalf; ++i) {
    const uint32_t old = table.serials[i];
    if (ShownByTargetBar(old)) continue;
    SendCloseStatusBar(old);
    table.serials[i] = serial;
    CloseStatusGumpsQuietly(old);
    return;
  }
}

CTargetGump* OpenOfKind(CMobile* mobile, int32_t kind) {
  if (!IsLivePointer(mobile)) return nullptr;
  CloseTargetGumpOf(kind);
  auto* bar = new CTargetGump(mobile);
  CGumpManager::AddGump(bar, nullptr);
  bar->kind = kind;
  return bar;
}

}  // namespace

CTargetGump::CTargetGump(CMobile* m) {
  className = "target gump";
  mobile = m;
  serial = IsLivePointer(m) ? m->serial() : 0;
  objectSerial = serial;
  int32_t w = 0, h = 0;
  GetGumpArtSize(kArt, &w, &h);
  width = std::max(w, 1);
  height = std::max(h, 1);
  rowLength = width;
  AllocateFrames(1);
  MakeFrameBitmap(0, width, height);
  Redraw();
  TargetGumpList.push_back(this);
  TakeTableSlot(serial);
  NetServicesSlot::Get().SendPacket(BuildStatusRequestPacket(kStatusRequestMobile, serial));
}

// Out of the window list first, so that the walks below never meet this
// bar; then out of the bar list, and the mobile's slot of the status table
// goes unless an open status window or another bar still shows it.
void CTargetGump::LeaveLists() {
  CGump::LeaveLists();
  TargetGumpList.erase(std::remove(TargetGumpList.begin(), TargetGumpList.end(), this), TargetGumpList.end());
  CDynamicObj* shown = FindObjectBySerial(serial);
  CGump* window = shown ? CGumpManager::FindGumpForObject(shown, false, false, CGumpManager::head, true) : nullptr;
  if (!window) window = FindStatusGumpBySerial(serial);
  if ((!window || !window->visible) && !ShownByTargetBar(serial)) {
    SendCloseStatusBar(serial);
    g_StatusBarTable.Clear(serial);
  }
}

void CTargetGump::SetHits(int32_t hitsNow, int32_t hitsMax) {
  hits = hitsNow;
  maxHits = hitsMax;
  Redraw();
}

void CTargetGump::Redraw() {
  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  std::fill(frame->pixels.begin(), frame->pixels.end(), uint16_t(0));
  CMobile* shown = Shown();
  const bool isMobile = shown != nullptr;
  const int32_t hue = isMobile ? GetNotorietyHue(shown) : 0;
  SpanRoutine span = SpanCopyTransparent;
  if (hue > 0) {
    CurrentSpanHue = hue - 1;
    span = SpanHue;
  }
  DrawGumpArt(span, kArt, 0, 0, frame->data(), frame->width, frame->height);
  if (!isMobile) return;
  const int32_t filled = (maxHits == 0 || hits > maxHits) ? kFillWidth : int32_t(int64_t(kFillWidth) * hits / maxHits);
  if (filled <= 0) return;
  CurrentSpanHue = ((shown->status & 0x04) ? kPoisonedFillHue : kFillHue) - 1;
  DrawGumpArtClipped(SpanHue, kFillArt, ScreenRect{0, 0, filled, frame->height}, 0, 0, frame->data(), frame->width,
                     frame->height);
}

CMobile* CTargetGump::Shown() {
  if (CMobile* m = mobile.get(); m && m->serial() == serial) return m;
  mobile.reset();
  CDynamicObj* found = FindObjectBySerial(serial);
  if (!IsLivePointer(found) || !found->IsMobile()) return nullptr;
  mobile = static_cast<CMobile*>(found);
  return mobile.get();
}

void CTargetGump::Update() {
  CMobile* shown = Shown();
  if (!shown) {
    delete this;
    return;
  }
  shown->SettlePlacement();
  const int32_t oldX = x, oldY = y, oldHits = shownHits, oldMax = shownMax;
  Redraw();
  const int32_t gx = g_Screen.viewOffsetX, gy = g_Screen.viewOffsetY;
  int32_t tx = gx + (shown->left + shown->right) / 2 - width / 2 - DrawView::offsetX;
  int32_t ty = gy + shown->bottom - DrawView::offsetY + kBelow;
  if (GraphicManager::pMapGump) {
    tx = std::clamp(tx, gx, gx + GetGameWindowWidth());
    ty = std::clamp(ty, gy, gy + GetGameWindowHeight());
  }
  MoveTo(tx, ty, true, nullptr, true);
  shownHits = hits;
  shownMax = maxHits;
  if (x == oldX && y == oldY && hits == oldHits && maxHits == oldMax) KeptLook();
}

void CTargetGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  if (Image16* frame = FrameBitmap(0)) BlitFrame(*frame, frame->width, dirty, SpanTranslucent75Transparent);
}

void CTargetGump::OnLButtonDown(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
void CTargetGump::OnLButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
void CTargetGump::OnRButtonDown(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
void CTargetGump::OnRButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }

CTargetGump* OpenLastTargetGump(CMobile* mobile) {
  CTargetGump* bar = OpenOfKind(mobile, CTargetGump::kLastTarget);
  if (bar) {
    g_LastTarget.kind = 1;
    g_LastTarget.serial = bar->serial;
  }
  return bar;
}

CTargetGump* OpenCombatantGump(CMobile* mobile) { return OpenOfKind(mobile, CTargetGump::kCombatant); }

void CloseTargetGumpOf(int32_t kind) {
  for (CTargetGump* bar : TargetGumpList)
    if (bar->kind == kind) {
      delete bar;
      return;
    }
}

CTargetGump* FindTargetGumpBySerial(uint32_t serial) {
  for (CTargetGump* bar : TargetGumpList)
    if (bar->serial == serial) return bar;
  return nullptr;
}

void SetTargetGumpHits(uint32_t serial, int32_t hits, int32_t maxHits) {
  for (CTargetGump* bar : TargetGumpList)
    if (bar->serial == serial) bar->SetHits(hits, maxHits);
}

void CloseAllTargetGumps() {
  while (!TargetGumpList.empty()) delete TargetGumpList.front();
}
