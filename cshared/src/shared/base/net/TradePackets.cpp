#include "net/TradePackets.h"

#include <cstring>

#include "app/App.h"
#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "data/DefTables.h"
#include "net/NetServices.h"
#include "net/PacketFields.h"
#include "net/TextPackets.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

TradePacketServices& Windows() { return TradePacketServicesSlot::Get(); }

CDynamicObj* ObjectOf(uint32_t serial) {
  if (serial == 0) return nullptr;
  CDynamicObj* obj = CObjectManager::FindObjectBySerial(serial);
  return IsLivePointer(obj) ? obj : nullptr;
}

CContainerObj* ContainerOf(uint32_t serial) {
  CDynamicObj* obj = ObjectOf(serial);
  return obj && obj->IsContainer() ? static_cast<CContainerObj*>(obj) : nullptr;
}

CMobile* MobileOf(uint32_t serial) {
  CDynamicObj* obj = ObjectOf(serial);
  return obj && obj->IsMobile() ? static_cast<CMobile*>(obj) : nullptr;
}

// n bytes of text at pos, cut at the first NUL; false when the packet holds
// fewer. A length of 0 is an empty text.
bool ReadText(const PacketView& packet, int32_t& pos, size_t n, std::string* out) {
  out->clear();
  if (n == 0) return true;
  const uint8_t* bytes = nullptr;
  if (PacketReadBytes(packet, pos, bytes, n) != n) return false;
  const char* text = reinterpret_cast<const char*>(bytes);
  out->assign(text, strnlen(text, n));
  return true;
}

void ReportShort(const char* handler, size_t announced, size_t held) {
  KOReport::warning("%s: %zu entries announced, the packet holds %zu whole; the rest is dropped.\n", handler,
                    announced, held);
}

}  // namespace

bool ReadPriceList(const PacketView& packet, PriceList* out) {
  int32_t pos = 0;
  if (!PacketReadInt(packet, pos, out->container) || !PacketReadByte(packet, pos, out->announced)) return false;
  out->entries.clear();
  for (uint8_t i = 0; i < out->announced; ++i) {
    PriceEntry entry;
    uint8_t length = 0;
    if (!PacketReadInt(packet, pos, entry.price) || !PacketReadByte(packet, pos, length) ||
        !ReadText(packet, pos, length, &entry.name)) {
      ReportShort("HandleVendorPrices", out->announced, out->entries.size());
      break;
    }
    out->entries.push_back(std::move(entry));
  }
  return true;
}

bool ReadSellList(const PacketView& packet, SellList* out) {
  int32_t pos = 0;
  if (!PacketReadInt(packet, pos, out->vendor) || !PacketReadShort(packet, pos, out->announced)) return false;
  out->rows.clear();
  for (uint16_t i = 0; i < out->announced; ++i) {
    SellRow row;
    uint16_t length = 0;
    if (!PacketReadInt(packet, pos, row.serial) || !PacketReadShort(packet, pos, row.graphic) ||
        !PacketReadShort(packet, pos, row.hue) || !PacketReadShort(packet, pos, row.amount) ||
        !PacketReadShort(packet, pos, row.price) || !PacketReadShort(packet, pos, length) ||
        !ReadText(packet, pos, length, &row.name)) {
      ReportShort("HandleSellList", out->announced, out->rows.size());
      break;
    }
    out->rows.push_back(std::move(row));
  }
  return true;
}

bool ReadSecureTrade(const PacketView& packet, SecureTradeRecord* out) {
  int32_t pos = 0;
  uint8_t hasName = 0;
  if (!PacketReadByte(packet, pos, out->action) || !PacketReadInt(packet, pos, out->object) ||
      !PacketReadInt(packet, pos, out->first) || !PacketReadInt(packet, pos, out->second))
    return false;
  // The name flag and the name are optional: a packet that ends before them
  // carries no name.
  out->hasName = PacketReadByte(packet, pos, hasName) && hasName != 0;
  out->name.clear();
  if (out->hasName && !ReadText(packet, pos, SecureTradeRecord::kNameBytes, &out->name)) {
    KOReport::warning("HandleSecureTrade: the partner's name is announced, the packet ends before its %zu bytes; "
                      "no name is shown.\n",
                      SecureTradeRecord::kNameBytes);
    out->hasName = false;
  }
  return true;
}

// 0x74: the price and name of every item of the container are cleared,
// then its items, in container order, take the entries one by one; the
// walk ends at the last entry or the last item.
void HandleVendorPrices(const PacketView& packet) {
  PriceList list;
  if (!ReadPriceList(packet, &list)) return;
  CContainerObj* container = ContainerOf(list.container);
  if (!container) return;
  for (CObj* o = container->contents; o; o = o->next) {
    auto* item = static_cast<CDynamicObj*>(o);
    item->vendorPrice = 0;
    item->vendorName.clear();
  }
  CObj* o = container->contents;
  for (const PriceEntry& entry : list.entries) {
    if (!o) break;
    auto* item = static_cast<CDynamicObj*>(o);
    item->vendorPrice = int32_t(entry.price);
    item->vendorName = entry.name;
    o = o->next;
  }
}

// 0x9E: the rows' graphics go through the art substitution table (a row
// without a hue takes the table's); a vendor that is a mobile gets a
// sell-mode shop.
void HandleSellList(const PacketView& packet) {
  SellList list;
  if (!ReadSellList(packet, &list) || list.vendor == 0 || list.announced == 0 || list.rows.empty()) return;
  for (SellRow& row : list.rows) {
    uint16_t substitute = 0;
    int32_t hue = 0;
    if (ResolveItemArt(row.graphic, &substitute, &hue)) {
      if (row.hue == 0) row.hue = uint16_t(hue);
      row.graphic = substitute;
    }
  }
  if (CMobile* vendor = MobileOf(list.vendor)) Windows().OpenSellShop(vendor, list.rows);
}

// 0x6F: start (the partner's offer is declined at once when the partner is
// ignored), close and update of a trade.
void HandleSecureTrade(const PacketView& packet) {
  SecureTradeRecord record;
  if (!ReadSecureTrade(packet, &record)) return;
  switch (record.action) {
    case SecureTradeRecord::kStart: {
      CMobile* partner = MobileOf(record.object);
      if (!partner) return;
      if (CApp::IsIgnored(record.object)) {
        NetServicesSlot::Get().SendPacket(BuildSecureTradePacket(kTradeCancel, record.first, 0, 0));
        return;
      }
      Windows().OpenTrade(partner, record.first, record.second, record.name);
      return;
    }
    case SecureTradeRecord::kClose:
      if (CContainerObj* c = ContainerOf(record.object)) Windows().CloseTrade(c);
      return;
    case SecureTradeRecord::kUpdate:
      if (CContainerObj* c = ContainerOf(record.object)) Windows().UpdateTrade(c, record.first != 0, record.second != 0);
      return;
    default: return;
  }
}
