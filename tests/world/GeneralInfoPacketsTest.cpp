// The general-information packet: every sub-command of its table walked
// with hostile lengths, what each one changes in the world and the party,
// the client's senders with their text cuts, and the direction in 256 steps.
#include <gtest/gtest.h>

#include <random>

#include "app/Facet.h"
#include "app/KOCfg.h"
#include "app/ServerFeatures.h"
#include "data/DataSettings.h"
#include "support/TestSupport.h"
#include "gumps/Gump.h"
#include "gumps/GumpManager.h"
#include "net/GeneralInfoPackets.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "windows/PartyInfo.h"
#include "world/ManagerFixture.h"
#include "world/Mobile.h"
#include "world/PacketBytes.h"
#include "world/WorldLists.h"
#include "app/MemoryManager.h"

namespace {

using test::Bytes;
using test::Put16;
using test::Put32;

// Builds a general-information packet. The stated length is the data plus five bytes for id,
// length and sub-command, so 224 bytes of data state 229.
Bytes Info(uint16_t sub, const Bytes& data) {
  Bytes p = {0xBF};
  Put16(&p, uint16_t(data.size() + 5));
  Put16(&p, sub);
  p.insert(p.end(), data.begin(), data.end());
  return p;
}

// Goes straight to the handler, without the dispatch table; the table test below checks the
// registration separately.
void Deliver(const Bytes& p) { HandleGeneralInfo(PacketView(p.data(), p.size())); }

// Records what the handler passes to the windows and senders, so the tests check calls and
// arguments without any real window code. For context menus and damage numbers only the byte count
// is kept, which the hostile-length test holds against the largest packet it sent.
struct RecordingOwners : GeneralInfoServices {
  std::vector<std::u16string> partyLines;
  std::vector<CGump*> partyStatus;
  std::vector<std::tuple<uint8_t, uint8_t, uint8_t>> locks;
  std::vector<PropertyTooltip> tooltips;
  std::vector<std::pair<uint32_t, bool>> propertyRequests;
  std::vector<size_t> contextMenus, damageNumbers;
  std::u16string mailSubject;
  std::u16string mailFields[4];
  int manifestRefreshes = 0;
  void SendHelpMail(const std::u16string& subject, const std::u16string (&fields)[4]) override {
    mailSubject = subject;
    for (int i = 0; i < 4; ++i) mailFields[i] = fields[i];
  }
  void ShowPartyMemberStatus(CGump* status) override { partyStatus.push_back(status); }
  void RefreshPartyManifest(bool) override { ++manifestRefreshes; }
  void PartyChatLine(const std::u16string& line, int32_t) override { partyLines.push_back(line); }
  void RequestProperties(uint32_t serial, bool onDemand) override { propertyRequests.push_back({serial, onDemand}); }
  void ShowPropertyTooltip(const PropertyTooltip& t) override { tooltips.push_back(t); }
  void ContextMenu(const uint8_t*, size_t n) override { contextMenus.push_back(n); }
  void ShowDamageNumber(const uint8_t*, size_t n) override { damageNumbers.push_back(n); }
  void SetStatLocks(CGump*, uint8_t s, uint8_t d, uint8_t i) override { locks.push_back({s, d, i}); }
};

// A window of a kind the close sub-command names.
struct KindGump : CGump {
  // Answers as a status window or as a paperdoll, never both. The object given as owner is what a
  // close by serial is matched against.
  KindGump(CObj* o, bool status) : CGump(0, 0, nullptr, o, 1, 10, 10), status_(status) {}
  bool IsStatus() override { return status_; }
  bool IsPaperdoll() override { return !status_; }
  bool status_;
};

class GeneralInfoTest : public test::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    GeneralInfoServicesSlot::Set(&owners);
    g_PartyInfo = PartyInfo();
    // The difference lists are read from here (none exist).
    GetDataSettings().hdPath = [this](const char* name) { return data.file(name); };
    player = MakePlayer(0x1000, 100, 100);
  }
  // Windows are closed first, while the services and the mobiles they belong to still exist. The
  // data settings must be reset because their path function captures this fixture and would
  // outlive it.
  void TearDown() override {
    CGumpManager::CloseAllGumps();
    GeneralInfoServicesSlot::Set(nullptr);
    ClearShardConnections();
    g_PartyInfo = PartyInfo();
    ResetServerFeatures();
    ResetDataSettings();
    ManagerTest::TearDown();
  }
  CMobile* Mobile(uint32_t serial) {
    auto* m = new CMobile(serial, 400, 0);
    m->PlaceAt(101, 100, 0);
    return m;
  }
  // The status requests sent, by serial.
  std::vector<uint32_t> StatusRequests() const {
    // Picks out the 0x34 packets whose sixth byte is 4 and reads the serial from the next four,
    // high byte first. It goes through everything sent since set-up, in sending order.
    std::vector<uint32_t> out;
    for (const ClientPacket& p : net.sent)
      if (p[0] == 0x34 && p[5] == 4) out.push_back(uint32_t(p[6] << 24 | p[7] << 16 | p[8] << 8 | p[9]));
    return out;
  }
  RecordingOwners owners;
  test::TempFolder data;
  CPlayerMobile* player = nullptr;
};

// Every sub-command of the table, and the numbers around and above it, with
// every length from nothing to a little past its data and with random
// bytes: nothing reads outside the packet (the sanitizers watch) and
// nothing throws.
TEST_F(GeneralInfoTest, EverySubCommandTakesHostileLengths) {
  std::vector<uint16_t> subs = GeneralInfoSubCommands();
  // The count is fixed on purpose: a sub-command added to the table makes this fail until the test
  // is looked at again.
  ASSERT_EQ(subs.size(), 18u);
  for (uint16_t s = 0; s <= 0x24; ++s) subs.push_back(s);
  subs.push_back(0xFFFF);
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (uint16_t sub : subs) {
    for (size_t n = 0; n <= 48; ++n) {
      Bytes data(n);
      for (uint8_t& b : data) b = uint8_t(random());
      Deliver(Info(sub, data));
      // All bits set gives counts and lengths their largest values, which random bytes would
      // seldom hit.
      Bytes ones(n, 0xFF);
      Deliver(Info(sub, ones));
    }
    // A packet that stops inside the sub-command itself.
    Bytes cut = {0xBF, 0x00, 0x04, uint8_t(sub >> 8)};
    // The packet states four bytes and holds only the high byte of the sub-command.
    Deliver(cut);
  }
  // The player stands, and what was handed on never names more bytes than a
  // packet held.
  EXPECT_EQ(WorldLists::player, player);
  EXPECT_FALSE(player->notInWorld);
  // The loop above sends at most 48 bytes of data, so a larger number could only come from a
  // length field that was believed.
  for (size_t n : owners.contextMenus) EXPECT_LE(n, 48u);
  for (size_t n : owners.damageNumbers) EXPECT_LE(n, 48u);
  for (const PropertyTooltip& t : owners.tooltips) EXPECT_LE(t.lines.size(), 48u);
}

TEST_F(GeneralInfoTest, TheTableHoldsEveryActedOnSubCommandOnceInOrder) {
  const std::vector<uint16_t>& subs = GeneralInfoSubCommands();
  // Strictly rising numbers prove both the order and that no sub-command appears twice.
  for (size_t i = 1; i < subs.size(); ++i) EXPECT_LT(subs[i - 1], subs[i]);
  for (uint16_t s : subs) EXPECT_LE(s, kInfoLastSubCommand);
  RegisterPacketHandlers();
  EXPECT_EQ(GetPacketHandler(0xBF), &HandleGeneralInfo) << "no 0xBF row";
  // The fixture's own tear-down does not clear the handlers, so the test does.
  ClearPacketHandlers();
}

TEST_F(GeneralInfoTest, WalkKeysGoToThePlayerOrToTheOtherConnectionsSlots) {
  Bytes keys;
  // Five keys fill the five slots: 0x100 lands in slot 0 and 0x500 in slot 4.
  for (uint32_t k = 1; k <= 5; ++k) Put32(&keys, 0x100 * k);
  Deliver(Info(0x01, keys));
  EXPECT_EQ(player->walkKeys[0], 0x100u);
  EXPECT_EQ(player->walkKeys[4], 0x500u);

  ShardConnection* other = AddShardConnection("Other", nullptr);
  // A made-up non-null pointer marks the record as having a socket. It must never be followed, and
  // it is set back to null before the tear-down clears the connections.
  other->socket = reinterpret_cast<CGameSock*>(0x10);
  gCurrentConnection = other;
  Bytes otherKeys;
  for (uint32_t k = 1; k <= 5; ++k) Put32(&otherKeys, 7 * k);
  Deliver(Info(0x01, otherKeys));
  // The third key is 7 * 3 = 21 and goes to the connection, while the player keeps 0x300 in the
  // same slot.
  EXPECT_EQ(other->walkKeys[2], 21u);
  EXPECT_EQ(player->walkKeys[2], 0x300u);
  // 0x02 only counts on the game connection.
  Bytes one;
  Put32(&one, 99);
  Deliver(Info(0x02, one));
  // 99 is no multiple of 7, so it cannot be mistaken for a key from the full list.
  for (uint32_t k : other->walkKeys) EXPECT_NE(k, 99u);
  other->socket = nullptr;
  gCurrentConnection = nullptr;
}

TEST_F(GeneralInfoTest, AnAddedKeyWithoutAPlayerIsDroppedWhenTheSlotsAreFull) {
  // With no player in the world, added keys have only the connection's record to go to.
  player->Release();
  ASSERT_EQ(WorldLists::player, nullptr);
  ShardConnection* record = AddShardConnection("", nullptr);
  gCurrentConnection = record;
  // Six keys meet five slots. The sixth is dropped rather than pushing out an older one, so slot 0
  // still holds 1 and slot 4 holds 5.
  for (uint32_t k = 1; k <= 6; ++k) {
    Bytes b;
    Put32(&b, k);
    Deliver(Info(0x02, b));
  }
  EXPECT_EQ(record->walkKeys[0], 1u);
  EXPECT_EQ(record->walkKeys[4], 5u);
  gCurrentConnection = nullptr;
  // The fixture's pointer refers to a released player until this line, so a new one is made.
  player = MakePlayer(0x1000, 100, 100);
}

TEST_F(GeneralInfoTest, AMemberListNamesAbsentMembersAndAsksEveryStatus) {
  CMobile* friendly = Mobile(0x2001);
  auto* status = new KindGump(friendly, true);
  CGumpManager::AddGump(status, nullptr);
  // Party command 1 is the member list, followed by the member count and the serials.
  Bytes d = {1, 3};
  Put32(&d, 0x1000);
  Put32(&d, 0x2001);
  Put32(&d, 0x2002);   // not in the world
  Deliver(Info(0x06, d));
  EXPECT_STREQ(g_PartyInfo.members[2].name, "<Not Online>");
  // This member is in the world, so the name stays empty and does not get the text for absent
  // ones.
  EXPECT_STREQ(g_PartyInfo.members[1].name, "");
  // Each member is asked for, the player and the absent one included, in the order of the list.
  EXPECT_EQ(StatusRequests(), (std::vector<uint32_t>{0x1000, 0x2001, 0x2002}));
  // The first serial in the list is the leader; here it is the player's own 0x1000.
  EXPECT_TRUE(g_PartyInfo.leader);
  ASSERT_EQ(owners.partyStatus.size(), 1u);
  EXPECT_EQ(owners.partyStatus[0], status);
  EXPECT_EQ(owners.manifestRefreshes, 1);
}

TEST_F(GeneralInfoTest, AListOfMoreThanTenFillsTenAndARemovalOfTheLeaderEndsTheParty) {
  // Twelve members are both stated and present, so the cut to ten comes from the table's size and
  // not from the packet's end.
  Bytes d = {1, 12};
  for (uint32_t i = 0; i < 12; ++i) Put32(&d, 0x3000 + i);
  Deliver(Info(0x06, d));
  EXPECT_EQ(g_PartyInfo.Count(), 10);
  EXPECT_FALSE(g_PartyInfo.leader);

  // Party command 2 gives the number of members left, the serial removed and then the new list.
  // That list replaces the old one, so ten members become one.
  Bytes removed = {2, 1};
  Put32(&removed, 0x3005);
  Put32(&removed, 0x3000);
  Deliver(Info(0x06, removed));
  EXPECT_EQ(g_PartyInfo.Count(), 1);
  EXPECT_EQ(g_PartyInfo.members[0].serial, 0x3000u);

  Bytes leaderGone = {2, 0};
  Put32(&leaderGone, 0x3000);
  Deliver(Info(0x06, leaderGone));
  EXPECT_EQ(g_PartyInfo.Count(), 0);
  // An empty party leaves the player as leader again, although the flag was false while 0x3000
  // led.
  EXPECT_TRUE(g_PartyInfo.leader);
}

TEST_F(GeneralInfoTest, PartyMessagesFromMembersBecomeLinesAndAnInvitationIsKept) {
  // No mobile with this serial exists, so the name in the line can only come from the party table.
  snprintf(g_PartyInfo.members[0].name, sizeof g_PartyInfo.members[0].name, "Bryn");
  g_PartyInfo.members[0].serial = 0x2001;
  Bytes m = {4};
  Put32(&m, 0x2001);
  for (char16_t c : std::u16string(u"hi")) Put16(&m, c);
  Put16(&m, 0);
  Deliver(Info(0x06, m));
  // The sender is not in the party table, so the message gives no line and the count below stays
  // at one.
  Bytes stranger = {3};
  Put32(&stranger, 0x9999);
  Put16(&stranger, 'x');
  Deliver(Info(0x06, stranger));
  ASSERT_EQ(owners.partyLines.size(), 1u);
  EXPECT_EQ(owners.partyLines[0], u"[Bryn]: hi");

  Bytes invite = {7};
  Put32(&invite, 0x4444);
  Deliver(Info(0x06, invite));
  EXPECT_TRUE(g_PartyInfo.invitationPending);
  EXPECT_EQ(g_PartyInfo.invitingLeader, 0x4444u);
}

TEST_F(GeneralInfoTest, CloseWindowsByKindAndSerial) {
  CMobile* a = Mobile(0x2001);
  CMobile* b = Mobile(0x2002);
  auto* barA = new KindGump(a, true);
  // The live references turn null when a window is destroyed, so each window can be checked after
  // the packets have closed some of them.
  const LiveRef<CGump> barALive = barA;
  auto* barB = new KindGump(b, true);
  const LiveRef<CGump> barBLive = barB;
  // Same owner as the first status window, so only the kind can tell the two apart.
  auto* doll = new KindGump(a, false);
  const LiveRef<CGump> dollLive = doll;
  for (CGump* g : {static_cast<CGump*>(barA), static_cast<CGump*>(barB), static_cast<CGump*>(doll)})
    CGumpManager::AddGump(g, nullptr);
  Bytes one;
  Put32(&one, kCloseKindStatus);
  Put32(&one, 0x2002);
  Deliver(Info(0x16, one));
  EXPECT_NE(barALive.get(), nullptr);
  EXPECT_EQ(barBLive.get(), nullptr);
  EXPECT_NE(dollLive.get(), nullptr);
  Bytes all;
  Put32(&all, kCloseKindStatus);
  // Serial 0 closes every window of the kind, whoever it belongs to; the paperdoll stays.
  Put32(&all, 0);
  Deliver(Info(0x16, all));
  EXPECT_EQ(barALive.get(), nullptr);
  EXPECT_NE(dollLive.get(), nullptr);
  Bytes unknown;
  // A kind the handler does not act on closes nothing, even with serial 0.
  Put32(&unknown, 13);
  Put32(&unknown, 0);
  Deliver(Info(0x16, unknown));
  EXPECT_NE(dollLive.get(), nullptr);
}

TEST_F(GeneralInfoTest, ExtendedStatusSetsDeathAndLocksUnlessALockIsThree) {
  CMobile* m = Mobile(0x2001);
  CGumpManager::AddGump(new KindGump(m, true), nullptr);
  struct Case {
    uint8_t version, dead, locks;
    bool locksShown;
  } cases[] = {{1, 1, 0x00, false}, {2, 0, 0x24, true}, {2, 0, 0x30, false}, {4, 0, 0x01, true}};
  for (const Case& c : cases) {
    // Cleared for each row, so the check after the loop sees the last row alone.
    owners.locks.clear();
    Bytes d = {c.version};
    Put32(&d, 0x2001);
    d.push_back(c.dead);
    d.push_back(c.locks);
    Deliver(Info(0x19, d));
    // The rows share one mobile: the first sets the death flag and the second must clear it again.
    EXPECT_EQ(m->dead != 0, c.dead != 0);
    EXPECT_EQ(owners.locks.size(), c.locksShown ? 1u : 0u) << int(c.locks);
  }
  ASSERT_TRUE(owners.locks.empty() == false);
  EXPECT_EQ(owners.locks[0], std::make_tuple(uint8_t(0), uint8_t(0), uint8_t(1)));
}

TEST_F(GeneralInfoTest, PropertiesAreRequestedInTheNewFormAndReadAsATooltipInTheOld) {
  SetCharacterListFlags(kCharListExpansionFeatures);
  // This mode is what makes the request below an on-demand one.
  snprintf(g_Config.itemPropsMode, sizeof g_Config.itemPropsMode, "Single Click");
  Bytes fresh;
  Put32(&fresh, 0x2001);
  Put32(&fresh, 5);
  Deliver(Info(0x10, fresh));
  ASSERT_EQ(owners.propertyRequests.size(), 1u);
  EXPECT_TRUE(owners.propertyRequests[0].second);

  // Without the expansion flag the same sub-command is read in its old form, which carries the
  // text itself.
  SetCharacterListFlags(0);
  Mobile(0x2001);
  Bytes old;
  Put32(&old, 0x2001);
  Put32(&old, 9);
  Put32(&old, 500100);
  Put16(&old, 3);
  // This value stands where a text number would and is followed by a length and that many 8-bit
  // characters. Here they are "ab", which ends up in args and adds no line.
  Put32(&old, 0xFFFFFFFD);
  Put16(&old, 2);
  old.push_back('a');
  old.push_back('b');
  Put32(&old, 500200);   // cut short: no argument, no end code
  Deliver(Info(0x10, old));
  ASSERT_EQ(owners.tooltips.size(), 1u);
  EXPECT_EQ(owners.tooltips[0].args, "ab");
  // The line that was cut short still counts, next to 500100 with its argument 3.
  ASSERT_EQ(owners.tooltips[0].lines.size(), 2u);
  EXPECT_EQ(owners.tooltips[0].lines[0].argument, 3);
  snprintf(g_Config.itemPropsMode, sizeof g_Config.itemPropsMode, "Follow Mouse");
}

TEST_F(GeneralInfoTest, MapDifferencesKeepFourFacetsAndAHugeCountStopsAtTheEnd) {
  Bytes d;
  // The count claims over four billion pairs while six follow, so the loop has to end with the
  // data. Facets beyond the fourth have no slot and are dropped.
  Put32(&d, 0xFFFFFFFF);
  for (uint32_t i = 0; i < 6; ++i) {
    Put32(&d, 10 + i);
    Put32(&d, 20 + i);
  }
  Deliver(Info(0x18, d));
  // Each facet has its two counts side by side: the fourth pair is 13 and 23, the first 10 and 20.
  EXPECT_EQ(g_DiffCounts.first[3], 13);
  EXPECT_EQ(g_DiffCounts.second[0], 20);
  Bytes counts;
  // This sub-command has no count and another layout: both first values come before both second
  // ones. For facet 1 that gives 2 and 4, where reading pairs would give 3 and 4.
  for (uint32_t v : {1u, 2u, 3u, 4u}) Put32(&counts, v);
  Deliver(Info(0x11, counts));
  EXPECT_EQ(g_DiffCounts.first[1], 2);
  EXPECT_EQ(g_DiffCounts.second[1], 4);
}

TEST_F(GeneralInfoTest, HelpMailIsWidenedAndTheFacetFollowsTheConnection) {
  Bytes mail(224, 0);
  // Fields sit at fixed offsets in 8-bit text, the last one at 96, and each ends at its first
  // zero.
  mail[0] = 'G';
  mail[32] = 'M';
  mail[96] = 'b';
  mail[97] = 'o';
  Deliver(Info(0x03, mail));
  EXPECT_EQ(owners.mailSubject, u"Help Email");
  EXPECT_EQ(owners.mailFields[0], u"G");
  EXPECT_EQ(owners.mailFields[3], u"bo");

  Deliver(Info(0x08, {1}));
  EXPECT_EQ(g_CurrentFacetId, 1);
  // Going back to 0 tests the other direction and leaves the global facet as the next test expects
  // it.
  Deliver(Info(0x08, {0}));
  EXPECT_EQ(g_CurrentFacetId, 0);
}

TEST_F(GeneralInfoTest, APartyMessageOf200UnitsIsSentAs118AndAZero) {
  std::u16string text(200, u'a');
  ASSERT_TRUE(SendPartyMessage(text));
  const ClientPacket& p = net.sent.back();
  // id, length, sub-command, party command, 118 units, the zero unit.
  EXPECT_EQ(p.size(), 1u + 2 + 2 + 1 + 118 * 2 + 2);
  // Text goes out as 16-bit units with the high byte first, so 'a' is a zero byte and then the
  // letter.
  EXPECT_EQ(p[6], 0);
  EXPECT_EQ(p[7], 'a');
  ASSERT_TRUE(SendPartyPrivateMessage(text, 0x2001));
  // The serial takes four bytes, the room of two units, so 116 units fit instead of 118 and both
  // packets come to 244 bytes.
  EXPECT_EQ(net.sent.back().size(), 1u + 2 + 2 + 1 + 4 + 116 * 2 + 2);
  ASSERT_TRUE(SendPartyMessage(u"ok"));
  // A short text is not padded: two units and the zero unit.
  EXPECT_EQ(net.sent.back().size(), 1u + 2 + 2 + 1 + 3 * 2);
}

TEST_F(GeneralInfoTest, AcceptSendsTheLeaderThenTheLootChoice) {
  g_PartyInfo.invitingLeader = 0x4444;
  g_PartyInfo.canLoot = true;
  net.sent.clear();
  SendPartyAccept();
  // The first packet is party command 8 with the leader's serial in bytes 6 to 9; the second is
  // command 6 with the loot choice as its one byte.
  ASSERT_EQ(net.sent.size(), 2u);
  EXPECT_EQ(net.sent[0][5], 8);
  EXPECT_EQ(net.sent[0][9], 0x44);
  EXPECT_EQ(net.sent[1][5], 6);
  EXPECT_EQ(net.sent[1][6], 1);
  SendStatLock(1, 2);
  EXPECT_EQ(net.sent.back(), (ClientPacket{0xBF, 0, 7, 0, 0x1A, 1, 2}));
}

// Angles start at 0 for negative y and grow through positive x: 64, 128 and 192 are the quarter
// turns. The diagonal (10, 10) lies halfway between 64 and 128, at 96.
TEST(GetAngle256, CoversTheTurnInZeroTo255) {
  struct Case {
    int x2, y2, angle;
  } cases[] = {{0, 10, 128}, {10, 0, 64}, {0, -10, 0}, {-10, 0, 192}, {-10, -1, 197}, {-10, 1, 187}, {10, 10, 96}};
  for (const Case& c : cases) EXPECT_EQ(GetAngle256(0, 0, c.x2, c.y2), c.angle) << c.x2 << "," << c.y2;
  // The sweep includes the point itself, where there is no direction, and the steep slopes near
  // the axes. A full turn must come out as 0, since 256 would not fit a byte.
  for (int x = -20; x <= 20; ++x)
    for (int y = -20; y <= 20; ++y) {
      const int a = GetAngle256(0, 0, x, y);
      EXPECT_GE(a, 0);
      EXPECT_LE(a, 255);
    }
}

}  // namespace
