// The navigation keys as walking direction indexes, 0 being the top of the
// screen and going clockwise; -1 for other keys. The window procedure and
// the speech line walk with them.
#pragma once

#include <cstdint>

int WalkKeyDirection(uint16_t key);
