// The fixture of the tests that run the program a user runs against the
// loopback shard: the player's choices at the login windows (the first shard
// of the list, the first character), the program-wide state put back around
// each run, and WinMain driven frame by frame.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "app/EntryTestSupport.h"
#include "ClientRoadPackets.h"
#include "RoadState.h"
#include "ShardFixture.h"
#include "gumps/GumpManager.h"
#include "net/AccountPackets.h"
#include "net/GameSock.h"
#include "net/LoginPackets.h"
#include "net/LoginRoadTestSupport.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "support/FrameDriver.h"

namespace test::road {

// The player's choices: the first shard of the list, the first character.
inline void ChooseFirstShard() {
  const ServerListEntry& entry = g_LoginValues.servers[0];
  snprintf(g_App.shardName, sizeof g_App.shardName, "%s", entry.name.c_str());
  const ClientPacket choice = BuildSelectServerPacket(uint16_t(entry.id));
  gGameSock->QueuePacket(choice.data(), choice.size());
}

inline void PlayFirstCharacter() { CApp::EnterWorld(g_LoginValues.characters.names[0], 0); }

// The choices, with every other call of the road recorded.
struct PlayerChoices : test::RecordingRoad {
  int serverLists = 0, characterLists = 0;
  void OpenServerList() override {
    RecordingRoad::OpenServerList();
    ++serverLists;
    ChooseFirstShard();
  }
  void ShowCharacterGump() override {
    RecordingRoad::ShowCharacterGump();
    ++characterLists;
    PlayFirstCharacter();
  }
  // The main menu the start-up opened goes at world entry, as every window
  // but the world's does.
  bool CloseWorldGumpsAndLoadDesktop() override {
    RecordingRoad::CloseWorldGumpsAndLoadDesktop();
    CGumpManager::CloseWorldGumps();
    return false;
  }
};

class StartupRoadTest : public RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    LoginRoadServicesSlot::Set(&road_);
  }
  void TearDown() override {
    LoginRoadServicesSlot::Set(nullptr);
    RoadFixture::TearDown();
  }

  // The next run on the same installation also starts with the player's
  // choices afresh.
  void Restart() {
    RoadFixture::Restart();
    road_ = PlayerChoices();
  }

  // Runs the program; `step` is called every frame with the frame's number
  // and returns false to close the window. Frames are a millisecond apart in
  // real time, so the shard's thread keeps up.
  int Run(std::function<bool(int)> step) {
    int frame = 0;
    test::DriveFrames([&frame, step] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!step(++frame)) {
        plat::Event e;
        e.type = plat::EventType::Close;
        plat::InjectEvent(e);
      }
    });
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

  // The account sent to the shard of this test, with the start-up's own
  // login windows; false when the connection failed.
  bool VerifyAccountOnShard() {
    PointAtShard(shard_->loginPort());
    if (CApp::ConnectToLoginServer() != 1) return false;
    CApp::VerifyAccount(g_Config.acctID, g_Config.acctPassword, 0x2A);
    return true;
  }

  // The first frame's part: the account login on the shard of this test.
  bool LogIn() {
    // The player's choices stand in for the login windows the start-up has
    // just installed.
    LoginRoadServicesSlot::Set(&road_);
    PointAtShard(shard_->loginPort());
    const bool connected = CApp::ConnectToLoginServer() == 1;
    CApp::VerifyAccount(g_Config.acctID, g_Config.acctPassword, 0x2A);
    return connected;
  }

  PlayerChoices road_;
};

}  // namespace test::road
