// A hue table whose ramps can be read off a drawn pixel: hue number 1 ramps
// 0x2000 + i, hue number 5 ramps 0x1000 + i (i the ramp index 0..31), every
// other ramp colour is 1 (the loader's fix-up of a zero colour).
#pragma once

#include <cstdint>
#include <vector>

#include "data/HueManager.h"

namespace test {

constexpr uint16_t kHue1Base = 0x2000;
constexpr uint16_t kHue5Base = 0x1000;

inline void LoadTestHues() {
  std::vector<uint8_t> bytes(kHueFileSize, 0);
  auto ramp = [&](int number, uint16_t base) {
    const int entry = number - 1;
    const size_t at = size_t(entry / kHuesPerGroup) * kHueGroupSize + HuePatch::kHeaderSize +
                      size_t(entry % kHuesPerGroup) * HuePatch::kHueSize;
    for (int i = 0; i < kHueRampSize; ++i) {
      bytes[at + 2 * size_t(i)] = uint8_t(base + i);
      bytes[at + 2 * size_t(i) + 1] = uint8_t((base + i) >> 8);
    }
  };
  ramp(1, kHue1Base);
  ramp(5, kHue5Base);
  HueManager::LoadTable(bytes.data(), bytes.size());
}

}  // namespace test
