// Buying, selling and trading in the program a user runs, against the
// loopback shard, by injected input only: "buy" brings the merchant's shop,
// two double clicks put two ingots on the bill and a click on its accept
// area signs it; "sell" brings her offer for the backpack, a double click
// puts the candle on the bill and the signature sells it; "trade" brings
// the peddler's trade window and a click on the accept box completes it.
// The shard checks the purchase, the sale and the trade action; pictures of
// the screens stay beside the test program (pictures/trade-*.bmp).
#include <string>
#include <vector>

#include "RoadInput.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "gumps/GumpManager.h"
#include "menus/BillGump.h"
#include "menus/ShopGump.h"
#include "menus/TradeGump.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardTrade.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 40000;

CShopGump* Shop() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsShop()) return static_cast<CShopGump*>(g);
  return nullptr;
}

CTradeGump* Trade() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsTrade()) return static_cast<CTradeGump*>(g);
  return nullptr;
}

void Say(const std::u16string& words) {
  plat::InjectText(words);
  PressKey(plat::kKeyEnter);
}

// A double click on a row of the shop, where it was drawn.
bool DoubleClickRow(int32_t row) {
  CShopGump* shop = Shop();
  if (!shop) return false;
  const int32_t x = CShopGump::kList.left + 8;
  for (int32_t y = CShopGump::kList.top; y <= CShopGump::kList.bottom; ++y)
    if (shop->RowAt(x, y) == row) {
      DoubleClickAt(shop->x + x, shop->y + y + 6);
      return true;
    }
  return false;
}

void Sign() {
  CBillGump* bill = Shop()->bill;
  ClickAt(bill->x + 44, bill->y + 207);
}

int32_t OnBill(uint32_t serial) { return Shop() ? Shop()->GetBillQuantity(serial) : -1; }

class TradeRoad : public RoadFixture {};

TEST_F(TradeRoad, TwoIngotsAreBoughtACandleSoldAndAnotherTraded) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "trade-");
  // The shop opens under where the menu bar would stand.
  player.HideMenubar();
  std::vector<Step> steps = {
      {"ask the merchant for her goods", [] { Say(u"buy"); return true; },
       [] { return Shop() && !Shop()->SellMode() && Shop()->Goods().size() == 4; }},
      {"double-click the ingots", [] { return DoubleClickRow(0); }, [] { return OnBill(shard::kDemoGoods) == 1; }},
      {"double-click them again", [] { return DoubleClickRow(0); }, [] { return OnBill(shard::kDemoGoods) == 2; }},
      {"sign the bill", [] { Sign(); return true; },
       [] { return !Shop() && FindObjectBySerial(shard::kDemoBought) != nullptr; }},
      {"offer the merchant the backpack's goods", [] { Say(u"sell"); return true; },
       [] { return Shop() && Shop()->SellMode() && Shop()->rows.size() == 2; }},
      {"double-click the candle", [] { return DoubleClickRow(1); },
       [] { return OnBill(shard::kDemoCandle) == 1; }},
      {"sign the sale", [] { Sign(); return true; },
       [] { return !Shop() && FindObjectBySerial(shard::kDemoCandle) == nullptr; }},
      {"ask the peddler to trade", [] { Say(u"trade"); return true; },
       [] {
         CDynamicObj* candle = FindObjectBySerial(shard::kDemoTradeCandle);
         return Trade() && Trade()->partnerView && candle && candle->container &&
                static_cast<CDynamicObj*>(candle->container)->serial() == shard::kDemoTraderOffer;
       }},
      {"accept the trade",
       [] {
         CTradeGump* t = Trade();
         ClickAt(t->x + CTradeGump::kOwnBoxX + 4, t->y + CTradeGump::kOwnBoxY + 4);
         return true;
       },
       [] {
         CDynamicObj* candle = FindObjectBySerial(shard::kDemoTradeCandle);
         return !Trade() && candle && candle->container &&
                static_cast<CDynamicObj*>(candle->container)->serial() == shard::kDemoBackpack;
       }},
  };
  std::vector<std::string> reached;
  PlaySteps(player, steps, reached, "trade-", 5, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(reached.size(), steps.size()) << "stopped before: " << steps[reached.size()].name;

  const std::vector<Packet> purchases = ReceivedOf(*shard_, 0x3B);
  ASSERT_EQ(purchases.size(), 1u);
  EXPECT_EQ(shard::CheckClientPurchase(purchases[0]), "");
  const shard::ClientDeal bought = shard::ReadClientPurchase(purchases[0]);
  EXPECT_EQ(bought.vendor, shard::kDemoVendor);
  ASSERT_EQ(bought.lines.size(), 1u);
  EXPECT_EQ(bought.lines[0].layer, CShopGump::kCountedLayer);
  EXPECT_EQ(bought.lines[0].serial, shard::kDemoGoods);
  EXPECT_EQ(bought.lines[0].quantity, 2);

  const std::vector<Packet> sales = ReceivedOf(*shard_, 0x9F);
  ASSERT_EQ(sales.size(), 1u);
  EXPECT_EQ(shard::CheckClientSale(sales[0]), "");
  const shard::ClientDeal sold = shard::ReadClientSale(sales[0]);
  ASSERT_EQ(sold.lines.size(), 1u);
  EXPECT_EQ(sold.lines[0].serial, shard::kDemoCandle);
  EXPECT_EQ(sold.lines[0].quantity, 1);

  const std::vector<Packet> trades = ReceivedOf(*shard_, 0x6F);
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(shard::CheckClientTrade(trades[0]), "");
  const shard::ClientTrade accepted = shard::ReadClientTrade(trades[0]);
  EXPECT_EQ(accepted.action, 2);
  EXPECT_EQ(accepted.container, shard::kDemoOwnOffer);
  EXPECT_EQ(accepted.value, 1u);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
