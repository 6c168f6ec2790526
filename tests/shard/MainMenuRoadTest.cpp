// The login screens of the program a user runs, against the loopback shard:
// the start-up opens the main menu with its account login window; the
// account and password typed there reach the account request byte for byte;
// the server list the shard answers with opens, and Enter in it sends the
// default shard's choice.
#include <chrono>
#include <string>
#include <thread>

#include "app/EntryTestSupport.h"
#include "ClientRoadPackets.h"
#include "ShardFixture.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "login/AcctLoginGump.h"
#include "login/MainMenuGump.h"
#include "login/ServerListGump.h"
#include "net/LoginPackets.h"
#include "net/ShardConnections.h"
#include "net/ShardPinger.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

class MainMenuRoad : public test::ShardFixture {
 protected:
  void SetUp() override {
    test::ResetEntryState();
    ResetLoginValues();
    plat::SetLocalIPv4(kClientAddress);
  }
  void TearDown() override {
    ShardFixture::TearDown();
    test::ResetEntryState();
    ClearShardConnections();
    ResetLoginValues();
    plat::SetLocalIPv4(std::nullopt);
  }
  size_t ReceivedCount() { return shard_->Received().size(); }
};

TEST_F(MainMenuRoad, TypedAccountLogsInAndEnterInTheServerListChoosesTheDefaultShard) {
  StartShard(DemoOptions(shard::RelayPath::KeepSocket));
  bool menuAtStart = false, listOpened = false;
  int phase = 0, frames = 0;
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The start-up's movies come first, each taking the keys while it is up
    // (the kit has none, so each goes at its first frame): the account is
    // typed once the password field has the focus.
    bool moviesUp = false;
    for (CGump* w = CGumpManager::head; w; w = w->next)
      moviesUp = moviesUp || std::string(w->className) == "CMovieGump" || std::string(w->className) == "CIntroMovieGump";
    if (phase == 0 && !moviesUp && GetAccountLoginGump() &&
        CGumpManager::focus == GetAccountLoginGump()->passwordField) {
      menuAtStart = GetMainMenu() && GetAccountLoginGump() && GetAccountLoginGump()->parent == GetMainMenu();
      g_LoginServers = LoginServerList();
      g_LoginServers.entries[0] = {shard::kLoopbackAddress, shard_->loginPort(), ""};
      g_LoginServers.count = 1;
      g_Config.nextLoginKey = 0x2A;
      g_Config.lastServerID = 0x7777;
      // The fields start empty, whatever an earlier run left remembered.
      GetAccountLoginGump()->accountField->SetText("");
      GetAccountLoginGump()->passwordField->SetText("");
      // The password field has the focus; Tab goes to the account field.
      plat::InjectText(u"secret");
      plat::InjectKey(plat::kKeyTab, 0, true);
      plat::InjectKey(plat::kKeyTab, 0, false);
      plat::InjectText(u"tester");
      plat::InjectKey(plat::kKeyEnter, 0, true);
      plat::InjectKey(plat::kKeyEnter, 0, false);
      phase = 1;
    } else if (phase == 1 && GetServerListGump()) {
      listOpened = true;
      plat::InjectKey(plat::kKeyEnter, 0, true);
      plat::InjectKey(plat::kKeyEnter, 0, false);
      phase = 2;
    }
    const bool done = phase == 2 && ReceivedCount() >= 2;
    if (done || ++frames > 10000) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_TRUE(menuAtStart);
  EXPECT_TRUE(listOpened);
  const std::vector<shard::ReceivedPacket> got = shard_->Received();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0].bytes, AccountLogin());
  // LastServerID names no listed shard: the first one is the default.
  ASSERT_FALSE(g_LoginValues.servers.empty());
  const uint16_t id = uint16_t(g_LoginValues.servers[0].id);
  EXPECT_EQ(got[1].bytes, (Packet{0xA0, uint8_t(id >> 8), uint8_t(id)}));
  EXPECT_EQ(GetServerListGump(), nullptr);
  EXPECT_EQ(GetShardPinger(), nullptr);
}

}  // namespace
