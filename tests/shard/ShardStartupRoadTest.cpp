// The login road of the program a user runs: the real start-up installs the
// dispatcher, the packet handlers and the application's connection steps;
// the test stands in only for the login windows (the choices a player
// makes) and drives the loop against the loopback shard, from the account
// login to world entry on both relay paths, then opens a second shard
// connection and switches to it.
#include <chrono>
#include <thread>

#include "app/EntryTestSupport.h"
#include "ShardFixture.h"
#include "ClientRoadPackets.h"
#include "net/AccountPackets.h"
#include "net/GameSock.h"
#include "net/LoginPackets.h"
#include "net/LoginRoadTestSupport.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "tools/datakit/WorldKit.h"
#include "world/MapManager.h"
#include "world/WorldLists.h"
#include "world/Mobile.h"

namespace {

using namespace test::road;

// The player's choices: the first shard of the list, the first character.
struct PlayerChoices : test::RecordingRoad {
  int serverLists = 0, characterLists = 0;
  void OpenServerList() override {
    RecordingRoad::OpenServerList();
    ++serverLists;
    const ServerListEntry& entry = g_LoginValues.servers[0];
    snprintf(g_App.shardName, sizeof g_App.shardName, "%s", entry.name.c_str());
    const ClientPacket choice = BuildSelectServerPacket(uint16_t(entry.id));
    gGameSock->QueuePacket(choice.data(), choice.size());
  }
  void ShowCharacterGump() override {
    RecordingRoad::ShowCharacterGump();
    ++characterLists;
    CApp::EnterWorld(g_LoginValues.characters.names[0], 0);
  }
};

// The land the client built around the player against the kit's map: of
// the 37 x 37 tiles around the centre that lie inside the kit's small map
// (the others read as unreadable land), how many match the kit's land id
// and height, and how many there are.
void ProbeLand(int32_t cx, int32_t cy, size_t* matching, size_t* inside) {
  *matching = *inside = 0;
  for (int32_t y = cy - MapManager::kLandRadius; y <= cy + MapManager::kLandRadius; ++y)
    for (int32_t x = cx - MapManager::kLandRadius; x <= cx + MapManager::kLandRadius; ++x) {
      if (x < 0 || y < 0 || !MapManager::GetLandTile(x, y)) continue;
      if (MapManager::GetLandId(x, y) == MapManager::kUnreadableLand) continue;
      ++*inside;
      const datakit::MapCell kit = datakit::KitLandAt(x, y);
      *matching += MapManager::GetLandId(x, y) == kit.land && MapManager::GetLandZ(x, y) == kit.z;
    }
}

class StartupRoad : public test::ShardFixture {
 protected:
  void SetUp() override {
    test::ResetEntryState();
    ResetLoginValues();
    gInWorld = 0;
    plat::SetLocalIPv4(kClientAddress);
    LoginRoadServicesSlot::Set(&road_);
  }
  void TearDown() override {
    LoginRoadServicesSlot::Set(nullptr);
    ShardFixture::TearDown();
    test::ResetEntryState();
    ClearShardConnections();
    ResetLoginValues();
    gInWorld = 0;
    gWorldEntered = 0;
    gConnectSeed = 0;
    plat::SetLocalIPv4(std::nullopt);
  }

  // Runs the program; `step` is called every frame with the frame's number
  // and returns false to close the window. Frames are a millisecond apart in
  // real time, so the shard's thread keeps up.
  int Run(std::function<bool(int)> step) {
    int frame = 0;
    g_ManagerHooks.mouseUpdate = [&frame, step] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!step(++frame)) {
        plat::Event e;
        e.type = plat::EventType::Close;
        plat::InjectEvent(e);
      }
    };
    return WinMain(nullptr, nullptr, "", 1);
  }

  void PointAtShard(uint16_t port) {
    g_LoginServers = LoginServerList();
    g_LoginServers.entries[0] = {shard::kLoopbackAddress, port, ""};
    g_LoginServers.count = 1;
    g_LoginServers.selected = 0;
    snprintf(g_Config.acctID, sizeof g_Config.acctID, "%s", "tester");
    snprintf(g_Config.acctPassword, sizeof g_Config.acctPassword, "%s", "secret");
  }

  PlayerChoices road_;
};

TEST_F(StartupRoad, FromAccountLoginToTheWorldOnBothRelayPathsThenASecondShard) {
  for (shard::RelayPath path : {shard::RelayPath::NewConnection, shard::RelayPath::KeepSocket}) {
    const bool kept = path == shard::RelayPath::KeepSocket;
    SCOPED_TRACE(kept ? "socket kept" : "new connection");
    StartShard(test::road::DemoOptions(path));
    const shard::DemoWorld world = shard::BuildDemoWorld();

    std::unique_ptr<shard::Shard> second;
    std::vector<std::string> spoken;
    uint32_t playerSerial = 0;
    int32_t secondId = 0;
    bool switched = false, connected = false;
    size_t matching = 0, inside = 0;
    int enteredAt = 0;
    const int code = Run([&](int frame) {
      if (frame == 1) {
        // The start-up installed the real login windows; the player's
        // choices stand in for them from here on.
        LoginRoadServicesSlot::Set(&road_);
        PointAtShard(shard_->loginPort());
        connected = CApp::ConnectToLoginServer() == 1;
        CApp::VerifyAccount(g_Config.acctID, g_Config.acctPassword, 0x2A);
        return connected;
      }
      if (frame > 15000) return false;
      if (!gInWorld) return true;
      if (!enteredAt) {
        enteredAt = frame;
        playerSerial = g_App.playerSerial;
      }
      if (frame == enteredAt + 40) {
        ProbeLand(MapManager::view.centreX, MapManager::view.centreY, &matching, &inside);
        if (kept) return false;
        // A second shard: a login server of its own, the same account.
        shard::ShardOptions more;
        shard::DemoOptions other;
        other.relayKey = 0x5EC0DD02;
        more.script = shard::DemoScript(other);
        second = std::make_unique<shard::Shard>(std::move(more));
        std::string error;
        if (!second->Start(&error)) return false;
        g_ChosenServer = {shard::kLoopbackAddress, second->loginPort()};
        g_ManagerHooks.speakText = [&spoken](const char* text, uint32_t, uint32_t) { spoken.push_back(text); };
        CApp::ConnectToShard("Loopback Shard", -1);
        return true;
      }
      if (frame < enteredAt + 40) return true;
      if (!second) return false;
      ShardConnection* record = FindShardConnectionByName("Loopback Shard");
      if (!record || !record->loggedIn) return true;
      secondId = record->id;
      CApp::SwitchShard(secondId);
      switched = gGameSock == record->socket;
      return false;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(connected);
    EXPECT_EQ(road_.serverLists, 1);
    EXPECT_EQ(road_.characterLists, 1);
    EXPECT_TRUE(road_.Has("status Verifying Account... "));
    EXPECT_TRUE(road_.Has("status Entering Elandor..."));
    EXPECT_TRUE(road_.Has("close pre-game"));
    EXPECT_TRUE(road_.Has("world view"));
    EXPECT_EQ(playerSerial, world.player.serial);
    // The list's address reached the pinger in host order (the second
    // shard's list, on the new-connection path, adds its own).
    ASSERT_FALSE(road_.pingerAddresses.empty());
    EXPECT_EQ(road_.pingerAddresses[0], shard::kLoopbackAddress);

    // The world of the kit around the player: the view is centred on the
    // player's position and every land tile around it is the kit's.
    EXPECT_EQ(MapManager::view.centreX, world.player.x);
    EXPECT_EQ(MapManager::view.centreY, world.player.y);
    EXPECT_GT(inside, 500u);
    EXPECT_EQ(matching, inside);

    // What the client sent, in order, on its way in.
    ASSERT_TRUE(shard_->WaitForScript(test::kShardPatienceMs));
    std::vector<uint8_t> ids;
    for (const shard::ReceivedPacket& p : shard_->Received()) ids.push_back(p.bytes[0]);
    const std::vector<uint8_t> road = {0x80, 0xA0, 0x91, 0x5D, 0x34, 0xBD, 0xBF, 0xBF, 0xBF};
    ASSERT_GE(ids.size(), road.size());
    EXPECT_EQ(std::vector<uint8_t>(ids.begin(), ids.begin() + long(road.size())), road);
    EXPECT_EQ(shard_->Received()[2].bytes, GameLogin(kRelayKey));

    if (!kept) {
      ASSERT_TRUE(second);
      EXPECT_TRUE(switched) << "the second connection became the game connection";
      EXPECT_EQ(spoken, std::vector<std::string>{"=tp (" + std::to_string(world.player.x) + " " +
                                                std::to_string(world.player.y) + " " +
                                                std::to_string(world.player.z) + ")"});
      second->Stop();
      for (const shard::ShardReport& r : second->Reports()) ADD_FAILURE() << "second shard: " << r.text;
      g_ManagerHooks.speakText = nullptr;
    }

    // The next path on a fresh shard and program.
    ShardFixture::TearDown();
    shard_.reset();
    taken_ = 0;
    TearDown();
    road_ = PlayerChoices();
    SetUp();
  }
}

}  // namespace
