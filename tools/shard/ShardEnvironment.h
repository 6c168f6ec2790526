// What the shard tells a client about the world's surroundings at entry
// (light, time, season, the facet) and its side of the server-kept
// configuration files: the logout reply and the files it stores.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "tools/shard/ShardPackets.h"

namespace shard {

// 0x4F: the world's light level (0 bright .. 31 dark).
Packet BuildLightLevel(uint8_t level);
// 0x5B: the game time.
Packet BuildGameTime(uint8_t hour, uint8_t minute, uint8_t second);
// 0xBC: the season and whether its sound plays.
Packet BuildSeason(uint8_t season, uint8_t playSound);
// 0xD1: the logout confirmed.
Packet BuildLogoutReply();
// 0xD0: a configuration file's compressed bytes for a slot.
Packet BuildConfigFile(uint8_t slot, const std::vector<uint8_t>& compressed);

// The demo's surroundings at entry, in the order they are sent.
std::vector<Packet> DemoEnvironment();

// The files a client uploaded, by slot (the compressed bytes as sent).
using StoredFiles = std::map<uint8_t, std::vector<uint8_t>>;

}  // namespace shard
