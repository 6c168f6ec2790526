// The demo's customisable house: it stands a few steps east of the start and
// announces its design revision (0xBF 0x1D) after world entry; the client's
// design request (0xBF 0x1E) is answered with the design in planes (0xD8).
//
// Saying "design" beside the house moves the player inside and starts a
// design (0xBF 0x20 action 4); said anywhere else it is refused with a
// system line. The shard keeps a working design beside the
// committed one: a piece placed (0xD7 6), erased (5) or a staircase placed
// (13) changes the working design and is answered with it as a new 0xD8 of
// the next revision that asks for an acknowledgement (0xD7 15); choosing a
// floor (18) lifts the player to it; backup (2), restore (3), synch (14),
// clear (16) and revert (26) do what they say and resend the design; commit
// (4) makes the working design the committed one and says so; leaving (12)
// ends the design on the shard's side, and saying "done" ends it from the
// shard (action 5). Saying "full" sends a working design at its budget of
// components, for the budget's refusals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint32_t kDemoHouse = 0x40003701;
// The house's place: a few steps east of the start, its south row on the
// start's row (the foundation spans -3..4 each way), so that flat grass lies
// between it and the kit's slope, which rises from y 24: land higher than
// the foundation in front of it would cover its lower edge.
constexpr int32_t kDemoHouseDx = 8, kDemoHouseDy = -4;
// Where "design" puts the player, from the house: inside, on floor 1.
constexpr int32_t kDemoDesignDx = 1, kDemoDesignDy = 1;
// How far from the house's bounds "design" is still heard, in tiles, and
// the line that refuses it farther away.
constexpr int32_t kDemoDesignReach = 3;
constexpr const char* kDemoDesignTooFar = "You must stand by your house to design it.";
// Floor n's lowest z above the house (n from 1): 20n - 13.
constexpr int32_t FloorLowZ(int32_t floor) { return floor <= 0 ? 0 : 20 * floor - 13; }

// The sub-commands of 0xD7 the client sends, with the number of values each
// carries.
struct EncodedCommandRule {
  uint16_t subCommand;
  uint8_t values;
  const char* name;
};
const std::vector<EncodedCommandRule>& EncodedCommandRules();
// What is wrong with a client's 0xD7 (its serial not the player's (0: not
// checked), a
// sub-command outside the table, a value count other than the table's, a
// tag other than 0, a missing end byte 7); empty when it is sound.
std::string CheckClientEncodedCommand(const Packet& packet, uint32_t playerSerial);

// The values of a sound 0xD7 in order; false when it is not one.
bool ReadEncodedCommand(const Packet& packet, uint16_t* subCommand, std::vector<int32_t>* values);

// 0xBF 0x20: a house-design action (1 add, 2 remove, 4 begin, 5 end) with
// its graphic and x, y, z.
Packet BuildHouseDesignAction(uint32_t house, uint8_t action, uint16_t graphic, uint16_t x, uint16_t y, int8_t z);

void AddHouseDemo(Script& script, const DemoWorld& world);

}  // namespace shard
