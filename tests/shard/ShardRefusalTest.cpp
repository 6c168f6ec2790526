// The login server refuses the account: each reason shows its text in a
// message box owned by the account window, or (254) leads back to the main
// menu; either way the connection ends.
#include <chrono>
#include <thread>

#include "ClientRoadPackets.h"
#include "ShardFixture.h"
#include "app/App.h"
#include "app/KOCfg.h"
#include "net/GameSock.h"
#include "net/LoginPackets.h"
#include "net/LoginRoadTestSupport.h"
#include "net/NetTestSupport.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"

namespace {

// Puts a recorder in place of the login road's services, so that message boxes, focus changes and
// the way back to the main menu become texts the tests look up. It runs headless, and both ends of
// the connection live in this process.
class Refusal : public test::ShardFixture {
 protected:
  void SetUp() override {
    plat::Init(plat::Backend::Headless);
    test::ResetNetworkState();
    ResetLoginValues();
    plat::SetLocalIPv4(test::road::kClientAddress);
    RegisterPacketHandlers();
    InstallConnectionEvents();
    LoginRoadServicesSlot::Set(&road_);
  }
  void TearDown() override {
    // The slot holds a bare pointer to road_, a member of this fixture, so it is emptied before
    // anything else is taken down.
    LoginRoadServicesSlot::Set(nullptr);
    ShardFixture::TearDown();
    test::ResetNetworkState();
    ClearPacketHandlers();
    ResetLoginValues();
  }

  test::RecordingRoad road_;
};

TEST_F(Refusal, EachReasonShowsItsText) {
  struct Case {
    uint8_t reason;
    std::string shown;
  };
  // The expected text includes the box's owner and, for reasons 0 and 9, a recorded disconnect.
  // The others record none, yet the checks below want the connection closed for every reason.
  const Case cases[] = {
      {0, "box Either the Account Name or Password you provided were incorrect.  If this is a new account your account may not be active yet.  Please try again shortly. owner 1 disconnect"},
      {1, "box Someone is already using this account. owner 1"},
      {3, "box Your account credentials are invalid. Check your user ID and password and try again. owner 1"},
      {6, "box The IGR time limit has been met. owner 1"},
      {9, "box There is some problem communicating with Corvid. Please restart Kestra Online and try again. owner 1 disconnect"},
      {254, "main menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.reason));
    shard::ShardOptions options;
    options.script = shard::LoginDeniedScript(c.reason);
    StartShard(std::move(options));
    // The list is filled by hand with one selected entry, the shard's own address and the port it
    // was given at its start.
    g_LoginServers = LoginServerList();
    g_LoginServers.entries[0] = {shard::kLoopbackAddress, shard_->loginPort(), ""};
    g_LoginServers.count = 1;
    g_LoginServers.selected = 0;
    ASSERT_EQ(CApp::ConnectToLoginServer(), 1);
    EXPECT_TRUE(gConnectionActive);
    CApp::VerifyAccount("tester", "secret", 1);

    // The client's sockets move only when polled, so the wait has to keep polling. At the deadline
    // the loop just ends, and the checks after it report what is missing.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kShardPatienceMs);
    while (!road_.Has(c.shown) && std::chrono::steady_clock::now() < end) {
      PollSockets();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(road_.Has(c.shown));
    EXPECT_TRUE(road_.Has("focus account"));
    EXPECT_FALSE(gConnectionActive);
    EXPECT_FALSE(IsGameSockConnected());
    EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));

    // Calls the base class's part alone, because the packet handlers and the services slot must
    // stay in place for the next reason.
    ShardFixture::TearDown();
    shard_.reset();
    taken_ = 0;
    // Assigned in place, so the pointer in the slot stays good. Old texts have to go: a "focus
    // account" left from one reason would satisfy the check for the next.
    road_ = test::RecordingRoad();
    test::ResetNetworkState();
  }
}

// The refused connection's socket is closed by the packet's handler; a new
// login before the next network pass must not leave a record listing the
// socket it throws away, or that pass polls freed memory.
TEST_F(Refusal, ALoginStraightAfterARefusalListsNoSocketOfTheDeleteList) {
  shard::ShardOptions options;
  options.script = shard::LoginDeniedScript(0);
  StartShard(std::move(options));
  g_LoginServers = LoginServerList();
  g_LoginServers.entries[0] = {shard::kLoopbackAddress, shard_->loginPort(), ""};
  g_LoginServers.count = 1;
  g_LoginServers.selected = 0;
  ASSERT_EQ(CApp::ConnectToLoginServer(), 1);
  CApp::VerifyAccount("tester", "secret", 1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kShardPatienceMs);
  // The focus text marks the refusal as handled. Polling stops there, so the closed socket is
  // still waiting to be deleted when the next login begins.
  while (!road_.Has("focus account") && std::chrono::steady_clock::now() < end) {
    PollSockets();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(road_.Has("focus account"));
  ASSERT_FALSE(IsGameSockConnected());

  CApp::ConnectToLoginServer();
  // Every connection record is compared with every socket due for deletion; one match means that
  // the next pass would use a deleted socket.
  for (auto& record : ShardConnections())
    for (CSocket* doomed : gSocketDeleteList) EXPECT_NE(static_cast<CSocket*>(record->socket), doomed);
  // The pass runs last, on the records just as the new login left them.
  PollSockets();
}

}  // namespace
