// The shard's scripts: a list of steps played in order on the client's
// connection (expect a packet by id with checks on its fields, send a
// packet, hand the client over to the game port, wait, close the
// connection), and responders that
// answer a kind of packet whenever it comes (walk requests, for one).
// Packets the script does not expect are recorded and otherwise left alone.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/shard/ShardPackets.h"

namespace shard {

enum class StepKind : uint8_t { Expect, Send, Relay, Wait, Close };

// The packets sent back for one received packet.
using Responder = std::function<std::vector<Packet>(const Packet&)>;

// A packet an Expect step takes, with the checks on its fields.
struct ExpectedPacket {
  uint8_t id = 0;
  std::vector<FieldCheck> checks;
};

struct ScriptStep {
  StepKind kind = StepKind::Wait;
  uint8_t id = 0;                   // Expect: the packet id
  std::vector<FieldCheck> checks;   // Expect
  // Expect: other packets the step takes in place of `id` (the character
  // list answered by a play or by a creation).
  std::vector<ExpectedPacket> others;
  // Expect: a server's refusal of a packet the step takes; while it answers
  // (a non-empty list, sent back), the step waits for the next one.
  Responder refuse;
  Packet packet;                    // Send
  uint32_t key = 0;                 // Relay: the game server's seed
  uint32_t ms = 0;                  // Wait
};

ScriptStep Expect(uint8_t id, std::vector<FieldCheck> checks = {});
// The first of `packets` that comes, each with its checks; `refuse` may
// send a refusal instead and keep waiting.
ScriptStep ExpectOneOf(std::vector<ExpectedPacket> packets, Responder refuse = {});
// The checks of the packet `id` if the step takes it, else null.
const std::vector<FieldCheck>* ExpectedChecks(const ScriptStep& step, uint8_t id);
ScriptStep Send(Packet packet);
// 0x8C: the relay to the shard's game port with `key`. Where the address
// points is the shard's relay path (ShardOptions).
ScriptStep Relay(uint32_t key);
ScriptStep Wait(uint32_t ms);
// The shard closes the client's connection, as a server that goes away
// does; the steps after it are not played.
ScriptStep Close();

// Packets a responder sends some time after its answer (a chat partner who
// answers a few seconds later): each goes to the script's connection once
// its delay has passed. The shard's thread alone uses it.
class LaterPackets {
 public:
  void Add(uint32_t delayMs, Packet packet);
  // The packets whose time has come, in the order of their times.
  std::vector<Packet> TakeDue();
  void Clear() { waiting_.clear(); }

 private:
  struct Waiting {
    uint64_t dueMs;
    Packet packet;
  };
  std::vector<Waiting> waiting_;
};

// What the world does on its own (a crowd that strolls about), asked at
// every pass of the shard's loop, at least every tenth of a second, once the
// script's steps have all been played; told the number of the connection it
// sends to (a new one knows nothing of what earlier ones were sent).
using Pulse = std::function<std::vector<Packet>(int connection)>;

// The shard's clock in milliseconds (steady, from an arbitrary start).
uint64_t ShardClockMs();

struct Script {
  std::string name;
  std::vector<ScriptStep> steps;
  std::map<uint8_t, Responder> responders;
  std::shared_ptr<LaterPackets> later = std::make_shared<LaterPackets>();
  Pulse pulse;
};

// Adds `responder` for packets with `id` in front of any the script already
// has: it answers first, and a packet it leaves unanswered (an empty list)
// goes on to the earlier one. The demo's parts each add theirs this way.
void AddResponder(Script& script, uint8_t id, Responder responder);
// Adds `responder` behind the answers the script already gives to `id`:
// whatever they answer goes first and its packets follow (a keep-alive
// still echoed, the player's speech still heard, before what it adds).
void AppendResponder(Script& script, uint8_t id, Responder responder);

constexpr uint8_t kDemoLoginKey = 0x2A;

// The demo's road: the server list, the relay, the character list (one
// character, or none for the creation road), the login confirmation, the
// world around the player on the kit's map with a few items and mobiles,
// world entry; walk requests are confirmed (the shard keeps the player's
// place and facing), a walk resynchronisation is answered with the player's
// place, and pings are answered throughout.
struct DemoOptions {
  // The login key its server list gives.
  uint8_t loginKey = kDemoLoginKey;
  bool emptyCharacterList = false;
  // The first character's password (none when empty).
  std::string characterPassword;
  uint32_t relayKey = 0x2B5EED01;
  // After world entry: a missile at the player, sparkles, lightning, rain.
  bool effects = true;
  // The shard keeps the client's configuration files (character-list flag
  // bit 1): uploads are kept, and a logout request is answered.
  bool storedConfigFiles = false;
  // The creation request must carry these fields
  // (tools/shard/ShardCreation.h); none: any request is taken. A list with
  // its character takes a creation as well as a play (a name already on
  // the list is refused with the notice 0x53 "already exists", and the list
  // waits on); the new character enters the demo's world.
  std::vector<FieldCheck> creationChecks;
  // After world entry the demo's objects announce their property lists, so
  // that the client asks for them (0xBF 0x10) while the world is shown.
  bool propertyRevisions = true;
  // The customisable house east of the start (tools/shard/ShardHouse.h):
  // the command's demo has it; the roads that count the world's packets or
  // walk that way go without.
  bool house = false;
};
Script DemoScript(const DemoOptions& options = DemoOptions());

// The login server refuses the account with `reason` (0x82) and waits for
// the client to close the connection.
Script LoginDeniedScript(uint8_t reason);

// The scripts the command knows by name ("demo", "demo-empty", "demo-stored"
// (the server keeps the configuration files), "denied-N" with N the refusal
// reason 0-255); false for an unknown name.
bool ScriptByName(const std::string& name, Script* out);

// Where the demo puts the player and what stands around it.
constexpr uint16_t kDemoPlayerMaxHits = 80;

struct DemoWorld {
  LoginConfirm player;
  std::vector<WorldItem> items;
  std::vector<Mobile> mobiles;   // the player's own first
  // The player's hits, one count for every foe that wounds him.
  std::shared_ptr<uint16_t> playerHits = std::make_shared<uint16_t>(kDemoPlayerMaxHits);
  // The player where the shard has him: walking moves him, and so does the
  // house's design.
  std::shared_ptr<Mobile> walker;
};
DemoWorld BuildDemoWorld();

}  // namespace shard
