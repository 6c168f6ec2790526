// The shard's side of automation: "automate" said in the world brings an
// encoded command (0xD7) of sub-command 17, which the client hands to its
// automation library. Its values: an integer, a byte string, a UTF-16 text
// and a nested list of two integers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint16_t kAutomateSubCommand = 17;
constexpr uint32_t kAutomateInteger = 0x0012D687;
const std::vector<uint8_t>& AutomateBytes();
// Characters of one, two and three UTF-8 bytes.
constexpr char16_t kAutomateText[] = u"Kestra \u00e9t\u00e9 \u2192 ok";
constexpr uint32_t kAutomateListFirst = 7, kAutomateListSecond = 0xFFFFFFFE;

Packet BuildAutomateCommand(uint32_t serial);

void AddAutomationDemo(Script& script, const DemoWorld& world);

}  // namespace shard
