// The demo's graphical effects and weather: a missile cast at the player, a
// sparkle playing on a mobile, lightning on another, and rain.
#pragma once

#include <cstdint>

#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardScript.h"

namespace shard {

// 0x70 (and 0xC0 with hue and blend mode): the effect packets' fields.
struct EffectPacket {
  uint8_t kind = 0;
  uint32_t source = 0, target = 0;
  uint16_t graphic = 0;
  uint16_t sx = 0, sy = 0;
  int8_t sz = 0;
  uint16_t tx = 0, ty = 0;
  int8_t tz = 0;
  uint8_t speed = 0, duration = 0, reverse = 0, bounce = 0, fixedDirection = 0, explode = 0;
};
Packet BuildEffect(const EffectPacket& e);
Packet BuildHuedEffect(const EffectPacket& e, uint32_t hue, uint32_t blendMode);
// 0x65: weather type, count, temperature.
Packet BuildWeather(uint8_t type, uint8_t count, int8_t temperature);

// Sent once the world is entered.
void AddDemoEffects(Script& s, const DemoWorld& world);

}  // namespace shard
