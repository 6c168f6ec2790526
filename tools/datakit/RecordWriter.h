// The kit's sound, multi-layout and skill records (rows "soundidx.mul" /
// "sound.mul", "multi.idx" / "multi.mul" and "skills.idx" / "skills.mul"),
// each in its file's own layout:
// - a sound: a 40-byte header holding the sound's name (zero-filled), then
//   16-bit signed mono PCM samples at 22048 Hz;
// - a multi layout: 12-byte records {u16 graphic, i16 x, i16 y, i16 z,
//   i32 flags}, the first the multi object itself, the others its
//   components (flags 1: built);
// - a skill: a flag byte (bit 0: the skill can be used), then its name and a
//   terminating zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/DataKit.h"

namespace datakit {

constexpr int32_t kKitSoundCount = 8;
constexpr int32_t kSoundHeaderSize = 40;
constexpr int32_t kSoundSampleRate = 22048;
// The multis: a small house and a boat; from 2 on those of house
// customisation (HouseKit.h).
constexpr int32_t kKitHouseMulti = 0, kKitBoatMulti = 1, kKitMultiCount = 8;
constexpr int32_t kMultiRecordSize = 12;
constexpr int32_t kKitSkillCount = 52;

// The name in a sound's header.
std::string KitSoundName(int32_t sound);

struct MultiRecord {
  uint16_t graphic;
  int16_t x, y, z;
  int32_t flags;
};
std::vector<MultiRecord> KitMultiLayout(int32_t multi);

// Skill n's name (the English one of the string tables) and flag byte.
const char* KitSkillName(int32_t skill);
uint8_t KitSkillFlags(int32_t skill);

std::vector<KitItem> BuildSoundItems();
std::vector<KitItem> BuildMultiItems();
std::vector<KitItem> BuildSkillItems();

}  // namespace datakit
