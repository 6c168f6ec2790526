// Colour values in configuration text: "#rrggbb", a decimal 0xRRGGBB, or a
// negative decimal that names a hue number directly.
#pragma once

#include <cstdint>

// An RGB555 colour, or the negative value unchanged (-n stands for hue n).
int32_t ParseColorString(const char* text);
