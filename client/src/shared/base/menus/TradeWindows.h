// The windows' side of buying, selling and trading: the vendor shop opened
// for a vendor (gump 48) or a sell list, the vendor's answer to a purchase,
// changes to a vendor's stock reported to its shop, the player's gold
// shown on the bills, and the trade window opened, updated and closed by
// the server.
#pragma once

#include <cstdint>

class CGump;
class CDynamicObj;
class CContainerObj;
class CMobile;

// Installs the trade packets' window services (TradePacketServicesSlot),
// the vendor shop's opener and the property window's shop hooks, and
// removes them.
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
