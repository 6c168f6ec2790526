// A connection's receive path on a real loopback socket: the client connects
// (its seed goes out), the peer sends the input, in one piece or in several,
// and then closes or stays; the client's passes read it, XOR it with the
// input digest and Huffman-decode it in game mode, frame it (holding what a
// pause holds) and hand the packets to the dispatcher, until the input is
// used up or the connection has ended.
//
// The first byte steers: bit 0 game mode, bit 1 the peer closes after the
// input, bit 2 the peer resets instead, bits 4-7 the number of pieces.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/GameSock.h"
#include "net/ShardConnections.h"
#include "net/Sockets.h"
#include "platform/platform.h"
#include "support/FuzzSupport.h"
#include "tests/support/LoopbackPeer.h"

namespace {

// How long a pass waits for bytes the peer has sent: loopback delivers them
// before the send returns, so one short wait that finds nothing ends it.
constexpr uint32_t kWaitMs = 2;
constexpr int kMaxQuietPasses = 1;

test::LoopbackPeer& Peer() {
  static test::LoopbackPeer peer;
  return peer;
}

// Polls until the peer's bytes are read and framed, or the connection ends.
void PollUntilQuiet(CGameSock* socket) {
  int quiet = 0;
  while (socket->IsOpen() && quiet < kMaxQuietPasses) {
    plat::SocketReady ready;
    if (plat::SelectSocket(socket->handle(), false, &ready, kWaitMs) <= 0 || !ready.read) {
      ++quiet;
      continue;
    }
    quiet = 0;
    socket->Poll();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const uint8_t steer = in.TakeU8();
  const bool gameMode = steer & 1, close = steer & 2, reset = steer & 4;
  const size_t pieces = 1 + (steer >> 4);

  test::LoopbackPeer& peer = Peer();
  auto* socket = new CGameSock;
  if (socket->Connect(test::kLoopback, peer.port()) != 1 || !peer.Accept()) {
    delete socket;
    return 0;
  }
  // The seed, read off so that the peer's buffer stays empty.
  if (peer.Read(4).size() != 4) __builtin_trap();
  socket->gameMode = gameMode ? 1 : 0;
  AddShardConnection("", socket);

  fuzz::Run([&] {
    const size_t step = in.size / pieces + 1;
    for (size_t at = 0; at < in.size && socket->IsOpen(); at += step) {
      const size_t n = std::min(step, in.size - at);
      if (!peer.Send(std::vector<uint8_t>(in.data + at, in.data + at + n))) break;
      PollUntilQuiet(socket);
    }
    if (reset)
      peer.Reset();
    else if (close)
      peer.Close();
    PollUntilQuiet(socket);
  });

  peer.Close();
  DiscardSocket(socket);
  ClearShardConnections();
  DestroyAllSockets();
  return 0;
}
