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
      {"offer the merchant the backpack's goods", [] { Say(u"sell"); return true; },
       [] { return Shop() && Shop()->SellMode() && Shop()->rows.size() == 2; }},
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

}  // namespace
