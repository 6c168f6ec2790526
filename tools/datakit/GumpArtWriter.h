// The kit's gump art: the nine-piece frames, bars and single pictures that
// the windows name, as run-length gump-art items ("gumpidx.mul" and
// "gumpart.mul"). Every picture has an opaque body with grey and coloured
// pixels and transparent corners, so that runs of both kinds occur.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/ArtWriter.h"
#include "tools/datakit/DataKit.h"

namespace datakit {

// Row table (u32 positions in 32-bit units from the start), then per row
// runs of u32 {colour in the low 16 bits, length in the high 16 bits}.
std::string EncodeGumpArt(const KitPicture& picture);

// The gump-art numbers the kit holds, ascending. The first is a small art
// that the kit's patch file hides.
const std::vector<int32_t>& KitGumpArtNumbers();
// The picture of a gump-art number the kit holds.
KitPicture KitGumpPicture(uint32_t seed, int32_t number);
// The items of the gump-art rows: extra = width << 16 | height.
std::vector<KitItem> BuildGumpArtItems(uint32_t seed);

}  // namespace datakit
