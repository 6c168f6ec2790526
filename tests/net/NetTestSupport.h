// Shared set-up of the socket-layer and connection tests: the program-wide
// network state put back, the dispatcher and error handler replaced by a
// recorder, and a game socket connected to a raw loopback peer.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "net/ClientSock.h"
#include "net/GameSock.h"
#include "net/ShardConnections.h"
#include "net/Sockets.h"
#include "support/LoopbackPeer.h"
#include "support/TestSupport.h"

namespace test {

// What the connection told the code above it, in order.
struct RecordingEvents : ConnectionEvents {
  std::vector<std::string> calls;
  std::vector<std::vector<uint8_t>> packets;
  // Runs inside the dispatch, as a handler would.
  std::function<void(CGameSock&, const uint8_t*, uint32_t)> onPacket;
  std::function<void(CGameSock&, const char*)> onError;

  void DispatchPacket(CGameSock& socket, const uint8_t* packet, uint32_t length) override {
    char line[32];
    snprintf(line, sizeof line, "packet %02X", packet[0]);
    calls.push_back(line);
    packets.emplace_back(packet, packet + length);
    if (onPacket) onPacket(socket, packet, length);
  }
  void OnError(CGameSock& socket, const char* text) override {
    calls.push_back(std::string("error ") + text);
    if (onError) onError(socket, text);
  }
  void NetworkConnectionPass(uint32_t address, uint16_t port) override {
    char line[64];
    snprintf(line, sizeof line, "relay %08X:%u", address, unsigned(port));
    calls.push_back(line);
  }
  void PollChatSocket() override { calls.push_back("chat"); }
};

inline void ResetNetworkState() {
  DestroyAllSockets();
  ClearShardConnections();
  gConnectSeed = 0;
  gWorldEntered = 0;
  g_Config.editServerAddress = 0;
  g_MainWindow.closing = false;
  ConnectionEventsSlot::Set(nullptr);
  plat::SetLocalIPv4(std::nullopt);
}

class NetTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kLocalAddress = 0x0A0B0C0D;

  void SetUp() override {
    plat::Init(plat::Backend::Headless);
    plat::SetVirtualClock(1000000, 1000000000);
    plat::ClearRecordedBoxes();
    ResetNetworkState();
    plat::SetLocalIPv4(kLocalAddress);
    ConnectionEventsSlot::Set(&events);
  }
  void TearDown() override { ResetNetworkState(); }

  // A game socket connected to the peer, its seed read off the wire.
  CGameSock* ConnectGameSocket() {
    EnsureGameSock();
    if (!ConnectGameSock(kLoopback, peer.port()) || !peer.Accept()) return nullptr;
    seedBytes = peer.Read(4);
    return gGameSock;
  }
  // Polls once the peer's bytes are there to read.
  void PollWhenReadable(CClientSock* socket) {
    ASSERT_TRUE(WaitReadable(socket->handle()));
    socket->Poll();
  }

  RecordingEvents events;
  LoopbackPeer peer;
  std::vector<uint8_t> seedBytes;
};

// The login key stream as the server runs it, written out here from the
// protocol's formulas so that the client's cipher is checked against a
// second reading of them.
struct ServerLoginKey {
  uint32_t k1, k2;
  explicit ServerLoginKey(uint32_t seed) {
    uint32_t n = ~seed;
    k1 = ((n ^ 0x3863C8E6u) << 16) | ((seed ^ 0xEDDE2E92u) & 0xFFFFu);
    k2 = ((n ^ 0x4A8ACCBBu) & 0xFFFF0000u) | ((seed >> 16) ^ 0x86787B4Au);
  }
  uint8_t Decipher(uint8_t b) {
    uint8_t out = uint8_t(b ^ (k1 & 0xFF));
    uint32_t nk2 = (((((k2 >> 1) | (k1 << 31)) ^ 0x2C8E4B70u) >> 1) | (k1 << 31)) ^ 0x47D2E91Bu;
    uint32_t nk1 = ((k1 >> 1) | (k2 << 31)) ^ 0x3A9F06C4u;
    k1 = nk1;
    k2 = nk2;
    return out;
  }
  std::vector<uint8_t> Decipher(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    for (uint8_t b : in) out.push_back(Decipher(b));
    return out;
  }
};

}  // namespace test
