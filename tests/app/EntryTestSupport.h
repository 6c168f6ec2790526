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
#include "app/ProductKey.h"
#include "app/SpeechFlood.h"
#include "app/WinMain.h"
#include "net/Network.h"
#include "options/OptionTables.h"
#include "support/TestSupport.h"
#include "tools/datakit/DemoInstallation.h"

namespace test {

// The files of the installation a run saves into as the player leaves the
// world (the options, the macros, the skill groups): each run starts from
// them as the kit wrote them.
constexpr const char* kSavedInstallationFiles[] = {"ko.cfg", "macros.txt", "skillgrp.mul"};

struct KitFile {
  std::string path;
  std::vector<uint8_t> bytes;
  bool present = false;
};

inline std::vector<KitFile>& KitFiles() {
  static std::vector<KitFile> files;
  return files;
}

// A small demo installation, written once per test program.
inline const std::string& DemoInstallation() {
  static const std::string folder = [] {
    std::string path = WorkFolder() + "/demo";
    datakit::KitOptions options;
    options.smallWorld = true;
    std::string error;
    if (!datakit::WriteDemoInstallation(options, path, &error)) ADD_FAILURE() << error;
    for (const char* name : kSavedInstallationFiles) {
      KitFile f;
      f.path = path + "/" + name;
      f.present = plat::ReadWholeFile(f.path, &f.bytes);
      KitFiles().push_back(std::move(f));
    }
    return path;
  }();
  return folder;
}

// The configuration file now, without its saved option lines, followed by
// the kit's own.
inline std::vector<uint8_t> KitOptionsWithSavedDirectives(const KitFile& kit) {
  std::vector<uint8_t> now;
  if (!plat::ReadWholeFile(kit.path, &now)) return kit.bytes;
  auto lines = [](const std::vector<uint8_t>& bytes) {
    std::vector<std::string> out;
    std::string line;
    for (uint8_t b : bytes) {
      if (b == '\r' || b == '\n') {
        if (!line.empty()) out.push_back(line);
        line.clear();
      } else {
        line += char(b);
      }
    }
    if (!line.empty()) out.push_back(line);
    return out;
  };
  auto saved = [](const std::string& line) { return IsSavedConfigOptionLine(line) || line.starts_with(";---"); };
  std::string text;
  for (const std::string& line : lines(now))
    if (!saved(line)) text += line + "\r\n";
  for (const std::string& line : lines(kit.bytes))
    if (saved(line)) text += line + "\r\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Set while a test starts its program again within itself: what the first
// run saved stays for the next, but for its desktop.
inline bool& KeepDemoInstallation() {
  static bool keep = false;
  return keep;
}

// The installation as the kit wrote it: its saved files put back, and no
// character's folder (desktop, settings, macros) left by an earlier run.
// Kept, it loses only the desktops saved in it.
inline void RestoreDemoInstallation() {
  std::error_code ignored;
  if (KeepDemoInstallation()) {
    std::vector<std::filesystem::path> desktops;
    for (std::filesystem::recursive_directory_iterator it(DemoInstallation() + "/Desktop", ignored), end;
         !ignored && it != end; it.increment(ignored))
      if (it->path().filename() == "desktop.kos") desktops.push_back(it->path());
    for (const std::filesystem::path& p : desktops) std::filesystem::remove(p, ignored);
    return;
  }
  std::filesystem::remove_all(DemoInstallation() + "/Desktop", ignored);
  for (const KitFile& f : KitFiles()) {
    std::vector<uint8_t> bytes = f.bytes;
    // Of the configuration only the options saved with a desktop go back:
    // the directives a login saves (the account remembered, the last
    // shard) are the road the next tests take, as a player's would be.
    if (f.path.ends_with("/ko.cfg") && f.present) bytes = KitOptionsWithSavedDirectives(f);
    if (f.present)
      plat::WriteWholeFile(f.path, bytes.data(), bytes.size());
    else
      std::filesystem::remove(f.path, ignored);
  }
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
  ResetEntryServices();
  RegisterDemoInstallation();
  // No run sends the hardware report unless its test asks for it: the
  // report is taken as sent just now.
  RemoveMetricsServices();
  g_Metrics = MetricsRecord{};
  plat::RegistryDelete(kMakerKey, kHarvestStageValue);
  plat::RegistrySetNumber(kMakerKey, kLastHarvestValue, uint32_t(plat::CalendarSeconds()));
  // The windows and the settings a run left in the world are not brought
  // back in the next: each run starts from the installation as written.
  RestoreDemoInstallation();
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
