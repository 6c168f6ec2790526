#include "tools/datakit/TexMapWriter.h"

#include <algorithm>

#include "src/ByteReader.h"
#include "tools/datakit/WorldKit.h"

namespace datakit {

namespace {

struct Base {
  int32_t id;
  uint32_t r, g, b;
};
// The colour each texture is built around: grass, dirt, sand, rock and the
// land beyond the map as the kit's land names them; the others from the seed.
constexpr Base kBases[] = {{kKitGrass, 6, 18, 5},  {kKitDirt, 17, 11, 6},       {kKitSand, 26, 23, 14},
                           {kKitRock, 15, 15, 16}, {kKitOutsideLand, 3, 3, 4}};

}  // namespace

const std::vector<KitTextureInfo>& KitTextures() {
  static const std::vector<KitTextureInfo> textures = {
      {1, 0}, {2, 0}, {kKitGrass, 1}, {4, 0}, {5, 0}, {6, 1}, {7, 0}, {kKitSand, 0}, {kKitDirt, 0}, {kKitRock, 0},
      {kKitOutsideLand, 0},
  };
  return textures;
}

std::vector<uint16_t> KitTexels(uint32_t seed, int32_t id, int32_t sizeFlag) {
  const int32_t size = sizeFlag ? 128 : 64;
  Rng rng(uint64_t(seed) << 32 ^ uint64_t(id) * 0x27D4EB2Fu);
  uint32_t r = 8 + rng.Below(16), g = 8 + rng.Below(16), b = 8 + rng.Below(16);
  for (const Base& base : kBases)
    if (base.id == id) r = base.r, g = base.g, b = base.b;
  std::vector<uint16_t> texels(size_t(size) * size_t(size));
  for (int32_t v = 0; v < size; ++v)
    for (int32_t u = 0; u < size; ++u) {
      // Speckles, and a faint grid every 16 texels so that the stretching
      // shows in a picture.
      const uint32_t noise = rng.Below(4);
      const uint32_t grid = (u % 16 == 0 || v % 16 == 0) ? 3 : 0;
      texels[size_t(v) * size_t(size) + size_t(u)] =
          Rgb(r + noise > grid ? r + noise - grid : 0, g + noise > grid ? g + noise - grid : 0, b + noise / 2);
    }
  return texels;
}

std::vector<KitItem> BuildTextureItems(uint32_t seed) {
  std::vector<KitItem> items;
  for (const KitTextureInfo& t : KitTextures()) {
    ByteWriter w;
    for (uint16_t texel : KitTexels(seed, t.id, t.sizeFlag)) w.U16LE(texel);
    items.push_back(KitItem{t.id, t.sizeFlag, w.bytes()});
  }
  std::sort(items.begin(), items.end(), [](const KitItem& a, const KitItem& b) { return a.number < b.number; });
  return items;
}

}  // namespace datakit
