// The backpack's window (gump art 60) painted as a leather pack seen from
// above, thrown open: the flap folded back at the top, the opening where the
// items lie, the straps down its sides and the front strap's buckle, which
// is where the window's minimise button answers. The picture keeps the size
// and the outline of the plain panel it replaced (only the three outermost
// pixels of each corner are open), so every click and drop lands where it
// did.
#pragma once

#include <cstdint>

#include "tools/datakit/ArtWriter.h"
#include "tools/datakit/WorldKit.h"

namespace datakit {

constexpr int32_t kKitBackpackGump = 60;
// The opening holds the window's item area, (44, 65) to (186, 159), with a
// margin; the buckle covers its minimise button, (103, 161) to (123, 180).
constexpr KitRect kKitBackpackOpening{36, 56, 194, 165};
constexpr KitRect kKitBackpackBuckle{102, 160, 124, 181};

KitPicture KitBackpackGumpPicture(int32_t width, int32_t height);

}  // namespace datakit
