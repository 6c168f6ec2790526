// The data kit's pieces of the house components window: the strip's left
// end, middle and right ends (the right end for three or four floors), the
// banners of the set pages, the tab and tool buttons, the page arrows, the
// floor buttons and floor-view buttons in their normal, lit and pressed
// looks, and the door frame marks. Each button carries a short label so
// that pictures of the window tell the tabs and floors apart.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/ArtWriter.h"

namespace datakit {

// The strip is 172 pixels high; its pieces hang from y 17.
constexpr int32_t kKitHouseStripHeight = 155;
constexpr int32_t kKitHouseLeftWidth = 121, kKitHouseRightWidth = 120;
// The window stands the large floor buttons 6 pixels from its right edge and
// the small ones, 14 wide, 57 from it: the large ones are at most 37 wide,
// or they would lie under the small ones.
constexpr int32_t kKitHouseLargeFloorWidth = 36, kKitHouseLargeFloorHeight = 20;
static_assert(kKitHouseLargeFloorWidth + 6 <= 57 - 14);
// The walls banner (drawn at x 218 of the window) lies under the 20 pixels
// wide alternate-pieces toggle at x 229: the toggle's right edge on the
// banner.
constexpr int32_t kKitWallsBannerToggleRight = 229 + 20 - 218;

bool IsKitHouseGumpArt(int32_t number);
void AddHouseGumpArtNumbers(std::vector<int32_t>* numbers);
KitPicture KitHouseGumpPicture(int32_t number);

}  // namespace datakit
