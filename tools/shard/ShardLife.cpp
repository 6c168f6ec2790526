/*
 * Adds the sky, the hunt and the talk to one script, in that order, over one world.
 */
#include "tools/shard/ShardLife.h"

#include "tools/shard/ShardHunt.h"
#include "tools/shard/ShardSky.h"
#include "tools/shard/ShardTalk.h"

namespace shard {

void AddLifeDemo(Script& script, const DemoWorld& world) {
  AddSkyDemo(script, world);
  AddHuntDemo(script, world);
  AddTalkDemo(script, world);
}

}  // namespace shard
