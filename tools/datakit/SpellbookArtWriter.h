// The data kit's book pieces: the open and minimised spellbooks of the three
// schools and the ability book, the book a shard sends (parchment pages on
// which its dark text reads), the page corners, the circle tabs, the
// ribbons that mark the last spell cast, the spell and ability icons and the
// nine-piece frame of the skill icons. Every icon has its own colour and a
// mark drawn from its number, so that pictures of the desktop tell them
// apart.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/ArtWriter.h"

namespace datakit {

constexpr int32_t kKitSpellbookWidth = 380, kKitSpellbookHeight = 200;
constexpr int32_t kKitAbilityBookHeight = 210;
constexpr int32_t kKitSpellIconSide = 40;
constexpr int32_t kKitBookCornerSide = 22;
constexpr int32_t kKitCircleTabWidth = 24, kKitCircleTabHeight = 14;

bool IsKitSpellbookGumpArt(int32_t number);
void AddSpellbookGumpArtNumbers(std::vector<int32_t>* numbers);
KitPicture KitSpellbookGumpPicture(int32_t number);

}  // namespace datakit
