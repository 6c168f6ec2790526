// Multi layouts: the tile lists of houses and boats in "multi.idx" /
// "multi.mul" (rows 13 and 14 of the data-file table).
//
// A layout is a run of 12-byte little-endian records; the first record is
// the multi object itself (its own graphic), the others its components,
// placed at offsets from the multi's base point. Only components whose flags
// are exactly 1 are built in the world; the placement preview shows all of
// them. Layouts the server sends arrive with big-endian fields and are
// turned into the file's layout before they are stored with the data files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One layout record, as stored (12 bytes).
struct MultiLayoutRecord {
  uint16_t graphic = 0;
  int16_t x = 0, y = 0, z = 0;
  int32_t flags = 0;
};
constexpr size_t kMultiLayoutRecordSize = 12;
// The flags of a component that is built in the world.
constexpr int32_t kMultiComponentBuilt = 1;

class MvizaRenager {
 public:
  static void startup();
  // The records of a multi's layout (the count is the item's length / 12,
  // a partial record at the end is not one); false when the multi has no
  // layout.
  static bool getMultiComponents(int32_t multi, std::vector<MultiLayoutRecord>* records);
};

// The whole records of a little-endian layout.
std::vector<MultiLayoutRecord> ReadMultiLayout(const uint8_t* data, size_t length);

// A server-sent layout (12-byte records, fields big-endian) in the file's
// layout. Only whole records are kept: a length that is not a multiple of 12
// is rounded down, so no byte that was not converted reaches the data files.
std::vector<uint8_t> ConvertMultiRecords(const uint8_t* buffer, size_t length);

// The server's multi-layout: converted and stored as item `multi` of rows
// 13 and 14 with its extra value.
void StoreServerMultiLayout(int32_t multi, int32_t extra, const uint8_t* records, size_t length);
