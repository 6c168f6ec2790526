/*
 * Builds the trade window around two container views and two accept boxes, and passes the player's
 * wishes to the server. A click on the own box arrives through OnChildKey at OnAcceptToggled,
 * which sends the wanted state and puts the box back; SetAccepted later sets both boxes. A right
 * click on the window or on either view reaches OnRButtonUp, which asks for a cancel while the own
 * offer container is known. The views and the partner are held by LiveRef and checked before use,
 * since they can disappear first.
 */
#include "menus/TradeGump.h"

#include <algorithm>

#include "app/KOCfg.h"
#include "app/MemoryManager.h"
#include "data/FontManager.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/ToggleControl.h"
#include "net/NetServices.h"
#include "net/TextPackets.h"
#include "net/TradePackets.h"
#include "render/GumpArt.h"
#include "render/Spans.h"
#include "windows/ContainerGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

// The accept box shows its pressed art while the button is held on it.
class CAcceptBox : public CToggleControlGump {
 public:
  // The partner's box is created disabled: it displays a state but takes no pressed look.
  CAcceptBox(int32_t x0, int32_t y0, bool disabled)
      : CToggleControlGump(x0, y0, 0, CTradeGump::kBoxOff, CTradeGump::kBoxOn, CTradeGump::kFont, CTradeGump::kHue,
                           "", 0, CTradeGump::kBoxOff, CTradeGump::kBoxOn) {
    disabledFlag = disabled ? 1 : 0;
  }
  void OnLButtonDown(int32_t px, int32_t py) override {
    CToggleControlGump::OnLButtonDown(px, py);
    if (disabledFlag) return;
    ShowPressed(true);
  }
  void OnLButtonUp(int32_t px, int32_t py) override {
    ShowPressed(false);
    CToggleControlGump::OnLButtonUp(px, py);
  }
  // The pressed look borrows the base's hover fields, so the hover handlers are emptied to keep
  // passing mouse movement from changing it.
  void OnMouseOver(int32_t, int32_t) override {}
  void OnMouseLeave() override {}

 private:
  // Setting hovered makes the base draw the hover art, which here holds the pressed pictures for
  // both states; clearing it returns to the plain art.
  void ShowPressed(bool on) {
    hoverOffArt = on ? CTradeGump::kBoxOffPressed : 0;
    hoverOnArt = on ? CTradeGump::kBoxOnPressed : 0;
    hovered = on ? 1 : 0;
    Redraw();
  }
};

// An offer view takes the window's right click: the trade is cancelled,
// not the view closed.
class COfferView : public CContainerGump {
 public:
  using CContainerGump::CContainerGump;
  // The point is relative to the view, so the view's position is added to make it relative to the
  // trade window.
  void OnRButtonUp(int32_t px, int32_t py) override {
    if (parent) parent->OnRButtonUp(px + x, py + y);
  }
};

}  // namespace

// Either view may end up null when its serial names no live container; later code allows for that.
// The size is held to at least 1 so that the frame bitmap is valid even without art.
CTradeGump::CTradeGump(CMobile* partnerMobile, uint32_t ownContainer, uint32_t partnerContainer,
                       const std::string& name)
    : partner(partnerMobile), partnerName(name.substr(0, kNameMax)) {
  className = "trade gump";
  GetGumpArtSize(kArt, &width, &height);
  width = std::max(width, 1);
  height = std::max(height, 1);
  rowLength = RowLengthFor(width);
  AllocateFrames(1);
  // This back link lets the partner find the window; the destructor takes it down.
  if (partner) partner->tradeGump = this;
  Compose();
  ownView = MakeView(ownContainer, kOwnViewX, kOwnViewY);
  partnerView = MakeView(partnerContainer, kPartnerViewX, kPartnerViewY);
  ownBox = new CAcceptBox(kOwnBoxX, kOwnBoxY, false);
  CGumpManager::AddGump(ownBox, this);
  partnerBox = new CAcceptBox(kPartnerBoxX, kPartnerBoxY, true);
  CGumpManager::AddGump(partnerBox, this);
}

CTradeGump::~CTradeGump() {
  // The views go first, each container told that its window closes.
  for (LiveRef<CContainerGump>* view : {&ownView, &partnerView}) {
    // The pointer is taken out before the ref is cleared. HasView only compares it with the
    // children and does not read through it, so a view already closed is skipped rather than
    // deleted twice.
    CContainerGump* v = view->get();
    view->reset();
    if (!HasView(v)) continue;
    if (CContainerObj* c = v->Container(); c && c->containerGump == v) c->containerGump = nullptr;
    delete v;
  }
  // Cleared only if it still names this window: a newer trade with the same partner has put its
  // own link there, which must stay.
  if (CMobile* mobile = partner.get(); mobile && mobile->tradeGump.raw() == this) mobile->tradeGump = nullptr;
}

CContainerGump* CTradeGump::MakeView(uint32_t serial, int32_t vx, int32_t vy) {
  CDynamicObj* obj = CObjectManager::FindObjectBySerial(serial);
  // The cast below relies on both tests: the object must be live before it is asked whether it is
  // a container.
  if (!IsLivePointer(obj) || !obj->IsContainer()) return nullptr;
  int32_t w = 0, h = 0;
  GetGumpArtSize(kOfferArt, &w, &h);
  auto* view = new COfferView(vx, vy, this, static_cast<CContainerObj*>(obj), 1, std::max(w, 1), std::max(h, 1),
                                  kOfferArt);
  CGumpManager::AddGump(view, this);
  return view;
}

// Paints the art and the names, which stay the same for the window's life; offers and boxes are
// children with their own pictures.
void CTradeGump::Compose() {
  Image16& image = MakeFrameBitmap(0, rowLength, height);
  DrawGumpArt(SpanCopyTransparent, kArt, 0, 0, image.data(), image.width, image.height);
  const ScreenRect all{0, 0, image.width, image.height};
  const std::string own(gPlayerName);
  FontManager::DrawstringBuf(kOwnNameX, kOwnNameY, kFont, kHue, own.c_str(), width, image.data(), image.width, all, 0,
                             0, false);
  const int32_t w = FontManager::StringWidthN(kFont, int32_t(partnerName.size()), partnerName.c_str());
  // The partner's name is right-aligned: one 50 pixels wide starts at 260 - 50 = 210.
  FontManager::DrawstringBuf(kPartnerNameRight - w, kPartnerNameY, kFont, kHue, partnerName.c_str(), w + 1,
                             image.data(), image.width, all, 0, 0, false);
}

// The window is checked for being live before its parent is read, so a stale pointer gives null.
CTradeGump* CTradeGump::Of(CGump* containerWindow) {
  if (!containerWindow || !IsLiveGump(containerWindow) || !containerWindow->parent) return nullptr;
  CGump* owner = containerWindow->parent;
  return owner->IsTradeGump() ? static_cast<CTradeGump*>(owner) : nullptr;
}

// A view that is still one of the children (a view its container's
// deletion closed is not).
bool CTradeGump::HasView(CContainerGump* view) const {
  if (!view) return false;
  for (CGump* c = firstChild; c; c = c->next)
    if (c == view) return true;
  return false;
}

CContainerObj* CTradeGump::OwnContainer() { return HasView(ownView.get()) ? ownView->Container() : nullptr; }

// Returns 0 when the player's offer view is gone; callers take that as having nothing to name to
// the server.
uint32_t CTradeGump::OwnContainerSerial() {
  CContainerObj* c = OwnContainer();
  return c ? c->serial() : 0;
}

// Sets the states directly and does not go through OnAcceptToggled, so an update from the server
// sends nothing back.
void CTradeGump::SetAccepted(bool own, bool partnerSide) {
  ownBox->state = own ? 1 : 0;
  partnerBox->state = partnerSide ? 1 : 0;
  ownBox->Redraw();
  partnerBox->Redraw();
}

void CTradeGump::OnChildKey(CGump* child) { OnAcceptToggled(child); }

void CTradeGump::OnAcceptToggled(CGump* box) {
  if (box != ownBox) return;
  const uint32_t container = OwnContainerSerial();
  NetServices& net = NetServicesSlot::Get();
  if (!container || !net.HasGameSocket()) return;
  // The box has already flipped when this runs, so its state is what the player wants. A box at 0
  // arrives as 1, 1 is sent, and the lines below return it to 0 until SetAccepted is called.
  net.SendPacket(BuildSecureTradePacket(kTradeAccept, container, ownBox->state ? 1 : 0, 0));
  // Back to what the server confirmed last: its update sets the box.
  ownBox->state = uint8_t(1 - ownBox->state);
  ownBox->Redraw();
}

void CTradeGump::OnRButtonUp(int32_t, int32_t) {
  MouseManager::SetCapture(nullptr);
  if (const uint32_t container = OwnContainerSerial()) {
    NetServicesSlot::Get().SendPacket(BuildSecureTradePacket(kTradeCancel, container, 0, 0));
    return;
  }
  // Without an own container there is no serial to cancel by, so the window closes by itself.
  delete this;
}

// Dragging starts with the press, without a minimum distance; the press point is the anchor from
// which OnMouseMove works out each step.
void CTradeGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  dragging = true;
  pressX = px;
  pressY = py;
}

void CTradeGump::OnMouseMove(int32_t px, int32_t py) {
  if (dragging) Move(px - pressX, py - pressY, true, nullptr, true);
}

void CTradeGump::OnLButtonUp(int32_t, int32_t) {
  dragging = false;
  MouseManager::SetCapture(nullptr);
}
