// The vendor and trade packets (0x74 prices, 0x9E sell list, 0x6F secure
// trade) through their handlers into the real shop, bill and trade windows,
// with a vendor wearing two stock containers of goods, a trade partner and
// two offer containers in the world. The first byte picks the packet id and
// a few packets delivered before it (an open buy-mode shop with goods on
// its list, an open trade), the second may make the packet's serials name
// the objects there; the rest is the payload. A shopping list never holds a
// quantity outside 1..999, and the windows draw whatever arrived. The
// windows close and the world empties after each input.
#include <cstdlib>
#include <vector>

#include "gumps/GumpManager.h"
#include "menus/BillGump.h"
#include "menus/ShopGump.h"
#include "menus/TradeWindows.h"
#include "net/TradePackets.h"
#include "support/WindowInput.h"
#include "tools/datakit/TileDataWriter.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardTrade.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"
#include "world/WorldObject.h"

namespace {

constexpr uint8_t kIds[] = {0x74, 0x9E, 0x6F};
constexpr uint16_t kStockGraphic = 0x2AF8;
constexpr uint32_t kVendor = shard::kDemoVendor, kPartner = shard::kDemoTrader, kStock = shard::kDemoStock,
                   kOwnOffer = shard::kDemoOwnOffer;
constexpr uint32_t kSerials[] = {kVendor, kPartner, kStock, kOwnOffer};

using Handler = void (*)(const PacketView&);
Handler HandlerOf(uint8_t id) {
  switch (id) {
    case 0x74: return HandleVendorPrices;
    case 0x9E: return HandleSellList;
    default: return HandleSecureTrade;
  }
}

void Deliver(const std::vector<uint8_t>& p) { HandlerOf(p[0])(PacketView(p.data(), p.size())); }

void StartWorld() {
  fuzz::Ready();
  fuzz::BeginDesk();
  AllocateTileData();
  datakit::ApplyKitItemTiles();
  InstallTradeWindows();
}

void CheckShops() {
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (!g->IsShop()) continue;
    auto* shop = static_cast<CShopGump*>(g);
    for (const ShopNode& node : shop->List())
      if (node.quantity < 1 || node.quantity > CShopGump::kMaxQuantity) std::abort();
    shop->Redraw();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (StartWorld(), true);
  (void)ready;
  fuzz::BeginDesk();
  fuzz::Input in{data, size};
  const uint8_t pick = in.TakeU8();
  const uint8_t id = kIds[pick % sizeof kIds];
  const uint8_t steer = in.TakeU8();

  auto* vendor = static_cast<CMobile*>(NewObjectOfKind(kVendor, 401, 0));
  vendor->PlaceAt(100, 100, 0);
  auto* stock = new CContainerObj(kStock, kStockGraphic, 0, true);
  stock->EquipOn(vendor, CShopGump::kCountedLayer);
  auto* singles = new CContainerObj(shard::kDemoSingles, kStockGraphic, 0, true);
  singles->EquipOn(vendor, CShopGump::kSingleLayer);
  for (uint32_t i = 0; i < 3; ++i) {
    CDynamicObj* good = NewObjectOfKind(shard::kDemoGoods + i, datakit::kKitIngots, 0);
    good->amount = uint16_t(1 + i * 500);
    good->AddToContainer(i == 2 ? singles : stock, int16_t(i), 1, 0);
  }
  auto* partner = static_cast<CMobile*>(NewObjectOfKind(kPartner, 400, 0));
  partner->PlaceAt(101, 100, 0);
  NewObjectOfKind(kOwnOffer, datakit::kKitBag, 0)->PlaceAt(102, 100, 0);
  NewObjectOfKind(shard::kDemoTraderOffer, datakit::kKitBag, 0)->PlaceAt(102, 101, 0);

  std::vector<uint8_t> packet = fuzz::PacketFromInput(id, in.data, in.size, true, kMaxPacketLength);
  if (steer & 1) fuzz::PutU32(packet, id == 0x6F ? 4 : 3, kSerials[(steer >> 2) & 3]);

  fuzz::Run([&] {
    if (pick & 0x10) {
      if (CGump* g = CGumpManager::OpenGump(vendor, 48, nullptr, false, false)) {
        auto* shop = static_cast<CShopGump*>(g);
        shop->AddToBuyList(CShopGump::kCountedLayer, shard::kDemoGoods + 1, 600);
        shop->AddToBuyList(CShopGump::kSingleLayer, shard::kDemoGoods + 2, 3);
      }
    }
    if (pick & 0x20) Deliver(shard::BuildSecureTrade(0, kPartner, kOwnOffer, shard::kDemoTraderOffer, "T"));
    Deliver(packet);
    CheckShops();
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->IsBill()) static_cast<CBillGump*>(g)->Redraw();
  });

  fuzz::EndDesk();
  CObjectManager::ClearWorld();
  return 0;
}
