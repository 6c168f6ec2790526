// The desktop file: every record's layout written and read back, files cut
// short or filled with rubbish, and the manager's restore and save: windows
// rebuilt at once, windows the server opens placed when they arrive, the
// containers reopened one every three seconds in the order the depth passes
// wrote them, records of windows this client does not build kept and written
// back, and the file replaced whole at the sanitised path.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/MainLoop.h"
#include "comm/CommServices.h"
#include "comm/Speech.h"
#include "comm/TextManager.h"
#include "app/Presentation.h"
#include "data/DataServices.h"
#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "menus/HelpTextGump.h"
#include "menus/TextGump.h"
#include "net/NetServices.h"
#include "options/Macros.h"
#include "options/OptionsGump.h"
#include "platform/maximise.h"
#include "platform/platform.h"
#include "support/GumpHarness.h"
#include "support/ScopedSlot.h"
#include "tools/datakit/WorldKit.h"
#include "windows/CharacterWindows.h"
#include "windows/ContainerGump.h"
#include "windows/FightingGump.h"
#include "windows/RadarGump.h"
#include "windows/SkillGump.h"
#include "windows/StatusGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"
#include "support/InGameAnswer.h"

namespace {

struct RecordingNet : NetServices {
  bool SendPacket(const ClientPacket& p) override {
    sent.push_back(p);
    return true;
  }
  std::vector<uint8_t> Ids() const {
    std::vector<uint8_t> ids;
    for (const ClientPacket& p : sent) ids.push_back(p.empty() ? 0 : p[0]);
    return ids;
  }
  uint32_t SerialOf(size_t i) const {
    const auto& b = sent[i];
    return uint32_t(b[1]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 8 | b[4];
  }
  std::vector<ClientPacket> sent;
};

// One record of each tag with values that fill every field.
std::vector<DesktopRecord> EveryTag() {
  std::vector<DesktopRecord> out;
  for (int32_t tag = 0; tag < kDesktopTagCount; ++tag) {
    DesktopRecord r;
    r.tag = uint8_t(tag);
    const DesktopLayout& l = DesktopLayoutOf(uint8_t(tag));
    for (int32_t i = 0; i < l.count; ++i) {
      const int64_t base = tag * 100 + i + 1;
      r.v[i] = l.fields[i].isSigned ? -base : base % (int64_t(1) << (8 * l.fields[i].size));
    }
    out.push_back(r);
  }
  return out;
}

bool SameRecord(const DesktopRecord& a, const DesktopRecord& b) {
  if (a.tag != b.tag) return false;
  const DesktopLayout& l = DesktopLayoutOf(a.tag);
  for (int32_t i = 0; i < l.count; ++i)
    if (a.v[i] != b.v[i]) return false;
  return true;
}

TEST(DesktopFileFormat, EveryTagIsWrittenAndReadBackFieldByField) {
  const std::vector<DesktopRecord> records = EveryTag();
  const std::vector<uint8_t> bytes = WriteDesktopFile(0x1234, records);
  size_t expected = 4;
  for (const DesktopRecord& r : records) {
    expected += 1;
    const DesktopLayout& l = DesktopLayoutOf(r.tag);
    for (int32_t i = 0; i < l.count; ++i) expected += l.fields[i].size;
  }
  EXPECT_EQ(bytes.size(), expected);
  const DesktopFileData read = ParseDesktopFile(bytes.data(), bytes.size());
  ASSERT_TRUE(read.hasSerial);
  EXPECT_EQ(read.serial, 0x1234u);
  EXPECT_FALSE(read.truncated);
  ASSERT_EQ(read.records.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) EXPECT_TRUE(SameRecord(read.records[i], records[i])) << "tag " << i;
}

TEST(DesktopFileFormat, TheRecordSizesAreTheFileFormats) {
  struct Case {
    uint8_t tag;
    int32_t bytes;
  };
  const Case cases[] = {{0, 9},  {1, 9},  {2, 13}, {3, 13}, {4, 13}, {5, 14}, {6, 9},  {7, 9},  {8, 9},
                        {9, 8},  {10, 32}, {11, 24}, {12, 24}, {13, 24}, {14, 24}, {15, 9}, {16, 25}, {17, 0},
                        {18, 0}, {19, 0}, {20, 9}, {21, 9}, {22, 10}, {23, 8}, {24, 0}, {255, 0}};
  for (const Case& c : cases) {
    int32_t size = 0;
    const DesktopLayout& l = DesktopLayoutOf(c.tag);
    for (int32_t i = 0; i < l.count; ++i) size += l.fields[i].size;
    EXPECT_EQ(size, c.bytes) << "tag " << int(c.tag);
  }
}

TEST(DesktopFileFormat, ACutFileKeepsTheWholeRecordsAndRubbishNeverReadsOutside) {
  const std::vector<DesktopRecord> records = EveryTag();
  const std::vector<uint8_t> bytes = WriteDesktopFile(7, records);
  // Cut inside the radar record (tag 15): everything before it stays.
  size_t cut = 4;
  for (size_t i = 0; i < 15; ++i) {
    cut += 1;
    const DesktopLayout& l = DesktopLayoutOf(records[i].tag);
    for (int32_t k = 0; k < l.count; ++k) cut += l.fields[k].size;
  }
  const DesktopFileData read = ParseDesktopFile(bytes.data(), cut + 5);
  EXPECT_TRUE(read.truncated);
  ASSERT_EQ(read.records.size(), 15u);
  EXPECT_TRUE(SameRecord(read.records[14], records[14]));

  EXPECT_FALSE(ParseDesktopFile(bytes.data(), 3).hasSerial);
  EXPECT_FALSE(ParseDesktopFile(nullptr, 0).hasSerial);
  // Unknown tags carry nothing: each byte is a record of its own.
  const uint8_t unknown[] = {1, 0, 0, 0, 17, 30, 200, 19};
  const DesktopFileData u = ParseDesktopFile(unknown, sizeof unknown);
  EXPECT_EQ(u.records.size(), 4u);
  EXPECT_FALSE(u.truncated);
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
    desk.Begin();
    InstallCharacterWindows();
    InstallOptions();
    NetServicesSlot::Set(&net);
    ResetDesktopState();
    ResetObjectManagerState();
    game.Install();
    player = new CPlayerMobile(0x1000, 400, 0);
    WorldLists::player = player;
    player->PlaceAt(100, 100, 0);
    pack = static_cast<CContainerObj*>(NewObjectOfKind(0x40000100, datakit::kKitBackpack, 0));
    pack->EquipOn(player, 21);
  }
  void TearDown() override {
    desk.End();
    RemoveOptions();
    RemoveCharacterWindows();
    CObjectManager::ClearWorld();
    WorldLists::player = nullptr;
    delete player;
    NetServicesSlot::Set(nullptr);
    ResetObjectManagerState();
    ResetDesktopState();
  }

  CContainerObj* Bag(uint32_t serial, CContainerObj* into) {
    auto* bag = static_cast<CContainerObj*>(NewObjectOfKind(serial, datakit::kKitBag, 0));
    bag->AddToContainer(into, 20, 20, 0);
    return bag;
  }
  CGump* OpenBox(CContainerObj* c) { return CGumpManager::OpenGump(c, 60, nullptr, true, false); }
  void Load(const std::vector<DesktopRecord>& records, uint32_t serial = 0x1000) {
    const std::vector<uint8_t> bytes = WriteDesktopFile(serial, records);
    CGumpManager::LoadDesktop(bytes.data(), bytes.size(), "test desktop");
  }
  std::vector<DesktopRecord> Of(uint8_t tag) {
    std::vector<DesktopRecord> out;
    for (const DesktopRecord& r : CGumpManager::DesktopRecords())
      if (r.tag == tag) out.push_back(r);
    return out;
  }

  gumptest::GumpHarness desk;
  test::InGameAnswer game;
  RecordingNet net;
  CPlayerMobile* player = nullptr;
  CContainerObj* pack = nullptr;
};

TEST_F(DesktopTest, EveryTagComesBackAsItWasLeft) {
  // The windows of other owners are kept; the journal and the radar are made
  // again; the container is asked for and placed when it arrives.
  std::vector<DesktopRecord> saved = {
      MakeDesktopRecord(DSK_PAPERDOLL, {300, 20, 1}),
      MakeDesktopRecord(DSK_STATUS, {10, 400, 1}),
      MakeDesktopRecord(DSK_TEXT, {50, 60, 0, 296, 320}),
      MakeDesktopRecord(DSK_SKILLS, {200, 100, 0, 320, 400}),
      MakeDesktopRecord(DSK_SPELLBOOK, {90, 91, 1, 3, 0x40000999}),
      MakeDesktopRecord(DSK_CLIENTCFG, {5, 6, 0}),
      MakeDesktopRecord(DSK_FIGHTING, {7, 8, 1}),
      MakeDesktopRecord(DSK_SPELLICON, {11, 12, 0}),
      MakeDesktopRecord(DSK_HELPTEXT, {13, 14}),
      MakeDesktopRecord(DSK_CHAT, {1, 2, 300, 200, 50, 60, 1, 0}),
      MakeDesktopRecord(DSK_GMCHAT, {21, 22, 23, 24, 0, 1}),
      MakeDesktopRecord(DSK_MESSENGER_WEB, {31, 32, 33, 34, 1, 0}),
      MakeDesktopRecord(DSK_MESSENGER_LIST, {41, 42, 43, 44, 0, 0}),
      MakeDesktopRecord(DSK_RADAR, {400, 30, 0}),
      MakeDesktopRecord(DSK_WINDOW, {0, 0, 12, 34, 640, 480, 1}),
      MakeDesktopRecord(DSK_SKILLICON, {51, 52, 7}),
      MakeDesktopRecord(DSK_ABILITYICON, {61, 62, 2}),
      MakeDesktopRecord(DSK_ABILITYBOOK, {-20, 72, 1, 2}),
      MakeDesktopRecord(DSK_ITEMPROPS, {81, 82}),
      MakeDesktopRecord(DSK_CONTAINER, {120, 130, 0x40000100, 0}),
  };
  Load(saved);
  CGump* window = OpenBox(pack);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(CGumpManager::OnStatusArrived(0x40000100, window, nullptr));
  EXPECT_EQ(window->x, 120);
  EXPECT_EQ(window->y, 130);

  const std::vector<DesktopRecord> written = CGumpManager::DesktopRecords();
  for (const DesktopRecord& r : saved) {
    const bool found = std::any_of(written.begin(), written.end(), [&](const DesktopRecord& w) {
      return SameRecord(w, r);
    });
    EXPECT_TRUE(found) << "tag " << int(r.tag);
  }
  // The whole file round trip: the bytes read back give the same records.
  const std::vector<uint8_t> bytes = WriteDesktopFile(0x1000, written);
  const DesktopFileData again = ParseDesktopFile(bytes.data(), bytes.size());
  EXPECT_EQ(again.records.size(), written.size());
}

TEST_F(DesktopTest, TheRequestsGoOutForTheWindowsTheServerOpens) {
  Load({MakeDesktopRecord(DSK_PAPERDOLL, {1, 2, 0}), MakeDesktopRecord(DSK_SKILLS, {1, 2, 0, 100, 100})});
  ASSERT_EQ(net.Ids(), (std::vector<uint8_t>{0x06, 0x34}));
  EXPECT_EQ(net.SerialOf(0), 0x80001000u);
  EXPECT_EQ(net.sent[1][5], 5);   // the skills
  EXPECT_EQ(Desktop().pending.size(), 2u);
}

TEST_F(DesktopTest, AFileOfAnotherCharacterRestoresNothing) {
  Load({MakeDesktopRecord(DSK_RADAR, {1, 2, 1})}, 0x2000);
  EXPECT_EQ(CGumpManager::radarGump, nullptr);
  Desktop().newbie = true;
  Load({MakeDesktopRecord(DSK_RADAR, {1, 2, 1})}, 0x2000);
  EXPECT_NE(CGumpManager::radarGump, nullptr);
}

TEST_F(DesktopTest, TheJournalAndTheRadarAreMadeAtOnceWhereTheyWere) {
  Load({MakeDesktopRecord(DSK_TEXT, {40, 50, 1, 300, 260}), MakeDesktopRecord(DSK_RADAR, {300, 20, 1})});
  CGump* journal = nullptr;
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsTextGump()) journal = g;
  ASSERT_NE(journal, nullptr);
  EXPECT_EQ(journal->altSize, 1);
  EXPECT_EQ(journal->height, 260);
  EXPECT_EQ(journal->x, 40);
  ASSERT_NE(CGumpManager::radarGump, nullptr);
  EXPECT_EQ(CGumpManager::radarGump->gumpArtId, CRadarGump::kFirstArt);
  EXPECT_EQ(Desktop().restoredRadar, CGumpManager::radarGump);
}

// A saved journal size no grip could give (beyond the screen) is brought
// within the screen; one inside it is kept.
TEST_F(DesktopTest, AJournalSizeBeyondTheScreenIsBroughtWithinIt) {
  auto journal = [] {
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->IsTextGump()) return g;
    return static_cast<CGump*>(nullptr);
  };
  Load({MakeDesktopRecord(DSK_TEXT, {40, 50, 0, 65535, 65535})});
  ASSERT_NE(journal(), nullptr);
  EXPECT_LE(journal()->width, std::max(CGumpManager::ScreenWidth(), journal()->rowLength));
  EXPECT_LE(journal()->height, CGumpManager::ScreenHeight());
  EXPECT_GE(journal()->height, CTextGump::kMinHeight);
  const int32_t width = journal()->width;
  Load({MakeDesktopRecord(DSK_TEXT, {40, 50, 0, 0, 0})});
  EXPECT_EQ(journal()->height, CTextGump::kMinHeight) << "nor below the grip's least height";
  Load({MakeDesktopRecord(DSK_TEXT, {40, 50, 0, uint16_t(width), 250})});
  EXPECT_EQ(journal()->height, 250);
}

// A file of nothing but main window, journal and radar records (each
// rebuilding its window at full cost) loads at once and ends as its last
// records say; a refused window size does not hide the accepted one before it.
TEST_F(DesktopTest, OfManyJournalRadarAndWindowRecordsTheLastAreApplied) {
  g_Screen.fullScreen = false;
  std::vector<DesktopRecord> records;
  for (int32_t i = 0; i < 150; ++i) {
    records.push_back(MakeDesktopRecord(DSK_WINDOW, {0, 0, 0, 0, 8192, 8192, 0}));
    records.push_back(MakeDesktopRecord(DSK_WINDOW_OLD, {0, 0, 0, 0, 8192 - i, 8192, 0}));
    records.push_back(MakeDesktopRecord(DSK_TEXT, {i, 50, 0, 65535, 65535}));
    records.push_back(MakeDesktopRecord(DSK_RADAR, {i, 20, i % 2}));
  }
  records.push_back(MakeDesktopRecord(DSK_WINDOW, {0, 0, 0, 0, 800, 600, 0}));
  records.push_back(MakeDesktopRecord(DSK_WINDOW, {0, 0, 0, 0, 100, 100, 0}));
  records.push_back(MakeDesktopRecord(DSK_TEXT, {7, 50, 0, 0, 260}));
  Load(records);
  EXPECT_EQ(g_Screen.gameAreaWidth, 800);
  EXPECT_EQ(g_Screen.gameAreaHeight, 600);
  int journals = 0;
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsTextGump()) {
      ++journals;
      EXPECT_EQ(g->x, 7);
      EXPECT_EQ(g->height, 260);
    }
  EXPECT_EQ(journals, 1);
  ASSERT_NE(CGumpManager::radarGump, nullptr);
  EXPECT_EQ(CGumpManager::radarGump->x, 149);
}

TEST_F(DesktopTest, ContainersAreWrittenByDepthAndReopenedOneEveryThreeSeconds) {
  CContainerObj* bagA = Bag(0x40000201, pack);
  CContainerObj* bagB = Bag(0x40000202, pack);
  CContainerObj* inner = Bag(0x40000203, bagA);
  // Opened innermost first, so that the front-to-back order is the wrong one.
  for (CContainerObj* c : {inner, bagB, bagA, pack}) ASSERT_NE(OpenBox(c), nullptr);
  std::vector<uint32_t> order;
  for (const DesktopRecord& r : Of(DSK_CONTAINER)) order.push_back(uint32_t(r.v[2]));
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], 0x40000100u);
  EXPECT_TRUE((order[1] == 0x40000201u && order[2] == 0x40000202u) ||
              (order[1] == 0x40000202u && order[2] == 0x40000201u));
  EXPECT_EQ(order[3], 0x40000203u);

  std::vector<DesktopRecord> records;
  for (uint32_t s : order) records.push_back(MakeDesktopRecord(DSK_CONTAINER, {10, 10, s, 0}));
  Desktop().lastStep = 0;
  Load(records);
  EXPECT_FALSE(CGumpManager::StatusRequestsDone());
  Desktop().lastStep = 1000;
  struct Step {
    uint32_t seconds;
    size_t sent;
  };
  // The queue's seconds clock: nothing at 2 s, one request at 3 s.
  net.sent.clear();
  for (const Step s : {Step{1002, 0}, Step{1003, 1}}) {
    g_FrameSeconds = s.seconds;
    CGumpManager::ProcessStatusRequests();
    EXPECT_EQ(net.sent.size(), s.sent);
  }
  CGumpManager::OnStatusArrived(0x40000100, nullptr, nullptr);
  EXPECT_TRUE(Desktop().backpackOpened);
  EXPECT_EQ(Desktop().queue.size(), 3u);
  CGumpManager::ClearStatusRequests();
  EXPECT_TRUE(CGumpManager::StatusRequestsDone());
  // Innermost first: a closing window empties its container.
  for (CContainerObj* c : {inner, bagB, bagA, pack}) delete c->containerGump.get();
}

// A record whose window the game window cannot hold (a size beyond it or
// below 1, a place that leaves nothing of the window on it) is reported and
// its window opens at its default place and size; one the game window holds
// is taken as it was.
TEST_F(DesktopTest, ARecordTheGameWindowCannotHoldIsReportedAndOpensAtItsDefault) {
  const struct Case {
    DesktopRecord record;
    bool held;
  } cases[] = {
      {MakeDesktopRecord(DSK_GMCHAT, {10, 20, 400, 300, 0, 1}), true},
      {MakeDesktopRecord(DSK_GMCHAT, {10, 20, 65535, 300, 0, 1}), false},
      {MakeDesktopRecord(DSK_GMCHAT, {10, 20, 400, -300, 0, 1}), false},
      {MakeDesktopRecord(DSK_MESSENGER_WEB, {-2000, 20, 400, 300, 1, 1}), false},
      {MakeDesktopRecord(DSK_MESSENGER_LIST, {10, 60000, 400, 300, 1, 0}), false},
      {MakeDesktopRecord(DSK_MESSENGER_LIST, {-100, 400, 400, 300, 1, 0}), true},
      {MakeDesktopRecord(DSK_TEXT, {40, 50, 0, 300, 65535}), false},
      {MakeDesktopRecord(DSK_SKILLS, {40, 50, 0, 0x7FFF, 0x7FFF}), false},
      {MakeDesktopRecord(DSK_SKILLS, {40, 50, 0, 300, 260}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tag " + std::to_string(c.record.tag) + ", width " + std::to_string(c.record.v[2]));
    ResetDesktopState();
    KOReport::resetForTests();
    Load({c.record});
    const bool reported = std::string(KOReport::lastText()).find("opens at its default") != std::string::npos;
    EXPECT_EQ(reported, !c.held) << KOReport::lastText();
    const DesktopState& d = Desktop();
    switch (c.record.tag) {
      case DSK_GMCHAT: EXPECT_EQ(d.gmChat.x != -1, c.held); break;
      case DSK_MESSENGER_WEB:
        EXPECT_EQ(d.messengerWeb.x != -1, c.held);
        EXPECT_TRUE(d.messengerWeb.open) << "the window still opens, at its default";
        break;
      case DSK_MESSENGER_LIST: EXPECT_EQ(d.messengerList.x != -1, c.held); break;
      case DSK_TEXT:
        for (CGump* g = CGumpManager::head; g; g = g->next)
          if (g->IsTextGump()) {
            EXPECT_LE(g->height, CGumpManager::ScreenHeight());
            EXPECT_NE(g->x, 40) << "the journal opens at its own place";
          }
        break;
      case DSK_SKILLS: EXPECT_EQ(!d.pending.empty(), c.held); break;
      default: break;
    }
  }
}

TEST_F(DesktopTest, AtMostFiftyRecordsWaitForTheirWindows) {
  std::vector<DesktopRecord> records;
  for (int32_t i = 0; i < 60; ++i) records.push_back(MakeDesktopRecord(DSK_CONTAINER, {i, i, 0x40000300 + i, 0}));
  Load(records);
  EXPECT_EQ(Desktop().pending.size(), size_t(DesktopState::kMaxPending));
}

TEST_F(DesktopTest, AHostileWindowRecordLeavesTheScreenAlone) {
  const int32_t width = g_Screen.gameAreaWidth;
  Load({MakeDesktopRecord(DSK_WINDOW, {0, 0, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, 0})});
  EXPECT_EQ(g_Screen.gameAreaWidth, width);
  EXPECT_FALSE(Desktop().windowApplied);
}

// The maximised byte is the main window's state: applied outside full
// screen, and what the user did with the window since is what is written.
TEST_F(DesktopTest, TheMainWindowIsMaximisedAsItWasLeft) {
  auto writtenMaximised = [] {
    for (const DesktopRecord& r : CGumpManager::DesktopRecords())
      if (r.tag == DSK_WINDOW) return r.v[6];
    return int64_t(-1);
  };
  g_Screen.fullScreen = false;
  Load({MakeDesktopRecord(DSK_WINDOW, {0, 0, 12, 34, 800, 600, 1})});
  EXPECT_TRUE(plat::IsWindowMaximised());
  EXPECT_EQ(writtenMaximised(), 1);
  plat::SetWindowMaximised(false);
  EXPECT_EQ(writtenMaximised(), 0);
  Load({MakeDesktopRecord(DSK_WINDOW_OLD, {0, 0, 12, 34, 800, 600})});
  EXPECT_FALSE(plat::IsWindowMaximised()) << "the older record has no maximised byte";
  plat::SetWindowMaximised(true);
  Load({MakeDesktopRecord(DSK_WINDOW, {0, 0, 12, 34, 800, 600, 0})});
  EXPECT_FALSE(plat::IsWindowMaximised());
}

// The help window's place is one: the file's record is where a sticky help
// window opens, and where the player drags one is what is written.
TEST_F(DesktopTest, TheHelpTextPlaceIsTheOneAStickyHelpWindowUses) {
  auto writtenPlace = [] {
    for (const DesktopRecord& r : CGumpManager::DesktopRecords())
      if (r.tag == DSK_HELPTEXT) return std::make_pair(r.v[0], r.v[1]);
    return std::make_pair(int64_t(-1), int64_t(-1));
  };
  Load({MakeDesktopRecord(DSK_HELPTEXT, {130, 140})});
  g_HelpText.sticky = true;
  auto* help = new HelpTextGump(5, 5, 160, 100, u"help");
  EXPECT_EQ(help->x, 130);
  EXPECT_EQ(help->y, 140);
  help->OnLButtonDown(10, 10);
  help->OnMouseMove(30, 15);
  help->OnLButtonUp(30, 15);
  EXPECT_EQ(writtenPlace(), std::make_pair(int64_t(150), int64_t(145)));
  delete help;
  EXPECT_EQ(writtenPlace(), std::make_pair(int64_t(150), int64_t(145))) << "kept after the window closed";
  g_HelpText.sticky = false;
}

TEST_F(DesktopTest, SavingReplacesTheFileAtTheSanitisedPathAndLoadingReadsItBack) {
  std::snprintf(g_Config.acctID, sizeof g_Config.acctID, "%s", "acct");
  std::snprintf(g_App.shardName, sizeof g_App.shardName, "%s", "Shard");
  std::snprintf(g_Config.playerName, sizeof g_Config.playerName, "%s", "A.B");
  // The character's folder takes the name made safe as every per-character
  // file's is: no separator or period is left in it.
  EXPECT_EQ(DesktopCharacterFile(), "Desktop/acct/Shard/A_B_/desktop.kos");
  CGumpManager::OpenGump(nullptr, CRadarGump::kSecondArt, nullptr, false, false);
  CGumpManager::radarGump->MoveTo(77, 88, true, nullptr, false);
  // A fresh installation has no desktop folder: saving makes every level.
  const std::string root = CApp::get_HDpath("Desktop");
  const std::string folder = CApp::get_HDpath("Desktop/acct/Shard/A_B_");
  std::filesystem::remove_all(root);
  ASSERT_TRUE(CGumpManager::SaveDesktop());
  const std::string path = DataServicesSlot::Get().FindFile(DesktopCharacterFile());
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(plat::ResolvePath(folder).has_value());
  EXPECT_FALSE(plat::ResolvePath(path + ".tmp").has_value());
  // The character's macros are saved with it, into the folder just made.
  EXPECT_FALSE(DataServicesSlot::Get().FindFile(CharacterMacroFileName()).empty());
  delete CGumpManager::radarGump;
  EXPECT_FALSE(CGumpManager::LoadDesktopFile());
  ASSERT_NE(CGumpManager::radarGump, nullptr);
  EXPECT_EQ(CGumpManager::radarGump->x, 77);
  EXPECT_EQ(CGumpManager::radarGump->gumpArtId, CRadarGump::kSecondArt);
  // A desktop folder that cannot be made (a file stands in its place)
  // leaves the desktop unsaved, and the program going.
  std::filesystem::remove_all(root);
  ASSERT_TRUE(plat::WriteWholeFile(root, "x", 1));
  EXPECT_FALSE(CGumpManager::SaveDesktop());
  std::filesystem::remove_all(root);
  g_Config.playerName[0] = g_App.shardName[0] = g_Config.acctID[0] = 0;
}

// The player's own windows: each is written where the player left it, and
// comes back there: made at once (the status bar, the options and the
// fighting windows) or placed when the server opens it (the paperdoll, the
// skills window).
TEST_F(DesktopTest, TheOwnWindowsAreWrittenAndComeBackWhereTheyWereLeft) {
  struct Case {
    uint8_t tag;
    CGump* (*open)(CPlayerMobile* player);
    bool minimised;
    int32_t x, y;
  };
  const Case cases[] = {
      {DSK_PAPERDOLL, [](CPlayerMobile* p) { return CGumpManager::OpenGump(p, 10, nullptr, false, false); }, false,
       30, 40},
      {DSK_STATUS,
       [](CPlayerMobile* p) {
         CGump* bar = new CStatusGump(p, 1);
         CGumpManager::AddGump(bar, nullptr);
         return bar;
       },
       true, 50, 300},
      {DSK_SKILLS, [](CPlayerMobile*) -> CGump* { return OpenSkillGump(); }, false, 200, 60},
      {DSK_CLIENTCFG,
       [](CPlayerMobile*) { return CGumpManager::OpenGump(nullptr, OptionsGump::kGumpId, nullptr, false, false); },
       false, 20, 10},
      {DSK_FIGHTING, [](CPlayerMobile*) { return OpenFightingGump(0, 0); }, true, 100, 90},
  };
  for (const Case& c : cases) {
    CGump* g = c.open(player);
    ASSERT_NE(g, nullptr) << "tag " << int(c.tag);
    if (c.minimised && !g->altSize) g->Minimize();
    g->MoveTo(c.x, c.y, true, nullptr, false);
  }
  const std::vector<DesktopRecord> saved = CGumpManager::DesktopRecords();
  for (const Case& c : cases) {
    std::vector<DesktopRecord> of;
    for (const DesktopRecord& r : saved)
      if (r.tag == c.tag) of.push_back(r);
    ASSERT_EQ(of.size(), 1u) << "tag " << int(c.tag);
    EXPECT_EQ(of[0].v[0], c.x) << "tag " << int(c.tag);
    EXPECT_EQ(of[0].v[1], c.y) << "tag " << int(c.tag);
    EXPECT_EQ(of[0].v[2], c.minimised ? 1 : 0) << "tag " << int(c.tag);
  }
  CGumpManager::CloseAllGumps();
  while (CGumpManager::head) delete CGumpManager::head;
  net.sent.clear();
  Load(saved);
  // The server is asked for the paperdoll, the status values and the
  // skills; its answers open the two windows it owns.
  const std::vector<uint8_t> ids = net.Ids();
  EXPECT_NE(std::find(ids.begin(), ids.end(), 0x06), ids.end());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x34), 2);
  CGumpManager::OpenGump(player, 10, nullptr, false, false);
  OpenSkillGump();
  const std::vector<DesktopRecord> again = CGumpManager::DesktopRecords();
  for (const DesktopRecord& r : saved) {
    const bool same = std::any_of(again.begin(), again.end(), [&](const DesktopRecord& w) { return SameRecord(w, r); });
    EXPECT_TRUE(same) << "tag " << int(r.tag) << " at " << r.v[0] << ", " << r.v[1];
  }
  // Written from the windows, not from places still waiting.
  EXPECT_FALSE(Desktop().pendingFlag) << "both places were taken";
  EXPECT_NE(Desktop().restoredStatus, nullptr);
}

// The save-desktop macro tells the player only what it did.
TEST_F(DesktopTest, TheSaveMacroSaysDoneOnlyWhenTheDesktopWasSaved) {
  test::ScopedSlot<SpeechOutServices> speech(&TextManagerSpeechOut());
  auto said = [] {
    const JournalEntry* last = TextManager::Newest();
    return last && last->text == "Done saving desktop.";
  };
  std::snprintf(g_Config.acctID, sizeof g_Config.acctID, "%s", "acct");
  std::snprintf(g_App.shardName, sizeof g_App.shardName, "%s", "Shard");
  std::snprintf(g_Config.playerName, sizeof g_Config.playerName, "%s", "Macro");
  MacroRecord r;
  r.actionCount = 1;
  r.actions[0].action = kMacroSaveDesktop;
  TextManager::AddMessage("before", 0);
  game.inGame = false;
  ExecuteMacroAction(r, 0);
  EXPECT_FALSE(said()) << "outside the world nothing is saved";
  game.inGame = true;
  ExecuteMacroAction(r, 0);
  EXPECT_TRUE(said());
  std::filesystem::remove_all(CApp::get_HDpath("Desktop"));
  g_Config.playerName[0] = g_App.shardName[0] = g_Config.acctID[0] = 0;
}

// A sized window's record at the edges of the game window it is laid out
// in: its place exactly at the right or bottom edge leaves nothing of it
// there and is refused, one pixel inside is held; a width or a height alone
// past the game window is refused, the game window's own is held.
TEST_F(DesktopTest, ARecordAtTheGameWindowsEdgesIsHeldOrRefusedByOnePixel) {
  const int64_t W = g_Screen.gameAreaWidth, H = g_Screen.gameAreaHeight;
  ASSERT_GT(W, 400);
  ASSERT_GT(H, 300);
  const struct Case {
    const char* name;
    int64_t x, y, width, height;
    bool held;
  } cases[] = {
      {"inside", 10, 20, 400, 300, true},
      {"one pixel in from the right edge", W - 1, 20, 400, 300, true},
      {"at the right edge", W, 20, 400, 300, false},
      {"one pixel in from the bottom edge", 10, H - 1, 400, 300, true},
      {"at the bottom edge", 10, H, 400, 300, false},
      {"one pixel in from the left", -399, 20, 400, 300, true},
      {"wholly left of it", -400, 20, 400, 300, false},
      {"one pixel in from the top", 10, -299, 400, 300, true},
      {"wholly above it", 10, -300, 400, 300, false},
      {"the game window's width", 0, 20, W, 300, true},
      {"the width alone one past", 0, 20, W + 1, 300, false},
      {"the game window's height", 10, 0, 400, H, true},
      {"the height alone one past", 10, 0, 400, H + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetDesktopState();
    KOReport::resetForTests();
    Load({MakeDesktopRecord(DSK_GMCHAT, {c.x, c.y, c.width, c.height, 0, 1})});
    const bool reported = std::string(KOReport::lastText()).find("opens at its default") != std::string::npos;
    EXPECT_EQ(reported, !c.held) << KOReport::lastText();
    EXPECT_EQ(Desktop().gmChat.x != -1, c.held);
    if (c.held) {
      EXPECT_EQ(Desktop().gmChat.width, c.width);
      EXPECT_EQ(Desktop().gmChat.height, c.height);
    }
  }
}

// The main window's size: 640 x 480 to 8192 x 8192, each side on its own; a
// side alone past either end is refused and the game area stays.
TEST_F(DesktopTest, AMainWindowSizeHostileInOneSideAloneIsRefused) {
  g_Screen.fullScreen = false;
  const struct Case {
    int64_t width, height;
    bool accepted;
  } cases[] = {
      {640, 480, true},   {639, 480, false},  {640, 479, false}, {8192, 480, true},
      {8193, 480, false}, {640, 8192, true},  {640, 8193, false}, {0x7FFFFFFF, 600, false},
      {800, 0x7FFFFFFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Load({MakeDesktopRecord(DSK_WINDOW, {0, 0, 0, 0, 800, 600, 0})});
    ASSERT_EQ(g_Screen.gameAreaWidth, 800);
    ASSERT_EQ(g_Screen.gameAreaHeight, 600);
    ResetDesktopState();
    Load({MakeDesktopRecord(DSK_WINDOW, {0, 0, 0, 0, c.width, c.height, 0})});
    EXPECT_EQ(Desktop().windowApplied, c.accepted);
    EXPECT_EQ(g_Screen.gameAreaWidth, c.accepted ? c.width : 800);
    EXPECT_EQ(g_Screen.gameAreaHeight, c.accepted ? c.height : 600);
  }
  Load({MakeDesktopRecord(DSK_WINDOW, {0, 0, 0, 0, 800, 600, 0})});
}

// The objects built while a desktop loads, counted by the live-object
// registry's generations (each object built takes the next one).
uint64_t ObjectsBuiltBy(const std::function<void()>& load) {
  int probe = 0;
  const uint64_t before = LiveObjects::Add(&probe);
  LiveObjects::Remove(&probe);
  load();
  const uint64_t after = LiveObjects::Add(&probe);
  LiveObjects::Remove(&probe);
  return after - before - 1;
}

// A desktop of many records of one window (damaged, or made by hand) costs
// what one record costs: the window is built once, from the last record.
TEST_F(DesktopTest, ManyRecordsOfOneWindowBuildItOnceFromTheLast) {
  auto closeRadarAndJournal = [] {
    if (CGump* radar = CGumpManager::radarGump) delete radar;
    for (CGump* g = CGumpManager::head; g;) {
      CGump* next = g->next;
      if (g->IsTextGump()) delete g;
      g = next;
    }
  };
  const DesktopRecord lastRadar = MakeDesktopRecord(DSK_RADAR, {40, 20, 1});
  const DesktopRecord lastJournal = MakeDesktopRecord(DSK_TEXT, {70, 50, 0, 300, 260});
  const uint64_t radar = ObjectsBuiltBy([&] { Load({lastRadar}); });
  closeRadarAndJournal();
  const uint64_t journal = ObjectsBuiltBy([&] { Load({lastJournal}); });
  closeRadarAndJournal();
  ASSERT_GT(radar, 0u);
  ASSERT_GT(journal, 0u);
  std::vector<DesktopRecord> records;
  for (int32_t i = 0; i < 400; ++i) {
    records.push_back(MakeDesktopRecord(DSK_RADAR, {i, 20, i % 2}));
    records.push_back(MakeDesktopRecord(DSK_TEXT, {i, 50, 0, 300, 260}));
  }
  records.push_back(lastRadar);
  records.push_back(lastJournal);
  const uint64_t many = ObjectsBuiltBy([&] { Load(records); });
  EXPECT_LE(many, radar + journal) << "one radar and one journal, not one for each record";
  ASSERT_NE(CGumpManager::radarGump, nullptr);
  EXPECT_EQ(CGumpManager::radarGump->x, 40);
  EXPECT_EQ(CGumpManager::radarGump->gumpArtId, CRadarGump::kFirstArt);
  int journals = 0;
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsTextGump()) {
      ++journals;
      EXPECT_EQ(g->x, 70);
    }
  EXPECT_EQ(journals, 1);
  closeRadarAndJournal();
}

// The own paperdoll, status and skills windows are asked of the server: of
// many records of each, only the last asks, once, and only its place waits
// for the window.
TEST_F(DesktopTest, ManyRecordsOfAWindowTheServerOpensAskForItOnce) {
  std::vector<DesktopRecord> records;
  for (int32_t i = 0; i < 300; ++i) {
    records.push_back(MakeDesktopRecord(DSK_PAPERDOLL, {i, 10, 0}));
    records.push_back(MakeDesktopRecord(DSK_STATUS, {i, 30, 0}));
    records.push_back(MakeDesktopRecord(DSK_SKILLS, {i, 50, 0, 300, 260}));
  }
  net.sent.clear();
  Load(records);
  const std::vector<uint8_t> ids = net.Ids();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), uint8_t(0x06)), 1) << "one paperdoll request";
  EXPECT_EQ(std::count(ids.begin(), ids.end(), uint8_t(0x34)), 2) << "one status and one skills request";
  ASSERT_EQ(Desktop().pending.size(), 2u);
  for (const DesktopPending& p : Desktop().pending) EXPECT_EQ(p.x, 299) << "tag " << int(p.tag);
  ASSERT_NE(Desktop().restoredStatus.get(), nullptr);
  EXPECT_EQ(Desktop().restoredStatus->x, 299);
}

}  // namespace
