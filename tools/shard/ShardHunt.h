// The demo's hunt: the winged beast that stands near the start point can be
// fought. An attack on it (double click in war mode) lands the player's
// blow and the beast bites back; its bar follows its hits, and at none it
// dies where it stands and leaves its body. A minute later (the client's
// next keep-alive) the body is gone and the beast stands there again, whole.
#pragma once

#include <cstdint>

#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint32_t kDemoBeastCorpse = 0x40003B01;
constexpr uint16_t kDemoBeastMaxHits = 40;
constexpr uint8_t kDemoBeastBlow = 8, kDemoBeastBite = 4;
constexpr char kDemoBeastName[] = "a winged beast";

// The beast of the demo world (its third mobile).
const Mobile& DemoBeast(const DemoWorld& world);

void AddHuntDemo(Script& script, const DemoWorld& world);

}  // namespace shard
