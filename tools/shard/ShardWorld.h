// The demo's answers to the world view's left button: a villager of good
// name who steps up on the command "villager" (an attack on her asks the
// player first, and the shard then grants it), a harmful target on the
// command "harm" (picking the villager asks too), two fallen bodies on one
// spot on the command "corpses" (a double click opens both), the winged
// beast's growl on the command "growl" (a text over a mobile that is not of
// good name), a pet whose status allows renaming on the command "pet", and
// the help text of whatever the pointer rests on. Every mobile of the demo
// answers a status request with its name and health.
#pragma once

#include <cstdint>

#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint32_t kDemoVillager = 0x00003601;
constexpr uint32_t kDemoHarmCursor = 0x00003602;
constexpr uint32_t kDemoCorpses[2] = {0x40003601, 0x40003602};
constexpr uint32_t kDemoCompanion = 0x00001002;
constexpr char kDemoCompanionName[] = "Brenna";
constexpr uint16_t kDemoCompanionMaxHits = 40;
constexpr uint32_t kDemoBeast = 0x00001003;
constexpr uint32_t kDemoPet = 0x00003603;
constexpr char kDemoPetName[] = "Rex";

void AddWorldDemo(Script& script, const DemoWorld& world);

}  // namespace shard
