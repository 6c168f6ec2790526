#include "tools/shard/ShardCombat.h"

#include <memory>

#include "tools/shard/ShardSpeech.h"

namespace shard {

namespace {

constexpr uint16_t kFoeBody = 400, kGhostBody = 402;
constexpr uint8_t kMurderer = 6;
constexpr uint8_t kStatusRequestMobile = 4;
constexpr uint8_t kResurrection = 1;
constexpr uint8_t kLabelSpeech = 6;
constexpr uint16_t kLabelFont = 3;
// The hue a server names a murderer in (the one the client highlights him in).
constexpr uint16_t kMurdererHue = 0x0022;
constexpr uint16_t kDemoMapArea = 0;

struct Fight {
  Mobile foe;
  Mobile player;
  bool foeShown = false;
  uint16_t foeHits = kDemoFoeMaxHits;
  std::shared_ptr<uint16_t> playerHits;
};

// The blow on the foe and the foe's answer on the player.
std::vector<Packet> Exchange(Fight& f) {
  f.foeHits = f.foeHits > kDemoFoeDamage ? uint16_t(f.foeHits - kDemoFoeDamage) : kDemoFoeMaxHits;
  std::vector<Packet> out = {PacketWriter(0x2F, false).U8(0).U32(f.player.serial).U32(f.foe.serial).Finish(),
                             BuildDamage(f.foe.serial, kDemoFoeDamage),
                             BuildHits(f.foe.serial, kDemoFoeMaxHits, f.foeHits)};
  for (Packet& wound : WoundPlayer(f.player.serial, f.playerHits.get(), kDemoPlayerDamage)) out.push_back(wound);
  return out;
}

}  // namespace

Packet BuildHits(uint32_t serial, uint16_t maximum, uint16_t current) {
  return PacketWriter(0xA1, false).U32(serial).U16(maximum).U16(current).Finish();
}

std::vector<Packet> WoundPlayer(uint32_t player, uint16_t* hits, uint8_t amount) {
  // The demo's player never dies of a wound: at the last hits he is whole again.
  *hits = *hits > amount ? uint16_t(*hits - amount) : kDemoPlayerMaxHits;
  return {BuildDamage(player, amount), BuildHits(player, kDemoPlayerMaxHits, *hits)};
}

Packet BuildStatus(uint32_t serial, const char* name, uint16_t hits, uint16_t maxHits, uint8_t version,
                   bool renamable) {
  PacketWriter w(0x11, true);
  w.U32(serial).Text(name, 30).U16(hits).U16(maxHits).U8(renamable ? 1 : 0).U8(version);
  if (version >= 1) {
    w.U8(0).U16(60).U16(45).U16(25);                 // strength, dexterity, intelligence
    w.U16(45).U16(45).U16(25).U16(25);               // stamina, mana
    w.U32(1250).U16(12).U16(88);                     // gold, armour, weight
  }
  if (version >= 2) w.U16(225);
  if (version >= 3) w.U8(1).U8(5);
  if (version >= 4) {
    w.U16(10).U16(uint16_t(-5)).U16(15).U16(20);     // resistances
    w.U16(40).U16(4).U16(11).U32(300);               // luck, damage, tithing
  }
  return w.Finish();
}

Packet BuildTargetRequest(uint8_t type, uint32_t cursorId, uint8_t flags) {
  PacketWriter w(0x6C, false);
  w.U8(type).U32(cursorId).U8(flags);
  for (int i = 0; i < 12; ++i) w.U8(0);
  return w.Finish();
}

Packet BuildDamage(uint32_t serial, uint8_t amount) {
  const Packet data = {1, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8), uint8_t(serial), amount};
  return BuildGeneralInfo(0x22, data);
}

void AddCombatDemo(Script& script, const DemoWorld& world) {
  auto fight = std::make_shared<Fight>();
  fight->player = world.mobiles[0];
  fight->playerHits = world.playerHits;
  Mobile& foe = fight->foe;
  foe.serial = kDemoFoe;
  foe.body = kFoeBody;
  foe.x = uint16_t(world.player.x + 1);
  foe.y = uint16_t(world.player.y - 2);
  foe.z = int8_t(world.player.z);
  foe.direction = 3;
  foe.hue = 0;
  foe.statusFlags = 0;
  foe.notoriety = kMurderer;

  // War mode is confirmed with the fighting style the client sent; the
  // foe steps up the first time the player goes to war.
  AddResponder(script, 0x72, [fight](const Packet& p) {
    std::vector<Packet> out = {p};
    if (p.size() >= 2 && p[1] == 1 && !fight->foeShown) {
      fight->foeShown = true;
      out.push_back(BuildMobile(fight->foe));
    }
    return out;
  });
  // A look at the foe (0x09: u32 serial), which the client sends by itself
  // when he comes into view, is answered as a server answers it: his name
  // as a label over him, in his notoriety's colour.
  AddResponder(script, 0x09, [fight](const Packet& p) {
    if (p.size() < 5 || PacketU32(p, 1) != fight->foe.serial) return std::vector<Packet>{};
    const SpeechLine label{fight->foe.serial, fight->foe.body, kLabelSpeech, kMurdererHue, kLabelFont, kDemoFoeName};
    return std::vector<Packet>{BuildAsciiSpeech(label, kDemoFoeName)};
  });
  AddResponder(script, 0x34, [fight](const Packet& p) {
    if (p.size() < 10 || p[5] != kStatusRequestMobile) return std::vector<Packet>{};
    const uint32_t serial = PacketU32(p, 6);
    if (serial == fight->player.serial)
      return std::vector<Packet>{BuildStatus(serial, "Aldric", *fight->playerHits, kDemoPlayerMaxHits, 4)};
    if (serial == fight->foe.serial)
      return std::vector<Packet>{BuildStatus(serial, kDemoFoeName, fight->foeHits, kDemoFoeMaxHits, 1)};
    return std::vector<Packet>{};
  });
  AddResponder(script, 0xAD, [fight](const Packet& p) {
    const SpokenLine said = ReadSpeechRequest(p);
    if (!said.valid) return std::vector<Packet>{};
    if (said.text == u"target") return std::vector<Packet>{BuildTargetRequest(0, kDemoTargetCursor, 0)};
    if (said.text == u"die") {
      Mobile ghost = fight->player;
      ghost.body = kGhostBody;
      return std::vector<Packet>{PacketWriter(0x2C, false).U8(0).Finish(), BuildPlayerUpdate(ghost, kDemoMapArea)};
    }
    if (said.text == u"resurrect") {
      *fight->playerHits = kDemoPlayerMaxHits;
      return std::vector<Packet>{PacketWriter(0x2C, false).U8(kResurrection).Finish(),
                                 BuildPlayerUpdate(fight->player, kDemoMapArea),
                                 BuildStatus(fight->player.serial, "Aldric", kDemoPlayerMaxHits, kDemoPlayerMaxHits, 4)};
    }
    return std::vector<Packet>{};
  });
  // A target on the foe, or an attack on it, lands a blow.
  AddResponder(script, 0x6C, [fight](const Packet& p) {
    if (p.size() < 11 || PacketU32(p, 2) != kDemoTargetCursor || PacketU32(p, 7) != fight->foe.serial)
      return std::vector<Packet>{};
    return Exchange(*fight);
  });
  AddResponder(script, 0x05, [fight](const Packet& p) {
    if (p.size() < 5 || PacketU32(p, 1) != fight->foe.serial) return std::vector<Packet>{};
    std::vector<Packet> out = {PacketWriter(0x30, false).U32(fight->foe.serial).Finish(),
                               PacketWriter(0xAA, false).U32(fight->foe.serial).Finish()};
    for (Packet& blow : Exchange(*fight)) out.push_back(std::move(blow));
    return out;
  });
}

}  // namespace shard
