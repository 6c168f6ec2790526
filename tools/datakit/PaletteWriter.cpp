#include "tools/datakit/PaletteWriter.h"

#include <algorithm>

#include "src/ByteReader.h"
#include "tools/datakit/WriterSeed.h"

namespace datakit {

void KitPaletteEntry(uint32_t seed, int index, uint8_t out[3]) {
  WriterSeed rng(seed + uint32_t(index) * 7919u);
  for (int c = 0; c < 3; ++c) out[c] = uint8_t(index - int(rng.Below(uint32_t(index / 8 + 1))));
}

AnimInfoEntry KitAnimInfo(uint32_t seed, int body) {
  // World frames per walking and per running step. People (the human and
  // elf bodies, living and ghosts) walk a tile in 4 frames and run it in 2,
  // the pace a player expects; other bodies vary around that, a creature
  // never running slower than it walks. Both bytes are non-zero: a zero byte
  // marks a damaged entry.
  const bool person = (body >= 400 && body <= 403) || (body >= 183 && body <= 186) || (body >= 605 && body <= 608);
  if (person) return AnimInfoEntry{4, 2};
  WriterSeed rng(seed * 1009u + uint32_t(body));
  const int8_t walking = int8_t(3 + rng.Below(4));
  const int8_t running = int8_t(std::max(1, walking / 2 - int32_t(rng.Below(2))));
  return AnimInfoEntry{walking, running};
}

bool WritePalette(const std::string& folder, uint32_t seed) {
  ByteWriter w;
  for (int i = 0; i < kPaletteEntries; ++i) {
    uint8_t rgb[3];
    KitPaletteEntry(seed, i, rgb);
    w.Bytes(rgb, sizeof rgb);
  }
  return WriteKitFile(folder, "palette.mul", w.bytes());
}

bool WriteAnimInfo(const std::string& folder, uint32_t seed) {
  ByteWriter w;
  for (int body = 0; body < kAnimInfoBodies; ++body) {
    const AnimInfoEntry e = KitAnimInfo(seed, body);
    w.U8(uint8_t(e.first));
    w.U8(uint8_t(e.second));
  }
  return WriteKitFile(folder, "animinfo.mul", w.bytes());
}

}  // namespace datakit
