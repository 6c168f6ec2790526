/*
 * Builds the packets for light, time, season, logout and stored configuration files, and gathers
 * the first three behind the facet as the list sent at entry.
 */
#include "tools/shard/ShardEnvironment.h"

namespace shard {

namespace {
// Full daylight: the demo's world shows its art as drawn.
constexpr uint8_t kDemoLight = 0;
constexpr uint8_t kDemoSeason = 1;   // summer
constexpr uint16_t kInfoFacet = 0x08;
}  // namespace

Packet BuildLightLevel(uint8_t level) { return PacketWriter(0x4F, false).U8(level).Finish(); }

Packet BuildGameTime(uint8_t hour, uint8_t minute, uint8_t second) {
  return PacketWriter(0x5B, false).U8(hour).U8(minute).U8(second).Finish();
}

Packet BuildSeason(uint8_t season, uint8_t playSound) {
  return PacketWriter(0xBC, false).U8(season).U8(playSound).Finish();
}

Packet BuildLogoutReply() { return PacketWriter(0xD1, false).U8(1).Finish(); }

// The bytes go out exactly as given and nothing here compresses them, so the caller passes data
// that is already compressed.
Packet BuildConfigFile(uint8_t slot, const std::vector<uint8_t>& compressed) {
  PacketWriter w(0xD0, true);
  w.U8(slot);
  for (uint8_t b : compressed) w.U8(b);
  return w.Finish();
}

std::vector<Packet> DemoEnvironment() {
  // The clock starts at noon, and the season's sound is off.
  return {BuildGeneralInfo(kInfoFacet, {0}), BuildLightLevel(kDemoLight), BuildGameTime(12, 0, 0),
          BuildSeason(kDemoSeason, 0)};
}

}  // namespace shard
