#include "net/EffectPackets.h"

#include "audio/AudioServices.h"
#include "data/DefTables.h"
#include "net/PacketFields.h"
#include "render/EffectSequence.h"
#include "render/Effects.h"
#include "render/Weather.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

// 0xC7's graphics 0 and 1 make nothing.
constexpr uint16_t kLastEmptyGraphic = 1;

// The 27 bytes after the id that the three effect packets share: kind u8,
// source and target serials u32, graphic u16, source x, y u16, z s8, target
// x, y u16, z s8, then speed, duration, reverse, bounce, fixed direction
// and explode (u8 each).
EffectArgs ReadEffect(const PacketView& packet, int32_t& pos) {
  EffectArgs a;
  a.kind = FieldU8(packet, pos);
  a.source = MobileBySerial(FieldU32(packet, pos));
  a.target = MobileBySerial(FieldU32(packet, pos));
  a.graphic = FieldU16(packet, pos);
  a.from.x = FieldU16(packet, pos);
  a.from.y = FieldU16(packet, pos);
  a.from.z = int8_t(FieldU8(packet, pos));
  a.to.x = FieldU16(packet, pos);
  a.to.y = FieldU16(packet, pos);
  a.to.z = int8_t(FieldU8(packet, pos));
  a.speed = FieldU8(packet, pos);
  a.duration = FieldU8(packet, pos);
  a.reverse = FieldU8(packet, pos) != 0;
  a.bounce = FieldU8(packet, pos) != 0;
  a.fixedDirection = FieldU8(packet, pos) != 0;
  a.explode = FieldU8(packet, pos) != 0;
  return a;
}

// 0xC0's two further u32: hue and blend mode.
EffectArgs ReadHuedEffect(const PacketView& packet, int32_t& pos) {
  EffectArgs a = ReadEffect(packet, pos);
  a.hue = int32_t(FieldU32(packet, pos));
  a.blendMode = int32_t(FieldU32(packet, pos));
  return a;
}

}  // namespace

// 0x70 (28 bytes): the shared effect fields.
void HandleGraphicalEffect(const PacketView& packet) {
  int32_t pos = 0;
  CreateGraphicalEffect(ReadEffect(packet, pos));
}

// 0xC0 (36 bytes): the shared fields, hue u32, blend mode u32.
void HandleGraphicalEffectHued(const PacketView& packet) {
  int32_t pos = 0;
  CreateGraphicalEffectEx(ReadHuedEffect(packet, pos));
}

// 0xC7 (49 bytes): as 0xC0, then three u16, a u32 and three u8 that are
// read and not used.
void HandleGraphicalEffectLong(const PacketView& packet) {
  int32_t pos = 0;
  const EffectArgs a = ReadHuedEffect(packet, pos);
  for (int i = 0; i < 3; ++i) (void)FieldU16(packet, pos);
  (void)FieldU32(packet, pos);
  for (int i = 0; i < 3; ++i) (void)FieldU8(packet, pos);
  if (a.graphic <= kLastEmptyGraphic) return;
  CreateGraphicalEffectEx(a);
}

// 0x6E (14 bytes): serial u32; action, frame count, repeat count u16;
// backwards, repeat, delay u8. The action start records itself while a
// sequence records.
void HandleMobileAction(const PacketView& packet) {
  int32_t pos = 0;
  CMobile* m = MobileBySerial(FieldU32(packet, pos));
  const uint16_t action = FieldU16(packet, pos);
  const uint16_t frames = FieldU16(packet, pos);
  const uint16_t repeatCount = FieldU16(packet, pos);
  const uint8_t backwards = FieldU8(packet, pos);
  const uint8_t repeat = FieldU8(packet, pos);
  const uint8_t delay = FieldU8(packet, pos);
  if (m) m->StartAction(action, frames, delay, repeatCount, backwards, repeat);
}

// 0xAF (13 bytes): mobile serial u32, corpse serial u32 (0: none), death
// action selector u32.
void HandleDeath(const PacketView& packet) {
  int32_t pos = 0;
  CMobile* m = MobileBySerial(FieldU32(packet, pos));
  const uint32_t corpse = FieldU32(packet, pos);
  const uint32_t selector = FieldU32(packet, pos);
  if (m) m->Die(corpse, selector != 0 ? 1 : 0);
}

// 0x7B (2 bytes): 0 starts recording, any other value ends it and plays.
void HandleSequence(const PacketView& packet) {
  int32_t pos = 0;
  CSequence::HandleSequencePacket(FieldU8(packet, pos));
}

// 0x54 (12 bytes): mode u8; sound id u16; u16 not used; x, y, z u16. Mode 0
// sets the ambient loop; other modes play at the position once.
void HandleSound(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t mode = FieldU8(packet, pos);
  int32_t id = FieldU16(packet, pos);
  (void)FieldU16(packet, pos);
  const int32_t x = FieldU16(packet, pos);
  const int32_t y = FieldU16(packet, pos);
  const int32_t z = int16_t(FieldU16(packet, pos));
  if (mode == 0) {
    Audio().SetAmbientSound(id);
    return;
  }
  if (const ArtTable* sounds = GetDefTable(kDefSound); sounds && sounds->contains(uint16_t(id)))
    id = sounds->resolve(uint16_t(id), 0);
  if (id > kLastSoundId) return;
  if (RecordSound(id, x, y, z)) return;
  Audio().PlaySoundAt(id, x, y, z, 1.0f, 0, 0, 0);
}

// 0x6D (3 bytes): song number u16.
void HandleMusic(const PacketView& packet) {
  int32_t pos = 0;
  Audio().PlayServerSong(FieldU16(packet, pos));
}

// 0x65 (4 bytes): weather type u8, count u8, temperature s8.
void HandleWeather(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t type = FieldU8(packet, pos);
  const uint8_t count = FieldU8(packet, pos);
  const int8_t temperature = int8_t(FieldU8(packet, pos));
  WeatherManager::HandleWeatherPacket(type, count, temperature);
}
