/*
 * Computes the kit's light shapes and writes them as an index file and a data file. Both buffers
 * grow in one pass over the ids, and the index is written first; if that fails, the shapes are not
 * written.
 */
#include "tools/datakit/LightWriter.h"

#include <cmath>

#include "render/Lights.h"
#include "src/ByteReader.h"
#include "tools/datakit/WriterSeed.h"

namespace datakit {

const KitLight kKitLights[4] = {
    {0, 24, 20, 20},
    {1, 48, 40, 31},
    {2, 80, 64, 31},
    {3, 120, 96, 28},
};

uint8_t KitLightIntensity(const KitLight& light, int32_t x, int32_t y) {
  // An ellipse filling the shape, brightest in the middle.
  const double dx = (x + 0.5 - light.width / 2.0) / (light.width / 2.0);
  // The half pixel samples pixel centres, so an even-sized shape stays below its peak: shape 0
  // reaches 19 of 20 at (12, 10).
  const double dy = (y + 0.5 - light.height / 2.0) / (light.height / 2.0);
  const double d = std::sqrt(dx * dx + dy * dy);
  return d >= 1.0 ? 0 : uint8_t(std::lround(light.peak * (1.0 - d)));
}

bool WriteLights(const std::string& folder) {
  ByteWriter index, shapes;
  for (uint32_t id = 0; id < uint32_t(kLightIdCount); ++id) {
    const KitLight* light = nullptr;
    for (const KitLight& l : kKitLights)
      if (l.id == id) light = &l;
    if (!light) {
      index.U32LE(0xFFFFFFFFu);
      index.U32LE(0);
      index.U32LE(0);
      continue;
    }
    // Taken before this shape's pixels are appended, so it is their start: shape 1 begins at 24 *
    // 20 = 480.
    index.U32LE(uint32_t(shapes.size()));
    index.U32LE(uint32_t(light->width) * light->height);
    index.U16LE(light->width);
    index.U16LE(light->height);
    for (int32_t y = 0; y < light->height; ++y)
      for (int32_t x = 0; x < light->width; ++x) shapes.U8(KitLightIntensity(*light, x, y));
  }
  return WriteKitFile(folder, kLightIndexFileName, index.bytes()) &&
         WriteKitFile(folder, kLightShapeFileName, shapes.bytes());
}

}  // namespace datakit
