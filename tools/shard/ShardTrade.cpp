/*
 * Runs a merchant and a peddler for the player. The words "buy", "sell" and "trade" open a shop, a
 * sell list or a trade window; the client's 0x3B, 0x9F and 0x6F then carry out the deal. All four
 * responders share one Market, and goods gained or sold are entered in or taken out of the
 * DemoItems table it points to. Incoming packets pass a Check function, which parses them with the
 * matching Read function, before the deal is done; a failed check is answered with its reason as
 * text.
 */
#include "tools/shard/ShardTrade.h"

#include <memory>

#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardSpeech.h"

namespace shard {

namespace {

constexpr uint16_t kVendorStockGraphic = 0x2AF8;
constexpr uint8_t kCountedLayer = 26, kSingleLayer = 27;
constexpr uint16_t kShopGumpId = 0x30;
constexpr uint16_t kMerchantBody = 401, kPeddlerBody = 400;
constexpr uint8_t kTradeStart = 0, kTradeClose = 1, kTradeUpdate = 2;
constexpr uint8_t kBuyFlag = 2;
constexpr size_t kBuyLineBytes = 7, kSellLineBytes = 6;

// The merchant's goods as the shard keeps them.
struct Good {
  // Comes back in a purchase line, where it identifies the good, so serials must differ.
  uint32_t serial;
  uint16_t graphic;
  uint16_t amount;
  uint32_t price;
  const char* name;
  // Decides which of the merchant's two stock containers shows the good.
  uint8_t layer;
};
const std::vector<Good>& Goods() {
  static const std::vector<Good> goods = {
      {kDemoGoods + 0, datakit::kKitIngots, 20, 9, "iron ingots", kCountedLayer},
      {kDemoGoods + 1, datakit::kKitCandle, 10, 3, "wax candles", kCountedLayer},
      {kDemoGoods + 2, datakit::kKitBag, 5, 15, "sturdy bags", kCountedLayer},
      {kDemoGoods + 3, datakit::kKitChest, 1, 120, "a travel chest", kSingleLayer},
  };
  return goods;
}

}  // namespace

// Leaves name and price untouched when the serial is not one of the goods.
bool DemoGoodOf(uint32_t serial, std::string& name, uint32_t& price) {
  for (const Good& g : Goods())
    if (g.serial == serial) {
      name = g.name;
      price = g.price;
      return true;
    }
  return false;
}

namespace {

// What the merchant pays for a kind of goods the player carries.
struct WantedGood {
  uint16_t graphic;
  uint16_t price;
  const char* name;
};
// A graphic should appear once: OfferToBuy adds a row for each match, so a second entry would list
// the same pile twice.
constexpr WantedGood kWanted[] = {
    {datakit::kKitIngots, 7, "iron ingots"},
    {datakit::kKitCandle, 2, "a candle"},
    {datakit::kKitBag, 7, "a sturdy bag"},
};

// The trade under way, and where bought and traded goods go: the shard's
// own table of items, which the backpack lists when it opens, so that what
// the player gets stays his until he sells, drops or gives it.
struct Market {
  // The player's serial and place are set once, in AddTradeDemo; merchant and peddler therefore
  // stand by that place wherever the player walks later.
  uint32_t player = 0;
  uint16_t x = 0, y = 0;
  int8_t z = 0;
  // Goes up by one for each line bought, so each purchase becomes a pile of its own.
  uint32_t nextBought = kDemoBought;
  // True from OfferTrade until the trade is cancelled or completed; Trade ignores packets at other
  // times.
  bool trading = false;
  // The candle the peddler offers: a new one after each completed trade.
  uint32_t tradeCandle = kDemoTradeCandle;
  // Must not be null: selling, buying and trading dereference it without a test.
  std::shared_ptr<DemoItems> items;
};

// Places a figure at an offset from the stored place: with the player at 100,100 the merchant's
// 3,-2 gives 103,98.
Mobile Stand(uint32_t serial, uint16_t body, const Market& m, int dx, int dy) {
  Mobile v{};
  v.serial = serial;
  v.body = body;
  v.x = uint16_t(m.x + dx);
  v.y = uint16_t(m.y + dy);
  v.z = m.z;
  v.direction = 4;
  v.notoriety = 1;
  return v;
}

std::vector<Packet> OpenShop(const Market& m) {
  Mobile merchant = Stand(kDemoVendor, kMerchantBody, m, 3, -2);
  merchant.worn = {{kDemoStock, kVendorStockGraphic, kCountedLayer, 0},
                   {kDemoSingles, kVendorStockGraphic, kSingleLayer, 0}};
  // The merchant goes first, wearing both stock containers, so that the contents and prices that
  // follow refer to things already sent. The shop window is opened last.
  std::vector<Packet> out = {BuildMobile(merchant)};
  // The stock keeps its goods in the order of their x: the price lists
  // follow it.
  for (uint32_t stock : {kDemoStock, kDemoSingles}) {
    std::vector<ContainedItem> contents;
    std::vector<PriceRecord> prices;
    // Restarts for each container: ingots, candles and bags get 1, 2 and 3 in the first, the chest
    // gets 1 in the second. Contents and prices are filled in the same pass and so stay in step.
    uint16_t x = 1;
    for (const Good& g : Goods()) {
      // Keeps counted goods for kDemoStock and the others for kDemoSingles.
      if ((g.layer == kCountedLayer) != (stock == kDemoStock)) continue;
      contents.push_back(ContainedItem{g.serial, g.graphic, g.amount, x++, 1, stock, 0});
      prices.push_back(PriceRecord{g.price, g.name});
    }
    out.push_back(BuildContainerContents(contents));
    out.push_back(BuildPriceList(stock, prices));
  }
  out.push_back(BuildOpenContainer(kDemoVendor, kShopGumpId));
  return out;
}

// The merchant offers for every pile in the backpack of a kind she buys.
std::vector<Packet> OfferToBuy(const Market& m) {
  std::vector<SellRecord> rows;
  for (const auto& [serial, item] : m.items->items) {
    // Compares the direct container, so a thing inside a bag in the backpack is not offered. With
    // nothing to offer the list still goes out, with no rows.
    if (item.container != kDemoBackpack || serial == m.items->held) continue;
    for (const WantedGood& w : kWanted)
      if (w.graphic == item.graphic) rows.push_back({serial, item.graphic, 0, item.amount, w.price, w.name});
  }
  return {BuildMobile(Stand(kDemoVendor, kMerchantBody, m, 3, -2)), BuildSellList(kDemoVendor, rows)};
}

// Gives each side an offer container, puts the candle into the peddler's and then starts the trade
// between the two. The candle enters the item table only when the trade completes. Asking again
// before that sends the same serials once more.
std::vector<Packet> OfferTrade(Market& m) {
  m.trading = true;
  return {BuildMobile(Stand(kDemoTrader, kPeddlerBody, m, -2, 2)),
          BuildAddToContainer(ContainedItem{kDemoOwnOffer, datakit::kKitBag, 1, 0, 0, m.player, 0}),
          BuildAddToContainer(ContainedItem{kDemoTraderOffer, datakit::kKitBag, 1, 0, 0, kDemoTrader, 0}),
          BuildAddToContainer(ContainedItem{m.tradeCandle, datakit::kKitCandle, 1, 30, 20, kDemoTraderOffer, 0}),
          BuildSecureTrade(kTradeStart, kDemoTrader, kDemoOwnOffer, kDemoTraderOffer, "Tobin the peddler")};
}

std::vector<Packet> Say(const std::string& text) {
  SpeechLine line;
  line.name = "System";
  return {BuildAsciiSpeech(line, text)};
}

// Adds one new pile to the backpack for each line that names a known good; other serials are
// passed over. Goods() is constant, so the stock on show stays the same after a purchase.
std::vector<Packet> Purchase(Market& m, const Packet& p) {
  if (!CheckClientPurchase(p).empty()) return Say("The merchant cannot read that order: " + CheckClientPurchase(p));
  const ClientDeal deal = ReadClientPurchase(p);
  if (deal.vendor != kDemoVendor) return {};
  std::vector<Packet> out = {BuildVendorAnswer(kDemoVendor, 0)};
  uint16_t x = 40;
  for (const ClientDeal::Line& line : deal.lines)
    for (const Good& g : Goods())
      if (g.serial == line.serial) {
        const uint32_t serial = m.nextBought++;
        // The step comes before the use: the first pile lies at x 60, the next at 80.
        const DemoItem bought{g.graphic, line.quantity, kDemoBackpack, x += 20, 100, 0, 0};
        m.items->items[serial] = bought;
        out.push_back(BuildAddDemoItem(serial, bought));
      }
  return out;
}

// Only what lies in the backpack is sold; part of a pile leaves the rest.
std::vector<Packet> Sale(Market& m, const Packet& p) {
  if (!CheckClientSale(p).empty()) return Say("The merchant cannot read that offer: " + CheckClientSale(p));
  const ClientDeal deal = ReadClientSale(p);
  if (deal.vendor != kDemoVendor) return {};
  std::vector<Packet> out = {BuildVendorAnswer(kDemoVendor, 0)};
  for (const ClientDeal::Line& line : deal.lines) {
    auto it = m.items->items.find(line.serial);
    // Also covers a serial listed twice: once the first line has removed the pile, the second
    // finds nothing.
    if (it == m.items->items.end() || it->second.container != kDemoBackpack || line.serial == m.items->held) continue;
    DemoItem& item = it->second;
    // Selling 5 of 20 leaves 15 and resends the pile; selling 20 or more removes it.
    if (line.quantity < item.amount) {
      item.amount = uint16_t(item.amount - line.quantity);
      out.push_back(BuildAddDemoItem(line.serial, item));
    } else {
      m.items->items.erase(it);
      out.push_back(BuildDeleteObject(line.serial));
    }
  }
  return out;
}

std::vector<Packet> Trade(Market& m, const Packet& p) {
  if (!CheckClientTrade(p).empty()) return Say("The peddler cannot read that: " + CheckClientTrade(p));
  const ClientTrade t = ReadClientTrade(p);
  // The player's own offer container identifies the trade, so a packet about another one gets no
  // answer.
  if (t.container != kDemoOwnOffer || !m.trading) return {};
  // A cancel leaves tradeCandle as it is, so the next offer shows the same candle.
  if (t.action == kTradeClose) {
    m.trading = false;
    return {BuildSecureTrade(kTradeClose, kDemoOwnOffer, 0, 0, ""), BuildDeleteObject(kDemoOwnOffer),
            BuildDeleteObject(kDemoTraderOffer)};
  }
  // The check lets through just close and update, so this is an update. Value 0 withdraws the
  // player's acceptance; the peddler's stays at 1.
  if (t.value == 0) return {BuildSecureTrade(kTradeUpdate, kDemoOwnOffer, 0, 1, "")};
  // Both sides accept: the candle goes to the player's backpack.
  m.trading = false;
  const uint32_t candle = m.tradeCandle;
  const DemoItem given{datakit::kKitCandle, 1, kDemoBackpack, 130, 60, 0, 0};
  // The candle keeps the serial it had in the window. The next offer then needs a fresh one from
  // the shared table, or it would move this candle out of the backpack.
  m.items->items[candle] = given;
  m.tradeCandle = m.items->nextSerial++;
  // The candle is sent into the backpack before the offer container that held it is deleted.
  return {BuildSecureTrade(kTradeUpdate, kDemoOwnOffer, 1, 1, ""),
          BuildSecureTrade(kTradeClose, kDemoOwnOffer, 0, 0, ""),
          BuildAddDemoItem(candle, given),
          BuildDeleteObject(kDemoOwnOffer), BuildDeleteObject(kDemoTraderOffer)};
}

}  // namespace

Packet BuildPriceList(uint32_t container, const std::vector<PriceRecord>& records) {
  PacketWriter w(0x74, true);
  // The count is a single byte, which limits a list to 255 records.
  w.U32(container).U8(uint8_t(records.size()));
  for (const PriceRecord& r : records) {
    // The name goes with its NUL, as servers send it.
    const std::string name = r.name.empty() ? std::string() : r.name + '\0';
    // The length counts the NUL: "wax candles" is sent as 12. An empty name is sent as length 0
    // with no NUL.
    w.U32(r.price).U8(uint8_t(name.size())).Text(name, name.size());
  }
  return w.Finish();
}

// Unlike in the price list, the name length has two bytes and counts no NUL: "a candle" is 8.
Packet BuildSellList(uint32_t vendor, const std::vector<SellRecord>& rows) {
  PacketWriter w(0x9E, true);
  w.U32(vendor).U16(uint16_t(rows.size()));
  for (const SellRecord& r : rows)
    w.U32(r.serial).U16(r.graphic).U16(r.hue).U16(r.amount).U16(r.price).U16(uint16_t(r.name.size()))
        .Text(r.name, r.name.size());
  return w.Finish();
}

Packet BuildVendorAnswer(uint32_t vendor, uint8_t flag) { return PacketWriter(0x3B, true).U32(vendor).U8(flag).Finish(); }

// An empty name clears the flag byte and is left out, which makes the packet 17 bytes, the size
// ReadClientTrade demands.
Packet BuildSecureTrade(uint8_t action, uint32_t object, uint32_t first, uint32_t second, const std::string& name) {
  PacketWriter w(0x6F, true);
  w.U8(action).U32(object).U32(first).U32(second).U8(name.empty() ? 0 : 1);
  if (!name.empty()) w.Text(name, 30);
  return w.Finish();
}

ClientDeal ReadClientPurchase(const Packet& p) {
  ClientDeal d;
  if (p.size() < 8 || p[0] != 0x3B || PacketU16(p, 1) != p.size()) return d;
  d.vendor = PacketU32(p, 3);
  d.flag = p[7];
  // Eight bytes of head, then lines of layer, serial and quantity: 22 bytes hold two lines, 8
  // bytes none. On a remainder the vendor and flag are already set, but valid stays false.
  if ((p.size() - 8) % kBuyLineBytes != 0) return d;
  for (size_t at = 8; at < p.size(); at += kBuyLineBytes)
    d.lines.push_back({p[at], PacketU32(p, at + 1), PacketU16(p, at + 5)});
  d.valid = true;
  return d;
}

ClientDeal ReadClientSale(const Packet& p) {
  ClientDeal d;
  if (p.size() < 9 || p[0] != 0x9F || PacketU16(p, 1) != p.size()) return d;
  d.vendor = PacketU32(p, 3);
  const size_t count = PacketU16(p, 7);
  // The stated count must fit the size exactly: two lines need 9 + 2 * 6 = 21 bytes. Sale lines
  // carry no layer, so it is set to 0.
  if (p.size() != 9 + count * kSellLineBytes) return d;
  for (size_t at = 9; at < p.size(); at += kSellLineBytes) d.lines.push_back({0, PacketU32(p, at), PacketU16(p, at + 4)});
  d.valid = true;
  return d;
}

ClientTrade ReadClientTrade(const Packet& p) {
  ClientTrade t;
  if (p.size() != 17 || p[0] != 0x6F || PacketU16(p, 1) != p.size()) return t;
  t.action = p[3];
  t.container = PacketU32(p, 4);
  t.value = PacketU32(p, 8);
  // Bytes 12 to 16 are the second number and the name flag, which a client's action must leave at
  // zero.
  t.valid = PacketU32(p, 12) == 0 && p[16] == 0;
  return t;
}

// Returns "" when the order is good, else the first fault found. Validity comes first, because the
// lines are complete only in a valid deal.
std::string CheckClientPurchase(const Packet& p) {
  const ClientDeal d = ReadClientPurchase(p);
  if (!d.valid) return "the lines do not end where the packet ends";
  if (d.flag != kBuyFlag) return "flag " + std::to_string(d.flag) + " where 2 belongs";
  for (const ClientDeal::Line& l : d.lines) {
    if (l.layer != kCountedLayer && l.layer != kSingleLayer) return "a line of layer " + std::to_string(l.layer);
    if (l.quantity == 0 || l.quantity > 999) return "a quantity of " + std::to_string(l.quantity);
  }
  return "";
}

std::string CheckClientSale(const Packet& p) {
  const ClientDeal d = ReadClientSale(p);
  if (!d.valid) return "the count does not match the lines";
  for (const ClientDeal::Line& l : d.lines)
    if (l.quantity == 0 || l.quantity > 999) return "a quantity of " + std::to_string(l.quantity);
  return "";
}

std::string CheckClientTrade(const Packet& p) {
  const ClientTrade t = ReadClientTrade(p);
  if (!t.valid) return "not a 17-byte trade action ending in zeros";
  if (t.action != kTradeClose && t.action != kTradeUpdate) return "action " + std::to_string(t.action);
  if (t.action == kTradeClose && t.value != 0) return "a cancel with a value";
  // Reached with a value just for updates, where 1 accepts and 0 withdraws.
  if (t.value > 1) return "an accept value of " + std::to_string(t.value);
  return "";
}

void AddTradeDemo(Script& script, const DemoWorld& world, std::shared_ptr<DemoItems> items) {
  // The lambdas hold the Market by shared pointer, so it lives on after this function and a trade
  // begun by speech is seen by the 0x6F responder.
  auto m = std::make_shared<Market>();
  m->items = std::move(items);
  m->player = world.player.serial;
  m->x = world.player.x;
  m->y = world.player.y;
  m->z = int8_t(world.player.z);
  AddResponder(script, 0xAD, [m](const Packet& request) {
    const SpokenLine said = ReadSpeechRequest(request);
    if (!said.valid) return std::vector<Packet>{};
    if (said.text == u"buy") return OpenShop(*m);
    if (said.text == u"sell") return OfferToBuy(*m);
    if (said.text == u"trade") return OfferTrade(*m);
    return std::vector<Packet>{};
  });
  AddResponder(script, 0x3B, [m](const Packet& p) { return Purchase(*m, p); });
  AddResponder(script, 0x9F, [m](const Packet& p) { return Sale(*m, p); });
  AddResponder(script, 0x6F, [m](const Packet& p) { return Trade(*m, p); });
}

}  // namespace shard
