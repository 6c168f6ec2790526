// The kit's pictures for the status windows, target bars and the
// fighting-style window: their sizes (the windows place values and buttons
// at fixed points inside them), the value bars' fills as plain colours,
// so that a fill shows against its background, and the words that name the
// player's own bars.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/GumpArtWriter.h"

namespace datakit {

// The size of one of these arts; false for any other number.
bool StatusGumpArtSize(int32_t number, int32_t* width, int32_t* height);
void AddStatusGumpArtNumbers(std::vector<int32_t>* numbers);
// The fills are drawn here; false for the arts the kit's style draws.
bool KitStatusFillPicture(int32_t number, KitPicture* out);
// The health bar under a mobile and its fill: a light rim round a dark
// well; false for any other number.
bool KitTargetBarPicture(int32_t number, KitPicture* out);
// The player's own bar, at peace and at war: the kit's panel with the name
// of each of its three value bars beside it; false for any other number.
bool KitOwnStatusBarPicture(int32_t number, KitPicture* out);

}  // namespace datakit
