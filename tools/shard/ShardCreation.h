// What the shard checks of a character-creation request (0x00, 104 bytes):
// the name, the appearance, the stats and skills, the profession, the start
// city and the slot, each at its place in the request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/shard/ShardPackets.h"

namespace shard {

struct NewCharacterFields {
  std::string name;   // at most 30 characters
  uint8_t gender = 0;
  uint8_t strength = 0, dexterity = 0, intelligence = 0;
  uint8_t skills[3] = {}, values[3] = {};
  uint16_t skinHue = 0, hairGraphic = 0, hairHue = 0, facialHairGraphic = 0, facialHairHue = 0;
  uint16_t shirtHue = 0, pantsHue = 0;
  uint8_t profession = 0;
  uint8_t startCity = 0;
  uint32_t slot = 0;
};

// One check per field of the request (the name in 4-byte pieces).
std::vector<FieldCheck> CreationRequestChecks(const NewCharacterFields& c);

}  // namespace shard
