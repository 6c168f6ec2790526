// The kit's pictures of the character windows: the paperdoll's backgrounds,
// buttons and scrolls, the two figures (man and woman) and the equipment
// drawn on them (male art at 50000 + the item's animation number, female
// art at 60000 + it for the pieces cut differently), the skills window's
// marks and lock buttons, the party manifest's buttons and the profile's
// bars. Drawn for the demo; flat in each art's test colour for the tests,
// with the same shapes, so that a pixel tells which piece it came from.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/ArtWriter.h"

namespace datakit {

// Worn items of the kit: graphic, layer, animation.
struct KitWearable {
  uint16_t graphic;
  int32_t layer;
  int32_t animation;
  bool femaleArt;   // a 60000 + animation art exists
};
constexpr uint16_t kKitShirt = 0x1517, kKitPants = 0x152E, kKitRobe = 0x1F03, kKitHair = 0x203B;
constexpr int32_t kKitShirtAnimation = 432, kKitPantsAnimation = 484, kKitRobeAnimation = 498;
constexpr int32_t kKitHairAnimation = 47;
extern const KitWearable kKitWearables[];
extern const size_t kKitWearableCount;

bool IsKitPaperdollGumpArt(int32_t number);
void AddPaperdollGumpArtNumbers(std::vector<int32_t>* numbers);
KitPicture KitPaperdollGumpPicture(int32_t number, bool drawn);

}  // namespace datakit
