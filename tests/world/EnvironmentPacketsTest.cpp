// The world's surroundings from the server (light, time, season and the
// world reset a season change runs) and the edit server's data updates,
// refused without an edit server or when their stated sizes pass their
// bytes; plus the small packets read beside them.
#include <gtest/gtest.h>

#include <string>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainLoop.h"
#include "gumps/Gump.h"
#include "gumps/GumpManager.h"
#include "menus/HelpTextGump.h"
#include "data/GameFiles.h"
#include "support/TestSupport.h"
#include "tools/datakit/TileDataWriter.h"
#include "net/EnvironmentPackets.h"
#include "net/HelpTextPackets.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "world/ManagerFixture.h"
#include "world/PacketBytes.h"
#include "world/Seasons.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "app/MemoryManager.h"

namespace {

using test::Bytes;
using test::Put16;
using test::Put32;

// Counts radar rebuilds, so a test can tell a light packet that redrew from one that was dropped
// as a repeat.
struct RadarCounting : test::RecordingServices {
  int radarRebuilds = 0;
  void RebuildRadar() override { ++radarRebuilds; }
};

// Takes the place of the help text owner and records what the handlers ask of it. With makeWindows
// off, OpenHelpText returns null and only the calls are counted; with it on, each call puts a real
// window in the gump manager, so replacement and closing can be followed.
struct QuestPointerOwner : HelpTextServices {
  std::vector<std::tuple<uint16_t, uint16_t, bool>> shown;
  int helpTexts = 0;
  bool makeWindows = false;
  std::u16string lastText;
  void ShowQuestPointer(uint16_t x, uint16_t y, bool show) override { shown.push_back({x, y, show}); }
  CGump* OpenHelpText(int32_t x, int32_t y, int32_t w, int32_t h, const std::u16string& text) override {
    ++helpTexts;
    lastText = text;
    if (!makeWindows) return nullptr;
    auto* g = new CGump(x, y, nullptr, nullptr, 1, w, h);
    CGumpManager::AddGump(g, nullptr);
    return g;
  }
};

class EnvironmentTest : public test::ManagerTest {
 protected:
  // The counting services go in after the base set-up, so they are the ones in force during the
  // test. The player's serial 0x1000 doubles as the known object in the help text tests.
  void SetUp() override {
    ManagerTest::SetUp();
    test::InstallObjectServices(&radar);
    RegisterPacketHandlers();
    Seasons::ResetForTests();
    g_Config.desolation = 0;
    player = MakePlayer(0x1000, 100, 100);
  }
  // Handlers, season, edit server address and help text services are global and outlive the
  // fixture. The slot has to be emptied because the owner it points to is a local of the test
  // body.
  void TearDown() override {
    ClearPacketHandlers();
    Seasons::ResetForTests();
    g_Config.editServerAddress = 0;
    HelpTextServicesSlot::Set(nullptr);
    ManagerTest::TearDown();
  }
  // Finds the handler by the packet's first byte, so each delivery also checks that the id is
  // registered. A failed assertion here leaves only this helper; the test body goes on.
  void Deliver(const Bytes& p) {
    PacketHandler h = GetPacketHandler(p[0]);
    ASSERT_NE(h, nullptr) << std::hex << int(p[0]);
    h(PacketView(p.data(), p.size()));
  }
  // Builds a variable-length packet. The stated length counts the id and the length field itself,
  // so an 8-byte body states 11.
  static Bytes Variable(uint8_t id, const Bytes& body) {
    Bytes p = {id};
    Put16(&p, uint16_t(body.size() + 3));
    p.insert(p.end(), body.begin(), body.end());
    return p;
  }
  RadarCounting radar;
  CPlayerMobile* player = nullptr;
};

TEST_F(EnvironmentTest, TheSameLightLevelTwiceRedrawsOnce) {
  Deliver({0x4F, 9});
  Deliver({0x4F, 9});
  EXPECT_EQ(WorldLists::globalLightLevel, 9);
  EXPECT_EQ(radar.radarRebuilds, 1);
  // A new level must still redraw, which ties the skipping to an equal value and not to having
  // drawn once.
  Deliver({0x4F, 3});
  EXPECT_EQ(radar.radarRebuilds, 2);
}

TEST_F(EnvironmentTest, TheTimeSetsTheClockAndOutOfRangeValuesWrap) {
  Deliver({0x5B, 13, 45, 30});
  EXPECT_EQ(g_GameClock.hour, 13u);
  EXPECT_EQ(g_GameClock.minute, 45u);
  // The clock counts in steps of three seconds, so 30 seconds are step 10 and a minute has 20
  // steps.
  EXPECT_EQ(g_GameClock.twentieth, 10u);
  // Only the ranges are checked here, as they are what other code may rely on; the exact wrapped
  // values are left open.
  Deliver({0x5B, 255, 255, 255});
  EXPECT_LT(g_GameClock.hour, 24u);
  EXPECT_LT(g_GameClock.minute, 60u);
  EXPECT_LT(g_GameClock.twentieth, 20u);
}

// The light level tells whether the world was reset (the reset clears it).
TEST_F(EnvironmentTest, SeasonChangesFollowTheirRules) {
  struct Case {
    int current;
    uint8_t asked, sound;
    bool desolation;
    int after;
    bool reset;
  } cases[] = {
      {1, 1, 0, false, 1, false},   // the same season repeats nothing
      {1, 2, 0, false, 2, true},
      {1, 7, 0, false, 0, true},    // out of range: season 0
      {1, 4, 0, false, 1, true},    // desolation refused, world still redone
      {1, 4, 0, true, 4, true},
      {4, 2, 0, true, 4, false},    // leaving desolation needs the sound flag
      {4, 2, 1, true, 2, true},
  };
  for (const Case& c : cases) {
    Seasons::Set(c.current);
    g_Config.desolation = c.desolation;
    // Any non-zero level serves as a marker: it reads 0 afterwards only if the reset ran. It is
    // set again for each row, since a row that resets leaves it at 0.
    WorldLists::globalLightLevel = 5;
    Deliver({0xBC, c.asked, c.sound});
    EXPECT_EQ(Seasons::Current(), c.after) << int(c.asked);
    EXPECT_EQ(WorldLists::globalLightLevel == 0, c.reset) << int(c.asked);
    EXPECT_FALSE(player->notInWorld) << "the player stands again after the reset";
  }
}

TEST_F(EnvironmentTest, DataUpdatesNeedAnEditServerAndWholeBytes) {
  Bytes group;
  Put32(&group, 3);
  // The body is the group number, four more bytes and 32 land records. The records are all zero,
  // so applying the group would turn the 77 set below into 0. Group 3 starts at land tile 3 * 32 =
  // 96.
  group.resize(4 + 4 + 32 * kLandGroupRecord, 0);
  MutableLandTileData(3 * 32)->textureId = 77;
  Deliver(Variable(0x41, group));
  EXPECT_EQ(GetLandTileData(3 * 32).textureId, 77) << "no edit server: no change";

  // From here on an edit server is configured, so the refusals below have to come from the size
  // checks.
  g_Config.editServerAddress = 0x7F000001;
  Bytes shortGroup = group;
  // Variable states the length of the shortened body, so the packet agrees with itself and only
  // the group is a byte short.
  shortGroup.resize(shortGroup.size() - 1);
  Deliver(Variable(0x41, shortGroup));
  EXPECT_EQ(GetLandTileData(3 * 32).textureId, 77) << "a group one byte short changes nothing";
  Bytes art;
  Put32(&art, 0x4001);
  Put32(&art, 0);
  Put32(&art, 5000);   // more than the packet holds
  art.resize(art.size() + 16);
  // Clears the last report, so the text found below comes from this packet. The number 0x4001 is
  // the 16385 in that text.
  KOReport::resetForTests();
  Deliver(Variable(0x42, art));
  EXPECT_NE(std::string(KOReport::lastText()).find("art 16385 states 5000 bytes"), std::string::npos)
      << KOReport::lastText();
  Bytes hostile;
  // The body ends right after the art number, before any size could be read. The two packets after
  // it carry one byte and none.
  Put32(&hostile, 0x4001);
  Deliver(Variable(0x42, hostile));
  Deliver(Variable(0x92, {1}));
  Deliver(Variable(0x94, {}));
  EXPECT_EQ(GetLandTileData(3 * 32).textureId, 77) << "none of the refused updates reached the tile data";
}

TEST_F(EnvironmentTest, TheQuestPointerAndTheIgnoredPacketsAreRead) {
  QuestPointerOwner owner;
  HelpTextServicesSlot::Set(&owner);
  // A flag byte, then x and y with the high byte first: 01 02 reads as 0x0102.
  Deliver({0xBA, 1, 0x01, 0x02, 0x03, 0x04});
  ASSERT_EQ(owner.shown.size(), 1u);
  EXPECT_EQ(owner.shown[0], std::make_tuple(uint16_t(0x0102), uint16_t(0x0304), true));
  // These three have no effect to check, but Deliver still fails if one of them has no handler.
  Deliver({0xBB, 1, 2, 3, 4, 5, 6, 7, 8});
  Deliver({0xC9, 1, 2, 3, 4, 5});
  Deliver({0xCA, 1, 2, 3, 4, 5});

  // Help text for an unknown object opens nothing; for a known one only
  // with the option on.
  g_Config.popupHelpEnabled = 1;
  Bytes unknown;
  Put32(&unknown, 0x9999);
  Put16(&unknown, 'h');
  Deliver(Variable(0xB7, unknown));
  EXPECT_EQ(owner.helpTexts, 0);
  // The object is the player and the packet carries no text at all, yet the window is still asked
  // for.
  Bytes known;
  Put32(&known, 0x1000);
  Deliver(Variable(0xB7, known));
  EXPECT_EQ(owner.helpTexts, 1);
  g_Config.popupHelpEnabled = 0;
  Deliver(Variable(0xB7, known));
  EXPECT_EQ(owner.helpTexts, 1);
}

// A second help text replaces the open window unless the option keeps it.
TEST_F(EnvironmentTest, ASecondHelpTextReplacesTheWindowUnlessItIsPersistent) {
  QuestPointerOwner owner;
  owner.makeWindows = true;
  HelpTextServicesSlot::Set(&owner);
  g_Config.popupHelpEnabled = 1;
  g_HelpText.persistent = false;
  Bytes text;
  Put32(&text, 0x1000);
  for (char16_t c : std::u16string(u"Hi")) Put16(&text, c);
  Deliver(Variable(0xB7, text));
  // The live reference turns null once the window is destroyed, so it can be tested after the
  // second packet where a plain pointer could not.
  const LiveRef<CGump> first = OpenHelpTextGump();
  ASSERT_NE(first.get(), nullptr);
  EXPECT_EQ(owner.lastText, u"Hi");
  Deliver(Variable(0xB7, text));
  EXPECT_EQ(first.get(), nullptr) << "the first window was replaced";
  CGump* second = OpenHelpTextGump();
  ASSERT_NE(second, nullptr);
  g_HelpText.persistent = true;
  Deliver(Variable(0xB7, text));
  EXPECT_EQ(OpenHelpTextGump(), second);
  // Still two: with the persistent option on, the third packet never reached the owner, so no
  // window was made and thrown away.
  EXPECT_EQ(owner.helpTexts, 2);
  g_Config.popupHelpEnabled = 0;
  CGumpManager::CloseAllGumps();
  // Closing the window from outside must also clear the remembered one, or the next help text
  // would work on a destroyed gump.
  EXPECT_EQ(OpenHelpTextGump(), nullptr);
}

// An edit server's tile-data group arrives big-endian and lands in the
// tables and the file in the file's order.
class EditServerTileData : public ::testing::Test {
 protected:
  // The tile data is written to the temporary folder before the manager starts, so the update
  // works on the test's own copy.
  void SetUp() override {
    gamefiles::SetDataFolder(dir.path());
    ASSERT_TRUE(datakit::WriteTileData(dir.path(), 3));
    CObjectManager::startup();
    g_Config.editServerAddress = 0x7F000001;
  }
  void TearDown() override {
    g_Config.editServerAddress = 0;
    CObjectManager::shutdown();
    gamefiles::SetDataFolder("");
  }
  // Calls the handler directly, since this fixture registers none. An id other than 0x41 is built
  // and then dropped.
  static void Deliver(uint8_t id, const Bytes& body) {
    Bytes p = {id};
    Put16(&p, uint16_t(body.size() + 3));
    p.insert(p.end(), body.begin(), body.end());
    if (id == 0x41) HandleTileDataUpdate(PacketView(p.data(), p.size()));
  }
  test::TempFolder dir;
};

TEST_F(EditServerTileData, LandAndItemGroupsAreTurnedToTheFilesOrder) {
  Bytes land;
  Put32(&land, 2);        // group 2: land 64-95
  // Four bytes between group number and records. A non-zero value would show up in the first
  // fields if the reader did not skip it.
  Put32(&land, 0xAABBCCDD);
  // Each land record is 4 bytes of flags, 2 of texture and 20 of name, 26 in all. Only record 5 is
  // filled, which is tile 64 + 5 = 69.
  for (int i = 0; i < 32; ++i) {
    Put32(&land, i == 5 ? 0x01020304u : 0u);
    Put16(&land, i == 5 ? 0x1234 : 0);
    for (int c = 0; c < 20; ++c) land.push_back(i == 5 && c < 4 ? uint8_t("sand"[c]) : 0);
  }
  Deliver(0x41, land);
  // Four different bytes expose a wrong order: left unturned on a little-endian machine, this
  // would read 0x04030201.
  EXPECT_EQ(GetLandTileData(64 + 5).flags, 0x01020304u);
  EXPECT_EQ(GetLandTileData(64 + 5).textureId, 0x1234);
  EXPECT_STREQ(GetLandTileData(64 + 5).name, "sand");

  Bytes item;
  // Item groups are numbered after the 512 land groups, so 513 is item group 1.
  Put32(&item, 512 + 1);   // item group 1: graphics 32-63
  Put32(&item, 0);
  // An item record is 37 bytes: 17 of numbers, then the 20-byte name. Record 2 holds the distinct
  // values and becomes graphic 34. A field read at the wrong offset would miss the hue, height or
  // weight checked below.
  for (int i = 0; i < 32; ++i) {
    Put32(&item, i == 2 ? 0x00400000u : 0u);
    item.push_back(7);    // weight
    item.push_back(2);    // layer
    Put32(&item, 0);
    Put16(&item, 0);
    Put16(&item, i == 2 ? 0x0456 : 0);   // static hue
    Put16(&item, 0);
    item.push_back(i == 2 ? 9 : 0);      // height
    for (int c = 0; c < 20; ++c) item.push_back(0);
  }
  Deliver(0x41, item);
  EXPECT_EQ(GetItemTileData(32 + 2).flags, 0x00400000u);
  EXPECT_EQ(GetItemTileData(32 + 2).staticHue, 0x0456);
  EXPECT_EQ(GetItemTileData(32 + 2).height, 9);
  EXPECT_EQ(GetItemTileData(32 + 2).weight, 7);
}

}  // namespace
