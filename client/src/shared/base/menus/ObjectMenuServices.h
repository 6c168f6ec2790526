// What the world objects ask of the server menus' windows that show them: a
// bulletin board's message line, a vendor's buy window and a secure trade.
// Each default does nothing, so that the world model runs and is tested
// alone; the trade windows fill the slot with the window list's start.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class CGump;
class CContainerObj;
class CMobile;

class ObjectMenuServices {
 public:
  virtual ~ObjectMenuServices() = default;
  // A bulletin board's message line, which leaves its board with its
  // message.
  virtual bool IsBulletinLine(CGump*) { return false; }
  virtual void RemoveBulletinLine(CGump*) {}
  // The last open vendor window in buy mode of the stock's owner is told
  // that the item changed.
  virtual void VendorStockChanged(CContainerObj*, uint32_t /*itemSerial*/) {}
  // Sends the trade cancel for the window's trade and closes it.
  virtual void CancelTrade(CMobile*, CGump*) {}
  // The open spellbook windows show the book's spells again.
  virtual void RefreshSpellbookWindow(CContainerObj*) {}
};

using ObjectMenuServicesSlot = ServiceSlot<ObjectMenuServices>;
inline ObjectMenuServices& ObjectMenus() { return ObjectMenuServicesSlot::Get(); }

void InstallObjectMenus();
void RemoveObjectMenus();
