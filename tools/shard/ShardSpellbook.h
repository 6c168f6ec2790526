// The shard's side of spellbooks and weapon abilities: the demo puts a
// spellbook into the player's backpack and opens it (0x24 with the
// spellbook gump id, then the book's spells as 0xBF 0x1B) when it is used;
// a cast request (0xBF 0x1C) is checked and answered with a system message
// naming the spell; arming or disarming a weapon ability (0xD7 sub-command
// 25) is answered the same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint32_t kDemoSpellbook = 0x40003101;
constexpr uint16_t kSpellbookGumpId = 0xFFFF;
// The spells of the demo's book: every circle has some.
const std::vector<uint16_t>& DemoSpellbookSpells();

// A cast request as the client sends it: valid when its layout holds (a
// spell number after the book serial or the "no book" mark).
struct CastRequest {
  bool valid = false;
  uint32_t book = 0;
  uint16_t spell = 0;
};
CastRequest ReadCastRequest(const Packet& packet);
// The ability of an arm request (0xD7 sub-command 25): -1 when the packet
// is not one.
int32_t ReadArmAbility(const Packet& packet);

// The system messages the demo answers with.
std::string CastMessage(uint16_t spell);
std::string AbilityMessage(int32_t ability);

void AddSpellbookDemo(Script& script, const DemoWorld& world);

}  // namespace shard
