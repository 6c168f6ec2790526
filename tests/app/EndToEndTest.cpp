// The whole program on a demo installation: start-up from the entry to the
// main loop, a close, and the shut-down down to the log's end.
#include <unistd.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <csignal>
#include <utility>

#include <filesystem>

#include "app/EntryTestSupport.h"
#include "app/SeamTable.h"
#include "app/ServiceSlot.h"
#include "app/WinMain.h"
#include "app/Metrics.h"
#include "comm/ContactList.h"
#include "comm/MailStore.h"
#include "data/DataServices.h"
#include "data/DefTables.h"
#include "data/LanguageManager.h"
#include "gumps/DesktopFile.h"
#include "gumps/DragGump.h"
#include "gumps/GumpServices.h"
#include "login/LoginRoadServices.h"
#include "menus/HelpTextGump.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "net/GeneralInfoPackets.h"
#include "net/ItemPackets.h"
#include "render/MobileDrawServices.h"
#include "render/RenderServices.h"
#include "support/RecordingComm.h"
#include "windows/MapGump.h"
#include "menus/ObjectMenuServices.h"
#include "net/CombatServices.h"
#include "render/ObjectRenderServices.h"
#include "windows/ObjectWindowServices.h"
#include "windows/RadarGump.h"
#include "world/MapManager.h"
#include "world/ObjectManager.h"
#include "world/UpdateRange.h"
#include "world/Walking.h"
#include "world/WorldServices.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "net/PacketManager.h"
#include "render/GraphicManager.h"
#include "render/DrawView.h"
#include "render/Lights.h"
#include "tools/datakit/SpellDataWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/ObjectPools.h"
#include "world/Seasons.h"
#include "world/Spells.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"
#include "world/WorldObjectServices.h"
#include "support/LogoMovieStandIn.h"
#include "support/FrameDriver.h"
#include "app/MemoryManager.h"
#include "world/WorldSteps.h"

namespace {

class EndToEnd : public test::EntryTest {
 protected:
  void SetUp() override {
    test::EntryTest::SetUp();
    datakit::KitOptions options;
    options.smallWorld = true;
    std::string error;
    ASSERT_TRUE(datakit::WriteDemoInstallation(options, install.path(), &error)) << error;
    // A settings store of the installation's own, as `make run` keeps it.
    plat::SetRegistryFile(install.file("registry"));
    ASSERT_TRUE(plat::RegistrySetString(kProductKey, "ExePath", install.file("client.exe")));
    ASSERT_TRUE(getcwd(previousFolder, sizeof previousFolder));
    ASSERT_EQ(chdir(work.path().c_str()), 0);
  }

  void TearDown() override {
    if (chdir(previousFolder) != 0) ADD_FAILURE() << "cannot go back to " << previousFolder;
    plat::SetRegistryFile(test::WorkFolder() + "/registry");
    test::EntryTest::TearDown();
  }

  std::string ReadLog() const {
    for (const auto& entry : std::filesystem::directory_iterator(work.path())) {
      std::string name = entry.path().filename().string();
      if (name.rfind("KOReport", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".log")
        return test::ReadText(entry.path().string());
    }
    return {};
  }

  test::TempFolder install;
  test::TempFolder work;   // the working folder, where the logs go
  char previousFolder[4096] = {};
};

// The window's close, as the system gives it.
void RequestClose() {
  plat::Event e;
  e.type = plat::EventType::Close;
  plat::InjectEvent(e);
}

// Closes the window at the first game frame.
void CloseAtFirstFrame() {
  test::DriveFrames([] {
    if (plat::MainWindowExists() && !g_MainWindow.closing) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
}

TEST_F(EndToEnd, StartsEveryManagerRunsTheLoopAndShutsDownInReverse) {
  CloseAtFirstFrame();
  plat::SetTimeZoneBiasMinutes(-180);
  int code = WinMain(nullptr, nullptr, "", 1);
  plat::SetTimeZoneBiasMinutes(std::nullopt);
  EXPECT_EQ(code, 0);
  // The local time zone was read at start-up, for the server list.
  EXPECT_EQ(GetLocalTimeZoneHours(), -3);
  EXPECT_TRUE(plat::RecordedBoxes().empty());
  // The application object found the installation and read its files.
  EXPECT_TRUE(g_App.initialised);
  EXPECT_NE(CApp::GetMapFileMask(), 0u);
  EXPECT_EQ(g_FrameInterval, 50u);
  EXPECT_EQ(g_LoginServers.count, 1);
  // The window-bound objects went after the loop: the language sections.
  EXPECT_FALSE(LanguageManager::isStarted());
  // The managers answer the window and the loop through their slots.
  ASSERT_TRUE(ApplicationServicesSlot::Installed());
  g_App.targeting = true;
  EXPECT_TRUE(Application().Targeting());
  EXPECT_EQ(Application().RequestedWarMode(), -1);
  EXPECT_TRUE(MovementStepServicesSlot::Installed() && ObjectStepServicesSlot::Installed());
  EXPECT_TRUE(WalkStepServicesSlot::Installed());
  EXPECT_TRUE(LanguageServicesSlot::Installed());

  std::string log = ReadLog();
  const char* inOrder[] = {
      "reached winmain!\n",
      "MemoryManager::start\n",
      "FileManager::startup: starting...\n",
      "CVersionManager::startup: begin.\n",
      "CDHDCache::startup(): begin.\n",
      "CDHDCache::Init(): begin.\n",
      "CObjectManager::startup: begin.\n",
      "CWinApp::startup(): begin.\n",
      "PathManager::startup: begin.\n",
      "thelightthingie::startup:\n",
      "LoadVersionFile(): begin.\n",
      "LanguageManager::startup: user language set to",
      "WinMain: just before main program loop.\n",
  };
  size_t at = 0;
  for (const char* text : inOrder) {
    size_t found = log.find(text, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << text << "\nlog:\n" << log;
    at = found;
  }
  EXPECT_EQ(log.find("CApp::shutdown"), std::string::npos) << "a manager stopped before the exit list ran";

  // The light shapes stay mapped until the exit list runs.
  LightShape shape;
  EXPECT_TRUE(thelightthingie::GetShape(1, &shape));

  // The exit list stops the managers in exact reverse registration order.
  std::vector<std::string> registered = plat::ExitListNames();
  ASSERT_FALSE(registered.empty());
  EXPECT_EQ(registered.front(), "KOReport::stop");
  plat::RunExitList();
  std::vector<std::string> reversed(registered.rbegin(), registered.rend());
  EXPECT_EQ(ShutdownsRun(), reversed);
  EXPECT_EQ(ShutdownsRun().back(), "KOReport::stop");
  EXPECT_FALSE(g_App.initialised);
  EXPECT_FALSE(thelightthingie::GetShape(1, &shape));

  log = ReadLog();
  size_t lightsStop = log.find("thelightthingie::shutdown:\n");
  size_t appStop = log.find("CApp::shutdown: begin.\n");
  size_t filesStop = log.find("FileManager::shutdown: stopping...\n");
  size_t memoryStop = log.find("MemoryManager::shutdown: stopping...\n");
  size_t logStop = log.find("KOReport: stopping...");
  ASSERT_NE(appStop, std::string::npos);
  EXPECT_LT(lightsStop, appStop);
  EXPECT_LT(appStop, filesStop);
  EXPECT_LT(filesStop, memoryStop);
  EXPECT_LT(memoryStop, logStop);
}

// Every seam whose owner is built is filled by the start-up itself: asked
// during the first frame, each answers what only its owner knows.
TEST_F(EndToEnd, TheStartUpFillsEverySeamWhoseOwnerIsBuilt) {
  bool asked = false;
  test::DriveFrames([&] {
    if (asked) return;
    asked = true;
    // The art table leaves out art.def lines for art the art files hold.
    ASSERT_NE(GetArtCacheItem(0x4000, nullptr), nullptr);
    ArtTable* art = GetDefTable(kDefArt);
    ASSERT_NE(art, nullptr);
    EXPECT_FALSE(art->contains(0x4000));
    EXPECT_EQ(art->resolve(0x4000, 0), 0x4000u);
    // The world objects ask the configuration whether canopies show: in
    // winter a tree's leaves leave the draw list unless asked for.
    Seasons::Set(3);
    g_Config.treeCanopies = 0;
    EXPECT_FALSE(World().TreeCanopies());
    CObj* hidden = NewStaticObj(datakit::kKitLeaves);
    ASSERT_NE(hidden, nullptr);
    hidden->PlaceAt(4, 4, 0);
    EXPECT_EQ(hidden->inDrawList, 0);
    g_Config.treeCanopies = 1;
    CObj* shown = NewStaticObj(datakit::kKitLeaves);
    ASSERT_NE(shown, nullptr);
    shown->PlaceAt(6, 6, 0);
    EXPECT_EQ(shown->inDrawList, 1);
    hidden->Release();
    shown->Release();
    Seasons::Set(Seasons::kStartSeason);
    // ...and the localised strings for their names.
    CObj coin;
    coin.graphic = 3821;
    coin.amount = 1;
    EXPECT_EQ(coin.GetDisplayName(), u"gold coin");
    // The spells take their names from the localised strings, their words
    // and reagents from the installation's data table.
    for (int32_t spell : {1, 116, 210}) {
      EXPECT_EQ(GetSpellName(spell), datakit::KitSpellName(spell));
      EXPECT_EQ(GetSpellWords(spell), datakit::KitSpellWords(spell));
    }
    EXPECT_EQ(GetSpellReagents(2), datakit::KitSpellReagents(2)[0] + "\n" + datakit::KitSpellReagents(2)[1] + "\n" +
                                       datakit::KitSpellReagents(2)[2]);
    // The frame is the graphic manager's (the world redraw the window asks
    // of the draw manager directly).
    EXPECT_TRUE(FrameRenderServicesSlot::Installed());
    // In the game from world entry until the main menu is built again: at
    // the main menu the start-up opened, not.
    ASSERT_TRUE(ApplicationServicesSlot::Installed());
    EXPECT_FALSE(Application().InGame());
    gInWorld = 1;
    EXPECT_TRUE(Application().InGame());
    gInWorld = 0;
    // The player object the start-up made takes the serial the server gave.
    ASSERT_NE(WorldLists::player, nullptr);
    const uint32_t serialBefore = WorldLists::player->serial();
    g_App.playerSerial = 0;
    Application().RefreshPlayerSerial();
    EXPECT_EQ(WorldLists::player->serial(), serialBefore) << "no serial yet leaves the player's";
    g_App.playerSerial = 0x1234;
    Application().RefreshPlayerSerial();
    EXPECT_EQ(WorldLists::player->serial(), 0x1234u);
    // The spellbook key asks the server through the spell code: its text
    // command 0x43 with the book's number.
    ASSERT_TRUE(SpellbookServicesSlot::Installed());
    struct SentPackets : NetServices {
      bool SendPacket(const ClientPacket& packet) override {
        packets.push_back(packet);
        return true;
      }
      std::vector<ClientPacket> packets;
    } sent;
    NetServices* const network = &NetServicesSlot::Get();
    NetServicesSlot::Set(&sent);
    SpellbookServicesSlot::Get().RequestOpenSpellbook(1);
    NetServicesSlot::Set(network);
    EXPECT_EQ(sent.packets, std::vector<ClientPacket>{BuildTextCommandPacket(0x43, "1")});
    // A step the pointer asks for runs when the pointer is far from the
    // game area's middle, as the mouse manager measures it.
    const int32_t midX = g_Screen.viewOffsetX + GetGameWindowWidth() / 2;
    const int32_t midY = g_Screen.viewOffsetY + GetGameWindowHeight() / 2;
    for (const auto& [x, y] : {std::pair{midX, midY}, std::pair{midX, midY + 100}, std::pair{0, 0}}) {
      MouseManager::SetPosition(x, y);
      EXPECT_EQ(GumpWalkServicesSlot::Get().IsPointerNearCentre(), MouseManager::IsPointerNearCentre());
    }
    MouseManager::SetPosition(midX, midY);
    EXPECT_TRUE(GumpWalkServicesSlot::Get().IsPointerNearCentre());
    MouseManager::SetPosition(0, 0);
    EXPECT_FALSE(GumpWalkServicesSlot::Get().IsPointerNearCentre());
    // No idle animation while the placement preview the start-up made has
    // a list.
    ASSERT_NE(g_MultiPreview, nullptr);
    EXPECT_FALSE(MultiPreviewShown());
    ASSERT_TRUE(g_MultiPreview->LoadFromList({PreviewListRecord{datakit::kKitLeaves, 0, 0, 0, 0}}, 0, 0, 0));
    EXPECT_TRUE(MultiPreviewShown());
    g_MultiPreview->Reset();
    EXPECT_FALSE(MultiPreviewShown());
    // A death plays its action on the mobile.
    CPlayerMobile* actor = WorldLists::player;
    actor->StartAction(9, 5, 0, 1, 0, 0);
    EXPECT_NE(actor->actionPlaying, 0);
    actor->StopAction();
    // A land cut-off starts from a cleared back buffer.
    const size_t pixels = size_t(g_Screen.gameAreaWidth) * size_t(g_Screen.gameAreaHeight);
    ASSERT_NE(BackBufferPixels(), nullptr);
    std::fill(BackBufferPixels(), BackBufferPixels() + pixels, uint16_t(0x7FFF));
    WorldView().ClearBackBufferRows();
    EXPECT_EQ(std::count(BackBufferPixels(), BackBufferPixels() + pixels, uint16_t(0)), ptrdiff_t(pixels));
    // Without a browser the window's message is the gump manager's modal
    // box, not a system box.
    plat::SetStartProgramHook([](const std::string&, const std::vector<std::string>&) {
      return plat::StartResult::NotFound;
    });
    EXPECT_EQ(OpenWebPage("http://example.invalid/"), 0);
    plat::SetStartProgramHook(nullptr);
    EXPECT_TRUE(plat::RecordedBoxes().empty());
    ASSERT_NE(CGumpManager::modal, nullptr);
    EXPECT_TRUE(CGumpManager::modal->IsWaitingGump());
    plat::Event e;
    e.type = plat::EventType::Close;
    plat::InjectEvent(e);
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_TRUE(asked);
  plat::RunExitList();
  // The exit list puts the defaults back.
  g_Config.treeCanopies = 0;
  EXPECT_TRUE(World().TreeCanopies());
  EXPECT_FALSE(ObjectWindowServicesSlot::Installed() || ObjectMenuServicesSlot::Installed() ||
               ObjectRenderServicesSlot::Installed() || CombatServicesSlot::Installed());
  EXPECT_FALSE(ApplicationServicesSlot::Installed() || SpellbookServicesSlot::Installed() ||
               WindowListServicesSlot::Installed());
}

// The seams between the windows and the world that the start-up joins:
// asked in the first frame, each does what its owner does.
TEST_F(EndToEnd, TheStartUpJoinsTheWindowsAndTheWorld) {
  // The configuration's help switches reach the help windows' own copies.
  const std::string cfg = install.file("ko.cfg");
  test::WriteText(cfg, test::ReadText(cfg) + "PopupHelpSticky=on\nPopupHelpPersistant=off\n");
  bool asked = false;
  test::DriveFrames([&] {
    if (asked) return;
    asked = true;
    EXPECT_TRUE(g_HelpText.sticky);
    EXPECT_FALSE(g_HelpText.persistent);

    LoginRoadServices& road = LoginRoadServicesSlot::Get();
    // A lost connection drops what the pointer carries.
    CObjectManager::held = HeldObject{};
    CObjectManager::held.graphic = datakit::kKitBag;
    const LiveRef<CGump> drag = CreateDragGump(CObjectManager::held);
    CObjectManager::held.dragGump = drag.get();
    road.CloseItemDrag();
    EXPECT_EQ(CObjectManager::held.dragGump, nullptr);
    EXPECT_EQ(drag.get(), nullptr);

    // The shard menu answers the chosen connection's id; a greyed item or
    // no choice answers none.
    plat::ClearRecordedMenus();
    const std::vector<ShardMenuItem> shards = {{11, "First", false}, {12, "Second (connecting)", true},
                                               {13, "Third", false}};
    struct MenuCase {
      int answer;
      int32_t id;
    } menuCases[] = {{2, 13}, {0, 11}, {1, 0}, {7, 0}, {-1, 0}};
    for (const MenuCase& c : menuCases) {
      plat::QueueMenuAnswer(c.answer);
      EXPECT_EQ(road.TrackShardMenu(shards), c.id) << "answer " << c.answer;
    }
    ASSERT_EQ(plat::RecordedMenus().size(), std::size(menuCases));
    EXPECT_EQ(plat::RecordedMenus()[0][1].text, "Second (connecting)");
    EXPECT_TRUE(plat::RecordedMenus()[0][1].greyed);

    // The default desktop's radar stands beside the game area, and the
    // radar follows a new light level at once.
    CGump* radarWindow = CGumpManager::OpenGump(nullptr, CRadarGump::kFirstArt, nullptr, false, false);
    ASSERT_NE(radarWindow, nullptr);
    auto* radar = static_cast<CRadarGump*>(radarWindow);
    radar->MoveTo(0, 0, true, nullptr, false);
    CGump beside;
    beside.gumpArtId = radar->gumpArtId;
    beside.PlaceBesideGameArea();
    Desktop().restoredRadar = radar;
    road.PlaceDefaultDesktopWindows();
    EXPECT_EQ(radar->x, beside.x);
    EXPECT_EQ(radar->y, beside.y);
    Desktop().restoredRadar = nullptr;
    const int32_t rebuilds = radar->rebuildCount;
    WorldLists::globalLightLevel = (WorldLists::globalLightLevel + 5) % 32;
    ShownWindows().RebuildRadar();
    EXPECT_EQ(radar->rebuildCount, rebuilds + 1);
    delete radar;

    // Marked serials are drawn in the mark's hue.
    MarkedSerials().insert(0x00003901);
    EXPECT_TRUE(MobileDrawServicesSlot::Get().InShardSerialSet(0x00003901));
    EXPECT_FALSE(MobileDrawServicesSlot::Get().InShardSerialSet(0x00003902));
    MarkedSerials().clear();

    // After a step, a container window out of reach closes; one in reach
    // and the backpack's stay.
    CPlayerMobile* player = WorldLists::player;
    ASSERT_NE(player, nullptr);
    player->PlaceAt(20, 20, 0);
    // Reach is measured from the view's centre, which follows the player.
    DrawView::centreX = 20;
    DrawView::centreY = 20;
    auto* nearBox = new CContainerObj(0x40003901, datakit::kKitBag, 0, true);
    nearBox->PlaceAt(21, 20, 0);
    auto* farBox = new CContainerObj(0x40003902, datakit::kKitBag, 0, true);
    farBox->PlaceAt(26, 20, 0);
    const LiveRef<CGump> nearWindow = CGumpManager::OpenGump(nearBox, 0x3C, nullptr, true, false);
    const LiveRef<CGump> farWindow = CGumpManager::OpenGump(farBox, 0x3C, nullptr, true, false);
    ASSERT_TRUE(nearWindow.get() && farWindow.get());
    ContainerWalkServicesSlot::Get().DeleteUnreachableContainers();
    EXPECT_NE(nearWindow.get(), nullptr);
    EXPECT_EQ(farWindow.get(), nullptr);
    delete nearWindow.get();
    nearBox->Release();
    farBox->Release();

    // Lifting an object leaves nothing lit under the pointer.
    CMapGump* view = GraphicManager::pMapGump;
    ASSERT_NE(view, nullptr);
    auto* lit = new CContainerObj(0x40003903, datakit::kKitBag, 0, true);
    lit->PlaceAt(21, 21, 0);
    view->onObj = lit;
    WorldView().ClearHighlightedObject();
    EXPECT_EQ(view->onObj, nullptr);
    lit->Release();

    // The walk state and the range colours.
    g_Walk.count = 2;
    g_Walk.inFlight = 2;
    WorldServicesSlot::Get().ClearPendingMoves();
    EXPECT_EQ(g_Walk.count, 0);
    EXPECT_EQ(g_Walk.inFlight, 0);
    g_Walk.sequence = 9;
    ResetWalkState();
    EXPECT_EQ(g_Walk.sequence, 0);
    g_UpdateRange.colouring = 1;
    g_UpdateRange.forceRefresh = 1;
    g_UpdateRange.lastCentreX = -1;
    RefreshRangeColouring();
    EXPECT_EQ(g_UpdateRange.lastCentreX, MapManager::view.centreX);
    g_UpdateRange = UpdateRangeState{};
    RequestClose();
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_TRUE(asked);
  plat::RunExitList();
  g_HelpText = HelpTextState{};
}

// A fresh installation starts without a warning that is not so: only the
// reports the start-up always makes on it remain (the regions file's note,
// the language sections found in their folder after the plain name was
// tried). No CD folder is a note, not an error.
TEST_F(EndToEnd, AFreshInstallationStartsWithoutFalseWarnings) {
  CloseAtFirstFrame();
  ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  const std::string log = ReadLog();
  struct Known {
    const char* start;
    const char* holds;
  } expected[] = {
      {"KOReport::warning: RegionManager::readRegionsIntoMemory: ???.", ""},
      // The language sections are tried by plain name before their folder.
      {"KOReport::warning: FileManager::open: failed to open '", ".enu'"},
      {"KOReport::warning: FileManager::open ('fuzzy find'): looking for '", ".enu'"},
      {"KOReport::warning: FileManager::load: failed to load '", ".enu'"},
  };
  size_t at = 0, reports = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 1;
    if (line.rfind("KOReport::warning", 0) != 0 && line.rfind("KOReport::error", 0) != 0) continue;
    ++reports;
    bool known = false;
    for (const Known& k : expected) known = known || (line.rfind(k.start, 0) == 0 && line.find(k.holds) != std::string::npos);
    EXPECT_TRUE(known) << line;
  }
  EXPECT_GT(reports, 0u);
}

// A first launch writes `ClientFirstLaunch` as "no" into the installation's
// ko.cfg before the loop, and asks for the logo movie with the intro after it.
TEST_F(EndToEnd, FirstLaunchIsRecordedBeforeTheLoop) {
  std::string cfg = install.file("ko.cfg");
  test::WriteText(cfg, test::ReadText(cfg) + "ClientFirstLaunch=on\n");
  int movieNextState = 0;
  std::string cfgAtLoop;
  test::LogoMovieStandIn logo([&](int next) { movieNextState = next; });
  test::DriveFrames([&] {
    if (cfgAtLoop.empty()) cfgAtLoop = test::ReadText(cfg);
    plat::Event e;
    e.type = plat::EventType::Close;
    plat::InjectEvent(e);
  });
  WinMain(nullptr, nullptr, "", 1);
  EXPECT_EQ(movieNextState, 1);
  EXPECT_NE(cfgAtLoop.find("ClientFirstLaunch=no"), std::string::npos) << cfgAtLoop;
  EXPECT_EQ(cfgAtLoop.find("ClientFirstLaunch=on"), std::string::npos) << cfgAtLoop;
}

// A termination signal in the loop ends it without a question, and the exit
// list then stops every manager.
TEST_F(EndToEnd, ATerminationSignalEndsTheLoopAndTheExitListStopsTheManagers) {
  plat::QuitOnTerminationSignals();
  int frames = 0;
  test::DriveFrames([&] {
    if (++frames == 2) raise(SIGTERM);
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  EXPECT_EQ(frames, 2);
  EXPECT_TRUE(plat::RecordedBoxes().empty());
  EXPECT_FALSE(plat::MainWindowExists());
  plat::RunExitList();
  const std::string log = ReadLog();
  EXPECT_NE(log.find("thelightthingie::shutdown:\n"), std::string::npos);
  EXPECT_NE(log.find("CApp::shutdown: begin.\n"), std::string::npos);
  EXPECT_NE(log.find("MemoryManager::shutdown: stopping...\n"), std::string::npos);
}

// Without the installation path the file manager, which starts long before
// the application object, ends the program with its report.
TEST_F(EndToEnd, NoInstallationPathEndsAtTheFileManager) {
  plat::RegistryDelete(kProductKey, "ExePath");
  try {
    WinMain(nullptr, nullptr, "", 1);
    ADD_FAILURE() << "no exit";
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
  }
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_NE(plat::RecordedBoxes()[0].text.find("does not appear to be installed correctly"), std::string::npos);
  EXPECT_FALSE(g_App.initialised);
  EXPECT_FALSE(plat::MainWindowExists());
}

// The game server's help mail goes out on the messenger's connection, and
// of the desktop saves only the one made while leaving (here the window's
// close) empties the messenger's stores: after a save the player asked for
// the mail windows still show the mail.
TEST_F(EndToEnd, TheHelpMailGoesOutAndOnlyTheLeavingSaveEmptiesTheMessengerStores) {
  RecordingComm comm;
  bool asked = false;
  int contactsAfterOwnSave = -1, messagesAfterOwnSave = -1;
  test::DriveFrames([&] {
    if (asked) return;
    asked = true;
    CommServices& installed = CommServicesSlot::Get();
    CommServicesSlot::Set(&comm);
    const std::u16string fields[4] = {u"help@desk", u"Help Desk", u"Help Email", u"I am stuck."};
    GeneralInfoServicesSlot::Get().SendHelpMail(u"Help Email", fields);
    CommServicesSlot::Set(&installed);
    MessengerParseContacts(u"<1@h> \"Ann\" ()\n");
    MessengerParseList(u"1\nTo: <1@h> \"Ann\"\nSubject: hello\n");
    CGumpManager::SaveDesktop();
    contactsAfterOwnSave = MessengerContacts.Count();
    messagesAfterOwnSave = MessengerMessages.Count();
    RequestClose();
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_TRUE(asked);
  EXPECT_EQ(contactsAfterOwnSave, 1);
  EXPECT_EQ(messagesAfterOwnSave, 1);
  EXPECT_EQ(MessengerContacts.Count(), 0);
  EXPECT_EQ(MessengerMessages.Count(), 0);
  ASSERT_EQ(comm.sent.size(), 1u);
  EXPECT_EQ(comm.sent[0].rfind("7 To: <help@desk> \"Help Desk\" (dummy)\r\nFrom: <help@desk@", 0), 0u) << comm.sent[0];
  EXPECT_NE(comm.sent[0].find("\r\nSubject: Help Email\r\n\r\nI am stuck."), std::string::npos) << comm.sent[0];
}

}  // namespace

namespace {

// What the real start-up leaves at its default, each seam with the owner it
// waits for. A seam whose owner is built must be filled by the start-up, so
// it is not in this table; one an owner fills later may leave it. The seams
// are every operation of every service slot (SeamTable.cpp, held to the
// headers below).
const std::map<std::string, std::string>& SeamsAwaitingOwners() {
  static const std::map<std::string, std::string> table = {
      {"CommServices::SpeechCommandTable", "speech commands of the region table"},
      {"DataServices::GetHDPath", "its default is the behaviour"},
      {"DataServices::GetCDPath", "its default is the behaviour"},
      {"DataServices::AddSearchPath", "its default is the behaviour"},
      {"DataServices::FindFile", "its default is the behaviour"},
      {"DataServices::FindFileForWrite", "its default is the behaviour"},
      {"DataServices::SetTranslationAutomatic", "its default is the behaviour"},
      {"DataServices::SetTranslationServer", "its default is the behaviour"},
      {"DataServices::SetTranslatorName", "its default is the behaviour"},
      {"DataServices::SetNFWMarker", "its default is the behaviour"},
      {"DataServices::SetTopicalGlossaries", "its default is the behaviour"},
      {"DataServices::SetDocumentType", "its default is the behaviour"},
      {"DataServices::TrimMultiCache", "its default is the behaviour"},
      {"PaperdollServices::ToggleWarMode", "its default is the behaviour"},
      {"PaperdollServices::RequestSkills", "its default is the behaviour"},
      {"PaperdollServices::RequestProfile", "its default is the behaviour"},
      {"PaperdollServices::SendVirtueRequest", "its default is the behaviour"},
      {"WindowServices::RedrawPlayerStatusBars", "its default is the behaviour"},
      {"ConnectionEvents::DispatchPacket", "its default is the behaviour"},
      {"ConnectionEvents::OnError", "its default is the behaviour"},
      {"PointerPickServices::ObjectSerialAt", "its default is the behaviour"},
      {"MouseStepServices::StepRestsAt", "the test's driver of the frames stands in the mouse's place"},
      {"SpellbookWindowServices::UnopenedRecord", "its default is the behaviour"},
      {"ChatDesktopRecords::UnopenedRecord", "its default is the behaviour"},
      {"GMChatDesktopRecords::UnopenedRecord", "its default is the behaviour"},
      {"WorldObjectServices::CurrentSeason", "its default is the behaviour"},
      {"WorldObjectServices::SeasonStaticGraphic", "its default is the behaviour"},
      {"WorldObjectServices::DirtyLightArea", "its default is the behaviour"},
      {"WorldObjectServices::LandCornerHeights", "its default is the behaviour"},
      {"WorldObjectServices::IsLandHidden", "its default is the behaviour"},
      {"WorldObjectServices::LocalisedString", "its default is the behaviour"},
  };
  return table;
}

}  // namespace

TEST_F(EndToEnd, EverySeamStillAtItsDefaultWaitsForAnOwnerNotBuilt) {
  if (!test::CanListSeams()) GTEST_SKIP() << "this compiler cannot tell an override";
  std::vector<std::string> defaults;
  bool asked = false;
  test::DriveFrames([&] {
    if (!asked) {
      asked = true;
      defaults = test::SeamsAtDefault();
    }
    if (plat::MainWindowExists() && !g_MainWindow.closing) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_TRUE(asked);
  const auto& awaiting = SeamsAwaitingOwners();
  std::string listed;
  for (const std::string& seam : defaults) {
    auto it = awaiting.find(seam);
    listed += seam + "  (" + (it == awaiting.end() ? std::string("NO OWNER NAMED") : it->second) + ")\n";
    EXPECT_NE(it, awaiting.end()) << seam << " is at its default after the start-up";
  }
  std::printf("Seams at their default after the start-up: %zu\n%s", defaults.size(), listed.c_str());
  // The table stays the list of what is left: a seam filled since leaves it.
  for (const auto& [seam, owner] : awaiting)
    EXPECT_NE(std::find(defaults.begin(), defaults.end(), seam), defaults.end())
        << seam << " is filled by the start-up now; take it out of the table (" << owner << ")";
}

// The seam table holds every operation of every interface the headers
// declare a service slot of, so that a slot or an operation added without
// a row cannot escape the walk above.
TEST(SeamTable, HoldsEveryOperationOfEverySlotTheHeadersDeclare) {
  if (!test::CanListSeams()) GTEST_SKIP() << "this compiler cannot tell an override";
  std::string fault;
  const std::vector<std::string> declared = test::DeclaredSeams(&fault);
  ASSERT_EQ(fault, "");
  ASSERT_FALSE(declared.empty());
  const std::vector<std::string> listed = test::ListedSeams();
  for (const std::string& seam : declared)
    EXPECT_NE(std::find(listed.begin(), listed.end(), seam), listed.end()) << seam << " has no row in SeamTable.cpp";
  for (const std::string& seam : listed)
    EXPECT_NE(std::find(declared.begin(), declared.end(), seam), declared.end())
        << seam << " is in SeamTable.cpp but no header declares it";
}

namespace {

std::string Demangled(const std::string& name) {
  int status = 0;
  char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  std::string out = status == 0 && plain ? plain : name;
  std::free(plain);
  return out;
}

std::set<std::string> Words(const char* text) {
  std::set<std::string> words;
  std::istringstream in(text ? text : "");
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

std::string Joined(const std::set<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

}  // namespace

// Each step of the start-up says which slots it fills; the real start-up
// shows what each installs. A slot a test stood in for before the start-up
// (here the frame driver in the mouse step's place) is left to it.
TEST_F(EndToEnd, EachStartupStepFillsTheSlotsItsRowNames) {
  test::DriveFrames([] {
    if (plat::MainWindowExists() && !g_MainWindow.closing) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  std::map<std::string, std::set<std::string>> installed;
  for (const SlotFill& fill : StepFills()) installed[fill.step].insert(Demangled(fill.interface));
  for (auto steps : {ManagerStartupSteps(), WindowStartupSteps()})
    for (const StartupStep& step : steps) {
      std::set<std::string> named = Words(step.fills);
      named.erase("MouseStepServices");   // the frame driver stands there
      EXPECT_EQ(Joined(installed[step.name]), Joined(named)) << step.name;
      installed.erase(step.name);
    }
  for (const auto& [step, slots] : installed) ADD_FAILURE() << "a step not in the tables filled " << Joined(slots);
}
