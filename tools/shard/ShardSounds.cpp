/*
 * Builds the 0x54 sound packet and appends two of them to the script: the ambient sound at 0,0,0,
 * then one where the third mobile stands.
 */
#include "tools/shard/ShardSounds.h"

namespace shard {

Packet BuildSound(uint8_t mode, uint16_t sound, uint16_t x, uint16_t y, int16_t z) {
  return PacketWriter(0x54, false).U8(mode).U16(sound).U16(0).U16(x).U16(y).U16(uint16_t(z)).Finish();
}

void AddDemoSounds(Script& s, const DemoWorld& world) {
  const Mobile& beast = world.mobiles[2];
  s.steps.push_back(Send(BuildSound(0, kDemoAmbientSound, 0, 0, 0)));
  s.steps.push_back(Send(BuildSound(1, kDemoBeastSound, beast.x, beast.y, beast.z)));
}

}  // namespace shard
