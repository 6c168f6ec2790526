// What the shard asks of the player actions an automation library makes the
// client send, beyond their packets' lengths: a skill's use is the text
// command 0x24 "<skill> 0", a spell cast (0xBF 0x1C) names its spell and,
// from a book, the book.
#pragma once

#include <string>

#include "tools/shard/ShardPackets.h"

namespace shard {

// 0x12 of type 0x24: the text "<digits> 0" and its 0 byte, nothing after.
std::string CheckSkillTextCommand(const Packet& p);
// 0xBF sub-command 0x1C: kind 1 with a book serial and the spell (13
// bytes), or kind 2 and the spell (9 bytes); spells 1 and above.
std::string CheckCastSpell(const Packet& p);

}  // namespace shard
