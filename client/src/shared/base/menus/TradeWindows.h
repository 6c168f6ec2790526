// The windows' side of buying, selling and trading: the vendor shop opened
// for a vendor (gump 48) or a sell list, the vendor's answer to a purchase,
// changes to a vendor's stock reported to its shop, the player's gold
// shown on the bills, and the trade window opened, updated and closed by
// the server.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class CGump;
class CObj;
class CDynamicObj;
class CContainerObj;
class CMobile;

// What the window list and the property cache ask of the vendor shops.
class ShopWindowServices {
 public:
  virtual ~ShopWindowServices() = default;
  // Gump 48: the buy-mode shop of the vendor at (150, 5), not linked; null
  // for an object that is no live mobile.
  virtual CGump* OpenShop(CObj* vendor) {
    (void)vendor;
    return nullptr;
  }
  // A property list arrived: every shop and its bill redraw (their rows
  // show property names).
  virtual void RedrawShops() {}
  // Whether an open shop lists the serial (its properties are still
  // wanted while no world object has it).
  virtual bool ShopListsSerial(uint32_t serial) {
    (void)serial;
    return false;
  }
};
using ShopWindowServicesSlot = ServiceSlot<ShopWindowServices>;

// Installs the trade packets' window services (TradePacketServicesSlot)
// and the shops' (ShopWindowServicesSlot), and removes them.
void InstallTradeWindows();
void RemoveTradeWindows();

// The answers the item packets and the world model ask of the shops.
bool HasShopWindow(CDynamicObj* vendor);
void CloseShopWindows(CDynamicObj* vendor);
// The vendor's answer 1: its shops and their bills are drawn again and a
// new purchase may start.
void ShopWindowsAnswered(CDynamicObj* vendor);
void ShopStockChanged(CContainerObj* stock, uint32_t itemSerial);
// A trade partner that leaves the world: the trade is cancelled and its
// window closed.
void CancelTradeWindow(CMobile* partner, CGump* window);
