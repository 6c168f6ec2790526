#include <unistd.h>

#include <filesystem>

#include "app/EntryTestSupport.h"
#include "app/MemoryManager.h"
#include "audio/DigitalMusicPlayer.h"
#include "audio/MusicManager.h"
#include "gumps/GumpServices.h"
#include "platform/audio.h"
#include "gumps/GumpManager.h"
#include "support/LogoMovieStandIn.h"
#include "support/ScopedSlot.h"
#include "support/FrameDriver.h"

namespace {

using test::EntryTest;

// The position of `text` in the log, or npos.
size_t Find(const std::string& log, const std::string& text) { return log.find(text); }

std::string ReadLog(const std::string& folder = ".") {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("KOReport", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".log")
      return test::ReadText(entry.path().string());
  }
  return {};
}

// Closes the window once `frames` frames have run.
void CloseAfterFrames(int frames) {
  static int count;
  count = 0;
  test::DriveFrames([frames] {
    if (++count == frames) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
}

TEST_F(EntryTest, RunsStartupLoopAndShutdownInOrder) {
  CloseAfterFrames(3);
  // The desktop's save stands in for the start-up's; the rest is the
  // window list's, as the start-up's is.
  struct Desktop : DesktopWindowServices {
    void SaveDesktop() override { saved = true; }
    bool StatusRequestsDone() override { return CGumpManager::StatusRequestsDone(); }
    void ProcessStatusRequests() override { CGumpManager::ProcessStatusRequests(); }
    void OpenGump(int gumpId) override { CGumpManager::OpenGump(nullptr, gumpId, nullptr, false, false); }
    bool saved = false;
  } desktop;
  test::ScopedSlot<DesktopWindowServices> installed(&desktop);
  const bool& desktopSaved = desktop.saved;

  int code = WinMain(nullptr, nullptr, "", 1);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(desktopSaved);
  EXPECT_FALSE(plat::MainWindowExists());
  // The frames presented the back buffer at the game-window size.
  EXPECT_GE(plat::LastFrame().presents, 1u);
  EXPECT_EQ(plat::LastFrame().width, 640);
  EXPECT_EQ(plat::LastFrame().height, 480);

  std::string log = ReadLog();
  size_t reached = Find(log, "reached winmain!\n");
  size_t memory = Find(log, "MemoryManager::start\n");
  size_t winApp = Find(log, "CWinApp::startup(): begin.\n");
  size_t loop = Find(log, "WinMain: just before main program loop.\n");
  ASSERT_NE(reached, std::string::npos);
  ASSERT_NE(loop, std::string::npos);
  EXPECT_LT(reached, memory);
  EXPECT_LT(memory, winApp);
  EXPECT_LT(winApp, loop);

  std::vector<std::string> registered = plat::ExitListNames();
  std::vector<std::string> expected = {"KOReport::stop",
                                       "MemoryManager::shutdown",
                                       "FreeNodeList",
                                       "FileManager::shutdown",
                                       "SpellTable::shutdown",
                                       "GraphicManager::shutdown",
                                       "TextManager::shutdown",
                                       "CVersionManager::shutdown",
                                       "FontManager::shutdown",
                                       "CDHDCache::shutdown",
                                       "CObjectManager::shutdown",
                                       "FreeDefTables",
                                       "CGumpManager::shutdown",
                                       "PacketManager::shutdown",
                                       "RemoveMacros",
                                       "CApp::shutdown",
                                       "SoundManager::shutdown",
                                       "PathManager::shutdown",
                                       "MultiCache::save",
                                       "HouseDesignManager::~HouseDesignManager",
                                       "RegionManager::shutdown",
                                       "WeatherManager::shutdown",
                                       "thelightthingie::shutdown",
                                       "ContextHelpShutdown",
                                       "KillMouseTimer",
                                       "MusicManager::shutdown",
                                       "ProgramExiting"};
  EXPECT_EQ(registered, expected);

  plat::RunExitList();
  std::vector<std::string> reversed(expected.rbegin(), expected.rend());
  EXPECT_EQ(ShutdownsRun(), reversed);
  EXPECT_TRUE(g_ProgramExiting);
  EXPECT_EQ(g_LiveObjects, nullptr);
  log = ReadLog();
  EXPECT_LT(Find(log, "MemoryManager::shutdown"), Find(log, "KOReport: stopping..."));
}

TEST_F(EntryTest, StartupTablesNameEveryStepAndShutdown) {
  for (auto steps : {ManagerStartupSteps(), WindowStartupSteps()}) {
    for (const StartupStep& step : steps) {
      EXPECT_NE(step.name, nullptr);
      EXPECT_NE(step.start, nullptr) << step.name;
      EXPECT_EQ(step.shutdown == nullptr, step.shutdownName == nullptr) << step.name;
      EXPECT_NE(step.fills, nullptr) << step.name;
    }
  }
}

TEST_F(EntryTest, SecondWindowIsRefusedWithInformationBoxAndNormalExit) {
  bool existed = false;
  plat::NamedObject* other = plat::CreateNamedObject(kMainWindowClass, &existed);
  ASSERT_NE(other, nullptr);
  try {
    WinMain(nullptr, nullptr, "", 1);
    ADD_FAILURE() << "no exit";
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 0);
    EXPECT_TRUE(e.runsExitList);
  }
  plat::CloseNamedObject(other);
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_EQ(plat::RecordedBoxes()[0].text, "Another copy of KO is already running!");
  EXPECT_EQ(plat::RecordedBoxes()[0].caption, "");
  EXPECT_EQ(plat::RecordedBoxes()[0].icon, plat::BoxIcon::Information);
  // Nothing but the log had started.
  EXPECT_EQ(plat::ExitListNames(), std::vector<std::string>{"KOReport::stop"});
}

struct Refusal {
  const char* heldObject;     // a named object another program holds
  int desktopBits;
  const char* text;
  const char* caption;
};

class EntryRefusalTest : public EntryTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(EntryRefusalTest, EndsAtOnceWithItsBoxAndWithoutTheExitList) {
  const Refusal& r = GetParam();
  plat::NamedObject* held = nullptr;
  if (r.heldObject) {
    bool existed = false;
    held = plat::CreateNamedObject(r.heldObject, &existed);
  }
  plat::SetDesktopInfo(plat::DesktopInfo{1024, 768, r.desktopBits});
  try {
    WinMain(nullptr, nullptr, "", 1);
    ADD_FAILURE() << "no exit";
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_FALSE(e.runsExitList);
  }
  plat::CloseNamedObject(held);
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_EQ(plat::RecordedBoxes()[0].text, r.text);
  EXPECT_EQ(plat::RecordedBoxes()[0].caption, r.caption);
  EXPECT_FALSE(plat::MainWindowExists());
  // The client's own mapping went with the refusal.
  bool existed = true;
  plat::NamedObject* mine = plat::CreateNamedObject("KoClientApp", &existed);
  EXPECT_FALSE(existed);
  plat::CloseNamedObject(mine);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, EntryRefusalTest,
    ::testing::Values(Refusal{"KoClientApp", 32, "Another instance of KO is already running.", "ERROR"},
                      Refusal{"KoPatchApp", 32, "An instance of KO Patch is already running.", "ERROR"},
                      Refusal{nullptr, 8,
                              "ERROR: Kestra Online requires that Windows be in 16-bit color mode in order to "
                              "run.\n\nPlease go to the Windows Display Settings in the Control Panel and change "
                              "the color setting before attempting to run KO.",
                              "Error: Color Mode"}));

// A real process: the refusal ends it with code 1 before the exit list
// (the log is never stopped); a second window ends it with 0 through the
// exit list (the log is stopped).
TEST_F(EntryTest, RealExitCodesAndExitList) {
  struct Case {
    int bits;
    bool holdWindow;
    int code;
    bool logStopped;
  };
  for (Case c : {Case{8, false, 1, false}, Case{32, true, 0, true}}) {
    test::TempFolder folder;
    bool existed = false;
    plat::NamedObject* window = c.holdWindow ? plat::CreateNamedObject(kMainWindowClass, &existed) : nullptr;
    int status = test::RunInChild([&] {
      if (chdir(folder.path().c_str()) != 0) return 98;
      plat::SetExitHook(nullptr);
      plat::SetDesktopInfo(plat::DesktopInfo{1024, 768, c.bits});
      WinMain(nullptr, nullptr, "", 1);
      return 97;
    });
    plat::CloseNamedObject(window);
    EXPECT_EQ(status, c.code);
    std::string log = ReadLog(folder.path());
    EXPECT_NE(log.find("reached winmain!"), std::string::npos);
    EXPECT_EQ(log.find("KOReport: stopping...") != std::string::npos, c.logStopped);
  }
}

struct SizeRule {
  int screenWidth, screenHeight;
  const char* gamePlayWindowSize;
  bool resizable;
};

class EntrySizeRuleTest : public EntryTest, public ::testing::WithParamInterface<SizeRule> {};

TEST_P(EntrySizeRuleTest, SmallScreensStartNotResizable) {
  const SizeRule& r = GetParam();
  plat::SetDesktopInfo(plat::DesktopInfo{r.screenWidth, r.screenHeight, 16});
  snprintf(g_Config.gamePlayWindowSize, sizeof g_Config.gamePlayWindowSize, "%s", r.gamePlayWindowSize);
  plat::Event close;
  close.type = plat::EventType::Close;
  plat::InjectEvent(close);
  WinMain(nullptr, nullptr, "", 1);
  EXPECT_EQ(g_Config.allowWindowResize != 0, r.resizable);
}

INSTANTIATE_TEST_SUITE_P(Screens, EntrySizeRuleTest,
                         ::testing::Values(SizeRule{640, 480, "640x480", false}, SizeRule{800, 600, "800x600", false},
                                           SizeRule{800, 600, "640x480", true}, SizeRule{1024, 768, "800x600", true}));

// The audio device and the music player are put off with the work that
// waits for the first frame shown: when the start-up steps open the logo
// movie, the music manager exists (a movie silences it) but neither the
// device nor the player does; a few frames on, both do and the main menu's
// song has started.
TEST_F(EntryTest, AudioOpensAfterTheStartUpStepsWithTheMenuSong) {
  struct Seen {
    plat::AudioDeviceKind device = plat::AudioDeviceKind::Sdl;
    bool manager = false, player = true, putOff = false;
    uint16_t song = 0;
  };
  auto look = [] {
    return Seen{plat::CurrentAudioDevice(), MusicManager::Exists(), DigitalMusicPlayer::Instance() != nullptr,
                PutOffStepsPending(), MusicManager::GetCurrentSong()};
  };
  Seen atSteps, later;
  test::LogoMovieStandIn logo([&](int) { atSteps = look(); });
  int frames = 0;
  test::DriveFrames([&] {
    if (++frames != 3) return;
    later = look();
    plat::Event e;
    e.type = plat::EventType::Close;
    plat::InjectEvent(e);
  });
  ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(frames, 3);
  EXPECT_EQ(atSteps.device, plat::AudioDeviceKind::None);
  EXPECT_TRUE(atSteps.manager);
  EXPECT_FALSE(atSteps.player);
  EXPECT_TRUE(atSteps.putOff);
  EXPECT_EQ(atSteps.song, MusicManager::kNone);
  EXPECT_EQ(later.device, plat::AudioDeviceKind::Null);
  EXPECT_TRUE(later.manager);
  EXPECT_TRUE(later.player);
  EXPECT_FALSE(later.putOff);
  EXPECT_EQ(later.song, 0) << "the main menu's song";
}

TEST_F(EntryTest, WaitCursorShowsDuringStartupOnly) {
  // The window's first drawing surface (the gump manager's) is made while
  // the wait cursor shows: it is there, with the cursor, when the logo
  // movie opens (the start-up gumps make another after the cursor is gone).
  bool waitAtWindow = false;
  test::LogoMovieStandIn logo([&](int) { waitAtWindow = plat::WaitCursorShown() && BackBufferBitmap(); });
  plat::Event close;
  close.type = plat::EventType::Close;
  plat::InjectEvent(close);
  WinMain(nullptr, nullptr, "", 1);
  EXPECT_TRUE(waitAtWindow);
  EXPECT_FALSE(plat::WaitCursorShown());
}

// A required data file that is missing ends the start-up with a box that
// names it; on a wide screen the box stays on it, its button too, though the
// report is one long line.
TEST_F(EntryTest, AMissingDataFileShowsABoxThatStaysOnTheScreen) {
  const std::string file = test::DemoInstallation() + "/multi.mul";
  std::filesystem::rename(file, file + ".away");
  const plat::DesktopInfo screen{1280, 1024, 32};
  plat::SetDesktopInfo(screen);
  try {
    WinMain(nullptr, nullptr, "", 1);
    ADD_FAILURE() << "no exit";
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
  }
  std::filesystem::rename(file + ".away", file);
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  const plat::RecordedBox& box = plat::RecordedBoxes()[0];
  EXPECT_NE(box.text.find("'multi.mul'"), std::string::npos) << box.text;
  const plat::BoxLayout& layout = box.layout;
  EXPECT_GT(layout.lines.size(), 1u);
  EXPECT_LE(layout.width, screen.width - 2 * plat::BoxLayout::kScreenMargin);
  EXPECT_LE(layout.buttonsTop + plat::BoxLayout::kButtonHeight, layout.height);
  EXPECT_LE(layout.height, screen.height - 2 * plat::BoxLayout::kScreenMargin);
  EXPECT_EQ(layout.linesLeftOut, 0);
  for (const std::string& line : layout.lines)
    EXPECT_LE(int(line.size()) * plat::BoxLayout::kCharWidth, layout.width - 2 * plat::BoxLayout::kPadding);
}

}  // namespace
