// The login confirmation and world entry: what they ask, in order, of the
// subsystems around them, the reports the confirmation sends, and the
// window world entry leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/EntryTestSupport.h"
#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/Metrics.h"
#include "app/Presentation.h"
#include "audio/AudioServices.h"
#include "data/UniFont.h"
#include "net/GameSock.h"
#include "net/LoginRoadTestSupport.h"
#include "net/NetTestSupport.h"
#include "net/PacketManager.h"
#include "options/OptionServices.h"
#include "render/RenderServices.h"
#include "windows/WorldEntryServices.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every call noted, of the windows, the audio, the macros and the renderer
// alike; the confirmation's calls with the bytes queued on the game
// connection by then, which places them among its reports.
struct RecordingEntry : WorldEntryServices, AudioServices, OptionServices, RenderServices {
  // One list serves the four interfaces, so calls that reach different services can be compared in
  // a single order.
  std::vector<std::string> calls;
  bool desktopSized = false;

  // The number of bytes waiting on the game socket, or 0 when there is none. A call noted "at 10"
  // thus came after exactly 10 bytes of reports had been queued.
  static std::string Sent() { return std::to_string(gGameSock ? gGameSock->sendLength() : 0); }
  void SetSkillGumpRequested(bool on) override { calls.push_back("skills " + std::to_string(on) + " at " + Sent()); }
  void ClearObjectPropertyCache() override { calls.push_back("property cache at " + Sent()); }
  void LoadMacros() override { calls.push_back("macros"); }
  void SetSoundVolume(int32_t volume) override { calls.push_back("volume " + std::to_string(volume)); }
  void SetCircleTransCentre(int x, int y) override {
    calls.push_back("circle " + std::to_string(x) + " " + std::to_string(y));
  }
  void LayoutGameAreaEdges() override { calls.push_back("edges"); }
  // Only notes the call and gives the prepared answer; it leaves the real window size alone, so
  // the test can tell whether EnterWorld changed it.
  bool DesktopSetWindowSize() override {
    calls.push_back("desktop sized");
    return desktopSized;
  }
};

// Answers with the prepared flag and does not clear it, so each case has to set it afresh.
struct PendingMetrics : MetricsServices {
  bool pending = false;
  bool TakeMetricsFlag() override { return pending; }
};

// Notes its steps in the road's own list. The answer defaultDesktop decides whether EnterWorld
// goes on to place the default windows.
struct EntryRoad : test::RecordingRoad {
  bool defaultDesktop = false;
  bool CloseWorldGumpsAndLoadDesktop() override {
    Note("desktop");
    return defaultDesktop;
  }
  void PlaceDefaultDesktopWindows() override { Note("place beside"); }
  void OpenMetricsQuestion() override { Note("metrics question"); }
};

class WorldEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Init(plat::Backend::Headless);
    // The Unicode font and the character's ko.cfg come from an installation.
    test::RegisterDemoInstallation();
    test::ResetNetworkState();
    g_Screen = ScreenState{};
    SetGameWindowSize(640, 480);
    // The four slots point at the same object, and the slots hold addresses of fixture members.
    // TearDown therefore has to empty them before the fixture is destroyed.
    WorldEntryServicesSlot::Set(&entry_);
    AudioServicesSlot::Set(&entry_);
    OptionServicesSlot::Set(&entry_);
    RenderServicesSlot::Set(&entry_);
    MetricsServicesSlot::Set(&metrics_);
    LoginRoadServicesSlot::Set(&road_);
    saved_ = g_Config;
  }
  void TearDown() override {
    // EnterWorld writes to the global configuration and to gInWorld, so both are put back here;
    // otherwise later tests would start from this one's state.
    g_Config = saved_;
    LoginRoadServicesSlot::Set(nullptr);
    MetricsServicesSlot::Set(nullptr);
    RenderServicesSlot::Set(nullptr);
    OptionServicesSlot::Set(nullptr);
    AudioServicesSlot::Set(nullptr);
    WorldEntryServicesSlot::Set(nullptr);
    test::ResetNetworkState();
    gInWorld = 0;
  }

  RecordingEntry entry_;
  PendingMetrics metrics_;
  EntryRoad road_;
  ConfigState saved_;
};

// The skills window request is cleared between the status request (10
// bytes) and the version; the property cache after the last report.
TEST_F(WorldEntry, TheConfirmationAsksBetweenItsReports) {
  EnsureGameSock();
  gGameSock->gameMode = 1;   // the queue holds the packets as built
  // A login confirmation of 37 bytes. Bytes 1 to 4 hold the big-endian serial 7, the same number
  // that the expected status request below is built with.
  const Bytes confirm = {0x1B, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0x90, 0, 18, 0, 20, 0, 0, 2, 0,
                         0,    0, 0, 0, 0, 0, 0, 0, 0x18, 0, 0x10, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(confirm.size(), 37u);
  HandleLoginConfirm(PacketView(confirm.data(), confirm.size()));
  // The expected length is summed from the builders, so a packet that changes its size does not
  // break the test. Only the lengths are compared here, not the contents. The screen size is the
  // 640 by 480 set in SetUp.
  const size_t total = BuildStatusRequestPacket(5, 7).size() + BuildVersionPacket().size() +
                       BuildScreenSizePacket(640, 480).size() + BuildLanguagePacket("enu").size() +
                       BuildMapFileMaskPacket(0).size();
  ASSERT_EQ(gGameSock->sendLength(), total);
  // The first call falls after the status request alone, the second when the queue has reached its
  // full length.
  EXPECT_EQ(entry_.calls, (std::vector<std::string>{"skills 0 at 10", "property cache at " + std::to_string(total)}));
}

// Each case changes one answer or setting and lists what that adds or leaves out. Sound off drops
// the volume call, a pending metrics flag puts its question before "item props", and a first-time
// desktop puts "place beside" there. The other steps keep their order. The circle's centre, 320
// 235, is half of 640 and five less than half of 480.
TEST_F(WorldEntry, StepsInOrderInAWindow) {
  struct Case {
    const char* what;
    bool sound, desktopSized, defaultDesktop, metrics;
    std::vector<std::string> calls;
    std::vector<std::string> road;
  };
  const Case cases[] = {
      {"sound on, the desktop sized nothing", true, false, false, false,
       {"volume 200", "macros", "circle 320 235", "edges", "desktop sized"},
       {"world view", "desktop", "item props"}},
      {"sound off, the metrics question pending", false, false, false, true,
       {"macros", "circle 320 235", "edges", "desktop sized"},
       {"world view", "desktop", "metrics question", "item props"}},
      {"the desktop sized the window", true, true, false, false,
       {"volume 200", "macros", "circle 320 235", "edges", "desktop sized"},
       {"world view", "desktop", "item props"}},
      {"the first-time desktop", true, false, true, false,
       {"volume 200", "macros", "circle 320 235", "edges", "desktop sized"},
       {"world view", "desktop", "place beside", "item props"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigning a new value empties the notes but keeps the object's address, so the service slots
    // set in SetUp stay valid.
    entry_ = RecordingEntry();
    entry_.desktopSized = c.desktopSized;
    road_ = EntryRoad();
    road_.defaultDesktop = c.defaultDesktop;
    metrics_.pending = c.metrics;
    g_Config.sound = c.sound;
    g_Config.soundVol = 200;
    g_Config.fullScreen = 0;
    g_Config.allowWindowResize = 0;
    // The world flag, the resize setting and the font start at 0, so the 1s checked afterwards
    // must come from EnterWorld.
    gInWorld = 0;
    // 700 by 500 differs from the 640 by 480 set in SetUp, so an untouched window can be told from
    // a resized one.
    plat::SetWindowSize(700, 500);
    UnicodeSetFont(0);

    EnterWorld();
    EXPECT_EQ(entry_.calls, c.calls);
    EXPECT_EQ(road_.calls, c.road);
    EXPECT_EQ(gInWorld, 1);
    EXPECT_EQ(g_Config.allowWindowResize, 1);
    EXPECT_EQ(UnicodeGetFont(), 1);
    int width = 0, height = 0;
    plat::GetWindowSize(&width, &height);
    // There are three outcomes for the window: a first-time desktop fills the screen less a strip,
    // a desktop that sized the window leaves it at 700 by 500, and otherwise it takes the size of
    // the game area.
    if (c.defaultDesktop) {
      // The desktop less 30 pixels of height.
      const plat::DesktopInfo desktop = plat::Desktop();
      EXPECT_EQ(width, desktop.width);
      EXPECT_EQ(height, desktop.height - 30);
    } else if (c.desktopSized) {
      EXPECT_EQ(width, 700);
      EXPECT_EQ(height, 500);
    } else {
      EXPECT_EQ(width, g_Screen.gameAreaWidth);
      EXPECT_EQ(height, g_Screen.gameAreaHeight);
    }
  }
}

}  // namespace
