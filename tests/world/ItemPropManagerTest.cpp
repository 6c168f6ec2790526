// The object property cache: the 0xD6 list as the cache keeps it, the
// revision notices, the request step on a virtual clock (also across the
// 32-bit wrap of the millisecond clock), the trims that spare the held
// object, and the title and body texts.
#include <gtest/gtest.h>

#include <map>

#include "app/KOCfg.h"
#include "app/ServerFeatures.h"
#include "gumps/MouseManager.h"
#include "net/GeneralInfoPackets.h"
#include "net/ObjectPropertyPackets.h"
#include "net/PacketManager.h"
#include "net/StatusPackets.h"
#include "platform/platform.h"
#include "windows/ItemPropManager.h"
#include "world/ManagerFixture.h"
#include "world/PacketBytes.h"

namespace {

using test::Bytes;
using test::Put16;
using test::Put32;

struct Record {
  uint32_t number;
  std::u16string args;
};

Bytes PropertyList(uint32_t serial, int32_t revision, const std::vector<Record>& records, uint16_t version = 1) {
  Bytes payload;
  Put16(&payload, version);
  Put32(&payload, serial);
  Put16(&payload, 0);
  Put32(&payload, uint32_t(revision));
  for (const Record& r : records) {
    Put32(&payload, r.number);
    Put16(&payload, uint16_t(r.args.size() * 2));
    for (char16_t c : r.args) {
      payload.push_back(uint8_t(c));
      payload.push_back(uint8_t(c >> 8));
    }
  }
  Put32(&payload, 0);
  return test::Framed(0xD6, payload);
}

void Deliver(const Bytes& p) { HandleObjectPropertyList(PacketView(p.data(), p.size())); }

class ItemPropTest : public test::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    CItemPropManager::startup();
    ResetPlayerStatMemory();
    plat::UseVirtualClock(true);
    plat::SetVirtualClock(50000, 1000000000);
    gInWorld = 1;
  }
  void TearDown() override {
    gInWorld = 0;
    CItemPropManager::shutdown();
    ResetPlayerStatMemory();
    CObjectManager::held = HeldObject{};
    CObjectManager::ClearWorld();
    ManagerTest::TearDown();
  }
  CDynamicObj* ItemInWorld(uint32_t serial, uint16_t graphic = 0x0EED) {
    CDynamicObj* o = NewObjectOfKind(serial, graphic, 0);
    o->PlaceAt(10, 10, 0);
    return o;
  }
  // The serials of the 0xBF 0x10 requests sent so far.
  std::vector<uint32_t> Requests() const {
    std::vector<uint32_t> out;
    for (const ClientPacket& p : net.sent) {
      EXPECT_EQ(p.size(), 9u);
      EXPECT_EQ(p[0], 0xBF);
      EXPECT_EQ((p[3] << 8) | p[4], 0x10);
      out.push_back(uint32_t(p[5]) << 24 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 8 | p[8]);
    }
    return out;
  }
  std::vector<uint32_t> Numbers(uint32_t serial) const {
    std::vector<uint32_t> out;
    if (const auto* list = CItemPropManager::Find(serial))
      for (const auto& l : list->lines) out.push_back(l.number);
    return out;
  }
};

TEST_F(ItemPropTest, ListPacketFillsTheCacheAndRepeatedNumbersMoveToTheEnd) {
  Deliver(PropertyList(0x40000001, 7, {{1050045, u"a\tb\tc"}, {1060658, u"x\t1"}, {1050045, u"d\te\tf"}}));
  EXPECT_EQ(Numbers(0x40000001), (std::vector<uint32_t>{1060658, 1050045}));
  const auto* list = CItemPropManager::Find(0x40000001);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->revision, 7);
  EXPECT_EQ(list->state, CItemPropManager::kStateFilled);
  EXPECT_EQ(list->lines.back().text, u"d\te\tf");
}

TEST_F(ItemPropTest, ListPacketEdgeCases) {
  Deliver(PropertyList(0x40000002, 1, {{1042971, u"old"}}));
  // Another version changes nothing.
  Deliver(PropertyList(0x40000002, 2, {{1042971, u"new"}}, 2));
  EXPECT_EQ(CItemPropManager::Find(0x40000002)->lines[0].text, u"old");
  // No records: the list is dropped and nothing stands for it.
  Deliver(PropertyList(0x40000002, 3, {}));
  EXPECT_EQ(CItemPropManager::GetLineCount(0x40000002), 0);
  // A record with no arguments is stored with an empty text.
  Deliver(PropertyList(0x40000003, 1, {{1042971, u""}}));
  ASSERT_EQ(CItemPropManager::GetLineCount(0x40000003), 1);
  EXPECT_TRUE(CItemPropManager::Find(0x40000003)->lines[0].hasText);
  EXPECT_TRUE(CItemPropManager::Find(0x40000003)->lines[0].text.empty());
  // 550 units (1100 bytes) are cut to 511.
  Deliver(PropertyList(0x40000004, 1, {{1042971, std::u16string(550, u'w')}}));
  EXPECT_EQ(CItemPropManager::Find(0x40000004)->lines[0].text.size(), 511u);
  // A zero unit ends the arguments.
  Deliver(PropertyList(0x40000005, 1, {{1042971, std::u16string(u"ab\0cd", 5)}}));
  EXPECT_EQ(CItemPropManager::Find(0x40000005)->lines[0].text, u"ab");
}

TEST_F(ItemPropTest, ListCutShortKeepsTheRecordsRead) {
  Bytes p = PropertyList(0x40000006, 1, {{1042971, u"one"}, {1060658, u"two words"}});
  p.erase(p.end() - 10, p.end());   // the second record's text and the end mark gone
  p[1] = uint8_t(p.size() >> 8);
  p[2] = uint8_t(p.size());
  Deliver(p);
  EXPECT_EQ(Numbers(0x40000006), (std::vector<uint32_t>{1042971, 1060658}));
}

TEST_F(ItemPropTest, RevisionNoticesAskOnlyForNewerLists) {
  Deliver(PropertyList(0x40000010, 5, {{1042971, u"x"}}));
  struct Case {
    int32_t revision;
    bool needs;
  } cases[] = {{4, false}, {5, false}, {6, true}, {-1, false}};
  for (const Case& c : cases) EXPECT_EQ(CItemPropManager::NeedsUpdate(0x40000010, c.revision), c.needs) << c.revision;
  EXPECT_TRUE(CItemPropManager::NeedsUpdate(0x40000011, -5));   // no entry at all
}

TEST_F(ItemPropTest, OnDemandMarksWorldObjectsAndQueuesTheRest) {
  ItemInWorld(0x40000020);
  CItemPropManager::RequestOnDemand(0x40000020);
  CItemPropManager::RequestOnDemand(0x40000021);
  EXPECT_TRUE(CItemPropManager::IsAwaitingList(0x40000020));
  EXPECT_FALSE(CItemPropManager::IsPending(0x40000020));
  EXPECT_TRUE(CItemPropManager::IsPending(0x40000021));
  // Entering Single Click turns pending into awaiting; leaving it queues
  // the awaiting lists.
  CItemPropManager::FlushPending();
  EXPECT_TRUE(CItemPropManager::IsAwaitingList(0x40000021));
  EXPECT_EQ(CItemPropManager::PendingCount(), 0u);
  CItemPropManager::RequeueAwaiting();
  EXPECT_TRUE(CItemPropManager::IsPending(0x40000020));
  EXPECT_TRUE(CItemPropManager::IsPending(0x40000021));
}

// Twenty queued, fifteen go; the rest follow as answers arrive or once the
// unanswered ones expire, the expiry measured across the wrap of the clock.
TEST_F(ItemPropTest, AtMostFifteenOutstandingAcrossTheClockWrap) {
  plat::SetVirtualClock(0xFFFFFFFFu - 700, 1000000000);
  for (uint32_t i = 0; i < 20; ++i) {
    ItemInWorld(0x40000100 + i);
    CItemPropManager::QueueRequest(0x40000100 + i);
  }
  CItemPropManager::Update();
  ASSERT_EQ(Requests().size(), 15u);
  EXPECT_EQ(Requests().front(), 0x40000100u);
  EXPECT_EQ(Requests().back(), 0x4000010Eu);
  CItemPropManager::Update();
  EXPECT_EQ(Requests().size(), 15u);

  // One answer lets one more go.
  Deliver(PropertyList(0x40000100, 1, {{1042971, u"a"}}));
  CItemPropManager::Update();
  ASSERT_EQ(Requests().size(), 16u);
  EXPECT_EQ(Requests().back(), 0x4000010Fu);

  // 1500 ms later (the clock has wrapped past 0) nothing has expired yet...
  plat::AdvanceVirtualClock(1500);
  CItemPropManager::Update();
  EXPECT_EQ(Requests().size(), 16u);
  // ...one more and every unanswered request is forgotten, so the last four
  // go out.
  plat::AdvanceVirtualClock(1);
  CItemPropManager::Update();
  EXPECT_EQ(Requests().size(), 20u);
  EXPECT_EQ(CItemPropManager::PendingCount(), 4u);
}

TEST_F(ItemPropTest, RequestStepWaitsAndDropsVanishedObjects) {
  ItemInWorld(0x40000200);
  CItemPropManager::QueueRequest(0x40000200);
  CItemPropManager::QueueRequest(0x40000201);   // no such object
  gInWorld = 0;
  CItemPropManager::Update();
  EXPECT_TRUE(Requests().empty());
  gInWorld = 1;
  MouseManager::OnRButtonDown(5, 5);
  CItemPropManager::Update();
  EXPECT_TRUE(Requests().empty());
  MouseManager::OnRButtonUp(5, 5);
  CItemPropManager::Update();
  EXPECT_EQ(Requests(), std::vector<uint32_t>{0x40000200});
  EXPECT_FALSE(CItemPropManager::IsPending(0x40000201));
}

TEST_F(ItemPropTest, RequestAtTickZeroIsNotSentTwice) {
  plat::SetVirtualClock(0, 1000000000);
  ItemInWorld(0x40000300);
  CItemPropManager::QueueRequest(0x40000300);
  CItemPropManager::Update();
  CItemPropManager::Update();
  EXPECT_EQ(Requests().size(), 1u);
}

// A full cache trims by 2000 in three passes: vanished objects, then those
// lying in the world, then anything; the held object survives every pass.
TEST_F(ItemPropTest, TrimPassesSpareTheHeldSerial) {
  // Serials 1..N: the first ten exist in a container, the next ten lie in
  // the world, the held one (5) exists nowhere.
  auto* box = new CContainerObj(0x40009000, 0x0E75, 0, true);
  box->PlaceAt(1, 1, 0);
  for (uint32_t s = 0x40000001; s <= 0x4000000A; ++s) NewObjectOfKind(s, 0x0EED, 0)->AddToContainer(box, 1, 1, 0);
  for (uint32_t s = 0x4000000B; s <= 0x40000014; ++s) ItemInWorld(s);
  CObjectManager::held.serial = 0x40000000;
  for (uint32_t s = 0x40000000; s < 0x40000000 + CItemPropManager::kMaxEntries + 1; ++s)
    CItemPropManager::AddProperty(s, 1, 1042971, u"x");
  ASSERT_EQ(CItemPropManager::EntryCount(), CItemPropManager::kMaxEntries + 1);
  // A known serial adds no entry and trims nothing.
  CItemPropManager::AddProperty(0x40000002, 1, 1060658, nullptr);
  EXPECT_EQ(CItemPropManager::EntryCount(), CItemPropManager::kMaxEntries + 1);
  // A new one: 2000 removed, the vanished ones first.
  CItemPropManager::AddProperty(0x50000000, 1, 1042971, u"x");
  EXPECT_EQ(CItemPropManager::EntryCount(), CItemPropManager::kMaxEntries + 2 - CItemPropManager::kTrimCount);
  EXPECT_TRUE(CItemPropManager::HasEntry(0x40000000));
  for (uint32_t s = 0x40000001; s <= 0x40000014; ++s) EXPECT_TRUE(CItemPropManager::HasEntry(s)) << std::hex << s;
  // Pruning everything: the world items go in the second pass, the items in
  // the box in the third; the held serial stays.
  CItemPropManager::Prune(CItemPropManager::EntryCount());
  EXPECT_EQ(CItemPropManager::EntryCount(), 1u);
  EXPECT_TRUE(CItemPropManager::HasEntry(0x40000000));
}

TEST_F(ItemPropTest, SecondPassTakesWorldItemsBeforeContainedOnes) {
  auto* box = new CContainerObj(0x40009000, 0x0E75, 0, true);
  box->PlaceAt(1, 1, 0);
  NewObjectOfKind(0x40000001, 0x0EED, 0)->AddToContainer(box, 1, 1, 0);
  ItemInWorld(0x40000002);
  CItemPropManager::AddProperty(0x40000001, 1, 1, nullptr);
  CItemPropManager::AddProperty(0x40000002, 1, 1, nullptr);
  CItemPropManager::AddProperty(0x40000003, 1, 1, nullptr);
  CItemPropManager::Prune(2);
  EXPECT_TRUE(CItemPropManager::HasEntry(0x40000001));
  EXPECT_FALSE(CItemPropManager::HasEntry(0x40000002));
  EXPECT_FALSE(CItemPropManager::HasEntry(0x40000003));
}

TEST_F(ItemPropTest, AskingForTextMakesAnEntry) {
  std::u16string text;
  CItemPropManager::GetPropertyText(0x40000400, text, false, true);
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(CItemPropManager::HasEntry(0x40000400));
  EXPECT_EQ(CItemPropManager::EntryCount(), 1u);
}

TEST_F(ItemPropTest, TitleAndBodyTexts) {
  CItemPropManager::AddProperty(0x40000500, 1, CItemPropManager::kAmountLine, u"12\t gold coins");
  std::u16string title, body;
  CItemPropManager::GetPropertyText(0x40000500, title, false, false);
  EXPECT_EQ(title, u"Gold Coins");
  CItemPropManager::GetPropertyText(0x40000500, title, true, false);
  EXPECT_EQ(title, u"<CENTER>Gold Coins</CENTER>");
  // One line only: the body says so unless quiet.
  CItemPropManager::GetTooltipText(0x40000500, body, false, false);
  EXPECT_EQ(body, u"No significant properties...");
  CItemPropManager::GetTooltipText(0x40000500, body, true, false);
  EXPECT_EQ(body, u"<CENTER>No significant properties...</CENTER>");
  CItemPropManager::GetTooltipText(0x40000500, body, false, true);
  EXPECT_TRUE(body.empty());
}

TEST_F(ItemPropTest, StrengthRequirementAboveThePlayersIsRed) {
  CItemPropManager::AddProperty(0x40000600, 1, 1042971, u"sword");
  CItemPropManager::AddProperty(0x40000600, 1, CItemPropManager::kStrengthLine, u"40");
  CItemPropManager::AddProperty(0x40000600, 1, 1060658, u"a\tb");
  std::u16string body;
  // Before the status has reported a strength nothing is red.
  CItemPropManager::GetTooltipText(0x40000600, body, false, false);
  EXPECT_EQ(body.find(u"#FF0000"), std::u16string::npos);
  g_PlayerStats.strength = 50;
  CItemPropManager::GetTooltipText(0x40000600, body, false, false);
  EXPECT_EQ(body.find(u"#FF0000"), std::u16string::npos);
  EXPECT_NE(body.find(u"<BR>"), std::u16string::npos);
  g_PlayerStats.strength = 39;
  CItemPropManager::GetTooltipText(0x40000600, body, false, false);
  EXPECT_EQ(body.find(u"<BASEFONT COLOR=#FF0000>"), 0u);
  EXPECT_NE(body.find(u"<BASEFONT COLOR=#FFFFFF><BR>"), std::u16string::npos);
}

TEST_F(ItemPropTest, ObjectsThatCarryProperties) {
  struct Case {
    uint16_t graphic;
    bool carries;
  } cases[] = {{2978, false}, {2979, true}, {3086, true}, {4759, true}, {4767, false}, {15957, true},
               {3796, true},  {4484, true}, {7976, true}, {7977, true}, {7978, false}};
  for (const Case& c : cases) {
    CObj o;
    o.graphic = c.graphic;
    EXPECT_EQ(CItemPropManager::HasProperties(&o), c.carries) << c.graphic;
  }
  auto* box = new CContainerObj(0x40000700, 0x0E75, 0, true);
  EXPECT_TRUE(CItemPropManager::HasProperties(box));
}

TEST_F(ItemPropTest, ClearAllForgetsEverythingButTheHeldObject) {
  CObjectManager::held.serial = 0x40000801;
  CItemPropManager::AddProperty(0x40000800, 1, 1, nullptr);
  CItemPropManager::AddProperty(0x40000801, 1, 1, nullptr);
  CItemPropManager::QueueRequest(0x40000802);
  CItemPropManager::ClearAll();
  EXPECT_EQ(CItemPropManager::PendingCount(), 0u);
  EXPECT_FALSE(CItemPropManager::HasEntry(0x40000800));
  EXPECT_TRUE(CItemPropManager::HasEntry(0x40000801));
}

}  // namespace

namespace {

// Entries made and dropped in a scattered order, across the table's growth
// and around runs of neighbouring serials: every serial the model holds is
// found with its own list, and no other.
TEST(ItemPropCacheTable, EntriesMadeAndDroppedAreFoundExactlyAsAModel) {
  CItemPropManager::startup();
  std::map<uint32_t, int32_t> model;
  uint32_t state = 12345;
  auto next = [&state] { return state = state * 1103515245u + 12345u; };
  for (int round = 0; round < 30000; ++round) {
    const uint32_t r = next();
    // Neighbouring serials and both signs of the serial as a key.
    const uint32_t serial = (r & 0x10000 ? 0xC0000000u : 0x40000000u) + ((r >> 3) % 3000);
    if (r % 5 < 3) {
      const int32_t revision = int32_t(r % 97);
      CItemPropManager::AddProperty(serial, revision, 1042971, u"x");
      model[serial] = revision;
    } else {
      CItemPropManager::DropEntry(serial);
      model.erase(serial);
    }
  }
  EXPECT_EQ(CItemPropManager::EntryCount(), model.size());
  for (uint32_t low = 0; low < 3000; ++low)
    for (uint32_t high : {0x40000000u, 0xC0000000u}) {
      const auto it = model.find(high + low);
      const CItemPropManager::PropertyList* list = CItemPropManager::Find(high + low);
      ASSERT_EQ(list != nullptr, it != model.end()) << std::hex << high + low;
      if (list) {
        EXPECT_EQ(list->revision, it->second);
      }
    }
  CItemPropManager::shutdown();
}

}  // namespace
