/*
 * Decodes multi layouts from the data-file cache and puts server-sent ones into it. Both paths
 * work in 12-byte records: a lookup turns the cached item's bytes into structs, while a layout
 * from the server first has the bytes of each field reversed, so that a later lookup can read it
 * as little-endian like one from the file. Bytes after the last whole record are reported and left
 * out on both paths.
 */
#include "data/MultiLayouts.h"

#include "app/KOReport.h"
#include "data/CDHDCache.h"
#include "src/ByteReader.h"

void MvizaRenager::startup() { KOReport::message("MvizaRenager::startup: begin.\n"); }

std::vector<MultiLayoutRecord> ReadMultiLayout(const uint8_t* data, size_t length) {
  std::vector<MultiLayoutRecord> records;
  if (!data) return records;
  const size_t count = length / kMultiLayoutRecordSize;
  records.reserve(count);
  // The reader covers the whole records alone: 30 bytes give a count of 2 and a 24-byte view.
  ByteReader in(data, count * kMultiLayoutRecordSize);
  for (size_t i = 0; i < count; ++i) {
    MultiLayoutRecord r;
    r.graphic = in.ReadU16LE();
    r.x = in.ReadS16LE();
    r.y = in.ReadS16LE();
    r.z = in.ReadS16LE();
    r.flags = int32_t(in.ReadU32LE());
    if (in.failed()) break;
    records.push_back(r);
  }
  return records;
}

bool MvizaRenager::getMultiComponents(int32_t multi, std::vector<MultiLayoutRecord>* records) {
  int32_t length = 0, extra = 0;
  const uint8_t* data = CDHDCache::GetCacheItem(kRowMultiIndex, kRowMulti, multi, &length, &extra);
  if (!data || length < 0) return false;
  if (length % int32_t(kMultiLayoutRecordSize) != 0)
    ReportRefusedRecord(kRowMultiIndex, multi, "its %d bytes in multi.mul are not whole %zu-byte parts; the last %d "
                        "are left out", int(length), kMultiLayoutRecordSize, int(length % int32_t(kMultiLayoutRecordSize)));
  // A null `records` makes the call a plain test for a layout. An item shorter than one record
  // still returns true, with an empty list.
  if (records) *records = ReadMultiLayout(data, size_t(length));
  return true;
}

std::vector<uint8_t> ConvertMultiRecords(const uint8_t* buffer, size_t length) {
  const size_t count = buffer ? length / kMultiLayoutRecordSize : 0;
  std::vector<uint8_t> out(count * kMultiLayoutRecordSize);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* from = buffer + i * kMultiLayoutRecordSize;
    uint8_t* to = out.data() + i * kMultiLayoutRecordSize;
    // Four 16-bit fields, then the 32-bit flags: each reversed in place.
    for (int field = 0; field < 4; ++field) {
      to[2 * field] = from[2 * field + 1];
      to[2 * field + 1] = from[2 * field];
    }
    // The flags mirror around the field's middle: 00 00 00 01 is stored as 01 00 00 00, which
    // ReadMultiLayout reads as 1.
    for (int b = 0; b < 4; ++b) to[8 + b] = from[11 - b];
  }
  return out;
}

void StoreServerMultiLayout(int32_t multi, int32_t extra, const uint8_t* records, size_t length) {
  if (length % kMultiLayoutRecordSize != 0)
    KOReport::warning("StoreServerMultiLayout: multi %d: %zu bytes are not whole 12-byte records; the last %zu are "
                      "dropped.\n",
                      int(multi), length, length % kMultiLayoutRecordSize);
  const std::vector<uint8_t> converted = ConvertMultiRecords(records, length);
  CDHDCache::AddVersionedItem(kRowMultiIndex, kRowMulti, multi, extra, converted.data(),
                              int32_t(converted.size()));
}
