// Windows open clear of the menu bar (MenubarClearance.cpp).
#pragma once

#include <cstdint>

class CGump;

// The screen row below the menu bar while it is shown, else 0.
int32_t MenubarBottom();
// A window linked at the top level for the first time: one that would open
// under the shown menu bar opens lower by the bar's height, or less where
// that would take its bottom edge (or, for a window taller than the room
// below the bar, its lowest control) off the screen; one that opens below
// the bar with room there, but lower than the screen holds it whole, rises
// until it is whole.
void PlaceClearOfMenubar(CGump* gump);
