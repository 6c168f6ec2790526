// Shared set-up of the entry, loop, window and presentation tests: every
// program-wide piece of their state put back as the program loads.
#pragma once

#include "app/EntryLinks.h"
#include "app/KOReport.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "app/SpeechFlood.h"
#include "app/WinMain.h"
#include "support/TestSupport.h"

namespace test {

inline void ResetEntryState() {
  KillMouseTimer();
  DestroyMainWindowObject();
  if (g_Screen.fullScreen) ReleaseDirectDraw();
  plat::Init(plat::Backend::Headless);
  plat::SetVirtualClock(1000000, 1000000000);
  plat::ClearRecordedBoxes();
  plat::RunExitList();
  plat::SetStartProgramHook(nullptr);
  ClearShutdownsRun();
  g_ManagerHooks = ManagerHooks{};
  g_EntrySettings = EntrySettings{};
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
