// Where a window may be placed from what the server or a saved file says.
#pragma once

#include <algorithm>
#include <cstdint>

// Far beyond any screen, and small enough that a window's rectangle and its
// children's offsets add up without overflow.
constexpr int32_t kWindowPositionLimit = 1 << 16;

// A position read from a packet or a file, brought within the limit.
inline int32_t SaneWindowPosition(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, -kWindowPositionLimit, kWindowPositionLimit));
}
