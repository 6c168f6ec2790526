// The data kit's animdata.mul: one sequence for each animated graphic of the
// kit's tile data, every other entry empty (interval 0: not animated).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace datakit {

struct KitAnimation {
  uint16_t graphic;
  uint8_t frameCount;
  uint8_t interval;
  uint8_t startDelay;
};

// The animated graphics; the tile-data writer marks exactly these animated.
// Frame k of a sequence shows graphic + k.
extern const KitAnimation kKitAnimations[];
extern const size_t kKitAnimationCount;

// Writes folder/animdata.mul (1,122,304 bytes). The seed picks the group
// headers only, so the sequences stay those listed.
bool WriteAnimData(const std::string& folder, uint32_t seed);

}  // namespace datakit
