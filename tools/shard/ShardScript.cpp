/*
 * Builds scripts as plain data: an ordered list of steps and a map from packet id to the function
 * that answers it. DemoScript first lays down the login road up to world entry, then hands the
 * script to the demo's parts in turn, which share one DemoWorld and, where items matter, one table
 * of items. The order of those calls counts: AddResponder puts the newest responder first, while a
 * plain assignment into the map replaces what stood there. ScriptByName picks the options for a
 * name and builds the script from them.
 */
#include "tools/shard/ShardScript.h"

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>

#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardCombat.h"
#include "tools/shard/ShardCreation.h"
#include "tools/shard/ShardCrowd.h"
#include "tools/shard/ShardDesktop.h"
#include "tools/shard/ShardEffects.h"
#include "tools/shard/ShardEnvironment.h"
#include "tools/shard/ShardAutomation.h"
#include "tools/shard/ShardBooks.h"
#include "tools/shard/ShardChat.h"
#include "tools/shard/ShardMessenger.h"
#include "tools/shard/ShardTranslation.h"
#include "tools/shard/ShardTrade.h"
#include "tools/shard/ShardSpellbook.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardPaperdoll.h"
#include "tools/shard/ShardMusic.h"
#include "tools/shard/ShardSounds.h"
#include "tools/shard/ShardSocket.h"
#include "tools/shard/ShardProperties.h"
#include "tools/shard/ShardServerGumps.h"
#include "tools/shard/ShardSpeech.h"
#include "tools/shard/ShardHelpQueue.h"
#include "tools/shard/ShardHouse.h"
#include "tools/shard/ShardLife.h"
#include "tools/shard/ShardWorld.h"
#include "world/StepTest.h"

namespace shard {

ScriptStep Expect(uint8_t id, std::vector<FieldCheck> checks) {
  ScriptStep s;
  s.kind = StepKind::Expect;
  s.id = id;
  s.checks = std::move(checks);
  return s;
}

// The first packet becomes the step's own id and checks and the rest go to `others`, so with play
// and creation given, the step's id is play and `others` holds creation alone. With an empty list
// the id stays 0 with no checks.
ScriptStep ExpectOneOf(std::vector<ExpectedPacket> packets, Responder refuse) {
  ScriptStep s;
  s.kind = StepKind::Expect;
  if (!packets.empty()) {
    s.id = packets.front().id;
    s.checks = std::move(packets.front().checks);
    s.others.assign(std::make_move_iterator(packets.begin() + 1), std::make_move_iterator(packets.end()));
  }
  s.refuse = std::move(refuse);
  return s;
}

// The step's own id is looked at before `others`, so a second entry with the same id would never
// be reached. The pointer leads into the step and holds only while the step is alive and
// unchanged; null also stands for a step that is not an Expect.
const std::vector<FieldCheck>* ExpectedChecks(const ScriptStep& step, uint8_t id) {
  if (step.kind != StepKind::Expect) return nullptr;
  if (step.id == id) return &step.checks;
  for (const ExpectedPacket& other : step.others)
    if (other.id == id) return &other.checks;
  return nullptr;
}

ScriptStep Send(Packet packet) {
  ScriptStep s;
  s.kind = StepKind::Send;
  s.packet = std::move(packet);
  return s;
}

ScriptStep Relay(uint32_t key) {
  ScriptStep s;
  s.kind = StepKind::Relay;
  s.key = key;
  return s;
}

uint64_t ShardClockMs() {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void LaterPackets::Add(uint32_t delayMs, Packet packet) {
  const uint64_t due = ShardClockMs() + delayMs;
  // Kept in the order of their times; equal times keep their order.
  auto at = std::find_if(waiting_.begin(), waiting_.end(), [due](const Waiting& w) { return w.dueMs > due; });
  // With 100, 200 and 200 waiting, a packet due at 200 goes to the end and one due at 150 goes
  // behind the 100. TakeDue relies on this order.
  waiting_.insert(at, Waiting{due, std::move(packet)});
}

std::vector<Packet> LaterPackets::TakeDue() {
  std::vector<Packet> due;
  const uint64_t now = ShardClockMs();
  // The list is sorted, so the count stops at the first packet not yet due: at 150, of 100, 150
  // and 200 the first two go and 200 stays. The moved-out slots are erased together afterwards.
  size_t n = 0;
  while (n < waiting_.size() && waiting_[n].dueMs <= now) due.push_back(std::move(waiting_[n++].packet));
  waiting_.erase(waiting_.begin(), waiting_.begin() + ptrdiff_t(n));
  return due;
}

ScriptStep Wait(uint32_t ms) {
  ScriptStep s;
  s.kind = StepKind::Wait;
  s.ms = ms;
  return s;
}

ScriptStep Close() {
  ScriptStep s;
  s.kind = StepKind::Close;
  return s;
}

namespace {

constexpr uint16_t kDemoServerId = 0;
constexpr uint32_t kPlayerSerial = 0x00001001;
constexpr uint16_t kHumanBody = 400, kHumanFemaleBody = 401, kBeastBody = 201;
constexpr uint8_t kInnocent = 1, kNeutral = 3;
constexpr uint32_t kStoredConfigFilesFlag = 1u << 1;

int8_t LandZ(int32_t x, int32_t y) { return datakit::KitLandAt(x, y).z; }

WorldItem ItemAt(uint32_t serial, uint16_t graphic, uint16_t amount, uint16_t x, uint16_t y, uint16_t hue) {
  WorldItem i{};
  i.serial = serial;
  i.graphic = graphic;
  i.amount = amount;
  i.x = x;
  i.y = y;
  i.z = LandZ(x, y);
  i.hue = hue;
  return i;
}

Mobile MobileAt(uint32_t serial, uint16_t body, uint16_t x, uint16_t y, uint8_t direction, uint8_t notoriety) {
  Mobile m{};
  m.serial = serial;
  m.body = body;
  m.x = x;
  m.y = y;
  m.z = LandZ(x, y);
  m.direction = direction;
  m.notoriety = notoriety;
  return m;
}

// The server's side of walking: a request in the direction the player
// faces moves it a tile onto the land there, any other turns it, as the
// client predicts. Every request is confirmed; the client's
// resynchronisation request is answered with the player where the server
// has it, as a server does.
void AddWalking(Script& s, const std::shared_ptr<Mobile>& player, uint16_t mapArea) {
  s.responders[0x02] = [player](const Packet& walk) {
    // Only the low three bits are the direction; the mask also keeps the index into the step
    // tables within 0 to 7.
    const uint8_t d = walk[1] & 7;
    // A player facing 2 who asks for 2 steps; asking for 4 only turns him, and a second 4 then
    // steps.
    if (d == (player->direction & 7)) {
      player->x = uint16_t(player->x + kStepDx[d]);
      player->y = uint16_t(player->y + kStepDy[d]);
      player->z = LandZ(player->x, player->y);
    }
    player->direction = d;
    return std::vector<Packet>{BuildWalkConfirm(walk[2], player->notoriety)};
  };
  s.responders[0x22] = [player, mapArea](const Packet&) {
    return std::vector<Packet>{BuildPlayerUpdate(*player, mapArea)};
  };
}

}  // namespace

// Wraps rather than lists: with A, B and C added in that order, the packet goes to C, then B, then
// A, until one gives a non-empty list. A responder that handles a packet but sends nothing
// therefore does not keep it from the earlier ones.
void AddResponder(Script& script, uint8_t id, Responder responder) {
  Responder& slot = script.responders[id];
  if (!slot) {
    slot = std::move(responder);
    return;
  }
  slot = [first = std::move(responder), earlier = std::move(slot)](const Packet& p) {
    std::vector<Packet> out = first(p);
    return out.empty() ? earlier(p) : out;
  };
}

void AppendResponder(Script& script, uint8_t id, Responder responder) {
  Responder& slot = script.responders[id];
  slot = [earlier = std::move(slot), later = std::move(responder)](const Packet& p) {
    // An id without a responder leaves `earlier` empty, and calling an empty std::function throws,
    // hence the test. `later` runs whether or not `earlier` answered.
    std::vector<Packet> out = earlier ? earlier(p) : std::vector<Packet>{};
    for (Packet& q : later(p)) out.push_back(std::move(q));
    return out;
  };
}

DemoWorld BuildDemoWorld() {
  // The player stands in the kit's town, on flat grass between the floor,
  // the wall and the slope.
  constexpr uint16_t kX = 18, kY = 20;
  DemoWorld w;
  w.player = LoginConfirm{kPlayerSerial, kHumanBody, kX, kY, LandZ(kX, kY), 2, 0, 0, 0, 6144, 4096};
  w.items = {
      ItemAt(0x40000101, datakit::kKitCoins, 3, kX + 1, kY - 3, 0),
      ItemAt(0x40000102, datakit::kKitIngots, 5, kX - 3, kY + 1, 0),
      ItemAt(0x40000103, datakit::kKitCoins, 1, kX + 3, kY + 2, 0x0035),
  };
  w.items.push_back(ItemAt(kDemoChest, datakit::kKitChest, 1, kX + 1, kY + 1, 0));
  w.mobiles = {
      MobileAt(kPlayerSerial, kHumanBody, kX, kY, 2, kInnocent),
      MobileAt(kDemoCompanion, kHumanFemaleBody, kX + 2, kY + 1, 4, kInnocent),
      MobileAt(kDemoBeast, kBeastBody, kX - 2, kY - 2, 3, kNeutral),
  };
  w.mobiles[0].worn.push_back(WornItem{kDemoBackpack, datakit::kKitBackpack, kBackpackLayer, 0});
  // A copy taken after the backpack was put on, so the walker wears it too. From here on walking
  // changes the walker alone: `player` and `mobiles` keep the starting place.
  w.walker = std::make_shared<Mobile>(w.mobiles[0]);
  return w;
}

Script DemoScript(const DemoOptions& options) {
  Script s;
  s.name = options.emptyCharacterList ? "demo-empty" : "demo";
  const DemoWorld world = BuildDemoWorld();
  // Slot 0 is the only one ever filled, which is why the play packet below is checked for slot 0.
  std::vector<CharacterSlot> slots(5);
  if (!options.emptyCharacterList) slots[0] = CharacterSlot{"Aldric", options.characterPassword};
  const std::vector<StartCity> cities = {
      {0, "Brightwater", "The Sleepy Gull"},
      {1, "Ashford", "The Mill"},
  };
  // The login half ends at the relay; the 0x91 that follows is checked for the same relay key
  // before the character list goes out.
  s.steps = {
      Expect(0x80),
      Send(BuildServerList(options.loginKey, {{kDemoServerId, "Loopback Shard", 0, 0, kLoopbackAddress}})),
      Expect(0xA0, {FieldEquals("server index", 1, 2, kDemoServerId)}),
      Relay(options.relayKey),
      Expect(0x91, {FieldEquals("relay key", 1, 4, options.relayKey)}),
      Send(BuildCharacterList(slots, cities,
                              (options.storedConfigFiles ? kStoredConfigFilesFlag : 0) | kPropertiesDemoFlags)),
  };
  // A creation whose name the list already holds is refused as a server
  // refuses it; the client shows its message and the list again.
  Responder refuseTakenName = [slots](const Packet& p) {
    if (p[0] != kCreateCharacterId) return std::vector<Packet>{};
    const std::string name = CreationName(p);
    // Case is ignored, so "aldric" is refused beside "Aldric", and empty slots are skipped so that
    // a nameless creation does not match them.
    for (const CharacterSlot& slot : slots)
      if (!slot.name.empty() && strcasecmp(slot.name.c_str(), name.c_str()) == 0)
        return std::vector<Packet>{BuildNotice(kNoticeCharacterExists)};
    return std::vector<Packet>{};
  };
  std::vector<ExpectedPacket> answers;
  if (!options.emptyCharacterList) answers.push_back({kPlayCharacterId, {FieldEquals("slot", 65, 4, 0)}});
  answers.push_back({kCreateCharacterId, options.creationChecks});
  s.steps.push_back(ExpectOneOf(std::move(answers), std::move(refuseTakenName)));
  s.steps.push_back(Send(BuildLoginConfirm(world.player)));
  for (const Mobile& m : world.mobiles) s.steps.push_back(Send(BuildMobile(m)));
  for (const WorldItem& i : world.items) s.steps.push_back(Send(BuildWorldItem(i)));
  for (const Packet& p : DemoEnvironment()) s.steps.push_back(Send(p));
  // The paperdoll's Chat button is the server's to allow.
  s.steps.push_back(Send(BuildChatFeatures()));
  s.steps.push_back(Send(BuildLoginComplete()));
  // The index of the first step after world entry, taken before the parts below get the script and
  // can append to it.
  const size_t entered = s.steps.size();
  if (options.effects) AddDemoEffects(s, world);
  if (options.effects) AddDemoSounds(s, world);
  AddSpeechDemo(s, world);
  AddCombatDemo(s, world);
  // One table of items for the backpack, the shop, the trade and the
  // property lists.
  const std::shared_ptr<DemoItems> items =
      BuildDemoItems(world.player.serial, world.player.x, world.player.y, int8_t(world.player.z));
  items->announceRevisions = options.propertyRevisions;
  AddPropertiesDemo(s, world, options.propertyRevisions, items);
  AddServerGumpsDemo(s, world);
  AddMusicDemo(s, world);
  AddDesktopDemo(s, world);

  // Assigns its ids outright, so a part that wraps 0x02 or 0x22 has to be added after this call;
  // added before, its responder would be lost. The same holds for the ping below.
  AddWalking(s, world.walker, world.player.mapArea);
  AddItemHandling(s, items);
  AddPaperdollDemo(s, world);
  s.responders[0x73] = [](const Packet& ping) { return std::vector<Packet>{ping}; };
  AddBooksDemo(s, world);
  AddTranslationDemo(s, world);
  AddTradeDemo(s, world, items);
  AddWorldDemo(s, world);
  AddSpellbookDemo(s, world);
  AddLifeDemo(s, world);
  AddAutomationDemo(s, world);
  AddHelpQueueDemo(s, world);
  AddChatDemo(s);
  AddMessengerDemo(s);
  AddCrowdDemo(s, world);
  if (options.house) AddHouseDemo(s, world);
  if (options.storedConfigFiles) {
    // The uploads are taken as they come; the logout is confirmed at once.
    s.responders[0xD0] = [](const Packet&) { return std::vector<Packet>{}; };
    s.responders[0xD1] = [](const Packet&) { return std::vector<Packet>{BuildLogoutReply()}; };
  }
  if (options.propertyRevisions) AnnounceLaterProperties(s, entered, world);
  return s;
}

Script LoginDeniedScript(uint8_t reason) {
  Script s;
  s.name = "denied-" + std::to_string(reason);
  s.steps = {Expect(0x80), Send(BuildLoginDenied(reason))};
  return s;
}

// `out` is written only on success; an unknown name or a bad reason leaves it as it was.
bool ScriptByName(const std::string& name, Script* out) {
  if (name.rfind("denied-", 0) == 0) {
    char* end = nullptr;
    const long reason = strtol(name.c_str() + 7, &end, 10);
    // No digits, trailing characters and values outside a byte are turned down: "denied-",
    // "denied-3x" and "denied-256" fail, the last of which would otherwise be cut to reason 0.
    if (end == name.c_str() + 7 || *end || reason < 0 || reason > 255) return false;
    *out = LoginDeniedScript(uint8_t(reason));
    return true;
  }
  if (name == "demo") {
    DemoOptions o;
    o.house = true;
    *out = DemoScript(o);
    return true;
  }
  if (name == "demo-stored") {
    DemoOptions o;
    o.storedConfigFiles = true;
    *out = DemoScript(o);
    return true;
  }
  if (name == "demo-empty") {
    DemoOptions o;
    o.emptyCharacterList = true;
    *out = DemoScript(o);
    return true;
  }
  return false;
}

}  // namespace shard
