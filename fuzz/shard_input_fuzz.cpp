// The shard's input side: a client's bytes through the seed, the login and
// game-traffic decipher, framing by the length table and the checks of the
// client's packets. The first byte picks the connection's road (a login
// connection, a game connection, or a login connection kept after a relay
// at the byte the second input byte names) and the size of the pieces the
// rest arrives in.
#include <cstddef>
#include <cstdint>

#include "tools/shard/ServedConnection.h"

namespace {

class Events : public shard::ServedConnectionEvents {
 public:
  size_t switchAt = 0;
  size_t seen = 0;
  void OnSeed(shard::ServedConnection& c, uint32_t seed) override {
    if (c.role() == shard::ConnectionRole::Login)
      c.KeyForLogin(seed);
    else
      c.KeyForGame(seed);
  }
  void OnPacket(shard::ServedConnection& c, const shard::Packet& packet) override {
    (void)shard::CheckClientPacket(packet);
    if (++seen == switchAt && c.role() == shard::ConnectionRole::Login) c.SwitchToGame();
  }
  void OnUnframeable(shard::ServedConnection&, const std::string&, const shard::Packet&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t road = data[0] % 3;
  const size_t piece = 1 + (data[0] >> 2);
  Events events;
  events.switchAt = road == 2 ? size_t(data[1] % 8) + 1 : 0;
  shard::ServedConnection c(-1, road == 1 ? shard::ConnectionRole::Game : shard::ConnectionRole::Login, 1);
  for (size_t at = 2; at < size && c.open(); at += piece) {
    const size_t n = size - at < piece ? size - at : piece;
    c.Receive(data + at, n, events);
  }
  return 0;
}
