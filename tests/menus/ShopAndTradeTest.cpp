// The vendor shop, its bill and the trade window on the headless desk: the
// shopping list's caps and steps, the totals, the signature and the reply,
// the shared life of shop and bill, rows hit where they were drawn, and the
// trade window's boxes that only show what the server confirmed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/KOCfg.h"
#include "comm/CommServices.h"
#include "comm/Speech.h"
#include "comm/TextManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/ToggleControl.h"
#include "menus/BillGump.h"
#include "menus/ShopGump.h"
#include "menus/TradeGump.h"
#include "menus/TradeWindows.h"
#include "support/BookDesk.h"
#include "support/ScopedSlot.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardTrade.h"
#include "windows/ContainerGump.h"
#include "windows/ObjectWindowServices.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

// In the replies below the vendor's serial shows as the bytes 00 00 30 01.
constexpr uint32_t kVendor = 0x3001, kPartner = 0x3002;
constexpr uint16_t kStockGraphic = 0x2AF8;
constexpr uint32_t kStock = 0x40003001, kSingles = 0x40003002, kOwnOffer = 0x40003020, kOtherOffer = 0x40003021;

// A desk with a vendor who wears two stock containers, one for goods sold by amount and one for
// single pieces. Tests fill them with Good() before OpenBuy(), since the shop selects its first
// row as it opens.
class ShopDesk : public gumptest::BookDesk {
 protected:
  void SetUp() override {
    BookDesk::SetUp();
    InstallTradeWindows();
    // The name is global configuration and one test blanks it, so it is saved here and put back in
    // TearDown().
    memcpy(savedName, g_Config.playerName, sizeof savedName);
    vendor = new CMobile(kVendor, 401, 0);
    // The vendors' stock graphic keeps the goods in the order of their x.
    stock = new CContainerObj(kStock, kStockGraphic, 0, true);
    // The layer a container is worn on decides how its goods are capped: at their amount here, at
    // one piece on kSingleLayer.
    stock->EquipOn(vendor, CShopGump::kCountedLayer);
    singles = new CContainerObj(kSingles, kStockGraphic, 0, true);
    singles->EquipOn(vendor, CShopGump::kSingleLayer);
  }
  void TearDown() override {
    memcpy(g_Config.playerName, savedName, sizeof savedName);
    // Taken down in the reverse order of SetUp(), while the desk the trade windows rest on still
    // stands.
    RemoveTradeWindows();
    BookDesk::TearDown();
  }
  // The low byte of the serial becomes the x position: 0x40003010 lies at 16 and 0x40003011 at 17.
  // As the stock is ordered by x, rows appear in the order of their serials.
  CDynamicObj* Good(CContainerObj* into, uint32_t serial, uint16_t amount, int32_t price, const char* name) {
    CDynamicObj* item = NewObjectOfKind(serial, datakit::kKitIngots, 0);
    item->amount = amount;
    item->vendorPrice = price;
    item->vendorName = name;
    item->AddToContainer(into, int16_t(serial & 0xFF), 10, 0);
    return item;
  }
  // Returns null if no window opened or it is of another kind, so callers check it before use.
  CShopGump* OpenBuy() {
    CGump* g = CGumpManager::OpenGump(vendor, 48, nullptr, false, false);
    return dynamic_cast<CShopGump*>(g);
  }
  // Counts the open windows for which the given member predicate is true, walking the manager's
  // list. Each bool adds 0 or 1.
  static int32_t Count(bool (CGump::*kind)()) {
    int32_t n = 0;
    for (CGump* g = CGumpManager::head; g; g = g->next) n += (g->*kind)();
    return n;
  }

  char savedName[sizeof g_Config.playerName] = {};
  CMobile* vendor = nullptr;
  CContainerObj* stock = nullptr;
  CContainerObj* singles = nullptr;
};

// The cases sit on both sides of each change: up to 9 the step is 1, from 10 it is 2, from 20 it
// is 5 and from 50 it is 10.
TEST(QuantityStepTest, HeldArrowsAndRepeatedClicksStepByTheRepeatCount) {
  struct Case {
    int32_t repeat, step;
  } cases[] = {{1, 1}, {9, 1}, {10, 2}, {19, 2}, {20, 5}, {49, 5}, {50, 10}, {100, 10}};
  for (const Case& c : cases) EXPECT_EQ(QuantityStep(c.repeat), c.step) << c.repeat;
}

TEST_F(ShopDesk, DoubleClicksCapCountedGoodsAtTheirAmountAndSinglePiecesAtOne) {
  Good(stock, 0x40003010, 3, 12, "ingots");
  Good(singles, 0x40003011, 1, 120, "a horse");
  CShopGump* shop = OpenBuy();
  ASSERT_NE(shop, nullptr);
  ASSERT_NE(shop->bill, nullptr);
  EXPECT_EQ(shop->selectedSerial, 0x40003010u);
  // One call more than the three in stock, so the last must change nothing.
  for (int i = 0; i < 4; ++i) shop->IncreaseAmount();
  ASSERT_EQ(shop->List().size(), 1u);
  EXPECT_EQ(shop->List()[0].quantity, 3);
  EXPECT_EQ(shop->GetBillQuantity(0x40003010), 3);
  EXPECT_EQ(shop->GetListQuantity(0x40003010), 3);

  shop->selectedSerial = 0x40003011;
  // Serial and layer together name the selected good, so both must be changed. The layer is what
  // brings in the limit of one.
  shop->selectedLayer = CShopGump::kSingleLayer;
  for (int i = 0; i < 3; ++i) shop->IncreaseAmount();
  ASSERT_EQ(shop->List().size(), 2u);
  EXPECT_EQ(shop->List()[1].quantity, 1);
  // 3 ingots at 12 and one horse at 120 make 156.
  EXPECT_EQ(shop->bill->total, 3 * 12 + 120);
}

TEST_F(ShopDesk, TheShoppingListKeepsQuantitiesBetweenOneAnd999) {
  // The amount of 5000 is well above 999, so it is the list's own cap that stops the steps below
  // and not the stock.
  Good(stock, 0x40003010, 5000, 2, "arrows");
  CShopGump* shop = OpenBuy();
  ASSERT_NE(shop, nullptr);
  // The steps share one list, and each starts from what the one before left: 1500 is cut to 999, 5
  // more changes nothing, 998 less leaves 1, and 1 less removes the node.
  struct Step {
    int32_t change, quantity;
    size_t nodes;
  } steps[] = {
      {-3, 0, 0},     // no node is made for a negative change
      {0, 0, 0},      // nor for none
      {1500, 999, 1}, // a new node is capped at 999
      {5, 999, 1},
      {-998, 1, 1},
      {-1, 0, 0},     // down to 0 removes it
  };
  for (const Step& s : steps) {
    shop->AddToBuyList(CShopGump::kCountedLayer, 0x40003010, s.change);
    // Must stop the test on a mismatch, because the first node is read just below.
    ASSERT_EQ(shop->List().size(), s.nodes) << s.change;
    if (s.nodes) {
      EXPECT_EQ(shop->List()[0].quantity, s.quantity) << s.change;
    }
    // At a price of 2 the total is 1998 at the cap and 0 once the node is gone, so it must be
    // worked out again at each change.
    EXPECT_EQ(shop->bill->total, 2 * s.quantity);
  }
  // Goods of amount 0 are not put on the list.
  Good(stock, 0x40003012, 0, 2, "none left");
  shop->AddToBuyList(CShopGump::kCountedLayer, 0x40003012, 1);
  EXPECT_TRUE(shop->List().empty());
}

TEST_F(ShopDesk, TheRowArrowsStepByTheRepeatCountAndStopWhileSigning) {
  Good(stock, 0x40003010, 999, 1, "pebbles");
  CShopGump* shop = OpenBuy();
  ASSERT_NE(shop, nullptr);
  CBillGump* bill = shop->bill.get();
  shop->AddToBuyList(CShopGump::kCountedLayer, 0x40003010, 1);
  // The arrow handlers get only the bill, and read from commandId which good the arrow belongs to.
  bill->commandId = 0x40003010;
  // Starts the repeat count afresh. The test does not touch it again, yet the steps grow, as each
  // Increase() call moves the count on.
  bill->userWord = 0;
  std::vector<int32_t> quantities;
  for (int i = 0; i < 21; ++i) {
    CBillGump::Increase(bill);
    quantities.push_back(shop->List()[0].quantity);
  }
  // Nine repeats of 1, ten of 2, then 5.
  EXPECT_EQ(quantities[8], 1 + 9);
  EXPECT_EQ(quantities[18], 10 + 20);
  EXPECT_EQ(quantities[19], 30 + 5);
  // The price is 1, so total and quantity are the same number.
  EXPECT_EQ(bill->total, quantities.back());
  CBillGump::Accept(bill);
  CBillGump::Increase(bill);
  CBillGump::Decrease(bill);
  // Accept() has started the signature, and from then on the quantity must stay at the 40 reached
  // by the last call.
  EXPECT_EQ(shop->List()[0].quantity, quantities.back());
}

TEST_F(ShopDesk, TheSignatureGrowsSixPixelsAFrameAndTheReplyLeavesInTheFrameItIsWhole) {
  Good(stock, 0x40003010, 4, 9, "ingots");
  // With no player name the bill signs with kNoName, which is why both widths below must agree.
  g_Config.playerName[0] = 0;
  CShopGump* shop = OpenBuy();
  ASSERT_NE(shop, nullptr);
  CBillGump* bill = shop->bill.get();
  shop->AddToBuyList(CShopGump::kCountedLayer, 0x40003010, 2);
  const int32_t full = CBillGump::SignatureWidth("");
  EXPECT_EQ(full, CBillGump::SignatureWidth(CBillGump::kNoName));
  // The signature must need more than one frame, or the check inside the loop would never run.
  ASSERT_GT(full, 6);
  CBillGump::Accept(bill);
  int32_t frames = 0;
  // The limit of 100 ends the loop if no reply ever leaves.
  while (net.sent.empty() && frames < 100) {
    bill->Update();
    ++frames;
    if (net.sent.empty()) {
      // As long as nothing has been sent, the signature must still be incomplete.
      EXPECT_LT(bill->revealed, full);
    }
  }
  // This is the width divided by 6, rounded up. A width of 50 would need 55 / 6 = 9 frames: eight
  // show 48 pixels and the ninth the last 2.
  EXPECT_EQ(frames, (full + 5) / 6);
  // The last step is cut to the full width and does not run past it.
  EXPECT_EQ(bill->revealed, full);
  EXPECT_FALSE(bill->signing);
  EXPECT_TRUE(shop->replied);
  ASSERT_EQ(net.sent.size(), 1u);
  // The reply is checked and read by the shard's own code, so it is judged from the server's side
  // and not by the client's writer.
  EXPECT_EQ(shard::CheckClientPurchase(net.sent[0]), "");
  const shard::ClientDeal deal = shard::ReadClientPurchase(net.sent[0]);
  EXPECT_EQ(deal.vendor, kVendor);
  ASSERT_EQ(deal.lines.size(), 1u);
  EXPECT_EQ(deal.lines[0].layer, CShopGump::kCountedLayer);
  EXPECT_EQ(deal.lines[0].serial, 0x40003010u);
  EXPECT_EQ(deal.lines[0].quantity, 2);
}

TEST_F(ShopDesk, BuyOrSellOnAnEmptyBillSendsNothingAndSaysTheBillIsEmpty) {
  // Puts the text manager's speech services in place for this test only, so that the bill's
  // message ends up in the journal read below.
  test::ScopedSlot<SpeechOutServices> speech(&TextManagerSpeechOut());
  CShopGump* buy = OpenBuy();
  ASSERT_NE(buy, nullptr);
  // Selling has no stock container: the shop is built from a list of rows, empty here, and has to
  // be handed to the manager by hand.
  auto* sell = new CShopGump(100, 0, vendor, {});
  CGumpManager::AddGump(sell, nullptr);
  for (CShopGump* shop : {buy, sell}) {
    CBillGump* bill = shop->bill.get();
    CBillGump::Accept(bill);
    // Many more frames than a refusal needs, so that a signature wrongly begun would have time to
    // finish and send.
    for (int frame = 0; frame < 100; ++frame) bill->Update();
    EXPECT_FALSE(bill->signing);
    EXPECT_FALSE(shop->replied);
    const JournalEntry* said = TextManager::Newest();
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->text, "The bill is empty: choose goods first.");
  }
  EXPECT_TRUE(net.sent.empty());
}

// The reply's form when nothing is chosen (the bill does not send it).
TEST_F(ShopDesk, AnEmptyListsReplyCarriesNoLines) {
  CShopGump* buy = OpenBuy();
  ASSERT_NE(buy, nullptr);
  // Called directly, because Accept() refuses an empty bill and would never get this far.
  buy->bill->SendReply();
  ASSERT_EQ(net.sent.size(), 1u);
  // The id, a length of 8, the vendor's serial and one closing byte, with no lines after it.
  EXPECT_EQ(net.sent[0], (std::vector<uint8_t>{0x3B, 0, 8, 0, 0, 0x30, 0x01, 2}));
  delete buy;
  auto* sell = new CShopGump(100, 0, vendor, {});
  CGumpManager::AddGump(sell, nullptr);
  sell->bill->SendReply();
  ASSERT_EQ(net.sent.size(), 2u);
  // The sell reply is one byte longer, as it ends in a two-byte count of lines, 0 here.
  EXPECT_EQ(net.sent[1], (std::vector<uint8_t>{0x9F, 0, 9, 0, 0, 0x30, 0x01, 0, 0}));
}

TEST_F(ShopDesk, SellRowsAreCappedAtTheirAmountAndTotalledAtTheirPrice) {
  std::vector<SellRow> rows(2);
  rows[0].serial = 0x40000201;
  rows[0].amount = 4;
  rows[0].price = 7;
  rows[0].name = "ingots";
  rows[1].serial = 0x40000202;
  rows[1].amount = 1;
  rows[1].price = 2;
  auto* shop = new CShopGump(100, 0, vendor, rows);
  CGumpManager::AddGump(shop, nullptr);
  // Sell goods are named by row index and not by serial. Asking for 10 of row 0 gives the 4 the
  // player has.
  shop->AddToSellList(0, 10);
  shop->AddToSellList(1, 1);
  // An index past the last row is ignored and adds no node.
  shop->AddToSellList(7, 1);   // no such row
  ASSERT_EQ(shop->List().size(), 2u);
  EXPECT_EQ(shop->List()[0].quantity, 4);
  // 4 at 7 and one at 2 make 30.
  EXPECT_EQ(shop->bill->total, 4 * 7 + 2);
  shop->bill->SendReply();
  // at() throws if nothing was sent, where [0] on an empty vector would be undefined.
  const shard::ClientDeal deal = shard::ReadClientSale(net.sent.at(0));
  ASSERT_TRUE(deal.valid);
  ASSERT_EQ(deal.lines.size(), 2u);
  EXPECT_EQ(deal.lines[0].serial, 0x40000201u);
  EXPECT_EQ(deal.lines[0].quantity, 4);
  // Clears the choices only. The shop stays open and is read right after.
  CBillGump::Clear(shop->bill.get());
  EXPECT_TRUE(shop->List().empty());
  EXPECT_EQ(shop->bill->total, 0);
}

TEST_F(ShopDesk, ShopAndBillCloseTogetherEitherWay) {
  CShopGump* shop = OpenBuy();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(Count(&CGump::IsShop), 1);
  EXPECT_EQ(Count(&CGump::IsBill), 1);
  // Deleting the bill takes its shop along, so the shop pointer is dead from here until OpenBuy()
  // sets it again.
  delete shop->bill.get();
  EXPECT_EQ(Count(&CGump::IsShop), 0);
  EXPECT_EQ(Count(&CGump::IsBill), 0);
  shop = OpenBuy();
  ASSERT_NE(shop, nullptr);
  CloseShopWindows(vendor);
  EXPECT_EQ(Count(&CGump::IsShop), 0);
  EXPECT_EQ(Count(&CGump::IsBill), 0);
  // The vendor's own pointer to the window must be cleared too, or it would be left pointing at a
  // deleted shop.
  EXPECT_EQ(vendor->secondGump, nullptr);
}

TEST_F(ShopDesk, ADoubleClickOnARowsTextActsAsOnItsPicture) {
  Good(stock, 0x40003010, 3, 12, "ingots");
  CShopGump* shop = OpenBuy();
  ASSERT_NE(shop, nullptr);
  // Boxes that are not in use are hidden, so the first visible one holds the text of the only row.
  const auto text = std::find_if(shop->boxes.begin(), shop->boxes.end(), [](HTMLBox* b) { return b->visible; });
  ASSERT_NE(text, shop->boxes.end());
  const ScreenRect r = (*text)->ScreenRectangle();
  desk.DoubleClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ASSERT_EQ(shop->List().size(), 1u);
  EXPECT_EQ(shop->List()[0].serial, 0x40003010u);
  // One double-click adds exactly one piece.
  EXPECT_EQ(shop->List()[0].quantity, 1);
}

TEST_F(ShopDesk, ARowIsHitWhereItWasDrawn) {
  Good(stock, 0x40003010, 3, 12, "ingots");
  Good(stock, 0x40003011, 3, 8, "more ingots");
  CShopGump* shop = OpenBuy();
  ASSERT_NE(shop, nullptr);
  // RowAt() takes coordinates inside the window, while desk.Click() below takes screen coordinates
  // and so needs the shop's x and y added.
  EXPECT_EQ(shop->RowAt(CShopGump::kList.left + 5, CShopGump::kList.top + 1), 0);
  EXPECT_EQ(shop->RowAt(CShopGump::kList.left - 1, CShopGump::kList.top + 1), -1);
  // Walk down: the answer changes from row 0 to row 1 exactly once.
  int32_t changes = 0, last = 0;
  for (int32_t y = CShopGump::kList.top; y <= CShopGump::kList.bottom; ++y) {
    const int32_t row = shop->RowAt(CShopGump::kList.left + 5, y);
    // Counts every change of answer. A gap between the rows that gave -1 would count twice, from 0
    // to -1 and from -1 to 1, and fail the check below.
    if (row != last) ++changes;
    last = row;
    if (row == 1) break;
  }
  EXPECT_EQ(last, 1);
  EXPECT_EQ(changes, 1);
  // A press on the second row selects it.
  int32_t top = CShopGump::kList.top;
  while (shop->RowAt(CShopGump::kList.left + 5, top) != 1) ++top;
  // Two pixels below the first line that belongs to row 1, so the press is inside the row and not
  // on its edge.
  desk.Click(shop->x + CShopGump::kList.left + 5, shop->y + top + 2);
  EXPECT_EQ(shop->selectedSerial, 0x40003011u);
  EXPECT_TRUE(shop->rowSelected);
}

TEST_F(ShopDesk, StockChangesLowerOrRemoveChosenGoodsWithANotice) {
  CDynamicObj* a = Good(stock, 0x40003010, 5, 12, "ingots");
  Good(stock, 0x40003011, 5, 12, "bars");
  CShopGump* shop = OpenBuy();
  ASSERT_NE(shop, nullptr);
  shop->AddToBuyList(CShopGump::kCountedLayer, 0x40003010, 4);
  shop->AddToBuyList(CShopGump::kCountedLayer, 0x40003011, 2);
  // The object is changed first and the shop told afterwards, because the shop compares its list
  // with the amount it finds at that moment: 4 chosen become 2.
  a->amount = 2;
  ShopStockChanged(stock, 0x40003010);
  EXPECT_EQ(shop->GetBillQuantity(0x40003010), 2);
  // The bars leave the world before the call, so the shop no longer finds them and drops their
  // node.
  CObjectManager::FindObjectBySerial(0x40003011)->RemoveFromWorld();
  ShopStockChanged(stock, 0x40003011);
  EXPECT_EQ(shop->GetBillQuantity(0x40003011), 0);
  EXPECT_EQ(shop->List().size(), 1u);
  // Only the 2 ingots at 12 are left.
  EXPECT_EQ(shop->bill->total, 24);
  // While the reply is out, changes are not reported.
  shop->replied = true;
  a->amount = 1;
  ShopStockChanged(stock, 0x40003010);
  // The amount is now 1, but the chosen 2 must stand, as they are what the reply already named.
  EXPECT_EQ(shop->GetBillQuantity(0x40003010), 2);
}

TEST_F(ShopDesk, AStatusUpdateOfThePlayersGoldReachesEveryShop) {
  CShopGump* shop = OpenBuy();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->gold, 0u);
  // The call goes through the slot that SetUp() filled and names no shop, so the handler has to
  // find the open ones itself.
  TradePacketServicesSlot::Get().PlayerGold(1234);
  EXPECT_EQ(shop->gold, 1234u);
}

TEST_F(ShopDesk, DescriptionsNameThePriceAfterTheName) {
  ShopGood good;
  good.name = "iron ingots";
  good.price = 25;
  // Name and price alone make up the text, and the narrow name comes out as a UTF-16 string.
  EXPECT_EQ(ShopDescription(good), u"iron ingots at 25gp");
}

// Adds an open trade with a partner to the shop desk. Both offer containers must exist before the
// window is made, because it is given only their serials and has to find them.
class TradeDesk : public ShopDesk {
 protected:
  void SetUp() override {
    ShopDesk::SetUp();
    partner = new CMobile(kPartner, 400, 0);
    own = new CContainerObj(kOwnOffer, datakit::kKitBag, 0, true);
    other = new CContainerObj(kOtherOffer, datakit::kKitBag, 0, true);
    trade = new CTradeGump(partner, kOwnOffer, kOtherOffer, "Tobin");
    CGumpManager::AddGump(trade, nullptr);
  }
  // The box's position is relative to the window, and four pixels further in lands inside it.
  void ClickOwnBox() {
    desk.Click(trade->x + CTradeGump::kOwnBoxX + 4, trade->y + CTradeGump::kOwnBoxY + 4);
  }
  CMobile* partner = nullptr;
  CContainerObj* own = nullptr;
  CContainerObj* other = nullptr;
  // Not reset when the window closes, so a test must not use it after deleting or closing the
  // trade.
  CTradeGump* trade = nullptr;
};

TEST_F(TradeDesk, TheWindowShowsBothOffersAndPointsThePartnerAtIt) {
  ASSERT_NE(trade->ownView, nullptr);
  ASSERT_NE(trade->partnerView, nullptr);
  // The link runs both ways: the window holds a view of each offer, and each container knows the
  // view that shows it.
  EXPECT_EQ(own->containerGump, trade->ownView.get());
  EXPECT_EQ(other->containerGump, trade->partnerView.get());
  EXPECT_EQ(partner->tradeGump, trade);
  // From one offer's view the trade window around it can be found.
  EXPECT_EQ(CTradeGump::Of(own->containerGump.get()), trade);
  delete trade;
  // Closing must clear the pointers kept by the container and the partner, which both outlive the
  // window.
  EXPECT_EQ(own->containerGump, nullptr);
  EXPECT_EQ(partner->tradeGump, nullptr);
}

// An offered item that goes is forgotten by the offer's view that hovered
// it, as a top-level container window forgets it.
TEST_F(TradeDesk, AnOfferedItemThatGoesIsForgottenByItsView) {
  // These services carry the news of a vanishing item to the windows that show it. They are
  // installed for this test only and removed at its end.
  InstallObjectWindows();
  CDynamicObj* offered = NewObjectOfKind(0x40000301, datakit::kKitIngots, 0);
  offered->AddToContainer(own, 20, 20, 0);
  ASSERT_NE(trade->ownView, nullptr);
  // Set directly, in place of moving the mouse over the item.
  trade->ownView->hovered = offered;
  offered->Release();
  EXPECT_EQ(trade->ownView->hovered.raw(), nullptr);
  RemoveObjectWindows();
}

TEST_F(TradeDesk, TheAcceptBoxAsksTheServerAndShowsOnlyWhatItConfirms) {
  ClickOwnBox();
  ASSERT_EQ(net.sent.size(), 1u);
  shard::ClientTrade t = shard::ReadClientTrade(net.sent[0]);
  // Action 2 asks for a change of the accept state and action 1, further down, asks to cancel. The
  // player's own container tells the server which trade is meant.
  EXPECT_EQ(t.action, 2);
  EXPECT_EQ(t.container, kOwnOffer);
  // The value is the state wanted, the opposite of what the box shows now.
  EXPECT_EQ(t.value, 1u);
  EXPECT_EQ(trade->ownBox->state, 0);
  // A second click before the server answers asks again.
  desk.Advance(1000);
  ClickOwnBox();
  ASSERT_EQ(net.sent.size(), 2u);
  // Still 1, because the box still shows 0. Had the first click flipped it locally, this one would
  // have asked for 0.
  EXPECT_EQ(shard::ReadClientTrade(net.sent[1]).value, 1u);

  // The server's answer, with the player's state first and the partner's second. Only this moves
  // the boxes.
  TradePacketServicesSlot::Get().UpdateTrade(own, true, false);
  EXPECT_EQ(trade->ownBox->state, 1);
  EXPECT_EQ(trade->partnerBox->state, 0);
  desk.Advance(1000);
  ClickOwnBox();
  // The box now shows a confirmed 1, so the click asks for 0, and the box keeps its 1 until the
  // server answers.
  EXPECT_EQ(shard::ReadClientTrade(net.sent.at(2)).value, 0u);
  EXPECT_EQ(trade->ownBox->state, 1);
  // The partner's box takes no clicks.
  desk.Click(trade->x + CTradeGump::kPartnerBoxX + 4, trade->y + CTradeGump::kPartnerBoxY + 4);
  EXPECT_EQ(trade->partnerBox->state, 0);
  // Still the three requests from the player's own box.
  EXPECT_EQ(net.sent.size(), 3u);
}

TEST_F(TradeDesk, ARightClickAsksToCancelAndTheServerClosesTheWindow) {
  // The last argument makes it a right click. It only sends the request, and the window must still
  // be there afterwards.
  desk.Click(trade->x + 150, trade->y + 20, true);
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(shard::CheckClientTrade(net.sent[0]), "");
  EXPECT_EQ(shard::ReadClientTrade(net.sent[0]).action, 1);
  EXPECT_EQ(Count(&CGump::IsTrade), 1);
  // A bulk close leaves it open.
  EXPECT_FALSE(trade->IsClosable());
  // The server may name the partner's container, and the trade is found from it as well.
  TradePacketServicesSlot::Get().CloseTrade(other);
  EXPECT_EQ(Count(&CGump::IsTrade), 0);
}

}  // namespace
