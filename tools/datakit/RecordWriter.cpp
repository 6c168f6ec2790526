#include "tools/datakit/RecordWriter.h"

#include <cstdio>

#include "src/ByteReader.h"
#include "tools/datakit/HouseKit.h"
#include "tools/datakit/WorldKit.h"

namespace datakit {

namespace {

// A sound of `sound`'s own pitch: a triangle wave that fades out, a tenth of
// a second long (longer for the later sounds).
std::string SoundSamples(int32_t sound) {
  const int32_t count = kSoundSampleRate / 10 * (1 + sound % 3);
  const int32_t period = 40 + 8 * sound;
  ByteWriter w;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t phase = i % period;
    const int32_t wave = phase < period / 2 ? phase : period - phase;   // 0 .. period / 2
    const int32_t level = (wave * 4 - period) * (12000 / period) * (count - i) / count;
    w.U16LE(uint16_t(int16_t(level)));
  }
  return w.bytes();
}

std::string Records(const std::vector<MultiRecord>& records) {
  ByteWriter w;
  for (const MultiRecord& r : records) {
    w.U16LE(r.graphic);
    w.U16LE(uint16_t(r.x));
    w.U16LE(uint16_t(r.y));
    w.U16LE(uint16_t(r.z));
    w.U32LE(uint32_t(r.flags));
  }
  return w.bytes();
}

}  // namespace

std::string KitSoundName(int32_t sound) {
  char name[32];
  snprintf(name, sizeof name, "kitsound%02d.wav", int(sound));
  return name;
}

std::vector<MultiRecord> KitMultiLayout(int32_t multi) {
  if (multi >= kKitCustomHouseMulti) return KitHouseMultiLayout(multi);
  std::vector<MultiRecord> out;
  // The multi object itself, never built as a component.
  out.push_back(MultiRecord{1, 0, 0, 0, 0});
  if (multi == kKitHouseMulti) {
    // A 4 x 4 floor, walls on the north and west sides, stairs at the door
    // in the south wall's gap and a candle inside.
    for (int16_t y = -1; y <= 2; ++y)
      for (int16_t x = -1; x <= 2; ++x) out.push_back(MultiRecord{kKitFloor, x, y, 0, 1});
    for (int16_t x = -1; x <= 2; ++x) out.push_back(MultiRecord{kKitWall, x, -2, 0, 1});
    for (int16_t y = -1; y <= 2; ++y) out.push_back(MultiRecord{kKitWall, -2, y, 0, 1});
    out.push_back(MultiRecord{kKitStairs, 0, 3, 0, 1});
    out.push_back(MultiRecord{kKitCandle, 1, 1, 0, 1});
    // A component the client does not build (flags other than 1).
    out.push_back(MultiRecord{kKitLeaves, 3, 3, 0, 0});
  } else if (multi == kKitBoatMulti) {
    // A deck of 3 x 5 tiles, a mast in the middle and a lantern astern.
    for (int16_t y = -2; y <= 2; ++y)
      for (int16_t x = -1; x <= 1; ++x) out.push_back(MultiRecord{kKitFloor, x, y, -5, 1});
    out.push_back(MultiRecord{kKitWall, 0, 0, -5, 1});
    out.push_back(MultiRecord{kKitCandle, 0, 2, -5, 1});
  }
  return out;
}

uint8_t KitSkillFlags(int32_t skill) {
  // The skills with a use button: the lore and stealth skills.
  static const int32_t kUsable[] = {4, 14, 22, 23, 25, 28, 30, 45, 49};
  for (int32_t s : kUsable)
    if (s == skill) return 1;
  return 0;
}

std::vector<KitItem> BuildSoundItems() {
  std::vector<KitItem> items;
  for (int32_t n = 0; n < kKitSoundCount; ++n) {
    ByteWriter w;
    w.FixedString(KitSoundName(n), size_t(kSoundHeaderSize));
    const std::string samples = SoundSamples(n);
    w.Bytes(samples.data(), samples.size());
    items.push_back(KitItem{n, 0, w.bytes()});
  }
  return items;
}

std::vector<KitItem> BuildMultiItems() {
  std::vector<KitItem> items;
  for (int32_t n = 0; n < kKitMultiCount; ++n) items.push_back(KitItem{n, 0, Records(KitMultiLayout(n))});
  return items;
}

std::vector<KitItem> BuildSkillItems() {
  std::vector<KitItem> items;
  for (int32_t n = 0; n < kKitSkillCount; ++n) {
    ByteWriter w;
    w.U8(KitSkillFlags(n));
    w.CString(KitSkillName(n));
    items.push_back(KitItem{n, 0, w.bytes()});
  }
  return items;
}

}  // namespace datakit
