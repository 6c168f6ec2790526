// The shard's side of vendors and trading: the server's price list (0x74),
// sell list (0x9E), purchase answer (0x3B) and secure-trade packets (0x6F),
// readers and checks of the client's purchase (0x3B), sale (0x9F) and
// trade actions (0x6F), and the demo's content: say "buy" and a merchant
// steps up with her goods and opens her shop; "sell" and she offers to buy
// the piles in the backpack of the kinds she buys; "trade" and a peddler offers a trade with a candle
// in his offer, which the player's accept completes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint32_t kDemoVendor = 0x00003001, kDemoTrader = 0x00003002;
constexpr uint32_t kDemoStock = 0x40003001, kDemoSingles = 0x40003002;
constexpr uint32_t kDemoGoods = 0x40003010;   // the goods: kDemoGoods + 0 ..
constexpr uint32_t kDemoOwnOffer = 0x40003020, kDemoTraderOffer = 0x40003021, kDemoTradeCandle = 0x40003022;
constexpr uint32_t kDemoBought = 0x40003030;  // what a purchase puts in the backpack

struct PriceRecord {
  uint32_t price = 0;
  std::string name;
};
// 0x74: container, count, per record price, name length, name.
Packet BuildPriceList(uint32_t container, const std::vector<PriceRecord>& records);
struct SellRecord {
  uint32_t serial = 0;
  uint16_t graphic = 0, hue = 0, amount = 0, price = 0;
  std::string name;
};
// 0x9E: vendor, count, per row serial, graphic, hue, amount, price, name
// length, name.
Packet BuildSellList(uint32_t vendor, const std::vector<SellRecord>& rows);
// 0x3B: the vendor's answer (0 closes the shop, 1 keeps it).
Packet BuildVendorAnswer(uint32_t vendor, uint8_t flag);
// 0x6F: action, three serials, and the partner's name when not empty.
Packet BuildSecureTrade(uint8_t action, uint32_t object, uint32_t first, uint32_t second, const std::string& name);

// What the client asked for: a purchase or sale ({serial, quantity} and,
// buying, the layer), or a trade action. valid is false for a packet that
// does not end where its count says.
struct ClientDeal {
  bool valid = false;
  uint32_t vendor = 0;
  uint8_t flag = 0;
  struct Line {
    uint8_t layer = 0;
    uint32_t serial = 0;
    uint16_t quantity = 0;
  };
  std::vector<Line> lines;
};
ClientDeal ReadClientPurchase(const Packet& packet);
ClientDeal ReadClientSale(const Packet& packet);
struct ClientTrade {
  bool valid = false;
  uint8_t action = 0;
  uint32_t container = 0, value = 0;
};
ClientTrade ReadClientTrade(const Packet& packet);

// "" for a sound client packet, else what is wrong.
std::string CheckClientPurchase(const Packet& packet);
std::string CheckClientSale(const Packet& packet);
std::string CheckClientTrade(const Packet& packet);

struct DemoItems;
// The demo's merchant and peddler; what the player buys or is given enters
// `items` (the backpack's contents as the shard keeps them), what he sells
// leaves it.
void AddTradeDemo(Script& script, const DemoWorld& world, std::shared_ptr<DemoItems> items);
// The name and the price of one of the merchant's goods, as her shop lists
// them; false for a serial that is not among them.
bool DemoGoodOf(uint32_t serial, std::string& name, uint32_t& price);

}  // namespace shard
