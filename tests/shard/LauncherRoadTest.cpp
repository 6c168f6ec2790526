// The program a user runs, on the two things it does about the machine
// around it: a directive file the launcher left behind ends the run once the
// launcher's update is applied (and a hostile one is refused, the client
// starting as usual), and the hardware report goes to the login server with
// the first server list of the hour. Pictures of what the user sees stay
// beside the test program (pictures/launcher-*.bmp).
#include <chrono>
#include <map>
#include <thread>

#include "app/EntryTestSupport.h"
#include "app/LauncherPatch.h"
#include "app/Metrics.h"
#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "RoadState.h"
#include "gumps/GumpManager.h"
#include "net/ShardConnections.h"
#include "platform/machine.h"
#include "world/WorldLists.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

class LauncherRoad : public RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    plat::MakeFolder(install.file("patched"));
    for (const auto& [name, text] : kFiles) test::WriteText(install.file(name), text);
    plat::RegistrySetString(kProductKey, kLauncherPathValue, install.file("KoStarter.exe"));
    plat::ClearHeadlessProcesses();
    plat::ClearRecordedProcessActions();
    plat::AddHeadlessProcess({4242, install.file("KoStarter.exe"), true, std::nullopt, true});
  }
  void TearDown() override {
    plat::ChangeFolder(test::WorkFolder());
    plat::RemoveFile(test::WorkFolder() + "/" + kPatchDirectiveFile);
    plat::RegistryDelete(kProductKey, kLauncherPathValue);
    plat::ClearHeadlessProcesses();
    plat::ClearRecordedProcessActions();
    RoadFixture::TearDown();
  }
  // The directive file where the client starts, naming files of the
  // installation's "patched" folder from there.
  std::string Relative(const std::string& name) {
    return std::filesystem::relative(install.file(name), test::WorkFolder()).string();
  }
  std::map<std::string, std::string> Texts() {
    std::map<std::string, std::string> t;
    for (const auto& [name, text] : kFiles) t[name] = test::ReadText(install.file(name));
    return t;
  }

  const std::map<std::string, std::string> kFiles = {{"patched/art.mul", "old"}, {"patched/art.new", "new"}};
  test::TempFolder install;
};

TEST_F(LauncherRoad, AnUpdateEndsTheRunAndRestartsTheLauncherAHostileOneIsRefused) {
  // The launcher's update: applied, the launcher stopped and started again,
  // and the client ends before any manager or window.
  test::WriteText(kPatchDirectiveFile, "moveandreplacefile " + Relative("patched/art.mul") + " " +
                                           Relative("patched/art.new") + "\n");
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  plat::ChangeFolder(test::WorkFolder());
  EXPECT_EQ(test::ReadText(install.file("patched/art.mul")), "new");
  EXPECT_FALSE(IsLauncherPatchPending());
  EXPECT_TRUE(plat::ExitListNames().empty()) << "no manager started";
  EXPECT_EQ(plat::LastFrame().presents, 0u) << "no window shown";
  const std::vector<plat::ProcessAction> actions = plat::RecordedProcessActions();
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(actions.back().kind, plat::ProcessAction::Kind::Replace);
  EXPECT_EQ(actions.back().program, install.file("KoStarter.exe"));

  // A file naming a path outside the installation changes nothing, and the
  // client starts as the user expects: the main menu, typed into, the
  // server list.
  Restart();
  for (const auto& [name, text] : kFiles) test::WriteText(install.file(name), text);
  test::WriteText(kPatchDirectiveFile, "moveandreplacefile " + Relative("patched/art.mul") + " " +
                                           Relative("patched/art.new") + "\nmoveandreplacefile ../../escape " +
                                           Relative("patched/art.new") + "\n");
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "launcher-refused-");
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    const RoadScreen screen = player.Frame();
    const bool seen = screen == RoadScreen::ServerList && player.framesOnScreen() > RoadPlayer::kLookFrames;
    if (seen || player.frames() > 20000) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_GE(player.screen(), RoadScreen::ServerList) << "stopped at the " << RoadScreenName(player.screen());
  EXPECT_EQ(Texts(), kFiles);
  EXPECT_FALSE(IsLauncherPatchPending()) << "deleted, so the next start does not try again";
}

TEST_F(LauncherRoad, TheHardwareReportGoesOutWithTheFirstServerListOfTheHour) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    if (run == 0) plat::RegistryDelete(kMakerKey, kLastHarvestValue);
    StartShard(DemoOptions(shard::RelayPath::NewConnection));
    RoadPlayer player(shard_->loginPort(), run == 0 ? "launcher-report-" : "");
    test::DriveFrames([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      MouseManager::Update();
      const RoadScreen screen = player.Frame();
      const bool seen = screen == RoadScreen::ServerList && player.framesOnScreen() > RoadPlayer::kLookFrames;
      if (seen || player.frames() > 20000) {
        plat::Event e;
        e.type = plat::EventType::Close;
        plat::InjectEvent(e);
      }
    });
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    ASSERT_GE(player.screen(), RoadScreen::ServerList);
    const std::vector<shard::ReceivedPacket> got = shard_->Received();
    ASSERT_GE(got.size(), 1u);
    EXPECT_EQ(got[0].bytes[0], 0x80) << "the account first";
    size_t reports = 0;
    for (const shard::ReceivedPacket& p : got) {
      if (p.bytes[0] != kPacketMetrics) continue;
      ++reports;
      EXPECT_EQ(p.bytes, BuildMetricsPacket(g_Metrics)) << "the record surveyed at start-up";
    }
    // Within the hour the second start sends nothing.
    EXPECT_EQ(reports, run == 0 ? 1u : 0u);
    if (run == 0) {
      ASSERT_GE(got.size(), 2u);
      EXPECT_EQ(got[1].bytes[0], kPacketMetrics) << "sent as the server list arrives";
      EXPECT_EQ(got[1].bytes.size(), kMetricsPacketBytes);
      uint32_t id = 0;
      EXPECT_TRUE(plat::RegistryGetNumber(kMakerKey, kInstanceIdValue, &id));
      EXPECT_EQ(g_Metrics.instanceId, id);
      EXPECT_EQ(g_Metrics.screenWidth, 1024u);
      EXPECT_NE(test::ReadText(test::DemoInstallation() + "/metrics.txt").find("Instance Id: " + std::to_string(id)),
                std::string::npos);
    }
    // The next start keeps the settings store as this one left it.
    const uint32_t last = [] {
      uint32_t v = 0;
      plat::RegistryGetNumber(kMakerKey, kLastHarvestValue, &v);
      return v;
    }();
    Restart();
    plat::RegistrySetNumber(kMakerKey, kLastHarvestValue, last);
  }
}

// The question the report asks when the survey found the first map missing:
// on world entry, once, and its button closes it. The installation here has
// its map, so the survey's finding is put in before the road starts.
TEST_F(LauncherRoad, WorldEntryAsksTheMetricsQuestionWhenTheMapWasMissing) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "launcher-question-");
  player.HideMenubar();
  const auto question = []() -> CGump* {
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (std::string_view(g->className) == "YesNo gump") return g;
    return nullptr;
  };
  bool flagged = false, asked = false, closed = false;
  int inWorld = 0;
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    if (!flagged) {
      // The survey waits for the first frame shown; taken now, it cannot
      // take the findings again over the ones set here.
      RunPendingMetricsSurvey();
      g_Metrics.partialInstall |= kMissingMap | kMissingClient;
      flagged = true;
    }
    const RoadScreen screen = player.Frame();
    if (screen == RoadScreen::World && ++inWorld == RoadPlayer::kLookFrames * 2) {
      if (CGump* box = question()) {
        asked = true;
        KeepShownFrame("launcher-question-4-world");
        for (CGump* c = box->firstChild; c; c = c->next)
          if (c->IsButton()) ClickOn(c);
      }
    }
    if (asked && !question()) closed = true;
    if (closed || player.frames() > 30000) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  EXPECT_TRUE(asked) << "world entry asks";
  EXPECT_TRUE(closed) << "the button closes the question";
  EXPECT_EQ(g_Metrics.partialInstall, kMissingMap) << "the other findings were taken with the flag";
}

}  // namespace
