/*
 * Swaps land and static graphics for those of the current season. Land goes through full index
 * tables, one per season 0 to 3, built together on first use; statics go through short range lists
 * scanned at each call. Both lookups read `current_`, which the two setters keep within 0 to 4, so
 * a season change needs no rebuilding and shows in the next lookup.
 */
#include "world/Seasons.h"

#include <memory>
#include <vector>

namespace {

// Both bounds are inclusive. What `substitute` means depends on the reader: the first of a run for
// land, one single graphic for statics.
struct GraphicRange {
  int32_t first, last, substitute;
};

// Season 3's land: grass, forest and dirt edges turn to snow.
constexpr GraphicRange kWinterLand[] = {
    {196, 199, 282},   {206, 206, 1472},  {248, 251, 282},   {804, 809, 913},   {1521, 1524, 282},
    {1529, 1532, 282}, {1533, 1535, 283}, {1536, 1538, 283}, {1539, 1540, 284},
};

// Statics: a range maps every member to the same substitute.
constexpr GraphicRange kSpringStatics[] = {
    {3239, 3239, 3204}, {3244, 3244, 3142}, {3245, 3245, 3144}, {3246, 3246, 3146}, {3247, 3247, 3150},
    {3248, 3248, 3149}, {3253, 3253, 3146}, {3254, 3254, 3371}, {3340, 3340, 3369}, {3341, 3341, 3371},
    {3342, 3342, 3262}, {3343, 3343, 3263}, {3344, 3344, 3264}, {3345, 3345, 3207}, {3346, 3346, 3128},
    {3347, 3347, 3375}, {3348, 3348, 3371},
};
constexpr GraphicRange kAutumnStatics[] = {
    {3204, 3204, 6946}, {3211, 3214, 3270}, {3230, 3230, 3391}, {3239, 3239, 3144}, {3244, 3244, 6943},
    {3245, 3245, 6944}, {3246, 3246, 6945}, {3247, 3247, 3341}, {3248, 3248, 6946}, {3253, 3253, 3344},
    {3254, 3254, 3371}, {3271, 3271, 3150}, {3278, 3278, 3279}, {3281, 3281, 3282}, {3284, 3284, 3285},
    {3291, 3291, 3292}, {3294, 3294, 3295}, {3297, 3297, 3298}, {3300, 3300, 3301}, {3303, 3303, 3304},
    {3305, 3305, 3391}, {3306, 3306, 3392}, {3477, 3477, 3479}, {3481, 3481, 3483},
};
// Entries are grouped by substitute and not sorted by number, which the linear scan allows; a
// binary search would need them reordered.
constexpr GraphicRange kDesolationStatics[] = {
    {3127, 3128, 7086}, {3143, 3143, 7086}, {3146, 3147, 7086}, {3149, 3149, 7086}, {3212, 3213, 7086},
    {3219, 3220, 7086}, {3224, 3224, 7086}, {3231, 3236, 7086}, {3248, 3252, 7086}, {3255, 3255, 7086},
    {3269, 3269, 7086}, {3340, 3342, 7086}, {3344, 3344, 7086}, {3346, 3347, 7086}, {3352, 3353, 7086},
    {3373, 3373, 7086}, {3375, 3375, 7086},
    {3141, 3141, 7068}, {3144, 3144, 7068}, {3150, 3150, 7068}, {3205, 3205, 7068}, {3239, 3239, 7068},
    {3246, 3247, 7068}, {3253, 3253, 7068}, {3349, 3349, 7068}, {3369, 3369, 7068},
    {3142, 3142, 7069}, {3145, 3145, 7069}, {3254, 3254, 7069},
    {3148, 3148, 6934},
    {3204, 3204, 7044}, {3211, 3211, 7044},
    {3214, 3214, 7053}, {3225, 3225, 7053}, {3244, 3244, 7053}, {3257, 3262, 7053}, {3350, 3350, 7053},
    {3230, 3230, 4482}, {3245, 3245, 6881}, {3256, 3256, 7402}, {3271, 3271, 6925}, {3305, 3305, 3799},
    {3306, 3306, 3391}, {3343, 3343, 6940}, {3345, 3345, 4651}, {3348, 3348, 4651}, {3351, 3351, 4651},
    {3371, 3371, 6933}, {7038, 7038, 7732},
};

// The first range that holds the graphic decides, and its substitute is not looked up again. In
// the autumn table 3211 and 3214 both give 3270; a graphic in no range comes back unchanged.
template <size_t N>
int32_t Substitute(const GraphicRange (&table)[N], int32_t graphic) {
  for (const GraphicRange& r : table)
    if (graphic >= r.first && graphic <= r.last) return r.substitute;
  return graphic;
}

// Every entry starts as its own index; only season 3 substitutes, and a
// land range maps its members one to one from the substitute on.
std::unique_ptr<std::vector<int32_t>[]> BuildLandTables() {
  auto tables = std::make_unique<std::vector<int32_t>[]>(Seasons::kLandTableSeasons);
  for (int32_t s = 0; s < Seasons::kLandTableSeasons; ++s) {
    tables[s].resize(Seasons::kLandGraphics);
    for (int32_t g = 0; g < Seasons::kLandGraphics; ++g) tables[s][size_t(g)] = g;
  }
  // Adding the offset keeps neighbouring tiles distinct: 198 lies 2 past 196 and becomes 282 + 2 =
  // 284.
  for (const GraphicRange& r : kWinterLand)
    for (int32_t g = r.first; g <= r.last; ++g) tables[3][size_t(g)] = r.substitute + (g - r.first);
  return tables;
}

}  // namespace

int32_t Seasons::GetLandGraphic(int32_t graphic) {
  static const std::unique_ptr<std::vector<int32_t>[]> tables = BuildLandTables();
  // Season 4 is a valid season but has no table, so it must be turned away before the index below.
  if (graphic < 0 || graphic >= kLandGraphics || current_ >= kLandTableSeasons || current_ < 0) return graphic;
  return tables[current_][size_t(graphic)];
}

int32_t Seasons::GetStaticGraphic(int32_t graphic) {
  switch (current_) {
    case 0: return Substitute(kSpringStatics, graphic);
    case 2: return Substitute(kAutumnStatics, graphic);
    case 4: return Substitute(kDesolationStatics, graphic);
    default: return graphic;
  }
}

void Seasons::SetFromPacket(int32_t value, bool desolationAllowed) {
  // Clamping comes first, so -1 or 7 turns into 0 and is taken even where season 4 is not allowed.
  if (value >= kSeasonCount || value < 0) value = 0;
  if (value == kDesolation && !desolationAllowed) return;
  current_ = value;
}

// Unlike SetFromPacket this takes season 4 without asking for permission.
void Seasons::Set(int32_t season) { current_ = season >= 0 && season < kSeasonCount ? season : 0; }
