// The object manager: the world's objects by serial, the held object, and
// the tile data every object is described by (TileData.h).
#pragma once

#include <cstddef>
#include <cstdint>

class CObjectManager {
 public:
  // Logs its start, allocates both tile-data tables and reads them.
  static void startup();
  // Frees the tile-data tables.
  static void shutdown();

  // Reads "tiledata.mul" into the tables. A missing file is reported and
  // leaves the tables empty; a short file fills what it holds. Returns
  // whether the whole file was read.
  static bool LoadTileData();

  // An edit server replaces one group in the file's form (int32 header, then
  // 32 records), already in the file's byte order. Item groups are numbered
  // 512-1023, land groups 0-511. The group goes into the tables and back
  // into "tiledata.mul". A group number out of range, data that does not
  // hold the whole group, or a file that cannot be opened is reported and
  // changes nothing. Returns whether the group was applied.
  static bool SetItemTileData(int group, const uint8_t* data, size_t size);
  static bool SetLandTileData(int group, const uint8_t* data, size_t size);
};
