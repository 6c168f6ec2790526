// The kit's creatures: animation groups for a person (a man and a woman),
// the cloak a person wears, a mount, a four-legged beast and a large
// creature, laid out the way the frame choice
// addresses them (a body's groups start at its base; a group is five file
// directions; group = base + 5 * action + direction). Corpses use the death
// actions of the same bodies.
//
// Groups are drawn from a few poses (moving, acting, dying) per direction;
// groups of the same pose and direction are equal and share their place in
// the data file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/DataKit.h"

namespace datakit {

// The bodies and their first groups.
constexpr int32_t kKitPersonBody = 400;      // animation type 3, 175 groups
constexpr int32_t kKitPersonBase = 35000;
constexpr int32_t kKitCloakAnim = 421;       // the cloak's tile-data animation
constexpr int32_t kKitCloakBase = 35000 + 175 * 21;
constexpr int32_t kKitMountBody = 188;       // animation type 2, 65 groups
constexpr int32_t kKitMountBase = 22000 + 65 * (188 - 200);
constexpr uint16_t kKitMountItem = 16056;    // the mount item that shows body 188
constexpr int32_t kKitCreatureBody = 9;      // animation type 0, 110 groups
constexpr int32_t kKitCreatureBase = 110 * 9;
constexpr int32_t kKitWomanBody = 401;       // animation type 3, 175 groups
constexpr int32_t kKitWomanBase = 35000 + 175;
constexpr int32_t kKitBeastBody = 201;       // animation type 2, 65 groups
constexpr int32_t kKitBeastBase = 22000 + 65 * (201 - 200);
// A chair the kit has art for (facing mask 4: sits facing 4).
constexpr uint16_t kKitChair = 2862;

// Frames per group: moving actions 10, dying 7, every other 7.
int32_t KitMobileFrameCount(int32_t body, int32_t action);
// Whether the body's action shows it falling and lying (a death).
bool KitActionLies(int32_t body, int32_t action);
// The groups of every kit body, as items of the first animation row: one
// item per pose and direction, the body's other groups aliases of them.
std::vector<KitItem> KitMobileAnimItems(uint32_t seed, std::vector<KitAlias>* aliases);
// The index one past the last kit group.
constexpr int32_t kKitMobileAnimEnd = kKitCloakBase + 175;

}  // namespace datakit
