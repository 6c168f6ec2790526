// Leaving the world on the program a user runs, against the loopback shard
// on both relay paths. With the shard keeping the configuration files, a
// close in the world uploads the changed files, asks the shard to log out
// (0xD1) and waits with the save box up; the shard's answer ends the
// program. Logging out to the main menu leaves no connection and no world,
// and the player logs in again in the same run. A picture of every screen
// stays beside the test program (pictures/logout-*.bmp).
#include <chrono>
#include <thread>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/App.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "app/ServerConfigFiles.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "login/Logout.h"
#include "login/MainMenuGump.h"
#include "net/GameSock.h"
#include "net/ShardConnections.h"
#include "net/Sockets.h"
#include "platform/platform.h"
#include "support/TestSupport.h"
#include "support/FrameDriver.h"
#include "tools/shard/ShardEnvironment.h"

namespace {

using namespace test::road;

constexpr int kGiveUpFrames = 30000;
constexpr uint32_t kAnswerDelayMs = 300;
// The save box is pictured once it has been drawn.
constexpr int kBoxPictureFrames = 3;
// A second login the shard leaves unanswered this long is given up: some
// seconds, since it answers in a few dozen frames but a loaded machine may
// hold its thread up for a while.
constexpr int kUnansweredFrames = 5000;

class LogoutRoad : public RoadFixture {
 protected:
  void TearDown() override {
    ServerConfigFiles::Reset();
    RoadFixture::TearDown();
  }
  static void InjectClose() {
    plat::Event e;
    e.type = plat::EventType::Close;
    plat::InjectEvent(e);
  }
  static bool SaveBoxShown() {
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->className && std::string(g->className) == "IGRSave gump") return true;
    return false;
  }
  // The ids the client sent after the world was entered, without pings.
  std::vector<uint8_t> IdsAfterPlay() const {
    std::vector<uint8_t> ids;
    bool played = false;
    for (const shard::ReceivedPacket& p : shard_->Received()) {
      if (p.bytes[0] == 0x5D) played = true;
      else if (played && p.bytes[0] != 0x73) ids.push_back(p.bytes[0]);
    }
    return ids;
  }
};

TEST_F(LogoutRoad, AQuitWithServerKeptFilesUploadsAsksAndEndsOnTheAnswer) {
  const shard::RelayPath paths[] = {shard::RelayPath::NewConnection, shard::RelayPath::KeepSocket};
  for (shard::RelayPath path : paths) {
    const std::string name = path == shard::RelayPath::KeepSocket ? "logout-kept-" : "logout-new-";
    SCOPED_TRACE(name);
    // The answer waits a while, so that the save box is seen waiting.
    shard::ShardOptions options = StoredConfigOptions(path);
    options.script.responders.erase(0xD1);
    options.script.steps.push_back(shard::Expect(0xD1, {shard::FieldEquals("logout", 1, 1, 1)}));
    options.script.steps.push_back(shard::Wait(kAnswerDelayMs));
    options.script.steps.push_back(shard::Send(shard::BuildLogoutReply()));
    StartShard(std::move(options));
    RoadPlayer player(shard_->loginPort(), name);
    bool closed = false, boxSeen = false;
    int boxFrames = 0;
    std::string macros;
    size_t logoutsBeforeAnswer = 0;
    test::DriveFrames([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      MouseManager::Update();
      const RoadScreen screen = player.Frame();
      if (screen == RoadScreen::World && player.framesOnScreen() > RoadPlayer::kLookFrames && !closed) {
        // A macro file changed in the world: the last upload takes it.
        macros = CApp::get_HDpath("Desktop/common/macros.txt");
        plat::MakeFolders(CApp::get_HDpath("Desktop/common"));
        test::WriteText(macros, "Say hello\n");
        closed = true;
        InjectClose();
      }
      if (closed && SaveBoxShown() && ++boxFrames == kBoxPictureFrames) {
        boxSeen = true;
        logoutsBeforeAnswer = shard_->CountReceived(0xD1);
        KeepShownFrame(name + "5-saving");
      }
      if (player.frames() > kGiveUpFrames) InjectClose();
    });
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
    EXPECT_TRUE(boxSeen) << "the save box waits for the server";
    EXPECT_LE(logoutsBeforeAnswer, 1u);

    // The changed file went up before the logout request, which went once.
    const std::vector<uint8_t> ids = IdsAfterPlay();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), 0xD1);
    EXPECT_EQ(shard_->CountReceived(0xD1), 1u);
    bool uploaded = false;
    for (const shard::ReceivedPacket& p : shard_->Received())
      if (p.bytes[0] == 0xD0 && p.bytes[3] == 11) uploaded = true;
    EXPECT_TRUE(uploaded) << "the macro file of slot 11";
    for (const shard::ReceivedPacket& p : shard_->Received())
      if (p.bytes[0] == 0xD1) {
        EXPECT_EQ(p.bytes, (Packet{0xD1, 0x01}));
      }
    EXPECT_FALSE(ServerConfigFiles::IsEnabled()) << "the completed logout turns the service off";
    EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
    EXPECT_TRUE(plat::RecordedBoxes().empty());
    // The demo installation is shared by every test.
    plat::RemoveFile(macros);
    Restart();
    ServerConfigFiles::Reset();
  }
}

// A close in the world without server-kept files quits at once: no logout
// request, the program's end through its loop.
TEST_F(LogoutRoad, AQuitWithoutServerKeptFilesSendsNoLogout) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "");
  bool closed = false;
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    if (player.Frame() == RoadScreen::World && player.framesOnScreen() > RoadPlayer::kLookFrames && !closed) {
      closed = true;
      InjectClose();
    }
    if (player.frames() > kGiveUpFrames) InjectClose();
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World);
  EXPECT_EQ(shard_->CountReceived(0xD1), 0u);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

// The logout of the menu bar (not in this client yet: the test runs its
// command where a click on the entry would) takes the player back to a
// fresh main menu with no connection left; the player then types the
// account again and comes back into the world, on both relay paths. The
// second login sends the login key of the first server list.
TEST_F(LogoutRoad, LogoutToTheMainMenuAndLogInAgainInTheSameRun) {
  const shard::RelayPath paths[] = {shard::RelayPath::NewConnection, shard::RelayPath::KeepSocket};
  for (shard::RelayPath path : paths) {
    const std::string name = path == shard::RelayPath::KeepSocket ? "logout-relogin-kept-" : "logout-relogin-new-";
    SCOPED_TRACE(name);
    constexpr uint8_t kStartKey = 7, kListKey = 90;
    ASSERT_TRUE(SetStartLoginKey(kStartKey));
    StartShard(DemoOptionsWithLoginKey(path, kListKey));
    RoadPlayer first(shard_->loginPort(), name);
    RoadPlayer second(shard_->loginPort(), name + "again-");
    bool loggedOut = false, backAtMenu = false, closed = false;
    size_t connectionsAfterLogout = 99;
    uint32_t seedAfterLogout = 0;
    std::string captionAfterLogout = "?";
    test::DriveFrames([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      MouseManager::Update();
      if (!loggedOut) {
        if (first.Frame() == RoadScreen::World && first.framesOnScreen() > RoadPlayer::kLookFrames) {
          loggedOut = true;
          LogoutToMainMenu();
          connectionsAfterLogout = ShardConnections().size();
          seedAfterLogout = gConnectSeed;
          captionAfterLogout = plat::WindowTitle();
        }
      } else {
        backAtMenu = backAtMenu || (GetMainMenu() != nullptr && !gInWorld);
        if (second.Frame() == RoadScreen::World && second.framesOnScreen() > RoadPlayer::kLookFrames && !closed) {
          closed = true;
          InjectClose();
        }
        // A second login the shard never answers ends the run instead of waiting out the give-up.
        if (second.screen() == RoadScreen::MainMenu && second.framesOnScreen() > kUnansweredFrames) InjectClose();
      }
      if (first.frames() + second.frames() > kGiveUpFrames) InjectClose();
    });
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    ASSERT_TRUE(loggedOut) << "the first login stopped at the " << RoadScreenName(first.screen());
    EXPECT_TRUE(backAtMenu);
    EXPECT_EQ(connectionsAfterLogout, 0u);
    // Nothing resets the seed: the next login sends the last hand-over key.
    EXPECT_EQ(seedAfterLogout, kRelayKey);
    EXPECT_EQ(shard_->CountReceived(0x01), 1u) << "the shard was told goodbye";
    EXPECT_EQ(second.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(second.screen());
    // The shard served the second login on the run's relay path.
    std::vector<shard::ReceivedPacket> logins, gameLogins;
    for (const shard::ReceivedPacket& p : shard_->Received()) {
      if (p.bytes[0] == 0x80) logins.push_back(p);
      if (p.bytes[0] == 0x91) gameLogins.push_back(p);
    }
    ASSERT_EQ(logins.size(), 2u);
    // The login key is the account login's last byte.
    EXPECT_EQ(logins[0].bytes.back(), kStartKey);
    EXPECT_EQ(logins[1].bytes.back(), kListKey);
    ASSERT_EQ(gameLogins.size(), 2u);
    EXPECT_EQ(gameLogins[1].role, path == shard::RelayPath::KeepSocket ? shard::ConnectionRole::Login
                                                                        : shard::ConnectionRole::Game);
    EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
    Restart();
  }
}

}  // namespace
