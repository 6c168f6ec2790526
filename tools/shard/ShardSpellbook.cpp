/*
 * Answers three client packets about one fixed spellbook: 0x06 opens it, 0xBF casts a spell and
 * 0xD7 arms an ability. The Read functions check the layout and extract the numbers; the Message
 * functions judge those numbers and word the reply. DemoSpellbookSpells is the single list behind
 * both the book's shown content and the check on a cast.
 */
#include "tools/shard/ShardSpellbook.h"

#include "tools/datakit/SpellDataWriter.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardSpeech.h"

namespace shard {

namespace {

constexpr uint16_t kCastSubCommand = 0x1C, kFromBook = 1, kWithoutBook = 2;
constexpr uint16_t kArmSubCommand = 25;
constexpr uint8_t kValueTag = 0, kEndTag = 7;
constexpr uint16_t kFirstSpell = 1;

Packet System(const std::string& text) {
  return BuildAsciiSpeech(SpeechLine{0xFFFFFFFF, 0, 1, 0, 3, "System"}, text);
}

bool HoldsSpell(uint16_t spell) {
  for (uint16_t s : DemoSpellbookSpells())
    if (s == spell) return true;
  return false;
}

std::vector<Packet> Use(uint32_t serial) {
  if (serial != kDemoSpellbook) return {};
  uint8_t bits[8] = {};
  // Spell n sets bit (n - 1) % 8 of byte (n - 1) / 8: spell 9 is bit 0 of byte 1, spell 64 bit 7
  // of byte 7. The eight bytes therefore hold spells 1 to 64 and no others.
  for (uint16_t s : DemoSpellbookSpells()) bits[(s - kFirstSpell) / 8] |= uint8_t(1u << ((s - kFirstSpell) % 8));
  return {BuildOpenContainer(kDemoSpellbook, kSpellbookGumpId),
          BuildSpellbookContent(kDemoSpellbook, datakit::kKitSpellbook, kFirstSpell, bits)};
}

}  // namespace

const std::vector<uint16_t>& DemoSpellbookSpells() {
  static const std::vector<uint16_t> spells = {1, 2, 3, 4, 5, 6, 9, 11, 12, 17, 18, 22, 25, 29, 33, 38, 41, 44, 49, 52, 57, 64};
  return spells;
}

// The mark and the size must agree: 9 bytes without a book, 13 with its four-byte serial before
// the spell. The spell number is not judged here; CastMessage does that.
CastRequest ReadCastRequest(const Packet& p) {
  CastRequest r;
  if (p.size() < 9 || p[0] != 0xBF || PacketField(p, 1, 2) != p.size() || PacketField(p, 3, 2) != kCastSubCommand) return r;
  const uint16_t mark = uint16_t(PacketField(p, 5, 2));
  if (mark == kWithoutBook && p.size() == 9) {
    r.spell = uint16_t(PacketField(p, 7, 2));
  } else if (mark == kFromBook && p.size() == 13) {
    r.book = PacketField(p, 7, 4);
    r.spell = uint16_t(PacketField(p, 11, 2));
  } else {
    return r;
  }
  r.valid = true;
  return r;
}

int32_t ReadArmAbility(const Packet& p) {
  if (p.size() != 15 || p[0] != 0xD7 || PacketField(p, 1, 2) != p.size() || PacketField(p, 7, 2) != kArmSubCommand ||
      p[9] != kValueTag || p[14] != kEndTag)
    return -1;
  // 0 is a real value, the disarm request, so failure is -1. A value with the top bit set turns
  // negative and is dropped by the responder too.
  return int32_t(PacketField(p, 10, 4));
}

std::string CastMessage(uint16_t spell) {
  if (!HoldsSpell(spell)) return "You do not know that spell.";
  return "You cast " + datakit::KitSpellName(spell) + ".";
}

std::string AbilityMessage(int32_t ability) {
  if (ability == 0) return "Ability disarmed.";
  // The range is tested before the name is looked up.
  if (ability < 1 || ability > datakit::kKitAbilityCount) return "No such ability.";
  return std::string("Ability armed: ") + datakit::KitAbilityName(ability) + ".";
}

void AddSpellbookDemo(Script& script, const DemoWorld&) {
  AddResponder(script, 0x06, [](const Packet& p) { return Use(PacketField(p, 1, 4)); });
  // The book lies in the backpack: it follows the backpack's contents,
  // which would otherwise replace it.
  Responder& use = script.responders[0x06];
  // The capture copies the present responder before the assignment replaces it, so the new one
  // calls the old and not itself. The backpack's own 0x06 responder must be registered before this
  // runs, or its reply is not seen here.
  use = [earlier = use](const Packet& p) {
    std::vector<Packet> out = earlier(p);
    if (!out.empty() && PacketField(p, 1, 4) == kDemoBackpack)
      out.push_back(BuildAddToContainer(ContainedItem{kDemoSpellbook, datakit::kKitSpellbook, 1, 40, 120, kDemoBackpack, 0}));
    return out;
  };
  AddResponder(script, 0xBF, [](const Packet& p) -> std::vector<Packet> {
    const CastRequest cast = ReadCastRequest(p);
    if (!cast.valid) return {};
    return {System(CastMessage(cast.spell))};
  });
  AddResponder(script, 0xD7, [](const Packet& p) -> std::vector<Packet> {
    const int32_t ability = ReadArmAbility(p);
    if (ability < 0) return {};
    return {System(AbilityMessage(ability))};
  });
}

}  // namespace shard
