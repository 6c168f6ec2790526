// How the kit's statics and items look: walls, floors, roofs, stairs and
// bridges as isometric blocks on their tile, trees, furniture and lights, and
// items shaped like what their tile data calls them (coins, ingots, a
// backpack, a bag, a chest, a book...). Graphics the kit gives no look keep
// the plain picture of the art writer.
#pragma once

#include <cstdint>

#include "tools/datakit/ArtWriter.h"

namespace datakit {

// The drawn picture of static graphic g; false when the kit draws none.
bool KitDrawnStatic(int32_t graphic, KitPicture* out);

}  // namespace datakit
