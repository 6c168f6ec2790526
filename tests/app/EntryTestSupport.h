// Shared set-up of the entry, loop, window and presentation tests: every
// program-wide piece of their state put back as the program loads, and the
// settings store pointing at a demo installation, so that the whole start-up
// runs.
#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "app/Metrics.h"
#include "app/Presentation.h"
#include "app/SpeechFlood.h"
#include "app/WinMain.h"
#include "net/Network.h"
#include "support/TestSupport.h"
#include "tools/datakit/DemoInstallation.h"

namespace test {

constexpr const char* kProductKey = "SOFTWARE\\Corvid\\Kestra Online\\1.0";

// A small demo installation, written once per test program; the files the
// client writes into it (ko.cfg lines) are the same for every run.
inline const std::string& DemoInstallation() {
  static const std::string folder = [] {
    std::string path = WorkFolder() + "/demo";
    datakit::KitOptions options;
    options.smallWorld = true;
    std::string error;
    if (!datakit::WriteDemoInstallation(options, path, &error)) ADD_FAILURE() << error;
    return path;
  }();
  return folder;
}

// Points the installation path at the demo installation (the value names
// the program; the client keeps its folder).
inline void RegisterDemoInstallation() {
  plat::RegistrySetString(kProductKey, "ExePath", DemoInstallation() + "/client.exe");
}

inline void ResetEntryState() {
  KillMouseTimer();
  DestroyMainWindowObject();
  if (g_Screen.fullScreen) ReleaseDirectDraw();
  // The program's exit list first, while the backend it ran on (its audio
  // device above all) is still there: the music's refill thread reads that
  // device's buffers until the list stops it.
  plat::RunExitList();
  plat::Init(plat::Backend::Headless);
  plat::SetVirtualClock(1000000, 1000000000);
  plat::ClearRecordedBoxes();
  plat::SetStartProgramHook(nullptr);
  ClearShutdownsRun();
  StopNetwork();
  g_ManagerHooks = ManagerHooks{};
  RegisterDemoInstallation();
  // No run sends the hardware report unless its test asks for it: the
  // report is taken as sent just now.
  RemoveMetricsServices();
  g_Metrics = MetricsRecord{};
  plat::RegistryDelete(kMakerKey, kHarvestStageValue);
  plat::RegistrySetNumber(kMakerKey, kLastHarvestValue, uint32_t(plat::CalendarSeconds()));
  // The windows a run left open in the world are not brought back in the
  // next: each run starts without a saved desktop.
  std::error_code ignored;
  std::vector<std::filesystem::path> desktops;
  for (std::filesystem::recursive_directory_iterator it(DemoInstallation() + "/Desktop", ignored), end;
       !ignored && it != end; it.increment(ignored))
    if (it->path().filename() == "desktop.kos") desktops.push_back(it->path());
  for (const std::filesystem::path& p : desktops) std::filesystem::remove(p, ignored);
  CApp::ResetForTests();
  g_Screen = ScreenState{};
  SetGameWindowSize(640, 480);
  DeleteBackBufferBitmap();
  g_MainWindow = MainWindowState{};
  g_FrameSchedule = FrameSchedule{};
  g_GameClock = GameClock{};
  g_LastKeepAliveSeconds = 0;
  g_FrameInterval = 50;
  g_ProgramExiting = false;
  ClearSpeechQueue();
  ResetSpeechFlood();
  KOReport::resetForTests();
}

class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEntryState(); }
  void TearDown() override { ResetEntryState(); }
};

}  // namespace test
