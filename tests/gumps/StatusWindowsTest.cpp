// Mobiles' status on the headless desk: the status packet in every version
// and cut short, the pool packets, the skills packet, the status windows'
// table of slots with its reuse, value bars, target bars, the target cursor
// packets and replies, damage numbers, the fighting-style window and the
// war-mode packets, and the combat notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "app/App.h"
#include "app/KOReport.h"
#include "app/KOCfg.h"
#include "comm/CommServices.h"
#include "comm/Speech.h"
#include "comm/TextManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "menus/SpellbookGump.h"
#include "app/Presentation.h"
#include "render/LandTile.h"
#include "net/CombatPackets.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "net/StatusPackets.h"
#include "platform/platform.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "support/GumpHarness.h"
#include "support/ScopedSlot.h"
#include "windows/ObjectWindowServices.h"
#include "windows/ItemWindows.h"
#include "net/ItemPackets.h"
#include "windows/DamageNumbersGump.h"
#include "windows/FightingGump.h"
#include "windows/PartyInfo.h"
#include "windows/SkillStore.h"
#include "windows/StatusBarTable.h"
#include "windows/StatusGump.h"
#include "windows/TargetGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/Targeting.h"
#include "world/WorldLists.h"
#include "world/WorldServices.h"

int32_t StatusValueBarFill(int32_t width, uint32_t value, uint32_t maximum);
int32_t StatusTooltipNumber(int32_t x, int32_t y);

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes* b, uint16_t v) {
  b->push_back(uint8_t(v >> 8));
  b->push_back(uint8_t(v));
}
void Put32(Bytes* b, uint32_t v) {
  Put16(b, uint16_t(v >> 16));
  Put16(b, uint16_t(v));
}

struct RecordingNet : NetServices {
  bool SendPacket(const ClientPacket& p) override {
    sent.push_back(p);
    return true;
  }
  std::vector<ClientPacket> Of(uint8_t id, int sub = -1) const {
    std::vector<ClientPacket> out;
    for (const ClientPacket& p : sent)
      if (p[0] == id && (sub < 0 || (p.size() > 4 && ((p[3] << 8) | p[4]) == sub))) out.push_back(p);
    return out;
  }
  std::vector<ClientPacket> sent;
};

uint32_t U32At(const ClientPacket& p, size_t at) {
  return uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
}

void Deliver(void (*handler)(const PacketView&), const Bytes& p) { handler(PacketView(p.data(), p.size())); }

// A variable packet: id, u16 length, the body.
Bytes Variable(uint8_t id, const Bytes& body) {
  Bytes p = {id};
  Put16(&p, uint16_t(body.size() + 3));
  p.insert(p.end(), body.begin(), body.end());
  return p;
}

struct StatusFields {
  uint16_t hits = 40, maxHits = 50;
  uint16_t str = 50, dex = 30, intel = 20;
  uint8_t rename = 0;
};

// A status packet of a version with every field it carries.
Bytes Status(uint32_t serial, uint8_t version, const StatusFields& f = StatusFields()) {
  Bytes b;
  Put32(&b, serial);
  const char name[30] = "Gorath the Unyielding Warlord";
  b.insert(b.end(), name, name + 30);
  Put16(&b, f.hits);
  Put16(&b, f.maxHits);
  b.push_back(f.rename);
  b.push_back(version);
  if (version >= 1) {
    b.push_back(9);
    Put16(&b, f.str);
    Put16(&b, f.dex);
    Put16(&b, f.intel);
    for (uint16_t v : {11, 12, 13, 14}) Put16(&b, v);   // stamina, max, mana, max
    Put32(&b, 777);
    Put16(&b, uint16_t(-3));
    Put16(&b, 90);
  }
  if (version >= 2) Put16(&b, 230);
  if (version >= 3) b.insert(b.end(), {2, 6});
  if (version >= 4) {
    for (uint16_t v : {uint16_t(-5), uint16_t(5), uint16_t(6), uint16_t(7), uint16_t(100), uint16_t(3), uint16_t(9)})
      Put16(&b, v);
    Put32(&b, 1234);
  }
  return Variable(0x11, b);
}

class StatusWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
    desk.Begin();
    NetServicesSlot::Set(&net);
    ResetObjectManagerState();
    g_PartyInfo = PartyInfo();
    g_StatusBarTable.ClearAll();
    g_SkillValues.Clear();
    g_SkillNames = SkillNameTable();
    ResetPlayerStatMemory();
    g_CombatState = CombatState();
    g_LastTarget = LastTarget();
    g_App.warModeBytes[0] = 4;
    g_App.warModeBytes[1] = g_App.warModeBytes[2] = 0;
    InstallWorldServices();
    player = new CPlayerMobile(0x1000, 400, 0);
    player->PlaceAt(100, 100, 0);
    WorldLists::player = player;
  }
  void TearDown() override {
    CGumpManager::CloseAllGumps();
    CloseAllTargetGumps();
    while (!gDamageNumbers.empty()) delete gDamageNumbers.front();
    desk.End();
    CObjectManager::ClearWorld();
    WorldLists::player = nullptr;
    delete player;
    NetServicesSlot::Set(nullptr);
    WorldServicesSlot::Set(nullptr);
    ResetObjectManagerState();
    g_PartyInfo = PartyInfo();
    g_StatusBarTable.ClearAll();
    g_App.targeting = false;
    g_App.targetCallback = nullptr;
  }
  CMobile* Mobile(uint32_t serial, int16_t x = 101) {
    auto* m = new CMobile(serial, 400, 0);
    m->PlaceAt(x, 100, 0);
    return m;
  }
  CStatusGump* Bar(CMobile* m) { return static_cast<CStatusGump*>(OpenStatusGump(m)); }
  // The player's drag of a window by (dx, dy): pressed where it is hit,
  // pulled in steps, let go; a second apart from the last drag.
  void Drag(CGump* window, int32_t dx, int32_t dy) {
    int32_t x = 0, y = 0;
    ASSERT_TRUE(gumptest::GumpHarness::PointOn(window, &x, &y));
    desk.Advance(1000);
    desk.Press(x, y);
    for (int i = 1; i <= 4; ++i) desk.MoveTo(x + dx * i / 4, y + dy * i / 4);
    desk.Release(x + dx, y + dy);
  }

  gumptest::GumpHarness desk;
  RecordingNet net;
  CPlayerMobile* player = nullptr;
};

// Every version of the status packet gives the record what it carries and
// the defaults of what it does not; a version above 4 is read as 4 and
// a packet cut short reads its missing fields as 0.
TEST_F(StatusWindowsTest, TheStatusPacketFillsTheRecordByVersion) {
  struct Case {
    uint8_t version;
    uint16_t strength, statCap;
    uint8_t maxFollowers;
    int16_t fire;
    uint32_t tithing;
  } cases[] = {{0, 0, 0, 5, 0, 0},     {1, 50, 225, 5, 0, 0},      {2, 50, 230, 5, 0, 0},
               {3, 50, 230, 6, 0, 0},  {4, 50, 230, 6, -5, 1234},  {9, 50, 230, 6, -5, 1234}};
  for (const Case& c : cases) {
    Bytes p = Status(0x2001, c.version == 9 ? 4 : c.version);
    if (c.version == 9) p[3 + 4 + 30 + 4 + 1] = 9;
    Deliver(HandleStatus, p);
    const StatusRecord& r = g_StatusRecord;
    EXPECT_STREQ(r.name, "Gorath the Unyielding Warlord") << int(c.version);
    EXPECT_EQ(r.hits, 40);
    EXPECT_EQ(r.strength, c.strength) << int(c.version);
    EXPECT_EQ(r.statCap, c.statCap) << int(c.version);
    EXPECT_EQ(r.maxFollowers, c.maxFollowers) << int(c.version);
    EXPECT_EQ(r.fireResist, c.fire) << int(c.version);
    EXPECT_EQ(r.tithing, c.tithing) << int(c.version);
  }
  // A version-4 packet whose length says more than it holds.
  Bytes cut = Status(0x2001, 4);
  cut.resize(60);
  Deliver(HandleStatus, cut);
  EXPECT_EQ(g_StatusRecord.strength, 50);
  EXPECT_EQ(g_StatusRecord.gold, 0u);
  EXPECT_EQ(g_StatusRecord.tithing, 0u);
  // A name of 30 bytes without a zero keeps 29 characters.
  Bytes full = Status(0x2001, 0);
  std::fill(full.begin() + 7, full.begin() + 37, 'x');
  Deliver(HandleStatus, full);
  EXPECT_EQ(strlen(g_StatusRecord.name), 29u);
}

// A status packet of every version is read whole without a word; one cut
// inside its fields is reported once, by its first missing field, and read
// as before.
TEST_F(StatusWindowsTest, AStatusPacketCutInsideItsFieldsIsReportedByItsFirstMissingField) {
  for (uint8_t version = 0; version <= 4; ++version) {
    KOReport::message("before the status packet\n");
    Deliver(HandleStatus, Status(0x2001, version));
    EXPECT_STREQ(KOReport::lastText(), "before the status packet\n") << int(version);
  }
  Bytes cut = Status(0x2001, 4);
  cut.resize(60);
  Deliver(HandleStatus, cut);
  EXPECT_STREQ(KOReport::lastText(),
               "HandleStatus: packet 0x11 holds 57 bytes of fields; its field at byte 55 (4 bytes) is past the end and "
               "read as 0.\n");
  EXPECT_EQ(g_StatusRecord.strength, 50);
  EXPECT_EQ(g_StatusRecord.gold, 0u);
}

TEST_F(StatusWindowsTest, ThePlayersTithingPointsRedrawAnOpenTithingBook) {
  constexpr uint16_t kTithingBookGraphic = 8786;
  auto* item = static_cast<CContainerObj*>(NewObjectOfKind(0x40003101, kTithingBookGraphic, 0));
  auto* book = new CSpellbookGump(0, 0, item);
  CGumpManager::AddGump(book, nullptr);
  ASSERT_EQ(CSpellbookGump::GetBookType(book), CSpellbookGump::kTithingSchool);
  const std::vector<uint16_t> before = book->FrameBitmap(0)->pixels;
  // Another mobile's points are not the player's.
  Deliver(HandleStatus, Status(0x2001, 4));
  EXPECT_EQ(g_PlayerStats.tithing, 0u);
  EXPECT_EQ(book->FrameBitmap(0)->pixels, before);
  Deliver(HandleStatus, Status(0x1000, 4));
  EXPECT_EQ(g_PlayerStats.tithing, 1234u);
  const std::vector<uint16_t> shown = book->FrameBitmap(0)->pixels;
  EXPECT_NE(shown, before) << "the book still shows the old points";
  book->Redraw();
  EXPECT_EQ(book->FrameBitmap(0)->pixels, shown);
}

TEST_F(StatusWindowsTest, PoolsFollowTheVersionAndTargetBarsTakeHitsAlways) {
  CMobile* m = Mobile(0x2001);
  CTargetGump* bar = OpenCombatantGump(m);
  Deliver(HandleStatus, Status(0x2001, 0));
  EXPECT_EQ(m->hits, 0) << "a version-0 packet leaves the pools";
  EXPECT_EQ(bar->hits, 40);
  EXPECT_EQ(bar->maxHits, 50);
  Deliver(HandleStatus, Status(0x2001, 1));
  EXPECT_EQ(m->hits, 40);
  EXPECT_EQ(m->maxMana, 14);
  // A pool packet for a serial not in the world changes nothing; 0xA1 sets
  // hits, 0x2D all three.
  Bytes hits = {0xA1};
  Put32(&hits, 0x2001);
  Put16(&hits, 60);
  Put16(&hits, 70);
  Deliver(HandleSinglePool, hits);
  EXPECT_EQ(m->hits, 70);
  EXPECT_EQ(bar->hits, 70);
  Bytes pools = {0x2D};
  Put32(&pools, 0x2001);
  for (uint16_t v : {10, 9, 8, 7, 6, 5}) Put16(&pools, v);
  Deliver(HandleMobilePools, pools);
  EXPECT_EQ(m->maxHits, 10);
  EXPECT_EQ(m->mana, 7);
  EXPECT_EQ(m->stamina, 5);
  Bytes stray = pools;
  stray[4] = 0x77;
  Deliver(HandleMobilePools, stray);
  EXPECT_EQ(m->maxHits, 10);
  // A status for a serial gone from the world closes that serial's bar.
  delete m;
  Deliver(HandleStatus, Status(0x2001, 1));
  EXPECT_EQ(FindTargetGumpBySerial(0x2001), nullptr);
}

// The item windows the start-up installs answer the delete packet: the
// last target leaving the world closes its bars; another mobile's delete
// leaves them.
TEST_F(StatusWindowsTest, TheLastTargetsDeleteClosesItsBars) {
  InstallItemWindows();
  CMobile* target = Mobile(0x2001);
  Mobile(0x2002, 102);
  OpenLastTargetGump(target);
  OpenCombatantGump(target);
  g_LastTarget.kind = 1;
  g_LastTarget.serial = 0x2001;
  Bytes other = {0x1D};
  Put32(&other, 0x2002);
  Deliver(HandleDeleteObject, other);
  EXPECT_EQ(TargetGumpList.size(), 2u);
  Bytes gone = {0x1D};
  Put32(&gone, 0x2001);
  Deliver(HandleDeleteObject, gone);
  EXPECT_TRUE(TargetGumpList.empty());
  RemoveItemWindows();
}

// The server names a creature whose status bar is out as the combatant,
// then another: the first target bar closes in front of the open status
// bar, which keeps its slot of the table (so the server goes on sending its
// hits; the close notice itself goes out only over a game connection).
TEST_F(StatusWindowsTest, ACombatantBarClosingInFrontOfAnOpenStatusBarLeavesItsSlot) {
  Mobile(0x2001);
  Mobile(0x2002, 102);
  ASSERT_NE(Bar(static_cast<CMobile*>(FindObjectBySerial(0x2001))), nullptr);
  Bytes first = {0xAA};
  Put32(&first, 0x2001);
  Deliver(HandleCombatant, first);
  ASSERT_NE(FindTargetGumpBySerial(0x2001), nullptr);
  ASSERT_EQ(CGumpManager::head, FindTargetGumpBySerial(0x2001)) << "the target bar opens in front";
  net.sent.clear();
  Bytes second = {0xAA};
  Put32(&second, 0x2002);
  Deliver(HandleCombatant, second);
  EXPECT_EQ(FindTargetGumpBySerial(0x2001), nullptr);
  EXPECT_GE(g_StatusBarTable.Find(0x2001), 0) << "the open bar was silenced";
  // Its own close gives the slot up.
  delete FindStatusGumpBySerial(0x2001);
  EXPECT_LT(g_StatusBarTable.Find(0x2001), 0);
}

// Three creatures' bars snapped into a column by the player's drags; the
// server deletes one of them, its bar closes, and a drag of a bar that is
// left moves the rest of the group with it. Each member in turn leaves.
TEST_F(StatusWindowsTest, ASnapGroupStaysWholeWhenOneOfItsBarsCloses) {
  // A creature that goes closes its windows, as the start-up joins them.
  struct ClosingWorld : ObjectWindowServices {
    void CloseGump(CGump* gump) override { ObjectWindows::Close(gump); }
    void DetachGump(CGump* gump, CDynamicObj* object) override { ObjectWindows::Detach(gump, object); }
    bool IsStatusBar(CGump* gump) override { return ObjectWindows::IsStatusBar(gump); }
  } world;
  ObjectWindowServicesSlot::Set(&world);
  InstallItemWindows();
  const uint32_t serials[3] = {0x2001, 0x2002, 0x2003};
  for (int gone = 0; gone < 3; ++gone) {
    SCOPED_TRACE(gone);
    std::vector<CStatusGump*> bars;
    for (int i = 0; i < 3; ++i) {
      bars.push_back(Bar(Mobile(serials[i], int16_t(101 + i))));
      ASSERT_NE(bars.back(), nullptr);
    }
    const int32_t h = bars[0]->height;
    for (int i = 0; i < 3; ++i) bars[size_t(i)]->MoveTo(100, 60 + i * (h + 6), true, nullptr, false);
    // Each lower bar pulled up onto the one above snaps under it.
    for (int i = 1; i < 3; ++i) {
      Drag(bars[size_t(i)], 0, -20);
      ASSERT_EQ(bars[size_t(i)]->y, bars[size_t(i - 1)]->y + h);
      ASSERT_EQ(bars[size_t(i)]->groupHead.get(), bars[0]);
    }
    Bytes leaves = {0x1D};
    Put32(&leaves, serials[gone]);
    Deliver(HandleDeleteObject, leaves);
    ASSERT_EQ(FindStatusGumpBySerial(serials[gone]), nullptr) << "the bar closes with its creature";
    std::vector<CStatusGump*> left;
    for (int i = 0; i < 3; ++i)
      if (i != gone) left.push_back(bars[size_t(i)]);
    const int32_t x0 = left[0]->x, y0 = left[0]->y, x1 = left[1]->x, y1 = left[1]->y;
    Drag(left[1], 30, 0);
    EXPECT_EQ(left[1]->x, x1 + 30) << "the dragged bar moved";
    EXPECT_EQ(left[1]->y, y1);
    EXPECT_EQ(left[0]->x, x0 + 30) << "the rest of the group moved with it";
    EXPECT_EQ(left[0]->y, y0);
    for (CStatusGump* b : left) delete b;
    CObjectManager::ClearWorld();
  }
  RemoveItemWindows();
  ObjectWindowServicesSlot::Set(nullptr);
}

TEST_F(StatusWindowsTest, ThePlayersStatChangesAreReportedAfterTheFirstPacket) {
  g_Config.statReport = 1;
  TextManager::startup();
  test::ScopedSlot<SpeechOutServices> speech(&TextManagerSpeechOut());
  const int32_t before = TextManager::Count();
  StatusFields f;
  f.str = 50;
  Deliver(HandleStatus, Status(0x1000, 1, f));
  EXPECT_EQ(TextManager::Count(), before) << "the first packet after login reports nothing";
  f.str = 51;
  Deliver(HandleStatus, Status(0x1000, 1, f));
  ASSERT_EQ(TextManager::Count(), before + 1);
  EXPECT_EQ(TextManager::Newest()->text, "Your strength has changed by 1.  It is now 51.");
  TextManager::shutdown();
}

TEST_F(StatusWindowsTest, StatusWindowsTakeTheRecordAndOfferRenaming) {
  CMobile* m = Mobile(0x2001);
  CStatusGump* bar = Bar(m);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsBarForm());
  StatusFields f;
  f.rename = 1;
  Deliver(HandleStatus, Status(0x2001, 1, f));
  ASSERT_NE(bar->nameEdit, nullptr);
  EXPECT_STREQ(bar->nameEdit->Text(), "Gorath the Unyielding Warlord");
  EXPECT_EQ(bar->record.hits, 40);
  EXPECT_EQ(bar->record.name[0], 0) << "the control shows the name";
  // The player's own window opens in full form.
  auto* own = static_cast<CStatusGump*>(OpenStatusGump(player));
  EXPECT_FALSE(own->IsBarForm());
  EXPECT_EQ(OpenStatusGump(player), own) << "opened again, the same window";
}

TEST_F(StatusWindowsTest, ValueBarsFillByTheRatioAndFullWhenAboveOrWithoutMaximum) {
  struct Case {
    uint32_t value, maximum;
    int32_t filled;
  } cases[] = {{0, 100, 0}, {50, 100, 54}, {100, 100, 109}, {150, 100, 109}, {5, 0, 109}, {1, 3, 36}};
  for (const Case& c : cases) EXPECT_EQ(StatusValueBarFill(109, c.value, c.maximum), c.filled) << c.value;
}

// A negative resistance starts at x 348, any other at 355: the columns
// between them hold ink only for a negative one.
TEST_F(StatusWindowsTest, NegativeResistancesStandFurtherLeft) {
  auto* own = static_cast<CStatusGump*>(OpenStatusGump(player));
  ASSERT_FALSE(own->IsBarForm());
  auto inkBetween = [own](int16_t fire) {
    StatusRecord r;
    snprintf(r.name, sizeof r.name, "%s", "Aldric");
    r.fireResist = fire;
    own->TakeRecord(r);
    const Image16* overlay = own->FrameBitmap(2);
    int ink = 0;
    for (int32_t y = 101; y < 116 && y < overlay->height; ++y)
      for (int32_t x = 348; x < 355 && x < overlay->width; ++x) ink += overlay->at(x, y) != 0;
    return ink;
  };
  EXPECT_GT(inkBetween(-5), 0);
  EXPECT_EQ(inkBetween(5), 0);
}

TEST_F(StatusWindowsTest, TheFullWindowsTooltipsFollowTheBands) {
  EXPECT_EQ(StatusTooltipNumber(60, 70), 1061146);
  EXPECT_EQ(StatusTooltipNumber(130, 100), 1061150);
  EXPECT_EQ(StatusTooltipNumber(300, 150), 1061157);
  EXPECT_EQ(StatusTooltipNumber(340, 95), 1061159);
  EXPECT_EQ(StatusTooltipNumber(55, 70), 0) << "bounds are exclusive";
  EXPECT_EQ(StatusTooltipNumber(10, 10), 0);
}

TEST_F(StatusWindowsTest, TheEleventhBarReusesTheFirstSlotNoTargetBarShows) {
  TextManager::startup();
  test::ScopedSlot<SpeechOutServices> speech(&TextManagerSpeechOut());
  std::vector<CMobile*> mobiles;
  for (uint32_t i = 0; i < 11; ++i) mobiles.push_back(Mobile(0x2001 + i, int16_t(101 + i)));
  OpenLastTargetGump(mobiles[0]);   // slot 10: kept by its target bar
  for (int i = 0; i < 10; ++i) Bar(mobiles[i]);
  EXPECT_EQ(g_StatusBarTable.serials[10], 0x2001u);
  EXPECT_EQ(g_StatusBarTable.serials[19], 0x200Au);
  net.sent.clear();
  Bar(mobiles[10]);
  EXPECT_EQ(g_StatusBarTable.serials[11], 0x200Bu) << "slot 11, the first no target bar shows";
  EXPECT_EQ(FindStatusGumpBySerial(0x2002), nullptr) << "the old bar closed";
  // (The close notice goes out only over a game connection: the road test
  // sees it.)
  EXPECT_EQ(TextManager::Newest()->text,
            "You have too many non-party status bars open, reusing old status bar for new one.");
  // Closing the bar a target bar still shows keeps the slot.
  delete FindStatusGumpBySerial(0x2001);
  EXPECT_EQ(g_StatusBarTable.serials[10], 0x2001u);
  // The player's own bar takes no slot and sends nothing.
  const StatusBarTable table = g_StatusBarTable;
  delete static_cast<CStatusGump*>(OpenStatusGump(player));
  EXPECT_TRUE(std::equal(std::begin(table.serials), std::end(table.serials), std::begin(g_StatusBarTable.serials)));
  TextManager::shutdown();
}

TEST_F(StatusWindowsTest, APartyMembersBarMovesToThePartyHalf) {
  CMobile* m = Mobile(0x2001);
  CStatusGump* bar = Bar(m);
  EXPECT_EQ(g_StatusBarTable.serials[10], 0x2001u);
  g_PartyInfo.members[0].serial = 0x2001;
  EXPECT_TRUE(bar->MoveToPartyHalf());
  EXPECT_EQ(g_StatusBarTable.serials[0], 0x2001u);
  EXPECT_EQ(g_StatusBarTable.serials[10], 0u);
  EXPECT_FALSE(bar->MoveToPartyHalf());
}

TEST_F(StatusWindowsTest, StatLocksCycleAndAreSent) {
  auto* own = static_cast<CStatusGump*>(OpenStatusGump(player));
  own->SetStatLocks(0, 1, 2);
  EXPECT_TRUE(own->lockButtons[0]->visible);
  EXPECT_EQ(own->lockButtons[2]->gumpArtId, 2092);
  own->lockButtons[2]->callback(own);
  EXPECT_EQ(own->statLocks[2], 0);
  EXPECT_EQ(own->lockButtons[2]->gumpArtId, 2435);
  const std::vector<ClientPacket> sent = net.Of(0xBF, 0x1A);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][5], 2);
  EXPECT_EQ(sent[0][6], 0);
}

TEST_F(StatusWindowsTest, SkillListsNamesAndSingleUpdates) {
  // A full list ends at its first id 0 and leaves the rest cleared.
  g_SkillValues.value[30] = 99;
  Bytes list = {0x00};
  for (uint16_t id : {1, 5}) {
    Put16(&list, id);
    Put16(&list, uint16_t(id * 10));
    Put16(&list, uint16_t(id * 9));
    list.push_back(2);
  }
  Put16(&list, 0);
  Put16(&list, 31);   // after the end: not read
  Deliver(HandleSkills, Variable(0x3A, list));
  EXPECT_EQ(g_SkillValues.value[0], 10);
  EXPECT_EQ(g_SkillValues.base[4], 45);
  EXPECT_EQ(g_SkillValues.lock[4], 2);
  EXPECT_EQ(g_SkillValues.cap[4], kDefaultSkillCap);
  EXPECT_EQ(g_SkillValues.value[30], 0);
  // 60 names announced: 52 rows, the count 52.
  Bytes names = {0xFE};
  Put16(&names, 60);
  for (int i = 0; i < 60; ++i) names.insert(names.end(), {1, 3, 'a', 'b', 'c'});
  Deliver(HandleSkills, Variable(0x3A, names));
  EXPECT_EQ(g_SkillNames.count, 52);
  EXPECT_STREQ(g_SkillNames.names[51], "abc");
  // A single update with an index past the table changes nothing; one with
  // a cap takes it.
  Bytes one = {0xDF};
  for (uint16_t v : {3, 500, 400}) Put16(&one, v);
  one.push_back(1);
  Put16(&one, 700);
  Deliver(HandleSkills, Variable(0x3A, one));
  EXPECT_EQ(g_SkillValues.cap[3], 700);
  Bytes far = {0xFF};
  for (uint16_t v : {52, 500, 400}) Put16(&far, v);
  far.push_back(1);
  Deliver(HandleSkills, Variable(0x3A, far));
  // A count larger than the packet: a names list of 52 with no bytes.
  Bytes empty = {0xFE};
  Put16(&empty, 52);
  Deliver(HandleSkills, Variable(0x3A, empty));
  EXPECT_EQ(g_SkillNames.names[0][0], 0);
  const ClientPacket lock = BuildSkillLockPacket(7, 2);
  EXPECT_EQ(lock, (ClientPacket{0x3A, 0x00, 0x06, 0x00, 0x07, 0x02}));
}

// A place target answered on bare ground: the land tile is a draw item but
// no object, and the reply names its place and no graphic.
TEST_F(StatusWindowsTest, APlaceTargetOnBareGroundAnswersWithTheTilesPlace) {
  Bytes request = {0x6C, 1};
  Put32(&request, 0xC0FFEE);
  request.resize(19);
  Deliver(HandleTargetRequest, request);
  ASSERT_NE(g_App.targetCallback, nullptr);
  CLandTile land;
  land.Init(3, 105, 106, -4);
  g_App.targetCallback(&land);
  EXPECT_FALSE(g_App.targeting);
  const std::vector<ClientPacket> replies = net.Of(0x6C);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0][1], 1) << "a place";
  EXPECT_EQ(U32At(replies[0], 7), 0u);
  EXPECT_EQ(replies[0][11] << 8 | replies[0][12], 105);
  EXPECT_EQ(replies[0][13] << 8 | replies[0][14], 106);
  EXPECT_EQ(int16_t(replies[0][15] << 8 | replies[0][16]), -4);
  EXPECT_EQ(replies[0][17] << 8 | replies[0][18], 0) << "land names no graphic";
  EXPECT_EQ(g_LastTarget.kind, 2);
}

TEST_F(StatusWindowsTest, TargetRequestsRepliesAndCancels) {
  CMobile* m = Mobile(0x2001);
  Bytes request = {0x6C, 0};
  Put32(&request, 0xC0FFEE);
  request.push_back(0);
  request.resize(19);
  request[6] = 1;
  Deliver(HandleTargetRequest, request);
  EXPECT_TRUE(g_App.targeting);
  EXPECT_EQ(g_App.targetKind, 1) << "a harmful target";
  ASSERT_NE(g_App.targetCallback, nullptr);
  g_App.targetCallback(m);
  EXPECT_FALSE(g_App.targeting);
  std::vector<ClientPacket> replies = net.Of(0x6C);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0][1], 0);
  EXPECT_EQ(U32At(replies[0], 2), 0xC0FFEEu);
  EXPECT_EQ(replies[0][6], 1) << "the flags echoed";
  EXPECT_EQ(U32At(replies[0], 7), 0x2001u);
  ASSERT_NE(FindTargetGumpBySerial(0x2001), nullptr) << "the last-target bar opened";
  EXPECT_EQ(g_LastTarget.serial, 0x2001u);
  // The server's cancel answers with a cancel.
  request[6] = 0;
  Deliver(HandleTargetRequest, request);
  request[6] = 3;
  Deliver(HandleTargetRequest, request);
  replies = net.Of(0x6C);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[1][11], 0xFF);
  EXPECT_EQ(replies[1][13], 0xFF);
  EXPECT_FALSE(g_App.targeting);
  // 0xAA opens the combatant's bar; a new one replaces it.
  Bytes combatant = {0xAA};
  Put32(&combatant, 0x2001);
  Deliver(HandleCombatant, combatant);
  int bars = 0;
  for (CTargetGump* b : TargetGumpList) bars += b->kind == CTargetGump::kCombatant;
  EXPECT_EQ(bars, 1);
  Deliver(HandleCombatant, combatant);
  bars = 0;
  for (CTargetGump* b : TargetGumpList) bars += b->kind == CTargetGump::kCombatant;
  EXPECT_EQ(bars, 1);
  // A component list whose count is larger than the packet.
  Bytes list = {0};
  Put32(&list, 5);
  for (uint16_t v : {1, 2, 3, 500}) Put16(&list, v);
  Deliver(HandleListTarget, Variable(0xB4, list));
  EXPECT_TRUE(g_App.targeting);
}

TEST_F(StatusWindowsTest, DamageNumbersRiseStackFadeAndGo) {
  // The mobile stands in the middle of the game area.
  CMobile* m = Mobile(0x2001);
  m->left = 300, m->right = 340, m->top = 200, m->bottom = 260;
  DrawView::offsetX = DrawView::offsetY = 0;
  g_Screen.viewOffsetX = g_Screen.viewOffsetY = 0;
  const uint8_t none[] = {1, 0, 0, 0x20, 0x01, 0};
  ShowDamageNumber(none, sizeof none);
  EXPECT_TRUE(gDamageNumbers.empty()) << "an amount of 0 shows nothing";
  ShowDamageNumber(none, 3);
  EXPECT_TRUE(gDamageNumbers.empty());
  const uint8_t hit[] = {1, 0, 0, 0x20, 0x01, 12};
  ShowDamageNumber(hit, sizeof hit);
  ShowDamageNumber(hit, sizeof hit);
  ASSERT_EQ(gDamageNumbers.size(), 2u);
  EXPECT_EQ(gDamageNumbers[0]->hue, 33);
  EXPECT_EQ(gDamageNumbers[1]->y, gDamageNumbers[0]->y + 20) << "the newer lands 20 px lower";
  const uint8_t own[] = {1, 0, 0, 0x10, 0x00, 3};
  ShowDamageNumber(own, sizeof own);
  EXPECT_EQ(gDamageNumbers.back()->hue, 52);
  for (CDamageNumbersGump* g : gDamageNumbers) {
    EXPECT_LE(g->x + g->width, GetGameWindowWidth() - 1);
    EXPECT_LE(g->y + g->height, GetGameWindowHeight() - 1);
  }
  const int32_t startY = gDamageNumbers[0]->y;
  desk.Advance(400);
  CGumpManager::Update();
  EXPECT_LT(gDamageNumbers[0]->y, startY) << "it rises";
  desk.Advance(700);
  desk.Frame();
  EXPECT_TRUE(gDamageNumbers[0]->fading);
  desk.Advance(500);
  desk.Frame();
  EXPECT_TRUE(gDamageNumbers.empty()) << "each deleted itself in its own draw";
}

TEST_F(StatusWindowsTest, ARidersDamageNumberStartsOverTheRaisedRider) {
  // Two mobiles with the same rectangle; the rider's drawing stands 9 px
  // higher than its rectangle puts it.
  CMobile* walker = Mobile(0x2001);
  CMobile* rider = Mobile(0x2002, 103);
  for (CMobile* m : {walker, rider}) m->left = 300, m->right = 340, m->top = 200, m->bottom = 260;
  rider->mountOffset = -9;
  DrawView::offsetX = DrawView::offsetY = 0;
  g_Screen.viewOffsetX = g_Screen.viewOffsetY = 0;
  const uint8_t onWalker[] = {1, 0, 0, 0x20, 0x01, 12};
  const uint8_t onRider[] = {1, 0, 0, 0x20, 0x02, 12};
  ShowDamageNumber(onWalker, sizeof onWalker);
  ShowDamageNumber(onRider, sizeof onRider);
  ASSERT_EQ(gDamageNumbers.size(), 2u);
  const CDamageNumbersGump& w = *gDamageNumbers[0];
  const CDamageNumbersGump& r = *gDamageNumbers[1];
  EXPECT_EQ(r.anchorY, w.anchorY - 9);
  EXPECT_EQ(r.y, w.y - 9);
  EXPECT_EQ(r.x, w.x);
}

TEST_F(StatusWindowsTest, TheFightingWindowSendsItsStyleWithTheWarFlag) {
  auto* w = static_cast<CFightingGump*>(OpenFightingGump(100, 100));
  EXPECT_EQ(w->modeOther->currentFrame, 1) << "start mode 4: the alternative is pressed";
  EXPECT_FALSE(w->SlidersEnabled());
  const int32_t x0 = w->sliders[0]->x;
  CFightingGump::FirstUp(w);
  EXPECT_EQ(w->sliders[0]->x, x0) << "disabled sliders do not move";
  w->modeOne->currentFrame = 1;
  w->OnChildKey(w->modeOne);
  EXPECT_EQ(w->modeOther->currentFrame, 0);
  EXPECT_TRUE(w->SlidersEnabled());
  w->modeOne->currentFrame = 0;   // pressed again: stays pressed
  w->OnChildKey(w->modeOne);
  EXPECT_EQ(w->modeOne->currentFrame, 1);
  w->sliders[0]->x = w->sliders[0]->maxX;
  CFightingGump::Apply(w);
  std::vector<ClientPacket> sent = net.Of(0x72);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (ClientPacket{0x72, 0, 1, 100, 0}));
  // A war-mode toggle carries the same bytes.
  CApp::SetWarMode(1);
  sent = net.Of(0x72);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], (ClientPacket{0x72, 1, 1, 100, 0}));
  // The server's answer overwrites them and confirms war mode.
  Deliver(HandleWarModeState, Bytes{0x72, 1, 0, 20, 30});
  EXPECT_EQ(player->warMode, 1);
  EXPECT_EQ(g_App.warModeBytes[1], 20);
  CFightingGump::SetToggle(w);
  EXPECT_FALSE(w->SlidersEnabled());
  CFightingGump::ApplyAndClose(w);
  EXPECT_EQ(CGumpManager::fightingGump, nullptr);
  EXPECT_EQ(net.Of(0x72).back(), (ClientPacket{0x72, 1, 0, 100, 0})) << "a disabled slider keeps its value";
}

TEST_F(StatusWindowsTest, DeathFollowingAndGroupingNotices) {
  // Action 1 closes only the modal window.
  GraphicManager::DeathScreenCounter = 0;
  Deliver(HandlePlayerDeath, Bytes{0x2C, 1});
  EXPECT_EQ(GraphicManager::DeathScreenCounter, 0);
  Deliver(HandlePlayerDeath, Bytes{0x2C, 0});
  EXPECT_EQ(GraphicManager::DeathScreenCounter, 1);
  GraphicManager::DeathScreenCounter = 0;
  auto barks = [] {
    int n = 0;
    for (CGump* g = CGumpManager::head; g; g = g->next) n += g->IsBark();
    return n;
  };
  Bytes follow = {0x15};
  Put32(&follow, 0);
  Put32(&follow, 0);
  Deliver(HandleFollow, follow);
  EXPECT_FALSE(g_CombatState.following);
  EXPECT_EQ(g_CombatState.journalLabel, "YOU");
  const int afterFollow = barks();
  Bytes group = {0x39};
  Put32(&group, 0x1000);
  Put32(&group, 0x7777);
  Deliver(HandleGroup, group);
  EXPECT_EQ(barks(), afterFollow) << "a second serial not in the world shows nothing";
  // The swing remembers its defender; the attack granted and ended.
  Mobile(0x2001);
  Bytes swing = {0x2F, 0};
  Put32(&swing, 0x2001);
  Put32(&swing, 0x1000);
  Deliver(HandleSwing, swing);
  EXPECT_EQ(g_CombatState.lastSwingDefender, 0x1000u);
  Bytes granted = {0x30};
  Put32(&granted, 0x2001);
  Deliver(HandleAttackGranted, granted);
  EXPECT_EQ(g_CombatState.attackTarget, 0x2001u);
  Deliver(HandleAttackEnded, Bytes{0x31});
  EXPECT_EQ(g_CombatState.attackTarget, 0u);
}

// Every handler of this family, registered, takes every length from nothing
// to past its layout with random bytes.
TEST_F(StatusWindowsTest, EveryHandlerIsRegisteredAndTakesHostileLengths) {
  RegisterPacketHandlers();
  const uint8_t ids[] = {0x11, 0x15, 0x2C, 0x2D, 0x2F, 0x30, 0x31, 0x38, 0x39, 0x3A,
                         0x4E, 0x6C, 0x72, 0x99, 0xA1, 0xA2, 0xA3, 0xAA, 0xB4};
  Mobile(0x2001);
  uint32_t seed = 11;
  for (uint8_t id : ids) {
    PacketHandler h = GetPacketHandler(id);
    ASSERT_NE(h, nullptr) << std::hex << int(id);
    for (size_t n = 1; n <= 96; ++n) {
      Bytes p(n);
      for (uint8_t& b : p) b = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
      p[0] = id;
      if (n >= 3 && (id == 0x11 || id == 0x3A || id == 0xB4)) {
        p[1] = uint8_t(n >> 8);
        p[2] = uint8_t(n);
      }
      if (n > 5) std::memcpy(&p[1], "\x00\x00\x20\x01", 4);
      h(PacketView(p.data(), p.size()));
      g_App.targeting = false;
    }
  }
  ClearPacketHandlers();
  GraphicManager::DeathScreenCounter = 0;
}

}  // namespace
