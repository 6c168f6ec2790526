// Which world item lies under a point of the game window, and the roof
// cut-off that hides the roofs, ceilings and upper floors above the player.
#pragma once

#include <cstdint>

class CDrawItem;

// The front-most item whose own pixels (not only its rectangle) lie under
// the game-window point (x, y), or null. Land is passed over when
// `ignoreLand` is set; hidden items, creature parts and missiles always.
CDrawItem* PickDrawItemAtScreenPoint(int32_t x, int32_t y, bool ignoreLand);

// The land diamond of a 44 x 44 tile rectangle holds (u, v), taken from
// the rectangle's corner.
bool LandDiamondHolds(int32_t u, int32_t v);
