// The block cache that holds the bytes of data files found only on the CD:
// items and record blocks copied in at offsets and lengths an index file
// gave, dropped and looked up, in the order the input says. After the steps
// the cache's lists and lookup table must still hold together.
#include <cstdio>
#include <vector>

#include "data/BlockCache.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  // The CD file the steps copy from: 3 MB, more than the cache holds.
  static const std::vector<uint8_t> source = [] {
    std::vector<uint8_t> s(3 * 1000 * 1000);
    for (size_t i = 0; i < s.size(); ++i) s[i] = uint8_t(i * 131);
    return s;
  }();
  static BlockCache* cache = [] {
    auto* c = new BlockCache;
    if (!c->Build(fuzz::folders().work + "/cache.ko", 1)) abort();
    return c;
  }();
  // A fresh cache for every input.
  cache->TearDown();
  if (!cache->Build(fuzz::folders().work + "/cache.ko", 1)) abort();

  ByteReader r(data, size);
  for (int step = 0; step < 200 && r.remaining() >= 8; ++step) {
    const uint8_t kind = r.ReadU8();
    const int32_t row = r.ReadU8() % BlockCache::kRows;
    const int32_t item = int32_t(r.ReadU16LE()) - 16;
    const int32_t value = r.ReadS32LE();
    // As the data-file table uses it: a lookup first, a copy on a miss.
    switch (kind % 3) {
      case 0: {
        // An item: its offset and length from one index record.
        const int64_t offset = int64_t(value) * 7, length = int64_t(uint32_t(value) % 300000) - 8;
        if (!cache->Find(row, item)) cache->CacheItem(row, item, source.data(), source.size(), offset, length);
        break;
      }
      case 1: {
        const int32_t record = value & 0xFFFFF, perBlock = 1 + (kind >> 3) * 512, recordSize = 12 + (kind & 7);
        if (!cache->Find(row, record - record % perBlock))
          cache->CacheIn(row, record, perBlock, recordSize, source.data(), source.size());
        break;
      }
      default:
        cache->DropItem(row, item);
        break;
    }
  }
  // Once at the end: the walk over every header and bucket costs more than
  // the steps, and a broken list stays broken.
  const std::string broken = cache->CheckConsistency();
  if (!broken.empty()) {
    fprintf(stderr, "block cache broken: %s\n", broken.c_str());
    abort();
  }
  return 0;
}
