// Buying, selling and trading in the program a user runs, against the
// loopback shard, by injected input only: "buy" brings the merchant's shop,
// two double clicks put two ingots on the bill and a click on its accept
// area signs it; "sell" brings her offer for the backpack, a double click
// puts the candle on the bill and the signature sells it; "trade" brings
// the peddler's trade window and a click on the accept box completes it.
// The shard checks the purchase, the sale and the trade action; pictures of
// the screens stay beside the test program (pictures/trade-*.bmp). A bag
// bought and a candle traded (the backpack closed meanwhile) are still in
// the backpack when it opens again; the candle sold is gone for good, the
// bag stays (pictures/keep-*.bmp).
#include <string>
#include <vector>

#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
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

CTradeGump* Trade() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsTrade()) return static_cast<CTradeGump*>(g);
  return nullptr;
}

class TradeRoad : public RoadFixture {};

TEST_F(TradeRoad, TwoIngotsAreBoughtACandleSoldAndAnotherTraded) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "trade-");
  // The shop opens under where the menu bar would stand.
  player.HideMenubar();
  std::vector<Step> steps = {
      AskForGoodsStep(),
      PutIngotsOnBillStep("double-click the ingots", 1),
      PutIngotsOnBillStep("double-click them again", 2),
      SignTheBillStep(shard::kDemoBackpack),
      // The ingots, the candle and the ingots just bought.
      {"offer the merchant the backpack's goods", [] { Say(u"sell"); return true; },
       [] { return Shop() && Shop()->SellMode() && Shop()->rows.size() == 3; }},
      {"double-click the candle", [] { return DoubleClickShopRow(1); },
       [] { return OnBill(shard::kDemoCandle) == 1; }},
      {"sign the sale", [] { return SignTheBill(); },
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
  StepRunner run(steps, "trade-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());

  const std::vector<Packet> purchases = ReceivedOf(*shard_, 0x3B);
  ASSERT_EQ(purchases.size(), 1u);
  ExpectIngotsBought(purchases[0], 2);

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

// The row of the shop that shows the serial, or -1.
int32_t ShopRowOf(uint32_t serial) {
  if (!Shop()) return -1;
  const std::vector<ShopGood> goods = Shop()->Goods();
  for (size_t i = 0; i < goods.size(); ++i)
    if (goods[i].serial == serial) return int32_t(i);
  return -1;
}

// Whether the backpack's window shows the item inside it.
bool InOpenBackpack(uint32_t serial) {
  CContainerGump* w = WindowOf(shard::kDemoBackpack);
  CDynamicObj* item = FindObjectBySerial(serial);
  return w && item && item->container == w->object;
}

// The backpack opened from the paperdoll, done once `awaited` shows in it.
std::vector<Step> ReopenBackpackSteps(uint32_t awaited) {
  return {OpenOwnPaperdollStep(), OpenBackpackStep(shard::kDemoBackpack, awaited), CloseOwnPaperdollStep()};
}

constexpr uint32_t kBoughtBag = shard::kDemoBought;

TEST_F(TradeRoad, WhatWasBoughtOrTradedStaysInTheBackpackUntilItIsSold) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "keep-");
  player.HideMenubar();
  std::vector<Step> steps = ReopenBackpackSteps(shard::kDemoCandle);
  auto add = [&steps](std::vector<Step> more) { steps.insert(steps.end(), more.begin(), more.end()); };
  add({
      AskForGoodsStep(),
      {"double-click the sturdy bags", [] { return DoubleClickShopRow(ShopRowOf(shard::kDemoGoods + 2)); },
       [] { return OnBill(shard::kDemoGoods + 2) == 1; }},
      SignTheBillStep(shard::kDemoBackpack),
      {"the bag is in the open backpack", [] { return true; }, [] { return InOpenBackpack(kBoughtBag); }},
      CloseContainerStep("close the backpack", shard::kDemoBackpack),
      // The trade is done while the backpack is closed.
      {"ask the peddler to trade", [] { Say(u"trade"); return true; },
       [] { return Trade() && Trade()->partnerView && FindObjectBySerial(shard::kDemoTradeCandle); }},
      {"accept the trade",
       [] {
         CTradeGump* t = Trade();
         ClickAt(t->x + CTradeGump::kOwnBoxX + 4, t->y + CTradeGump::kOwnBoxY + 4);
         return true;
       },
       [] { return !Trade(); }},
  });
  add(ReopenBackpackSteps(kBoughtBag));
  add({
      {"the bag and the candle are still there", [] { return true; },
       [] { return InOpenBackpack(kBoughtBag) && InOpenBackpack(shard::kDemoTradeCandle); }},
      // The traded candle is sold (the shop shows it among its first rows).
      {"offer the merchant the backpack's goods", [] { Say(u"sell"); return true; },
       [] { return Shop() && Shop()->SellMode() && ShopRowOf(shard::kDemoTradeCandle) >= 0; }},
      {"double-click the traded candle", [] { return DoubleClickShopRow(ShopRowOf(shard::kDemoTradeCandle)); },
       [] { return OnBill(shard::kDemoTradeCandle) == 1; }},
      {"sign the sale", [] { return SignTheBill(); },
       [] { return !Shop() && FindObjectBySerial(shard::kDemoTradeCandle) == nullptr; }},
      CloseContainerStep("close the backpack again", shard::kDemoBackpack),
  });
  add(ReopenBackpackSteps(kBoughtBag));
  add({{"the bag stays, the sold candle stays gone", [] { return true; },
        [] { return InOpenBackpack(kBoughtBag) && FindObjectBySerial(shard::kDemoTradeCandle) == nullptr; }}});
  StepRunner run(steps, "keep-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  const std::vector<Packet> sales = ReceivedOf(*shard_, 0x9F);
  ASSERT_EQ(sales.size(), 1u);
  const shard::ClientDeal sold = shard::ReadClientSale(sales[0]);
  ASSERT_EQ(sold.lines.size(), 1u);
  EXPECT_EQ(sold.lines[0].serial, shard::kDemoTradeCandle);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
