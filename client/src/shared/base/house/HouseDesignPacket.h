// The server's house design (0xD8): the component list of a customised
// house, in one of four encodings (plain 5-byte records, the same records
// zlib-compressed, none, or zlib-compressed planes), decoded into a design
// of the multi cache, stored there in place of any older design of the house
// and applied to the house object.
//
// Wire layout after the id and the length word (all numbers big-endian):
// u8 compression (0 records, 1 compressed records, 2 none, 3 planes),
// u8 acknowledge (nonzero: answer with 0xD7 sub-command 15), u32 house
// serial, u32 revision, u16 component count, u16 data length, then the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/MultiComponents.h"

constexpr uint8_t kDesignPlainRecords = 0;
constexpr uint8_t kDesignCompressedRecords = 1;
constexpr uint8_t kDesignNoComponents = 2;
constexpr uint8_t kDesignPlanes = 3;
// The encoded command that acknowledges a design.
constexpr uint16_t kDesignAcknowledgeCommand = 15;
// Plane sizes are 12-bit numbers.
constexpr size_t kMaxPlaneBytes = 4095;

// Handles the packet's bytes after the id and the length word: false when
// it is dropped (no house of that serial, an unknown compression, a header
// cut short), true when the design was stored and applied.
bool HandleHouseDesign(const uint8_t* payload, size_t size);

// The decoders, for a design of `count` records (the anchor included) whose
// record 0 is the anchor; each fills from record 1 on and returns the number
// of the next record (the records found, anchor included).
size_t DecodeDesignRecords(std::vector<MultiDesignComponent>* design, const uint8_t* data, size_t size);
size_t DecodeCompressedDesignRecords(std::vector<MultiDesignComponent>* design, const uint8_t* data, size_t size);
// The planes of the house whose component list came from `multi` (-1: no
// layout, so grid planes cover nothing).
size_t DecodeDesignPlanes(std::vector<MultiDesignComponent>* design, const uint8_t* data, size_t size, int32_t multi);

// The z of the plane index of record and grid planes.
int16_t DesignPlaneZ(uint8_t index);

struct MultiBounds {
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};
// The bounds of a multi layout's records relative to its base point; false
// for -1 or a multi without a layout. Without `keep` the maximum y grows by
// one.
bool GetMultiBounds(MultiBounds* out, int32_t multi, bool keep);
