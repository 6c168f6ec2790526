// The client's packets of the login road as the shard's tests build them
// (the layouts of the account, server and character packets), and the
// addresses and key the tests use.
#pragma once

#include <string>

#include "tools/shard/Shard.h"
#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardScript.h"

namespace test::road {

using shard::Packet;

// The client's own address in these tests (its first seed).
constexpr uint32_t kClientAddress = 0x0A000005;
constexpr uint32_t kRelayKey = 0x2B5EED01;

// The demo road on the given relay path, handing over with kRelayKey; the
// demo's effects and weather only when asked (they would cover the world's
// pictures at random places).
inline shard::ShardOptions DemoOptions(shard::RelayPath path, bool emptyList = false,
                                      const std::string& characterPassword = "", bool effects = false) {
  shard::ShardOptions o;
  shard::DemoOptions demo;
  demo.effects = effects;
  demo.emptyCharacterList = emptyList;
  demo.characterPassword = characterPassword;
  demo.relayKey = kRelayKey;
  o.script = shard::DemoScript(demo);
  o.relayPath = path;
  return o;
}

// The demo whose server list gives `loginKey`, for the roads that log in
// twice in one run: the second login sends the key the first list gave.
inline shard::ShardOptions DemoOptionsWithLoginKey(shard::RelayPath path, uint8_t loginKey) {
  shard::ShardOptions o = DemoOptions(path);
  shard::DemoOptions demo;
  demo.effects = false;
  demo.relayKey = kRelayKey;
  demo.loginKey = loginKey;
  o.script = shard::DemoScript(demo);
  return o;
}

// The demo with the house the player may design, as `make run` plays it
// (without the effects).
inline shard::ShardOptions HouseDemoOptions() {
  shard::ShardOptions o = DemoOptions(shard::RelayPath::NewConnection);
  shard::DemoOptions demo;
  demo.effects = false;
  demo.relayKey = kRelayKey;
  demo.house = true;
  o.script = shard::DemoScript(demo);
  return o;
}

// The demo with the shard keeping the client's configuration files: uploads
// are taken and a logout request is answered.
inline shard::ShardOptions StoredConfigOptions(shard::RelayPath path) {
  shard::ShardOptions o = DemoOptions(path);
  shard::DemoOptions demo;
  demo.relayKey = kRelayKey;
  demo.storedConfigFiles = true;
  o.script = shard::DemoScript(demo);
  return o;
}

inline void PutText(Packet* p, const std::string& text, size_t n) {
  for (size_t i = 0; i < n; ++i) p->push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

inline void PutU32(Packet* p, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) p->push_back(uint8_t(v >> s));
}

inline Packet AccountLogin() {
  Packet p = {0x80};
  PutText(&p, "tester", 30);
  PutText(&p, "secret", 30);
  p.push_back(0x2A);
  return p;
}

inline Packet GameLogin(uint32_t key) {
  Packet p = {0x91};
  PutU32(&p, key);
  PutText(&p, "tester", 30);
  PutText(&p, "secret", 30);
  return p;
}

inline Packet PlayCharacter(uint32_t slot) {
  Packet p = {0x5D};
  PutU32(&p, 0xEDEDEDED);
  PutText(&p, "Aldric", 30);
  PutText(&p, "", 30);
  PutU32(&p, slot);
  PutU32(&p, kClientAddress);
  return p;
}

inline Packet CreateCharacter() {
  Packet p = {0x00};
  PutU32(&p, 0xEDEDEDED);
  p.insert(p.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0});
  PutText(&p, "Newcomer", 30);
  p.resize(92, 0);
  PutU32(&p, 0);
  PutU32(&p, kClientAddress);
  p.resize(104, 0);
  return p;
}

inline Packet Walk(uint8_t direction, uint8_t sequence) { return {0x02, direction, sequence, 0, 0, 0, 0}; }

}  // namespace test::road
