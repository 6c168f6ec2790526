/*
 * Connects the network and world code to the trade and shop windows through two service objects
 * that are put into slots at install time. No list of windows is kept: shops are found by walking
 * the window list, and a trade is found from an offer container through the view that shows it. A
 * closed window therefore leaves nothing to tidy up here.
 */
#include "menus/TradeWindows.h"

#include <vector>

#include "app/MemoryManager.h"
#include "gumps/GumpManager.h"
#include "menus/BillGump.h"
#include "menus/ObjectMenuServices.h"
#include "menus/ShopGump.h"
#include "menus/TradeGump.h"
#include "net/NetServices.h"
#include "net/TextPackets.h"
#include "net/TradePackets.h"
#include "world/Mobile.h"
#include "world/WorldObject.h"

namespace {

// Where gump 48 opens the buy-mode shop.
constexpr int32_t kBuyX = 150, kBuyY = 5;

// A null vendor matches every shop. The result is a snapshot in list order, and its pointers hold
// only until a window is deleted.
std::vector<CShopGump*> ShopsOf(CDynamicObj* vendor) {
  std::vector<CShopGump*> shops;
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsShop() && (!vendor || g->object == vendor)) shops.push_back(static_cast<CShopGump*>(g));
  return shops;
}

// Goes from the container to its view and on to the view's parent; a break at any step gives null,
// so callers need only one test.
CTradeGump* TradeOf(CContainerObj* container) {
  return IsLivePointer(container) ? CTradeGump::Of(container->containerGump.get()) : nullptr;
}

class TradeWindowServices : public TradePacketServices {
 public:
  void OpenSellShop(CMobile* vendor, const std::vector<SellRow>& rows) override {
    // Closing first means a fresh list from the same vendor replaces the old window instead of
    // opening beside it.
    CloseShopWindows(vendor);
    auto* shop = new CShopGump(CShopGump::kSellX, CShopGump::kSellY, vendor, rows);
    CGumpManager::AddGump(shop, nullptr);
    shop->BringToFront(false);
  }
  // The partner is read only when the name is empty, and must not be null then. A partner without
  // a name leaves the title empty.
  void OpenTrade(CMobile* partner, uint32_t own, uint32_t other, const std::string& name) override {
    // A start without a name shows the partner's own.
    const std::string shown = !name.empty() || !partner->GetName() ? name : std::string(partner->GetName());
    CGumpManager::AddGump(new CTradeGump(partner, own, other, shown), nullptr);
  }
  void CloseTrade(CContainerObj* container) override {
    // Deleting is enough: the window's destructor removes its views and the partner's link to it.
    if (CTradeGump* trade = TradeOf(container)) delete trade;
  }
  void UpdateTrade(CContainerObj* container, bool own, bool partner) override {
    if (CTradeGump* trade = TradeOf(container)) trade->SetAccepted(own, partner);
  }
  // Gold belongs to the player and not to one vendor, so each open shop is told.
  void PlayerGold(uint32_t gold) override {
    for (CShopGump* shop : ShopsOf(nullptr)) shop->SetGold(gold);
  }
};
TradeWindowServices g_tradeWindows;

class ShopWindows : public ShopWindowServices {
 public:
  // The window is only created here and handed to the caller, while OpenSellShop adds its own to
  // the list. An object that is not a mobile gives null.
  CGump* OpenShop(CObj* object) override {
    auto* vendor = dynamic_cast<CMobile*>(object);
    if (!vendor) return nullptr;
    return new CShopGump(kBuyX, kBuyY, vendor);
  }
  void RedrawShops() override {
    for (CShopGump* shop : ShopsOf(nullptr)) {
      shop->Redraw();
      if (shop->bill) shop->bill->Redraw();
    }
  }
  // A serial counts as listed while a shop has some of it either in stock or on the bill.
  bool ShopListsSerial(uint32_t serial) override {
    for (CShopGump* shop : ShopsOf(nullptr))
      if (shop->GetListQuantity(serial) || shop->GetBillQuantity(serial)) return true;
    return false;
  }
};
ShopWindows g_shopWindows;

}  // namespace

void InstallTradeWindows() {
  TradePacketServicesSlot::Set(&g_tradeWindows);
  ShopWindowServicesSlot::Set(&g_shopWindows);
  // The trades, shops and boards answer the world objects they show.
  InstallObjectMenus();
}

// Undoes the install in reverse order, leaving both slots empty.
void RemoveTradeWindows() {
  RemoveObjectMenus();
  ShopWindowServicesSlot::Set(nullptr);
  TradePacketServicesSlot::Set(nullptr);
}

bool HasShopWindow(CDynamicObj* vendor) { return !ShopsOf(vendor).empty(); }

void CloseShopWindows(CDynamicObj* vendor) {
  // Looked up afresh each: deleting one window may take others with it.
  const std::vector<CShopGump*> found = ShopsOf(vendor);
  // The refs are all made before the first delete, so a window that went along with an earlier one
  // reads as null and is skipped.
  for (const LiveRef<CShopGump>& shop : std::vector<LiveRef<CShopGump>>(found.begin(), found.end()))
    if (CShopGump* open = shop.get()) delete open;
}

void ShopWindowsAnswered(CDynamicObj* vendor) {
  for (CShopGump* shop : ShopsOf(vendor)) shop->Answered();
}

// The stock container's own container is taken as the vendor. Sell-mode windows are passed over,
// and of several buy-mode ones only the last in list order is told.
void ShopStockChanged(CContainerObj* stock, uint32_t itemSerial) {
  if (!IsLivePointer(stock) || !stock->container) return;
  CShopGump* last = nullptr;
  for (CShopGump* shop : ShopsOf(stock->container))
    if (!shop->SellMode()) last = shop;
  if (last) last->OnItemChanged(itemSerial);
}

// Unlike a right click on the trade, this does not wait for the server: it sends the cancel if the
// own container is still there and deletes the window at once. The serial has to be read before
// the delete.
void CancelTradeWindow(CMobile*, CGump* window) {
  auto* trade = dynamic_cast<CTradeGump*>(window);
  if (!trade || !IsLiveGump(trade)) return;
  if (CContainerObj* c = trade->OwnContainer())
    NetServicesSlot::Get().SendPacket(BuildSecureTradePacket(kTradeCancel, c->serial(), 0, 0));
  delete trade;
}
