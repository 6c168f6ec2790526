// The data kit's hues.mul: 3000 ramps, each from near black up to a colour
// the seed picks, so that hued drawing shows distinct colours.
#pragma once

#include <cstdint>
#include <string>

#include "data/HueManager.h"

namespace datakit {

// Entry `index` (0 to 2999) as the kit writes it. Entries whose index is a
// multiple of 97 keep table start and end 0 (the nearest-hue search skips
// them), so the kit exercises that rule too.
HueEntry KitHue(uint32_t seed, int index);

// The file's bytes: 375 groups of a 4-byte header and 8 records.
std::string BuildHues(uint32_t seed);
// Writes folder/hues.mul (265,500 bytes).
bool WriteHues(const std::string& folder, uint32_t seed);

}  // namespace datakit
