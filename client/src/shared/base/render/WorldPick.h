// Which world item lies under a point of the game window, and the roof
// cut-off that hides the roofs, ceilings and upper floors above the player.
#pragma once

#include <cstdint>

class CDrawItem;
struct ScreenRect;

// The front-most item whose own pixels (not only its rectangle) lie under
// the game-window point (x, y), or null. Land is passed over when
// `ignoreLand` is set; hidden items, creature parts and missiles always.
CDrawItem* PickDrawItemAtScreenPoint(int32_t x, int32_t y, bool ignoreLand);

// The pick under the pointer, which its hover and its help ask for every
// frame, kept from one ask to the next while the point, the view's place and
// what is drawn at the point stay the same; otherwise as above.
CDrawItem* PickDrawItemUnderPointer(int32_t x, int32_t y, bool ignoreLand);

// What the kept pick is told. A rectangle of the game window (as announced
// to the redraw) changed: a pick whose point it holds is made again. The
// whole view changed. An item is going away.
void NotePointerPickArea(const ScreenRect& changed);
void ForgetPointerPick();
void ForgetPointerPickOf(const CDrawItem* item);

// The land diamond of a 44 x 44 tile rectangle holds (u, v), taken from
// the rectangle's corner.
bool LandDiamondHolds(int32_t u, int32_t v);
