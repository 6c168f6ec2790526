/*
 * Writes a fixed list of regions as consecutive records, with the numeric values drawn from a
 * seeded generator. The version chooses the leading mark and how much of each record follows the
 * common part.
 */
#include "tools/datakit/RegionWriter.h"

#include "data/Regions.h"
#include "src/ByteReader.h"
#include "tools/datakit/WriterSeed.h"

namespace datakit {

const KitRegion kKitRegions[] = {
    {0, "Dunmere"}, {1, "Sorvain Keep"}, {2, "Quelmarsh Fens"}, {7, "Tirnov Deep"}, {100, "Ashen Road"},
    {8191, "The Last Reach"},
};
// The header declares the array without a bound, so other sources need this count to walk it.
const size_t kKitRegionCount = sizeof kKitRegions / sizeof kKitRegions[0];

bool WriteRegions(const std::string& folder, uint32_t seed, int version) {
  if (version < 0 || version > 2) version = 2;
  WriterSeed rng(seed);
  ByteWriter w;
  // Version 0 has no mark: the file starts with the first record's name.
  if (version == 1) w.U16LE(kRegionVersionMark);
  if (version == 2) w.U16LE(kRegionVersionMark + 1);
  for (const KitRegion& r : kKitRegions) {
    w.FixedString(r.name, kRegionNameLength);
    w.U16LE(uint16_t(r.number));
    // Draws happen in write order, so adding or moving one changes the values after it for the
    // same seed.
    for (int i = 0; i < 6; ++i) w.U16LE(uint16_t(rng.Below(6144)));
    w.U32LE(rng.Next());
    if (version == 0) continue;
    w.FixedString(std::string("Welcome to ") + r.name, kRegionNameLength);
    w.U16LE(uint16_t(rng.Below(4)));
    w.U16LE(uint16_t(rng.Below(100)));
    if (version == 1) {
      w.U8(uint8_t(rng.Below(256)));
      continue;
    }
    w.U16LE(uint16_t(rng.Below(1000)));
    w.U8(uint8_t(rng.Below(256)));
    w.U16LE(uint16_t(rng.Below(1000)));
  }
  return WriteKitFile(folder, "regions.mul", w.bytes());
}

}  // namespace datakit
