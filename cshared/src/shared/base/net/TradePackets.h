// The packets of buying, selling and trading: a vendor's price list (0x74)
// that names and prices the items of its stock containers, the list of the
// player's goods a vendor will buy (0x9E) that opens the shop in sell mode,
// and the secure trade (0x6F) that opens, updates and closes the trade
// window. The vendor's answer to a purchase (0x3B) is ItemPackets.h's.
//
// Every count and length comes from the server and is checked against the
// bytes the packet holds: a list that announces more than it carries keeps
// what it carries and says so in the report log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ServiceSlot.h"

class PacketView;
class CMobile;
class CContainerObj;

constexpr uint8_t kPacketVendorPrices = 0x74;
constexpr uint8_t kPacketSellList = 0x9E;

// 0x74: u32 container serial, u8 count, then count records {u32 price, u8
// name length, name bytes}.
struct PriceEntry {
  uint32_t price = 0;
  std::string name;   // empty for a name of length 0
};
struct PriceList {
  static constexpr size_t kHeaderBytes = 5;
  uint32_t container = 0;
  uint8_t announced = 0;
  std::vector<PriceEntry> entries;
};
// False when not even the header is there; the entries stop at the first
// one the packet does not hold whole.
bool ReadPriceList(const PacketView& packet, PriceList* out);

// 0x9E: u32 vendor serial, u16 count, then count rows {u32 serial, u16
// graphic, u16 hue, u16 amount, u16 price, u16 name length, name bytes}.
struct SellRow {
  static constexpr size_t kFixedBytes = 14;
  uint32_t serial = 0;
  uint16_t graphic = 0;
  uint16_t hue = 0;
  uint16_t amount = 0;
  uint16_t price = 0;
  std::string name;
};
struct SellList {
  static constexpr size_t kHeaderBytes = 6;
  uint32_t vendor = 0;
  uint16_t announced = 0;
  std::vector<SellRow> rows;
};
bool ReadSellList(const PacketView& packet, SellList* out);

// 0x6F from the server: u8 action, u32 object, u32 first value, u32 second
// value, u8 name present, 30 bytes name (only when present).
struct SecureTradeRecord {
  static constexpr size_t kNameBytes = 30;
  static constexpr uint8_t kStart = 0, kClose = 1, kUpdate = 2;
  uint8_t action = 0;
  uint32_t object = 0;
  uint32_t first = 0;
  uint32_t second = 0;
  bool hasName = false;
  std::string name;
};
bool ReadSecureTrade(const PacketView& packet, SecureTradeRecord* out);

// The actions of the client's 0x6F (BuildSecureTradePacket: action, the
// player's offer container, 1 accept or 0 withdraw (0 for a cancel), 0).
constexpr uint8_t kTradeCancel = 1, kTradeAccept = 2;

// What the handlers ask of the vendor and trade windows; the defaults do
// nothing.
class TradePacketServices {
 public:
  virtual ~TradePacketServices() = default;
  // A sell list for a vendor: its open shop closes and a sell-mode shop
  // opens with the rows.
  virtual void OpenSellShop(CMobile* /*vendor*/, const std::vector<SellRow>& /*rows*/) {}
  virtual void OpenTrade(CMobile* /*partner*/, uint32_t /*ownContainer*/, uint32_t /*partnerContainer*/,
                         const std::string& /*name*/) {}
  // The trade window that shows the container, when there is one.
  virtual void CloseTrade(CContainerObj* /*container*/) {}
  virtual void UpdateTrade(CContainerObj* /*container*/, bool /*ownAccepted*/, bool /*partnerAccepted*/) {}
  // The player's gold from a status update: the bills show it.
  virtual void PlayerGold(uint32_t /*gold*/) {}
};
using TradePacketServicesSlot = ServiceSlot<TradePacketServices>;

void HandleVendorPrices(const PacketView& packet);
void HandleSellList(const PacketView& packet);
void HandleSecureTrade(const PacketView& packet);
