#include "tools/datakit/PaletteWriter.h"

#include "src/ByteReader.h"
#include "tools/datakit/WriterSeed.h"

namespace datakit {

void KitPaletteEntry(uint32_t seed, int index, uint8_t out[3]) {
  WriterSeed rng(seed + uint32_t(index) * 7919u);
  for (int c = 0; c < 3; ++c) out[c] = uint8_t(index - int(rng.Below(uint32_t(index / 8 + 1))));
}

AnimInfoEntry KitAnimInfo(uint32_t seed, int body) {
  WriterSeed rng(seed * 1009u + uint32_t(body));
  // Both bytes non-zero: a zero byte marks a damaged entry.
  return AnimInfoEntry{int8_t(1 + rng.Below(8)), int8_t(1 + rng.Below(4))};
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
