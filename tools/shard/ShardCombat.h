// The demo's fight: war mode confirmed, a foe that steps up when the player
// goes to war, his name when the client looks at him, status answers for
// the player and the foe, a target request
// on the command "target", damage for a target or an attack, and a death
// ("die") and a resurrection ("resurrect") by command.
#pragma once

#include <cstdint>

#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint32_t kDemoFoe = 0x00002101;
constexpr uint32_t kDemoTargetCursor = 0x00002101;
constexpr uint16_t kDemoFoeMaxHits = 60;
constexpr uint8_t kDemoFoeDamage = 7, kDemoPlayerDamage = 3;
constexpr char kDemoFoeName[] = "Gorath";

// 0x11: the status of a mobile (version 4 with every field for the player,
// version 1 for the foe); a renamable one lets its owner give it a name.
Packet BuildStatus(uint32_t serial, const char* name, uint16_t hits, uint16_t maxHits, uint8_t version,
                   bool renamable = false);
// 0x6C: a target request.
Packet BuildTargetRequest(uint8_t type, uint32_t cursorId, uint8_t flags);
// 0xBF 0x22: damage dealt to a mobile.
Packet BuildDamage(uint32_t serial, uint8_t amount);
// 0xA1: a mobile's hits.
Packet BuildHits(uint32_t serial, uint16_t maximum, uint16_t current);
// A wound of `amount` on the player: its damage and his lowered hits.
std::vector<Packet> WoundPlayer(uint32_t player, uint16_t* hits, uint8_t amount);

void AddCombatDemo(Script& script, const DemoWorld& world);

}  // namespace shard
