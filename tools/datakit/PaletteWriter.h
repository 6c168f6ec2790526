// The data kit's palette.mul (256 RGB entries) and animinfo.mul (two
// non-zero signed bytes per body for 1000 bodies).
#pragma once

#include <cstdint>
#include <string>

#include "render/GraphicManager.h"

namespace datakit {

// Palette entry i: a grey ramp tinted by the seed.
void KitPaletteEntry(uint32_t seed, int index, uint8_t out[3]);
// The animation information of a body as the kit writes it.
AnimInfoEntry KitAnimInfo(uint32_t seed, int body);

bool WritePalette(const std::string& folder, uint32_t seed);
bool WriteAnimInfo(const std::string& folder, uint32_t seed);

}  // namespace datakit
