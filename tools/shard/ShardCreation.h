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

// The character list's two answers: a creation and a play.
constexpr uint8_t kCreateCharacterId = 0x00, kPlayCharacterId = 0x5D;
// The name a creation request carries (up to its first zero byte); empty
// for a packet too short to hold it.
std::string CreationName(const Packet& request);

// 0x53 (2 bytes): a notice by its code; 2 says the character already
// exists, which refuses a creation of a name the account already has.
constexpr uint8_t kNoticeCharacterExists = 2;
Packet BuildNotice(uint8_t code);

}  // namespace shard
