// A second login in one run of the program: the player logs in and goes
// back from the character list, which logs in again and shows the server
// list anew; the player goes on into the world. The second login sends the
// login key the first server list gave, not the one the run started with. The second login is seeded
// with the first relay's key, so the
// shard must decide its relay path by the client's address, not the seed;
// on a client whose own address is the loopback one, the relay to it keeps
// the socket on both sides.
#include <chrono>
#include <thread>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "app/EntryTestSupport.h"
#include "gumps/MouseManager.h"
#include "net/GameSock.h"
#include "net/Sockets.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

class SecondLogin : public RoadFixture {};

// The key the installation's settings give the start, and the one the
// shard's server list gives.
constexpr uint8_t kStartKey = 7, kListKey = 90;

TEST_F(SecondLogin, BackFromTheCharacterListAndLoggedInAgainReachesTheWorld) {
  struct Run {
    shard::RelayPath path;
    uint32_t clientAddress;
    bool kept;
    const char* name;
  } runs[] = {{shard::RelayPath::NewConnection, kClientAddress, false, "relogin-new-"},
              {shard::RelayPath::KeepSocket, kClientAddress, true, "relogin-kept-"},
              {shard::RelayPath::NewConnection, shard::kLoopbackAddress, true, "relogin-loopback-"}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    plat::SetLocalIPv4(run.clientAddress);
    ASSERT_TRUE(SetStartLoginKey(kStartKey));
    StartShard(DemoOptionsWithLoginKey(run.path, kListKey));
    RoadPlayer player(shard_->loginPort(), run.name);
    player.GoBackFromCharacterList(1);
    test::DriveFrames([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      MouseManager::Update();
      const RoadScreen screen = player.Frame();
      if ((screen == RoadScreen::World && player.framesOnScreen() > RoadPlayer::kLookFrames) ||
          player.frames() > 30000) {
        plat::Event e;
        e.type = plat::EventType::Close;
        plat::InjectEvent(e);
      }
    });
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    test::DriveFrames(nullptr);
    EXPECT_EQ(player.rounds(), 1);
    ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());

    // Both logins sent the account and the game login, the second on the
    // connection its relay path gives.
    std::vector<shard::ReceivedPacket> logins, gameLogins;
    for (const shard::ReceivedPacket& p : shard_->Received()) {
      if (p.bytes[0] == 0x80) logins.push_back(p);
      if (p.bytes[0] == 0x91) gameLogins.push_back(p);
    }
    ASSERT_EQ(logins.size(), 2u);
    ASSERT_EQ(gameLogins.size(), 2u);
    // The login key is the account login's last byte.
    EXPECT_EQ(logins[0].bytes.back(), kStartKey);
    EXPECT_EQ(logins[1].bytes.back(), kListKey);
    EXPECT_EQ(gameLogins[1].bytes, GameLogin(kRelayKey));
    EXPECT_EQ(gameLogins[1].connection, logins[1].connection + (run.kept ? 0 : 1));
    EXPECT_EQ(gameLogins[1].role, run.kept ? shard::ConnectionRole::Login : shard::ConnectionRole::Game);
    EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
    EXPECT_TRUE(plat::RecordedBoxes().empty());
    Restart();
  }
}

}  // namespace
