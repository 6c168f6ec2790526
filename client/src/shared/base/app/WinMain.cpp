#include "app/WinMain.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/LauncherPatch.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/Metrics.h"
#include "app/Presentation.h"
#include "app/UniString.h"
#include "audio/MovieGump.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "audio/MusicServices.h"
#include "audio/SoundServices.h"
#include "comm/ChatProtocol.h"
#include "comm/GMChatGump.h"
#include "automation/AutomationHost.h"
#include "comm/CommServices.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerConnection.h"
#include "comm/ContextHelp.h"
#include "comm/InputWindow.h"
#include "comm/Speech.h"
#include "data/AnimData.h"
#include "data/BodyTypes.h"
#include "data/CDHDCache.h"
#include "data/DataServices.h"
#include "data/DefTables.h"
#include "data/FileManager.h"
#include "data/FontManager.h"
#include "data/HueManager.h"
#include "data/LanguageManager.h"
#include "data/LanguageTranslationServer.h"
#include "data/MultiCache.h"
#include "data/MultiLayouts.h"
#include "data/Regions.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "gumps/GumpServices.h"
#include "house/HouseComponentsGump.h"
#include "house/HouseDesignManager.h"
#include "house/HouseServices.h"
#include "gumps/MouseManager.h"
#include "login/LoginFlow.h"
#include "login/MainMenuGump.h"
#include "login/CreationFlow.h"
#include "menus/BookWindows.h"
#include "menus/SpellbookWindows.h"
#include "login/Logout.h"
#include "menus/HelpTextGump.h"
#include "menus/TradeWindows.h"
#include "net/ClientSock.h"
#include "net/CombatServices.h"
#include "net/CombatPackets.h"
#include "net/NetServices.h"
#include "net/Network.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "options/Macros.h"
#include "options/SkillNames.h"
#include "options/OptionsGump.h"
#include "options/OptionsMacroTab.h"
#include "options/OptionTables.h"
#include "platform/midi.h"
#include "platform/platform.h"
#include "render/AnimatingMobiles.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/EffectSequence.h"
#include "render/Effects.h"
#include "render/GraphicManager.h"
#include "render/Lights.h"
#include "render/MobileFrames.h"
#include "render/SkipDraw.h"
#include "render/Weather.h"
#include "windows/CharacterWindows.h"
#include "windows/ContainerGump.h"
#include "windows/ItemPropManager.h"
#include "windows/DesktopWindows.h"
#include "windows/GameAreaEdgeGump.h"
#include "windows/ItemWindows.h"
#include "windows/StatusGump.h"
#include "windows/PaperdollGump.h"
#include "windows/PartyInfo.h"
#include "windows/SkillValues.h"
#include "windows/MapGump.h"
#include "windows/ObjectPropertyServices.h"
#include "windows/WindowSeams.h"
#include "world/Abilities.h"
#include "world/DeathLinks.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/ObjectManager.h"
#include "world/PathManager.h"
#include "world/SpellData.h"
#include "world/Spells.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldServices.h"
#include "world/WorldSteps.h"

bool g_ProgramExiting = false;

const char* const kAnotherCopyText = "Another copy of KO is already running!";
const char* const kAnotherInstanceMayText = "Another instance of KO may already be running.";
const char* const kAnotherInstanceText = "Another instance of KO is already running.";
const char* const kPatchRunningText = "An instance of KO Patch is already running.";
const char* const kColorModeText =
    "ERROR: Kestra Online requires that Windows be in 16-bit color mode in order to run.\n\n"
    "Please go to the Windows Display Settings in the Control Panel and change the color setting "
    "before attempting to run KO.";
const char* const kColorModeCaption = "Error: Color Mode";

namespace {

// The single-instance object of the running client and the patcher's.
constexpr const char* kClientAppObject = "KoClientApp";
constexpr const char* kPatchAppObject = "KoPatchApp";

std::vector<std::string>& Trace() {
  static std::vector<std::string> names;
  return names;
}

// WinMain's arguments, for the steps that pass them on.
struct EntryArguments {
  void* instance = nullptr;
  void* previousInstance = nullptr;
  const char* commandLine = "";
  int showCommand = 0;
};
EntryArguments g_args;

void StartLiveObjects() { g_LiveObjects = new LiveObjectHolder; }

void FreeLiveObjects() {
  if (!g_LiveObjects) return;
  FreeNodeList(g_LiveObjects);
  delete g_LiveObjects;
  g_LiveObjects = nullptr;
}

void StartObjects() {
  CObjectManager::startup();
  InstallObjectSteps();
}

void StopObjects() {
  RemoveObjectSteps();
  AnimatingMobiles::Clear();
  CObjectManager::shutdown();
  WorldServicesSlot::Set(nullptr);
}

// art.def takes only art missing from the art files, so the art table is
// asked before the lines are read; sound.def asks the data-file table itself.
bool ArtExists(uint16_t id) { return GetArtCacheItem(id, nullptr) != nullptr; }

void StartDefTables() {
  SetDefTableLookups({ArtExists, nullptr});
  LoadDefTables();
}

void StopDefTables() {
  FreeDefTables();
  SetDefTableLookups({});
}

void StartPathfinding() {
  PathManager::startup();
  InstallWalkSteps();
}

void StopPathfinding() {
  RemoveWalkSteps();
  PathManager::shutdown();
}

// The effects and the sequences that are left at exit go before the window
// list: a sequence never outlives its effects' windows, and no effect
// outlives the mobiles it points to.
void StopWeather() {
  WeatherManager::shutdown();
  CSequence::Shutdown();
  CMissileGump::DeleteAll();
}

void StartRegions() { RegionManager::startup(CommServicesSlot::Get().SpeechCommandTable()); }

// The login flow answers the login road from the moment the window list
// exists: its boxes are waiting gumps, and the login packets reach the login
// windows through it.
void StartGumps() {
  CGumpManager::startup();
  InstallLoginFlow();
  // A new character goes through the creation windows.
  InstallCreationWindows();
  // Closing the window in the game quits through the logout exchange.
  InstallQuitAndLogout();
  InstallItemWindows();
  // The skill groups are read with the window list, as the skills window
  // and the desktop expect them.
  InstallCharacterWindows();
  InstallBookWindows();
  InstallTradeWindows();
  InstallSpellbookWindows();
  // The desktop's windows answer the packets and services above. A desktop
  // set before start-up (a test's) stands. The window procedure's simple
  // message (no browser for a web page) is the manager's modal box.
  InstallDesktopWindows();
  // The chat window restores and saves itself in the desktop's chat record.
  InstallChatWindows();
  // The game-master chat window keeps its place in the desktop's record 12.
  InstallGMChatWindow();
  // The mail windows and the web window answer the messenger's lines; the
  // web window opens with its key.
  InstallMailWindows();
  // War mode and the death screen reach the world view and the paperdolls.
  InstallWindowServices();
  // The options window (gump 5000) and the option saver of the full-screen
  // switch.
  InstallOptions();
}

void StopGumps() {
  RemoveWindowServices();
  RemoveQuitAndLogout();
  RemoveCharacterWindows();
  RemoveDesktopWindows();
  RemoveOptions();
  RemoveItemWindows();
  RemoveCreationWindows();
  RemoveSpellbookWindows();
  RemoveBookWindows();
  RemoveTradeWindows();
  RemoveLoginFlow();
  CGumpManager::shutdown();
}

void StartPacketManager() {
  PacketManager::startup();
  InstallConnectionEvents();
  InstallCombatServices();
}

void StopPacketManager() {
  RemoveCombatServices();
  ConnectionEventsSlot::Set(nullptr);
  PacketManager::shutdown();
}

// The house-design cache is written back when the program ends while in the
// world (world entry loads it, EnterWorld); the desktop's own files are the
// desktop saver's.
void SaveHouseDesigns() {
  if (gInWorld) MultiCache::save();
}

void ShowWaitCursor() { plat::SetWaitCursor(true); }

void OpenAudioAfterFirstFrame() { PutOffUntilFirstFrame(SoundManager::InitDirectSound); }

// On a 640x480 screen the game window cannot grow, and on an 800x600 screen
// an 800x600 game window cannot either; entering the world allows it again.
void ApplyWindowSizeRules() {
  plat::DesktopInfo screen = plat::Desktop();
  if (screen.width == 640 && screen.height == 480) g_Config.allowWindowResize = 0;
  int w = 0, h = 0;
  if (sscanf(g_Config.gamePlayWindowSize, "%dx%d", &w, &h) == 2 && screen.width == 800 &&
      screen.height == 600 && w == 800 && h == 600)
    g_Config.allowWindowResize = 0;
}

void StartMainWindow() {
  if (!CreateMainWindow(g_args.instance, g_args.previousInstance, g_args.commandLine, g_args.showCommand))
    KOReport::fatal("CreateMainWindow: cannot create the window: %s\n", plat::LastError().c_str());
  // The client shows its own pointer pictures over the game area.
  if (g_MainWindow.systemCursorShown) {
    plat::ShowSystemCursor(false);
    g_MainWindow.systemCursorShown = false;
  }
  MouseManager::SetSoftwareCursor(true);
}

// The language sections go with the window-bound objects, before the exit
// list stops the managers. The spells' names are localised strings, so the
// spell table takes its texts once they are loaded. The translation client
// needs the user's language, so it follows the manager.
void StartLanguages() {
  LanguageManager::startup();
  StartTranslationServer();
  LoadSpellStrings();
}

// The logo movie opens the chain of start screens (state 1 plays the intro
// after it); the first launch is then over for good.
void StartLogoMovie() {
  int nextState = (g_Config.showIntroAnim || g_Config.clientFirstLaunch) ? 1 : 4;
  LogoMovieServicesSlot::Get().OpenLogoMovie(nextState);
  if (g_Config.clientFirstLaunch) saveConfigDirective(kCfgClientFirstLaunch, "no");
}

// Set while the main menu and its login window wait to be built
// (CreateStartupWindows); the end of the loop clears it, so that a program
// that stops before its first frame and input never builds them.
bool g_mainMenuPutOff = false;
// The frames shown before it was put off (a program started again in the
// same process counts on from its last run).
uint64_t g_presentsBeforeMenu = 0;

// Builds the main menu put off at start-up. After the first frame it goes
// beneath the window that was on top, which keeps the keys, as the logo
// movie's first drawing leaves it: the movie brings itself to the front and
// takes the focus there. Before the first frame (an input came first) it is
// built as at start-up.
void OpenPutOffMainMenu() {
  if (!std::exchange(g_mainMenuPutOff, false) || GetMainMenu()) return;
  const LiveRef<CGump> top = CGumpManager::head, focused = CGumpManager::focus;
  const bool shown = PresentCount() > g_presentsBeforeMenu;
  GumpServicesSlot::Get().OpenMainMenuGump();
  if (!shown) return;
  if (top) top->BringToFront(true);
  if (focused) CGumpManager::SetFocus(focused.get());
}

// The world view and the main menu. The logo movie, when one opened, covers
// every pixel of the first frame: the main menu and its login window under
// it took a tenth of the start-up's instructions and some screenfuls of
// fresh memory, so they are built once that frame is shown or before the
// first input, whichever comes first (MainLoop.h). Only where the menu
// changes nothing on the screen: not full screen, and already at the menu's
// window and game-area size.
void CreateStartupWindows() {
  constexpr int32_t w = CMainMenuGump::kWidth, h = CMainMenuGump::kHeight;
  const bool menuChangesNothing = !g_Screen.fullScreen && GetGameWindowWidth() == w && GetGameWindowHeight() == h &&
                                  g_Screen.gameAreaWidth == w && g_Screen.gameAreaHeight == h;
  g_mainMenuPutOff = MovieOpen() && menuChangesNothing;
  g_presentsBeforeMenu = PresentCount();
  CreateStartupGumps(!g_mainMenuPutOff);
  if (g_mainMenuPutOff) PutOffUntilFirstFrameOrInput(OpenPutOffMainMenu);
}

// The accelerators are a fixed table (TranslateAccelerator); what is left of
// this step is giving back the cursor of the start-up.
void RestoreCursor() { plat::SetWaitCursor(false); }

void SetProgramExiting() { g_ProgramExiting = true; }

void StartContextHelp() {
  ContextHelpStartup();
  InstallObjectProperties();
  InstallHelpText();
}

void StopContextHelp() {
  RemoveHelpText();
  RemoveObjectProperties();
  ContextHelpShutdown();
}

// Each line starts a manager; its shut-down, when named, goes on the exit
// list at once, so that a start-up cut short still stops what had started.
// The last field names the service slots the step fills, each by its
// owner's code; the slots are emptied by the step's shut-down where it has
// one, and the others stay filled to the end of the process: the
// window-bound objects go through them after the loop, the speech line's
// emptying its own. A slot no step fills answers with its default
// (tests/app/EndToEndTest.cpp names each and why).
// The body types' fixed animation types are built with the program.
const StartupStep kManagerSteps[] = {
    // The heap checks come first: every later manager allocates through them.
    {"MemoryManager::start", MemoryManager::start, "MemoryManager::shutdown", MemoryManager::shutdown, ""},
    // The live-object registry, which the memory checks fill.
    {"live-object registry", StartLiveObjects, "FreeNodeList", FreeLiveObjects, ""},
    // Every file opened by name goes through its search paths; it finds the
    // installation folder (and refuses to go on without one).
    {"FileManager::startup", FileManager::startup, "FileManager::shutdown", FileManager::shutdown, ""},
    // The spells by number, which the spellbook windows and macros ask.
    {"SpellTable::startup", StartSpellTable, "SpellTable::shutdown", StopSpellTable, "SpellbookServices"},
    // The captured window, the pointer kind and the busy count, before any
    // window exists.
    {"MouseManager::startup", MouseManager::startup, nullptr, nullptr, ""},
    // The pixel format, palette, animation information and the frame render.
    {"GraphicManager::startup", GraphicManager::startup, "GraphicManager::shutdown", GraphicManager::shutdown,
     "FrameRenderServices RenderServices ObjectRenderServices RenderWalkServices ActionListServices "
     "WorldViewServices"},
    // The draw-list table is empty before anything can be drawn into it.
    {"DrawMapThingie::Clear", DrawMapThingie::Clear, nullptr, nullptr, ""},
    // The dirty-rectangle list and the ring over the back buffer.
    {"DrawManager::startup", DrawManager::startup, nullptr, nullptr, ""},
    // The journal and the speech it records; system messages reach it from
    // here on.
    {"TextManager::startup", InstallSpeech, "TextManager::shutdown", RemoveSpeech, "SpeechOutServices"},
    // The map window of the current facet, empty until a position arrives.
    {"MapManager::startup", MapManager::startup, nullptr, nullptr, ""},
    {"SkipDrawHandler::startup", SkipDrawHandler::startup, nullptr, nullptr, ""},
    {"CVersionManager::startup", CVersionManager::startup, "CVersionManager::shutdown", CVersionManager::shutdown, ""},
    // The hue table, before the patch file's hue groups and every drawer.
    {"HueManager::startup", HueManager::startup, nullptr, nullptr, ""},
    // The ASCII fonts; their patch hook must be in place before the patch
    // file is read.
    {"FontManager::startup", FontManager::startup, "FontManager::shutdown", FontManager::shutdown, ""},
    // The data-file table: everything after it reads game data through it.
    {"CDHDCache::startup", CDHDCache::startup, "CDHDCache::shutdown", CDHDCache::shutdown, ""},
    {"CDHDCache::Init", CDHDCache::Init, nullptr, nullptr, ""},
    // Tile data, which the world objects and the draw code read.
    {"CObjectManager::startup", StartObjects, "CObjectManager::shutdown", StopObjects,
     "WorldServices TileDataRewrites ObjectStepServices MovementStepServices"},
    {"LoadBodyConvTable", LoadBodyConvTable, nullptr, nullptr, ""},
    {"LoadDefTables", StartDefTables, "FreeDefTables", StopDefTables, ""},
    // The window list, the save buffer under the windows and the frame's
    // window pass; it answers the window procedure's keys and buttons.
    {"CGumpManager::startup", StartGumps, "CGumpManager::shutdown", StopGumps,
     "GumpServices GumpWalkServices WindowListServices MouseServices MouseStepServices "
     "LoginRoadServices ConfirmationSteps CharacterCreationWindows LogoutServices QuitServices ItemPacketServices "
     "PaperdollServices GeneralInfoServices ConfigFileOwners MobileDrawServices SpeechLineParty "
     "SkillWindowServices CharacterWindowOpeners BookPacketServices TradePacketServices ShopWindowServices "
     "AbilityWindowServices SpellbookWindowServices HelpTextServices CourseMapServices "
     "DesktopWindowServices ChatDesktopRecords GMChatDesktopRecords MessengerDesktopRecords "
     "MessengerWebServices WindowServices OptionsWindowServices ObjectWindowServices "
     "WorldEntryServices ObjectMenuServices ContainerWalkServices ObjectGumpServices"},
    // The packet handlers read the art table (the player's graphic); the
    // connections' dispatch and error handling go to them from here on.
    {"PacketManager::startup", StartPacketManager, "PacketManager::shutdown", StopPacketManager,
     "ConnectionEvents CombatServices"},
    // The window's state, before the application object reads the settings
    // that the window code answers to. The COM start that stood beside it has
    // no counterpart on this platform, so nothing goes on the exit list.
    {"CWinApp::startup", WinAppStartup, nullptr, nullptr, ""},
    // The macros answer the keys and the world step before the application
    // object reads the installation's macro file.
    {"InstallMacros", InstallMacros, "RemoveMacros", RemoveMacros, "OptionServices MacroServices"},
    // The automation host answers the application's calls before CApp::Init
    // loads the library. It lasts until the process ends: the library is
    // never unloaded, so nothing goes on the exit list.
    {"AutomationHost", InstallAutomationHost, nullptr, nullptr,
     "AutomationServices PaperdollPacketServices AutomationLoopServices"},
    // The settings store, ko.cfg and login.cfg, the character's colours, the
    // frame interval.
    {"CApp::Init", StartApplication, "CApp::shutdown", StopApplication, "ApplicationServices WorldObjectServices"},
    // Sound on or off and its volume come from the options just read.
    {"SoundManager::CSoundManager", StartSoundManager, "SoundManager::shutdown", StopSoundManager, "AudioServices SoundLoopServices"},
    {"PathManager::startup", StartPathfinding, "PathManager::shutdown", StopPathfinding, "WalkStepServices"},
    // The multi layouts keep no state; they are read through the data files.
    // The house designs of the character are written back at exit (see
    // SaveHouseDesigns).
    {"MvizaRenager::startup", MvizaRenager::startup, "MultiCache::save", SaveHouseDesigns, ""},
    // The house design state: its part lists and the support table are read
    // once the files and the tile data are there.
    {"HouseDesignManager", StartHouseDesignState, "HouseDesignManager::~HouseDesignManager", StopHouseDesignState,
     "HouseDesignServices HouseWalkServices HouseDrawServices HouseWindowServices"},
    {"RegionManager::startup", StartRegions, "RegionManager::shutdown", RegionManager::shutdown, ""},
    {"WeatherManager::startup", WeatherManager::startup, "WeatherManager::shutdown", StopWeather, "WeatherStepServices"},
    {"LoadAnimData", LoadAnimData, nullptr, nullptr, ""},
    // The light shapes stay mapped until exit; without them no light is drawn.
    {"thelightthingie::startup", thelightthingie::startup, "thelightthingie::shutdown", thelightthingie::shutdown, ""},
    // The help index and the property cache, once the files and the window
    // list are there; F1 opens the help from here on.
    {"ContextHelpStartup", StartContextHelp, "ContextHelpShutdown", StopContextHelp,
     "GeneralInfoServices OptionServices PropertyCacheServices HelpTextServices ContextHelpServices"},
};

// The report answers the server list and world entry from here on; the
// answers are the program's for its whole run. The survey itself waits for
// the first frame.
void StartMetrics() {
  InstallMetricsServices();
  ScheduleMetricsSurvey();
}

// After the checks.
const StartupStep kWindowSteps[] = {
    // The wait cursor shows while the rest loads; the cursor timer that the
    // window will start is killed at exit under the display lock.
    {"SetWaitCursor", ShowWaitCursor, "KillMouseTimer", KillMouseTimer, ""},
    // The redraw asks the preview every frame, so it exists before the first.
    {"MultiPreviewManager", StartMultiPreview, nullptr, nullptr, ""},
    {"CApp::LoadFilterLists", CApp::LoadFilterLists, nullptr, nullptr, ""},
    // The size rules decide whether the window is made resizable.
    {"window-size rules", ApplyWindowSizeRules, nullptr, nullptr, ""},
    // The patch file needs the configuration (UseVerData) and the data-file
    // table; the player object needs the object pools.
    {"LoadVersionFile", LoadVersionFile, nullptr, nullptr, ""},
    {"CApp::LoadPlayerFile", CApp::LoadPlayerFile, nullptr, nullptr, ""},
    // The skill names of the data files, which the macro file names skills by.
    {"LoadSkillNames", LoadSkillNames, nullptr, nullptr, ""},
    // The pointer arts: hotspots and pictures from the art files, which the
    // patch file read above may have replaced.
    {"MouseManager::LoadCursors", MouseManager::LoadCursors, nullptr, nullptr, ""},
    {"CreateMainWindow", StartMainWindow, nullptr, nullptr, ""},
    // The audio device belongs to the window's program; without one the
    // game goes on silent. It opens once the first frame is shown, which
    // makes no sound: the sound server's search and the driver's setup took
    // the start-up more processor time than drawing that frame.
    {"SoundManager::InitDirectSound", OpenAudioAfterFirstFrame, nullptr, nullptr, ""},
    // The music plays on the audio device; the main menu's song starts with
    // it.
    {"MusicManager::CMusicManager", StartMusicManager, "MusicManager::shutdown", StopMusicManager,
     "CreditsMusic MusicLoopServices"},
    // The socket library after the main window, which owns its failure box;
    // the application's packets go to the game connection from here on.
    {"CNetInfo", StartNetwork, nullptr, nullptr, "NetServices SocketServices"},
    {"LanguageManager::startup", StartLanguages, nullptr, nullptr, "LanguageServices"},
    // The survey reads the screen and the language just set up; the server
    // list measures the shards' distances from the time zone stored here.
    {"MetricsStartup", StartMetrics, nullptr, nullptr, "MetricsServices"},
    // The movie windows open the chain of start screens.
    {"movie wrapper", StartMovies, nullptr, nullptr, "LogoMovieServices MovieServices"},
    {"logo movie", StartLogoMovie, nullptr, nullptr, ""},
    // The game-master chat socket, unconnected until an account login names
    // its account; the network pass polls it from the first pass on.
    {"CGMSSock", StartGMChatSocket, nullptr, nullptr, ""},
    {"LoadAccelerators", RestoreCursor, nullptr, nullptr, ""},
    // The world-view gump and the main menu.
    {"CreateStartupGumps", CreateStartupWindows, nullptr, nullptr, ""},
    // The speech line takes the keys no window takes; it goes with the
    // window-bound objects after the loop.
    {"CInputWindow", CreateSpeechLine, nullptr, nullptr, "CommServices SpeechLineServices"},
    // The game socket exists before the first network pass, so that senders
    // always find one.
    {"CreateGameSock", StartGameSocket, nullptr, nullptr, ""},
};

void RunSteps(std::span<const StartupStep> steps) {
  for (const StartupStep& step : steps) {
    BeginStepFills(step.name);
    if (step.start) step.start();
    EndStepFills();
    if (step.shutdown) RegisterShutdown(step.shutdownName, step.shutdown);
  }
}

struct NamedObjectCloser {
  void operator()(plat::NamedObject* o) const { plat::CloseNamedObject(o); }
};
using NamedObjectHandle = std::unique_ptr<plat::NamedObject, NamedObjectCloser>;

// The refusals end at once, without the exit list: nothing of this client
// may touch the files the running one uses.
[[noreturn]] void Refuse(const char* text, const char* caption) {
  plat::MessageBox(text, caption, plat::BoxButtons::Ok);
  plat::ExitProcess(1);
}

// After the loop: the objects bound to the window, before the exit list
// stops the managers.
void ShutDownWindowObjects() {
  g_mainMenuPutOff = false;
  LanguageServicesSlot::Get().FreeLanguageSections();
  KillMouseTimer();
  DestroyMainWindowObject();
  SpeechLineServicesSlot::Get().DeletePlayerAndSpeechLine();
  SocketServicesSlot::Get().DestroySockets();
  MovieServicesSlot::Get().CloseMovie();
  SpeechOutServicesSlot::Get().CloseJournal();
  // The placement preview lives as long as the window-bound objects; the
  // game-master chat socket goes after it.
  StopMultiPreview();
  StopGMChatSocket();
}

}  // namespace

std::span<const StartupStep> ManagerStartupSteps() { return kManagerSteps; }
std::span<const StartupStep> WindowStartupSteps() { return kWindowSteps; }

void RegisterShutdown(const char* name, void (*handler)()) {
  plat::AtExit(
      [name, handler] {
        Trace().push_back(name);
        handler();
      },
      name);
}

const std::vector<std::string>& ShutdownsRun() { return Trace(); }
void ClearShutdownsRun() { Trace().clear(); }

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand) {
  g_args = EntryArguments{instance, previousInstance, commandLine ? commandLine : "", showCommand};

  // The launcher hand-off comes first, before the log: a patch it applies
  // ends the run at once (its reports start the log themselves).
  if (IsLauncherPatchPending() && ApplyLauncherPatch()) return 0;

  KOReport::start();
  RegisterShutdown("KOReport::stop", KOReport::stop);
  KOReport::message("reached winmain!\n");

  if (MainWindowClassExists()) {
    plat::MessageBox(kAnotherCopyText, "", plat::BoxButtons::Ok, plat::BoxIcon::Information);
    plat::Exit(0);
  }

  ClearStepFills();
  RunSteps(ManagerStartupSteps());

  bool existed = false;
  NamedObjectHandle clientApp(plat::CreateNamedObject(kClientAppObject, &existed));
  if (!clientApp) Refuse(kAnotherInstanceMayText, "ERROR");
  if (existed) Refuse(kAnotherInstanceText, "ERROR");
  if (NamedObjectHandle patcher{plat::OpenNamedObject(kPatchAppObject)}) Refuse(kPatchRunningText, "ERROR");
  if (plat::Desktop().bitsPerPixel < 16) Refuse(kColorModeText, kColorModeCaption);

  RunSteps(WindowStartupSteps());

  MainLoopState loop;
  // The first frame is due at once: the start-up ends when it is shown, not
  // one frame interval later.
  loop.lastFrame = plat::Ticks() - g_FrameInterval;
  RegisterShutdown("ProgramExiting", SetProgramExiting);

  KOReport::print("WinMain: just before main program loop.\n");
  int code = RunMainLoop(&loop);

  ShutDownWindowObjects();
  return code;
}
