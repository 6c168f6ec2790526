/*
 * Connects what world objects ask of menu windows to the board, shop, trade and spellbook
 * functions, through one static forwarding object that is put into the service slot and taken out
 * again.
 */
#include "menus/ObjectMenuServices.h"

#include "menus/BookWindows.h"
#include "menus/SpellbookGump.h"
#include "menus/TradeWindows.h"

namespace {

class MenusOfObjects : public ObjectMenuServices {
 public:
  bool IsBulletinLine(CGump* gump) override { return IsBoardLine(gump); }
  void RemoveBulletinLine(CGump* gump) override { RemoveBoardLine(gump); }
  void VendorStockChanged(CContainerObj* stock, uint32_t itemSerial) override { ShopStockChanged(stock, itemSerial); }
  void CancelTrade(CMobile* partner, CGump* window) override { CancelTradeWindow(partner, window); }
  // The book is not passed on, since the refresh function takes no argument.
  void RefreshSpellbookWindow(CContainerObj*) override { RefreshSpellbookWindows(); }
};
MenusOfObjects g_menusOfObjects;

}  // namespace

void InstallObjectMenus() { ObjectMenuServicesSlot::Set(&g_menusOfObjects); }
void RemoveObjectMenus() { ObjectMenuServicesSlot::Set(nullptr); }
