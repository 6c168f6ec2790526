// The demo's sounds: a looping ambient sound for the world and a sound at
// the beast's place.
#pragma once

#include <cstdint>

#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardScript.h"

namespace shard {

// The kit's sound numbers the demo plays.
constexpr uint16_t kDemoAmbientSound = 5;
constexpr uint16_t kDemoBeastSound = 3;

// 0x54: mode (0 the ambient sound, else a sound at a place), sound number,
// a word not used, x, y, z.
Packet BuildSound(uint8_t mode, uint16_t sound, uint16_t x, uint16_t y, int16_t z);

// Sent once the world is entered.
void AddDemoSounds(Script& s, const DemoWorld& world);

}  // namespace shard
