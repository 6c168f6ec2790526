// The data kit's regions.mul, in any of its three record versions.
#pragma once

#include <cstdint>
#include <string>

namespace datakit {

// The regions the kit always writes, as slot and name.
struct KitRegion {
  int16_t number;
  const char* name;
};
extern const KitRegion kKitRegions[];
extern const size_t kKitRegionCount;

// Writes folder/regions.mul in record version 0, 1 or 2 (2 is what a
// current installation has); the seed fills the values.
bool WriteRegions(const std::string& folder, uint32_t seed, int version = 2);

}  // namespace datakit
