// Where each container's window stood when it last closed, this run (by the
// container's serial): the window opens there again, where the player
// dragged it, not at the place a new window takes (ContainerGump.cpp).
#pragma once

#include <cstdint>

void RememberContainerWindowPlace(uint32_t serial, int32_t x, int32_t y);
bool RememberedContainerWindowPlace(uint32_t serial, int32_t* x, int32_t* y);
void ForgetContainerWindowPlaces();
