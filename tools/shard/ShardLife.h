// The demo world's life: the sky (tools/shard/ShardSky.h), the beast to
// hunt (ShardHunt.h) and the companion's talk (ShardTalk.h), added after
// every other part of the demo, since they follow the keep-alive's echo and
// the player's speech as the other parts answer them.
#pragma once

#include "tools/shard/ShardScript.h"

namespace shard {

void AddLifeDemo(Script& script, const DemoWorld& world);

}  // namespace shard
