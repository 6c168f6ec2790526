// The kit's gump art: the nine-piece frames, bars and single pictures that
// the windows name, as run-length gump-art items ("gumpidx.mul" and
// "gumpart.mul"), each at the size its window places it. The demo gets
// recognisable widgets (bevelled frames, labelled buttons, arrows, check
// boxes); tests may ask for the flat style instead, where every picture has a
// body of one colour derived from its number, a one-pixel border of a darker
// colour and transparent corners, so that a pixel of a drawn frame tells
// which art it came from.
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
// The flat picture of a gump-art number the kit holds: its body colour, its
// border colour and transparent corners.
KitPicture KitGumpPicture(uint32_t seed, int32_t number);
// The picture as the kit writes it: drawn as a widget (the demo), or flat
// (tests that tell the arts apart by colour). Both have the same size.
KitPicture KitGumpArtPicture(uint32_t seed, int32_t number, bool drawn);
// The items of the gump-art rows: extra = width << 16 | height.
std::vector<KitItem> BuildGumpArtItems(uint32_t seed, bool drawn);

}  // namespace datakit
