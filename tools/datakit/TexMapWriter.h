// The kit's land textures ("texidx.mul" and "texmaps.mul" rows): 64 x 64
// (extra 0) or 128 x 128 (extra 1) RGB555 texels for the texture ids of the
// kit's land, and a few more.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/DataKit.h"

namespace datakit {

struct KitTextureInfo {
  int32_t id;
  int32_t sizeFlag;   // 0: 64 x 64, 1: 128 x 128
};
const std::vector<KitTextureInfo>& KitTextures();
// The texels of a texture, row by row.
std::vector<uint16_t> KitTexels(uint32_t seed, int32_t id, int32_t sizeFlag);
std::vector<KitItem> BuildTextureItems(uint32_t seed);

}  // namespace datakit
