#include "tools/datakit/HueWriter.h"

#include <cstdio>

#include "src/ByteReader.h"
#include "tools/datakit/WriterSeed.h"

namespace datakit {

HueEntry KitHue(uint32_t seed, int index) {
  WriterSeed rng(seed * 3001u + uint32_t(index));
  const uint32_t top[3] = {8 + rng.Below(24), 8 + rng.Below(24), 8 + rng.Below(24)};
  HueEntry h{};
  for (uint32_t i = 0; i < kHueRampSize; ++i) {
    uint32_t c[3];
    for (int k = 0; k < 3; ++k) c[k] = top[k] * i / (kHueRampSize - 1);
    // Never 0: a ramp colour of 0 would be transparent.
    const uint16_t colour = uint16_t(c[0] << 10 | c[1] << 5 | c[2]);
    h.colours[i] = colour ? colour : 1;
  }
  if (index % 97 != 0) {
    h.start = h.colours[0];
    h.end = h.colours[kHueRampSize - 1];
  }
  snprintf(h.name, sizeof h.name, "kit hue %d", index + 1);
  return h;
}

std::string BuildHues(uint32_t seed) {
  WriterSeed headers(seed);
  ByteWriter w;
  for (int e = 0; e < kHueCount; ++e) {
    if (e % kHuesPerGroup == 0) w.U32LE(headers.Next());   // group header, not read
    const HueEntry h = KitHue(seed, e);
    for (uint16_t c : h.colours) w.U16LE(c);
    w.U16LE(h.start);
    w.U16LE(h.end);
    w.FixedString(h.name, sizeof h.name);
  }
  return w.bytes();
}

bool WriteHues(const std::string& folder, uint32_t seed) { return WriteKitFile(folder, "hues.mul", BuildHues(seed)); }

}  // namespace datakit
