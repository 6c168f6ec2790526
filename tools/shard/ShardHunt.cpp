/*
 * Runs a fight against a single beast through packet responders that share one Hunt, kept alive by
 * the shared pointer each of them holds. An attack request goes to Blow, which lowers the hits and
 * returns the whole exchange as packets. A status request reads the same hits, and the keep-alive
 * restores them once the beast is dead.
 */
#include "tools/shard/ShardHunt.h"

#include <memory>

#include "tools/shard/ShardCombat.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardSpeech.h"

namespace shard {

namespace {

constexpr uint16_t kCorpseGraphic = 0x2006;
constexpr uint8_t kStatusRequestMobile = 4;
constexpr uint8_t kPlainStatus = 0;

struct Hunt {
  Mobile beast;
  uint32_t player = 0;
  // Shared with the demo world, so a bite here changes the same count the world holds.
  std::shared_ptr<uint16_t> playerHits;
  uint16_t hits = kDemoBeastMaxHits;
  bool dead = false;
};

Packet Swing(uint32_t attacker, uint32_t defender) {
  return PacketWriter(0x2F, false).U8(0).U32(attacker).U32(defender).Finish();
}

Packet Combatant(uint32_t serial) { return PacketWriter(0xAA, false).U32(serial).Finish(); }

// The player's blow, then the beast's bite while it still stands, or its
// death and its body.
std::vector<Packet> Blow(Hunt& h) {
  // Stops at 0, because the unsigned count would wrap below it: with blows of 8, 40 hits go to 32,
  // 24, 16 and 8, and the fifth blow gives 0.
  h.hits = h.hits > kDemoBeastBlow ? uint16_t(h.hits - kDemoBeastBlow) : 0;
  std::vector<Packet> out = {Combatant(h.beast.serial), Swing(h.player, h.beast.serial),
                             BuildDamage(h.beast.serial, kDemoBeastBlow),
                             BuildHits(h.beast.serial, kDemoBeastMaxHits, h.hits)};
  if (h.hits > 0) {
    out.push_back(Swing(h.beast.serial, h.player));
    for (Packet& wound : WoundPlayer(h.player, h.playerHits.get(), kDemoBeastBite)) out.push_back(wound);
    return out;
  }
  h.dead = true;
  WorldItem body{};
  body.serial = kDemoBeastCorpse;
  body.graphic = kCorpseGraphic;
  // For a corpse the amount carries the body of the dead creature, which the client uses to draw
  // it.
  body.amount = h.beast.body;
  body.x = h.beast.x;
  body.y = h.beast.y;
  body.z = h.beast.z;
  body.direction = h.beast.direction;
  // Ties the beast to its corpse by serial, so it must name the same serial as the world item sent
  // next.
  out.push_back(PacketWriter(0xAF, false).U32(h.beast.serial).U32(kDemoBeastCorpse).U32(0).Finish());
  out.push_back(BuildWorldItem(body));
  out.push_back(Combatant(0));
  out.push_back(BuildSystemText("The winged beast falls."));
  return out;
}

}  // namespace

const Mobile& DemoBeast(const DemoWorld& world) { return world.mobiles[2]; }

void AddHuntDemo(Script& script, const DemoWorld& world) {
  auto hunt = std::make_shared<Hunt>();
  hunt->beast = DemoBeast(world);
  hunt->player = world.player.serial;
  hunt->playerHits = world.playerHits;
  AddResponder(script, 0x05, [hunt](const Packet& p) {
    if (hunt->dead || PacketU32(p, 1) != hunt->beast.serial) return std::vector<Packet>{};
    return Blow(*hunt);
  });
  AddResponder(script, 0x34, [hunt](const Packet& p) {
    // The size comes first, since the serial fills bytes 6 to 9.
    if (p.size() < 10 || p[5] != kStatusRequestMobile || PacketU32(p, 6) != hunt->beast.serial || hunt->dead)
      return std::vector<Packet>{};
    return std::vector<Packet>{
        BuildStatus(hunt->beast.serial, kDemoBeastName, hunt->hits, kDemoBeastMaxHits, kPlainStatus)};
  });
  // The beast rises again a minute after its death.
  AppendResponder(script, 0x73, [hunt](const Packet&) {
    if (!hunt->dead) return std::vector<Packet>{};
    hunt->dead = false;
    hunt->hits = kDemoBeastMaxHits;
    return std::vector<Packet>{BuildDeleteObject(kDemoBeastCorpse), BuildMobile(hunt->beast)};
  });
}

}  // namespace shard
