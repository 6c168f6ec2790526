// The demo's talk: Brenna, the companion who stands beside the start point,
// answers what the player says to her. She listens for words anywhere in
// what was said (case aside): a greeting, "name", "news", "weather",
// "market" or "shop", and a farewell; each answer points the player to
// something the demo world holds.
#pragma once

#include <string>

#include "tools/shard/ShardScript.h"

namespace shard {

// Brenna's answer to a line the player said; empty when she has none.
std::u16string BrennaAnswer(const std::u16string& said);

void AddTalkDemo(Script& script, const DemoWorld& world);

}  // namespace shard
