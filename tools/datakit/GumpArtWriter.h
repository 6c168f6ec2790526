// The kit's gump art: the nine-piece frames, bars and single pictures that
// the windows name, as run-length gump-art items ("gumpidx.mul" and
// "gumpart.mul"). Every picture has a body of one colour derived from its
// number, a one-pixel border of a darker colour and transparent corners, so
// that runs of both kinds occur and a pixel of a drawn frame tells which art
// it came from.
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
// The body and border colours of a gump-art number (never 0, never equal).
uint16_t KitGumpColour(int32_t number);
uint16_t KitGumpBorderColour(int32_t number);
// The picture of a gump-art number the kit holds.
KitPicture KitGumpPicture(uint32_t seed, int32_t number);
// The items of the gump-art rows: extra = width << 16 | height.
std::vector<KitItem> BuildGumpArtItems(uint32_t seed);

}  // namespace datakit
