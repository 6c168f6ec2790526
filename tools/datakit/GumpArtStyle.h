// How the kit's gump arts look in the demo: frames with bevelled borders
// over a panel or parchment texture, buttons that carry their labels or
// arrows, check boxes, text fields, scroll columns and backgrounds. The
// sizes come from the gump-art writer; this file only paints.
#pragma once

#include <cstdint>
#include <string>

#include "tools/datakit/ArtWriter.h"

namespace datakit {

// Paints gump art `number` at the given size as a person would recognise it.
KitPicture KitDrawnGumpPicture(int32_t number, int32_t width, int32_t height);

// Writes a text into a picture, centred on (cx, cy), in real letters when the
// machine can rasterise them (nothing otherwise). Used by the writers that
// put labels on their pictures.
void KitDrawLabel(KitPicture* picture, const std::string& text, int32_t pixelSize, bool bold, uint16_t colour,
                  int32_t cx, int32_t cy);

// A labelled button in one of its three looks (0 up, 1 lit, 2 pressed), and
// a whole panel of parchment or stone, as the kit's own windows have them.
void KitPaintButton(KitPicture* picture, const char* label, uint16_t colour, int32_t state);
void KitPaintPanel(KitPicture* picture, bool parchment, uint32_t salt);
// A tab of a window's side in `colour` carrying its page's word, as large as
// the tab's width lets it be, on two lines broken where the word may be when
// one does not hold it. The word is centred on the row `centreY`, or on the
// tab's middle when it is negative.
void KitPaintTab(KitPicture* picture, const std::string& word, uint16_t colour, int32_t centreY = -1);
// The face of a window's chosen tab: deep enough for the light word on it.
uint16_t KitChosenTabColour();

}  // namespace datakit
