// The login road against the client's own connection: the game socket of
// the network layer (seed, ciphers, framing, the network pass and its
// relay mark) logs in to the shard, is relayed on both paths, reaches the
// world and walks. The test stands in for the login flow above the
// sockets: it answers the packets and runs the relay step.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ClientRoadPackets.h"
#include "ShardFixture.h"
#include "net/NetTestSupport.h"
#include "src/ByteReader.h"

namespace {

using shard::Packet;
using namespace test::road;

// The login flow's part: 0x8C stores its key as the seed and marks the
// relay; the relay step reconnects when the address is not this machine's
// and sends the game login, then switches to game mode.
struct LoginFlow : ConnectionEvents {
  std::vector<Packet> packets;
  std::vector<std::string> errors;
  int connects = 0;

  void DispatchPacket(CGameSock&, const uint8_t* packet, uint32_t length) override {
    packets.emplace_back(packet, packet + length);
    if (packet[0] != 0x8C) return;
    ByteReader r(packet + 1, length - 1);
    const uint32_t address = r.ReadU32BE();
    const uint16_t port = r.ReadU16BE();
    gConnectSeed = r.ReadU32BE();
    SetRelayTarget(address, port);
  }
  void OnError(CGameSock&, const char* text) override { errors.push_back(text); }
  void NetworkConnectionPass(uint32_t address, uint16_t port) override {
    if (address != GetLocalIPv4()) {
      CloseGameSock();
      SetGameSockUseRelayKey(1);
      for (int attempt = 0; attempt < 3 && !gGameSock->IsOpen(); ++attempt) connects += ConnectGameSock(address, port);
    }
    const Packet login = GameLogin(gConnectSeed);
    gGameSock->QueuePacket(login.data(), login.size());
    SetGameSockGameMode(1);
  }
  size_t Count(uint8_t id) const {
    size_t n = 0;
    for (const Packet& p : packets) n += p[0] == id;
    return n;
  }
};

class ShardClientSock : public test::ShardFixture {
 protected:
  void SetUp() override {
    plat::Init(plat::Backend::Headless);
    test::ResetNetworkState();
    plat::SetLocalIPv4(kClientAddress);
    ConnectionEventsSlot::Set(&flow_);
  }
  void TearDown() override {
    test::ResetNetworkState();
    ShardFixture::TearDown();
  }

  // Network passes until `id` has come `count` times (real time, bounded).
  bool PassUntil(uint8_t id, size_t count = 1) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kShardPatienceMs);
    while (flow_.Count(id) < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      PollSockets();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void Queue(const Packet& p) { gGameSock->QueuePacket(p.data(), p.size()); }

  LoginFlow flow_;
};

TEST_F(ShardClientSock, LoginRoadOnBothRelayPathsThroughTheClientsConnection) {
  for (shard::RelayPath path : {shard::RelayPath::NewConnection, shard::RelayPath::KeepSocket}) {
    const bool kept = path == shard::RelayPath::KeepSocket;
    SCOPED_TRACE(kept ? "socket kept" : "new connection");
    StartShard(test::road::DemoOptions(path));

    EnsureGameSock();
    ASSERT_EQ(ConnectGameSock(shard::kLoopbackAddress, shard_->loginPort()), 1);
    AddShardConnection("", gGameSock);
    EXPECT_EQ(gConnectSeed, kClientAddress) << "the first seed is this machine's address";
    Queue(AccountLogin());
    ASSERT_TRUE(PassUntil(0xA8));
    Queue({0xA0, 0, 0});
    ASSERT_TRUE(PassUntil(0xA9));
    EXPECT_EQ(flow_.connects, kept ? 0 : 1);
    EXPECT_EQ(gConnectSeed, kRelayKey);
    Queue(PlayCharacter(0));
    ASSERT_TRUE(PassUntil(0x55));
    Queue(Walk(2, 1));
    Queue(Walk(0x83, 2));
    ASSERT_TRUE(PassUntil(0x22, 2));

    std::vector<uint8_t> ids;
    for (const Packet& p : flow_.packets) ids.push_back(p[0]);
    // The world's surroundings (facet, light, time, season) and the features
    // the shard grants come before world entry; the demo's talk follows it: speech, Unicode speech, a
    // localised message and a system message; then the property revisions
    // of the four ground items and the two other mobiles; then the book
    // and the board on the ground, each followed by its own revision.
    EXPECT_EQ(ids, (std::vector<uint8_t>{0xA8, 0x8C, 0xA9, 0x1B, 0x78, 0x78, 0x78, 0x1A, 0x1A, 0x1A, 0x1A,
                                         0xBF, 0x4F, 0x5B, 0xBC, 0xB9, 0x55, 0x1C, 0xAE, 0xC1, 0x1C, 0xBF,
                                         0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0x1A, 0xBF, 0x1A, 0xBF, 0x22, 0x22}));
    EXPECT_EQ(flow_.packets.back(), (Packet{0x22, 2, 1}));
    EXPECT_TRUE(flow_.errors.empty());
    EXPECT_TRUE(shard_->WaitForScript(test::kShardPatienceMs));
    const std::vector<shard::ReceivedPacket> got = shard_->Received();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0].bytes, AccountLogin());
    EXPECT_EQ(got[2].bytes, GameLogin(kRelayKey));
    EXPECT_EQ(got[2].role, kept ? shard::ConnectionRole::Login : shard::ConnectionRole::Game);

    // The client's connection ends: so does the shard's road.
    CloseGameSock();
    EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
    TearDown();
    shard_.reset();
    taken_ = 0;
    flow_ = LoginFlow();
    SetUp();
  }
}

}  // namespace
