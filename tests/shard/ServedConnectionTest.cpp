// The input side of one shard connection without sockets: the client's
// bytes, enciphered by the client's own ciphers, framed the same however
// they are split, on a login connection, a game connection and a login
// connection kept after a relay.
#include <gtest/gtest.h>

#include <random>

#include "ClientRoadPackets.h"
#include "net/GameCipher.h"
#include "net/LoginCipher.h"
#include "tools/shard/ServedConnection.h"

namespace {

using shard::Packet;

constexpr uint32_t kSeed = 0x0A000005;

class Recorder : public shard::ServedConnectionEvents {
 public:
  std::vector<Packet> packets;
  std::vector<std::string> faults;
  size_t switchAfter = 0;   // kept socket: game mode after this many packets
  void OnSeed(shard::ServedConnection& c, uint32_t seed) override {
    if (c.role() == shard::ConnectionRole::Login)
      c.KeyForLogin(seed);
    else
      c.KeyForGame(seed);
  }
  void OnPacket(shard::ServedConnection& c, const Packet& p) override {
    packets.push_back(p);
    if (packets.size() == switchAfter) c.SwitchToGame();
  }
  void OnUnframeable(shard::ServedConnection&, const std::string& what, const Packet&) override {
    faults.push_back(what);
  }
};

const std::vector<Packet> kLoginPackets = {test::road::AccountLogin(), {0xA0, 0, 0}};

Packet GameLogin() { return test::road::GameLogin(test::road::kRelayKey); }

const std::vector<Packet> kGamePackets = {
    {0x02, 0x02, 0x01, 0, 0, 0, 0},
    {0xBD, 0, 6, '1', '.', 0},
    {0x73, 0},
};

// The seed, then what the client's connection puts on the wire: login
// packets under the login stream; after the switch the game login under
// both streams, then game packets under the Twofish stream.
Packet Wire(uint32_t seed, const std::vector<Packet>& login, bool game, bool relayKey) {
  Packet wire = {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), uint8_t(seed)};
  LoginStreamCipher l;
  l.Init(seed);
  GameStreamCipher g;
  g.Init(GameKeyFromSeed(seed, relayKey));
  for (const Packet& p : login) {
    Packet e = p;
    l.Encipher(e.data(), e.size());
    wire.insert(wire.end(), e.begin(), e.end());
  }
  if (!game) return wire;
  Packet rest = GameLogin();
  l.Encipher(rest.data(), rest.size());
  for (const Packet& p : kGamePackets) rest.insert(rest.end(), p.begin(), p.end());
  g.Crypt(rest.data(), rest.size());
  wire.insert(wire.end(), rest.begin(), rest.end());
  return wire;
}

struct RoadCase {
  const char* what;
  shard::ConnectionRole role;
  std::vector<Packet> login;
  bool game;
  size_t switchAfter;
};

TEST(ServedConnection, FramesTheSameWhereverTheBytesAreSplit) {
  std::vector<Packet> gameRoad = {GameLogin()};
  gameRoad.insert(gameRoad.end(), kGamePackets.begin(), kGamePackets.end());
  std::vector<Packet> keptRoad = kLoginPackets;
  keptRoad.insert(keptRoad.end(), gameRoad.begin(), gameRoad.end());
  const struct {
    RoadCase road;
    std::vector<Packet> expected;
  } cases[] = {
      {{"login connection", shard::ConnectionRole::Login, kLoginPackets, false, 0}, kLoginPackets},
      {{"game connection", shard::ConnectionRole::Game, {}, true, 0}, gameRoad},
      {{"login connection kept after the relay", shard::ConnectionRole::Login, kLoginPackets, true, 2}, keptRoad},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.road.what);
    const Packet wire = Wire(kSeed, c.road.login, c.road.game, c.road.role == shard::ConnectionRole::Game);
    for (size_t split = 0; split <= wire.size(); ++split) {
      Recorder r;
      r.switchAfter = c.road.switchAfter;
      shard::ServedConnection conn(-1, c.road.role, 1);
      conn.Receive(wire.data(), split, r);
      conn.Receive(wire.data() + split, wire.size() - split, r);
      ASSERT_EQ(r.packets, c.expected) << "split at " << split;
      ASSERT_TRUE(r.faults.empty());
      ASSERT_TRUE(conn.unframed().empty());
    }
  }
}

TEST(ServedConnection, RandomBytesAreFramedOrRefusedWithoutHarm) {
  std::mt19937 random(19);
  for (int round = 0; round < 200; ++round) {
    Packet bytes(size_t(random() % 400));
    for (uint8_t& b : bytes) b = uint8_t(random());
    Recorder r;
    shard::ServedConnection conn(-1, round % 2 ? shard::ConnectionRole::Game : shard::ConnectionRole::Login, 1);
    for (size_t at = 0; at < bytes.size() && conn.open(); at += 7)
      conn.Receive(bytes.data() + at, std::min<size_t>(7, bytes.size() - at), r);
    for (const Packet& p : r.packets) ASSERT_FALSE(p.empty());
    EXPECT_EQ(r.faults.empty(), conn.open());
  }
}

}  // namespace
