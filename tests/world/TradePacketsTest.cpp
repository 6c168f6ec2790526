// The vendor and trade packets through the dispatcher's table: price lists
// walk a container's items, sell lists and trade actions reach the windows'
// services, an ignored partner's offer is declined, and every count and
// length stays inside its packet.
#include <gtest/gtest.h>

#include <string>

#include "app/App.h"
#include "net/ItemPackets.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "net/TradePackets.h"
#include "tools/datakit/TileDataWriter.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardTrade.h"
#include "world/Mobile.h"
#include "world/MultiFixture.h"
#include "world/ObjectManager.h"
#include "world/PacketBytes.h"

namespace {

using test::Bytes;
using test::Framed;
using test::Put16;
using test::Put32;

struct RecordingTrade : TradePacketServices {
  std::vector<std::string> calls;
  std::vector<SellRow> rows;
  void OpenSellShop(CMobile* vendor, const std::vector<SellRow>& r) override {
    calls.push_back("sell " + std::to_string(vendor->serial()) + " " + std::to_string(r.size()));
    rows = r;
  }
  void OpenTrade(CMobile* partner, uint32_t own, uint32_t other, const std::string& name) override {
    calls.push_back("trade " + std::to_string(partner->serial()) + " " + std::to_string(own) + " " +
                    std::to_string(other) + " '" + name + "'");
  }
  void CloseTrade(CContainerObj* c) override { calls.push_back("close " + std::to_string(c->serial())); }
  void UpdateTrade(CContainerObj* c, bool own, bool other) override {
    calls.push_back("update " + std::to_string(c->serial()) + " " + std::to_string(own) + std::to_string(other));
  }
  void PlayerGold(uint32_t gold) override { calls.push_back("gold " + std::to_string(gold)); }
};

class TradePacketsTest : public test::MultiTest {
 protected:
  void SetUp() override {
    MultiTest::SetUp();
    datakit::ApplyKitItemTiles();
    RegisterPacketHandlers();
    TradePacketServicesSlot::Set(&windows);
    player = MakePlayer(0x1000, 100, 100);
    vendor = new CMobile(0x3001, 401, 0);
    vendor->PlaceAt(101, 100, 0);
    chest = static_cast<CContainerObj*>(NewObjectOfKind(0x40003001, datakit::kKitChest, 0));
    chest->PlaceAt(102, 100, 0);
  }
  void TearDown() override {
    g_App.ignoreCount = 0;
    TradePacketServicesSlot::Set(nullptr);
    ClearPacketHandlers();
    MultiTest::TearDown();
  }
  void Deliver(const Bytes& packet) {
    PacketHandler handler = GetPacketHandler(packet[0]);
    ASSERT_NE(handler, nullptr) << "no handler for 0x" << std::hex << int(packet[0]);
    handler(PacketView(packet.data(), packet.size()));
  }
  // Items put into the chest; the chest's contents order is the order the
  // price list walks.
  std::vector<CDynamicObj*> Stock(int n) {
    for (int i = 0; i < n; ++i) {
      CDynamicObj* item = NewObjectOfKind(0x40003010 + uint32_t(i), datakit::kKitIngots, 0);
      item->AddToContainer(chest, int16_t(10 * i), 10, 0);
    }
    std::vector<CDynamicObj*> out;
    for (CObj* o = chest->contents; o; o = o->next) out.push_back(static_cast<CDynamicObj*>(o));
    return out;
  }

  RecordingTrade windows;
  CPlayerMobile* player = nullptr;
  CMobile* vendor = nullptr;
  CContainerObj* chest = nullptr;
};

TEST_F(TradePacketsTest, APriceListWalksTheItemsInOrderAndStopsAtTheLastItem) {
  std::vector<CDynamicObj*> items = Stock(2);
  items[0]->vendorPrice = 77;
  items[0]->vendorName = "old";
  Deliver(shard::BuildPriceList(chest->serial(), {{5, "ingots"}, {6, ""}, {7, "one too many"}}));
  EXPECT_EQ(items[0]->vendorPrice, 5);
  EXPECT_EQ(items[0]->vendorName, "ingots");
  // A name of length 0 is empty, and an empty name clears the old one.
  EXPECT_EQ(items[1]->vendorPrice, 6);
  EXPECT_EQ(items[1]->vendorName, "");

  // A shorter list clears the prices of the items it does not reach.
  Deliver(shard::BuildPriceList(chest->serial(), {{9, "x"}}));
  EXPECT_EQ(items[0]->vendorPrice, 9);
  EXPECT_EQ(items[1]->vendorPrice, 0);
}

TEST_F(TradePacketsTest, PriceListsForNothingAndTruncatedEntriesAreBounded) {
  std::vector<CDynamicObj*> items = Stock(3);
  // Serial 0, and a serial that names nothing, change nothing.
  for (uint32_t serial : {0u, 0x40009999u}) {
    Deliver(shard::BuildPriceList(serial, {{5, "a"}}));
    EXPECT_EQ(items[0]->vendorPrice, 0);
  }
  // Three announced; the packet ends inside the second name: the first is
  // kept, the rest dropped.
  Bytes b;
  Put32(&b, chest->serial());
  b.push_back(3);
  Put32(&b, 11);
  b.push_back(2);
  b.push_back('o');
  b.push_back(0);
  Put32(&b, 12);
  b.push_back(200);
  b.push_back('x');
  Deliver(Framed(0x74, b));
  EXPECT_EQ(items[0]->vendorPrice, 11);
  EXPECT_EQ(items[0]->vendorName, "o");
  EXPECT_EQ(items[1]->vendorPrice, 0);
}

TEST_F(TradePacketsTest, ASellListOpensTheShopOfAMobileVendorOnly) {
  Deliver(shard::BuildSellList(vendor->serial(), {{0x40000201, datakit::kKitIngots, 0, 4, 7, "ingots"},
                                                   {0x40000202, datakit::kKitCandle, 33, 1, 2, ""}}));
  ASSERT_EQ(windows.calls, (std::vector<std::string>{"sell " + std::to_string(vendor->serial()) + " 2"}));
  EXPECT_EQ(windows.rows[0].name, "ingots");
  EXPECT_EQ(windows.rows[0].amount, 4);
  EXPECT_EQ(windows.rows[0].price, 7);
  EXPECT_EQ(windows.rows[1].hue, 33);
  windows.calls.clear();
  // Vendor 0, no rows, an item as vendor, an unknown vendor: nothing.
  Deliver(shard::BuildSellList(0, {{1, 2, 0, 1, 1, "a"}}));
  Deliver(shard::BuildSellList(vendor->serial(), {}));
  Deliver(shard::BuildSellList(chest->serial(), {{1, 2, 0, 1, 1, "a"}}));
  Deliver(shard::BuildSellList(0x3999, {{1, 2, 0, 1, 1, "a"}}));
  EXPECT_TRUE(windows.calls.empty());
}

TEST_F(TradePacketsTest, ASellListThatAnnouncesMoreRowsThanItHoldsKeepsTheWholeOnes) {
  shard::Packet whole = shard::BuildSellList(vendor->serial(), {{5, 6, 0, 1, 1, "ab"}, {7, 8, 0, 1, 1, "cd"}});
  // The last name's bytes cut short: one row survives.
  Bytes cut(whole.begin(), whole.end() - 1);
  cut[1] = uint8_t(cut.size() >> 8);
  cut[2] = uint8_t(cut.size());
  Deliver(cut);
  ASSERT_EQ(windows.rows.size(), 1u);
  EXPECT_EQ(windows.rows[0].serial, 5u);
}

TEST_F(TradePacketsTest, TradeActionsReachTheWindowsAndAnIgnoredPartnerIsDeclined) {
  struct Case {
    const char* name;
    shard::Packet packet;
    std::vector<std::string> calls;
  } cases[] = {
      {"start with a name", shard::BuildSecureTrade(0, vendor->serial(), 0x40003001, 0x40003002, "Tobin"),
       {"trade 12289 1073754113 1073754114 'Tobin'"}},
      {"start without a name", shard::BuildSecureTrade(0, vendor->serial(), 1, 2, ""), {"trade 12289 1 2 ''"}},
      {"start from an item", shard::BuildSecureTrade(0, chest->serial(), 1, 2, ""), {}},
      {"close", shard::BuildSecureTrade(1, chest->serial(), 0, 0, ""), {"close 1073754113"}},
      {"close of nothing", shard::BuildSecureTrade(1, 0x40009999, 0, 0, ""), {}},
      {"update", shard::BuildSecureTrade(2, chest->serial(), 1, 0, ""), {"update 1073754113 10"}},
      {"unknown action", shard::BuildSecureTrade(9, chest->serial(), 1, 0, ""), {}},
  };
  for (const Case& c : cases) {
    windows.calls.clear();
    Deliver(c.packet);
    EXPECT_EQ(windows.calls, c.calls) << c.name;
  }
  EXPECT_TRUE(net.sent.empty());

  g_App.ignore[0].serial = vendor->serial();
  g_App.ignoreCount = 1;
  windows.calls.clear();
  Deliver(shard::BuildSecureTrade(0, vendor->serial(), 0x40003005, 0x40003006, "Tobin"));
  EXPECT_TRUE(windows.calls.empty());
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(shard::CheckClientTrade(net.sent[0]), "");
  const shard::ClientTrade decline = shard::ReadClientTrade(net.sent[0]);
  EXPECT_EQ(decline.action, 1);
  EXPECT_EQ(decline.container, 0x40003005u);
  EXPECT_EQ(decline.value, 0u);
}

TEST_F(TradePacketsTest, AStartWhoseNameIsCutShortShowsNoName) {
  shard::Packet p = shard::BuildSecureTrade(0, vendor->serial(), 1, 2, "Tobin");
  Bytes cut(p.begin(), p.begin() + 20);
  cut[1] = 0;
  cut[2] = uint8_t(cut.size());
  Deliver(cut);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"trade 12289 1 2 ''"}));
}

// A vendor is a container as well: the shop it opens is opened once, not
// a second time as a container window that would close the first.
TEST_F(TradePacketsTest, AShopRequestOpensOneShop) {
  struct Opens : ItemPacketServices {
    std::vector<std::string> calls;
    CGump* OpenGump(CDynamicObj*, uint16_t id, bool container) override {
      calls.push_back(std::to_string(id) + (container ? " container" : ""));
      return reinterpret_cast<CGump*>(0x2000);
    }
  } opens;
  ItemPacketServicesSlot::Set(&opens);
  Bytes open;
  Put32(&open, vendor->serial());
  Put16(&open, 48);
  Deliver(Framed(0x24, open));
  EXPECT_EQ(opens.calls, (std::vector<std::string>{"48"}));
  ItemPacketServicesSlot::Set(nullptr);
}

}  // namespace
