/*
 * Fills effect and weather packets and queues the demo's four of them on a script. A caller sets
 * just the EffectPacket fields its effect needs, since the rest default to 0, and both effect
 * builders lay the packet out through one shared routine. The steps keep the order in which they
 * are pushed.
 */
#include "tools/shard/ShardEffects.h"

#include "tools/datakit/EffectArtWriter.h"

namespace shard {

namespace {

// The part 0x70 and 0xC0 share, 27 bytes: 11 for kind, serials and graphic, 10 for the two places,
// 6 for the rest. The order of the calls is the order on the wire.
void WriteEffect(PacketWriter& w, const EffectPacket& e) {
  w.U8(e.kind).U32(e.source).U32(e.target).U16(e.graphic);
  w.U16(e.sx).U16(e.sy).U8(uint8_t(e.sz)).U16(e.tx).U16(e.ty).U8(uint8_t(e.tz));
  w.U8(e.speed).U8(e.duration).U8(e.reverse).U8(e.bounce).U8(e.fixedDirection).U8(e.explode);
}

constexpr uint8_t kWeatherRain = 0;
constexpr uint8_t kDemoRainCount = 40;
constexpr uint32_t kMissileHue = 0;

}  // namespace

Packet BuildEffect(const EffectPacket& e) {
  PacketWriter w(0x70, false);
  WriteEffect(w, e);
  return w.Finish();
}

Packet BuildHuedEffect(const EffectPacket& e, uint32_t hue, uint32_t blendMode) {
  PacketWriter w(0xC0, false);
  WriteEffect(w, e);
  w.U32(hue).U32(blendMode);
  return w.Finish();
}

// The signed temperature goes out as its two's complement byte: -5 is sent as 0xFB.
Packet BuildWeather(uint8_t type, uint8_t count, int8_t temperature) {
  return PacketWriter(0x65, false).U8(type).U8(count).U8(uint8_t(temperature)).Finish();
}

void AddDemoEffects(Script& s, const DemoWorld& world) {
  // The mobiles are taken by position, so the world must hold at least three.
  const Mobile& player = world.mobiles[0];
  const Mobile& companion = world.mobiles[1];
  const Mobile& beast = world.mobiles[2];
  // The beast casts a slow missile at the player; it bursts on arrival.
  EffectPacket missile;
  missile.kind = 0;
  missile.source = beast.serial;
  missile.target = player.serial;
  missile.graphic = datakit::kKitMissileArt;
  missile.sx = beast.x, missile.sy = beast.y, missile.sz = beast.z;
  missile.tx = player.x, missile.ty = player.y, missile.tz = player.z;
  missile.explode = 1;
  s.steps.push_back(Send(BuildHuedEffect(missile, kMissileHue, 0)));
  // Sparkles play on the companion for a while.
  EffectPacket sparkle;
  sparkle.kind = 3;
  sparkle.source = companion.serial;
  sparkle.graphic = datakit::kKitSparkleArt;
  sparkle.speed = 8;
  sparkle.duration = 200;
  s.steps.push_back(Send(BuildEffect(sparkle)));
  // Rain, and lightning striking the beast.
  s.steps.push_back(Send(BuildWeather(kWeatherRain, kDemoRainCount, 15)));
  EffectPacket lightning;
  lightning.kind = 1;
  lightning.source = beast.serial;
  s.steps.push_back(Send(BuildEffect(lightning)));
}

}  // namespace shard
