#include "tools/shard/ShardWorld.h"

#include <memory>

#include "tools/shard/ShardCombat.h"
#include "tools/shard/ShardSpeech.h"
#include "tools/shard/ShardTrade.h"
#include "tools/shard/ShardTranslation.h"

namespace shard {

namespace {

constexpr uint16_t kVillagerBody = 401;
constexpr uint8_t kInnocent = 1;
constexpr uint8_t kHarmfulTarget = 1;
constexpr uint16_t kCorpseGraphic = 0x2006;
constexpr uint16_t kHumanBody = 400;
// The pet wears the kit's beast body.
constexpr uint16_t kPetBody = 201;
constexpr uint8_t kStatusRequestMobile = 4;

Packet Says(const Mobile& who, const std::u16string& text, const char* name = "Mira") {
  SpeechLine line;
  line.serial = who.serial;
  line.graphic = who.body;
  line.name = name;
  return BuildUnicodeSpeech(line, "ENU", text);
}

// The status of the demo's folk whose health nothing in the demo changes
// (the player, the foe, the beast, the villager and the pet answer for
// themselves): without a name a status bar shows nothing but its frame.
struct Standing {
  uint32_t serial;
  const char* name;
  uint16_t maxHits;
};
constexpr Standing kStanding[] = {
    {kDemoCompanion, kDemoCompanionName, kDemoCompanionMaxHits},
    {kDemoVendor, "Mirelle", 50},
    {kDemoTrader, "Tobin", 35},
    {kDemoVisitor, "a visitor", 30},
};

}  // namespace

void AddWorldDemo(Script& script, const DemoWorld& world) {
  auto villager = std::make_shared<Mobile>();
  villager->serial = kDemoVillager;
  villager->body = kVillagerBody;
  villager->x = uint16_t(world.player.x - 2);
  villager->y = uint16_t(world.player.y + 1);
  villager->z = int8_t(world.player.z);
  villager->direction = 2;
  villager->hue = 0;
  villager->statusFlags = 0;
  villager->notoriety = kInnocent;
  auto pet = std::make_shared<Mobile>(*villager);
  pet->serial = kDemoPet;
  pet->body = kPetBody;
  pet->x = world.player.x;
  pet->y = uint16_t(world.player.y + 2);
  pet->notoriety = kInnocent;
  const LoginConfirm player = world.player;
  Mobile beast{};
  for (const Mobile& m : world.mobiles)
    if (m.serial == kDemoBeast) beast = m;

  AddResponder(script, 0xAD, [villager, pet, beast, player](const Packet& p) {
    const SpokenLine said = ReadSpeechRequest(p);
    if (!said.valid) return std::vector<Packet>{};
    if (said.text == u"villager") return std::vector<Packet>{BuildMobile(*villager), Says(*villager, u"Good day!")};
    if (said.text == u"growl") return std::vector<Packet>{Says(beast, u"Grrr!", "a winged beast")};
    if (said.text == u"pet") return std::vector<Packet>{BuildMobile(*pet)};
    if (said.text == u"harm") return std::vector<Packet>{BuildTargetRequest(0, kDemoHarmCursor, kHarmfulTarget)};
    if (said.text == u"corpses") {
      std::vector<Packet> out;
      for (uint32_t serial : kDemoCorpses) {
        WorldItem body{};
        body.serial = serial;
        body.graphic = kCorpseGraphic;
        body.amount = kHumanBody;
        body.x = uint16_t(player.x + 2);
        body.y = player.y;
        body.z = int8_t(player.z);
        out.push_back(BuildWorldItem(body));
      }
      return out;
    }
    return std::vector<Packet>{};
  });
  // The villager's status, the pet's, which its owner may rename, and the
  // status of the others who stand about.
  AddResponder(script, 0x34, [villager](const Packet& p) {
    if (p.size() < 10 || p[5] != kStatusRequestMobile) return std::vector<Packet>{};
    const uint32_t serial = PacketU32(p, 6);
    if (serial == villager->serial) return std::vector<Packet>{BuildStatus(serial, "Mira", 30, 30, 1)};
    if (serial == kDemoPet) return std::vector<Packet>{BuildStatus(serial, kDemoPetName, 20, 20, 1, true)};
    for (const Standing& s : kStanding)
      if (serial == s.serial) return std::vector<Packet>{BuildStatus(serial, s.name, s.maxHits, s.maxHits, 1)};
    return std::vector<Packet>{};
  });
  // The attack the player confirmed is granted; she cries out.
  AddResponder(script, 0x05, [villager](const Packet& p) {
    if (p.size() < 5 || PacketU32(p, 1) != villager->serial) return std::vector<Packet>{};
    return std::vector<Packet>{PacketWriter(0xAA, false).U32(villager->serial).Finish(),
                               Says(*villager, u"Help! Guards!")};
  });
  // The harmful pick lands on her: she says so.
  AddResponder(script, 0x6C, [villager](const Packet& p) {
    if (p.size() < 11 || PacketU32(p, 2) != kDemoHarmCursor) return std::vector<Packet>{};
    if (PacketU32(p, 7) != villager->serial) return std::vector<Packet>{};
    return std::vector<Packet>{Says(*villager, u"Ouch!")};
  });
  // A double click on a body of the pile: its owner's name over it.
  AddResponder(script, 0x06, [](const Packet& p) {
    if (p.size() < 5) return std::vector<Packet>{};
    const uint32_t serial = PacketU32(p, 1);
    for (uint32_t corpse : kDemoCorpses)
      if (serial == corpse) {
        SpeechLine line;
        line.serial = serial;
        line.graphic = kCorpseGraphic;
        line.name = "a corpse";
        return std::vector<Packet>{BuildUnicodeSpeech(line, "ENU", u"The body of a traveller")};
      }
    return std::vector<Packet>{};
  });
}

}  // namespace shard
