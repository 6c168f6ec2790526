// The data kit's light files: lightidx.mul (one 12-byte record per light id)
// and light.mul (each shape's intensities, row after row).
#pragma once

#include <cstdint>
#include <string>

namespace datakit {

// A round shape of the kit: its id, size and the radius at which its
// intensity falls to 0 from `peak` at the centre.
struct KitLight {
  uint8_t id;
  uint16_t width, height;
  uint8_t peak;
};

// The shapes of light ids 0 to 3 (the candle and the mobiles use 1, the
// flames 2, the moongate 3); every other id has no record (offset -1).
extern const KitLight kKitLights[4];

// The intensity of a kit shape at (x, y), 0 to peak.
uint8_t KitLightIntensity(const KitLight& light, int32_t x, int32_t y);

// Writes folder/lightidx.mul (all 100 ids) and folder/light.mul.
bool WriteLights(const std::string& folder);

}  // namespace datakit
