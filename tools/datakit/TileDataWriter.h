// The data kit's tiledata.mul: a set of fixed land tiles and item graphics
// whose flags, heights and names tests and demonstrations rely on, and
// seeded filler for the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace datakit {

struct KitItemTile {
  uint16_t graphic;
  uint32_t flags;
  uint8_t weight;
  uint8_t layer;
  uint8_t height;
  int16_t animation;
  uint16_t lightId;
  const char* name;   // at most 20 characters
};

struct KitLandTile {
  uint16_t id;
  uint32_t flags;
  uint16_t textureId;
  const char* name;
};

extern const KitItemTile kKitItemTiles[];
extern const size_t kKitItemTileCount;
extern const KitLandTile kKitLandTiles[];
extern const size_t kKitLandTileCount;

// Writes folder/tiledata.mul (1,036,288 bytes). Filler never marks a graphic
// animated or a light source: those are the fixed ones alone.
bool WriteTileData(const std::string& folder, uint32_t seed);

// Puts the fixed item tiles' flags, layers and heights into the client's
// tile-data tables, for tests and fuzz targets that do not read the file.
void ApplyKitItemTiles();

}  // namespace datakit
