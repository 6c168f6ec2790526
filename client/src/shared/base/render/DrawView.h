// What the draw table reads of the view: the pixel offset of the back buffer
// in world-screen space (kept by the graphic manager), the per-facet column
// offset of the projection and the map centre (kept by the map manager).
// Plain program-wide values; their owners write them, the draw items read
// them at insertion and removal.
#pragma once

#include <cstdint>

struct DrawView {
  static inline int32_t offsetX = 0;
  static inline int32_t offsetY = 0;
  // x - y + viewColumn is never negative on the current facet.
  static inline int32_t viewColumn = 0;
  static inline int32_t centreX = 0;
  static inline int32_t centreY = 0;
};
