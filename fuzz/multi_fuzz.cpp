// Multi layouts and the multi cache's file. The first byte picks the reader:
// even, the bytes are multi-layout records (as "multi.mul" holds them, and as
// the server sends them before they are converted); odd, they are the text
// of "Multicache.dat", read into the cache and aged by a save's rules; the
// low bits also feed a house-revision notice to the cache.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/KOCfg.h"
#include "data/MultiCache.h"
#include "data/MultiLayouts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  ++data, --size;
  if ((pick & 1) == 0) {
    const std::vector<MultiLayoutRecord> records = ReadMultiLayout(data, size);
    if (records.size() != size / kMultiLayoutRecordSize) std::abort();
    // Converting twice gives the whole records back, and nothing else.
    const std::vector<uint8_t> once = ConvertMultiRecords(data, size);
    const std::vector<uint8_t> twice = ConvertMultiRecords(once.data(), once.size());
    if (once.size() != records.size() * kMultiLayoutRecordSize || twice.size() != once.size()) std::abort();
    for (size_t i = 0; i < twice.size(); ++i)
      if (twice[i] != data[i]) std::abort();
    return 0;
  }
  g_Config.houseCacheSize = 1 + (pick >> 1) % 16;
  MultiCache::loadText(reinterpret_cast<const char*>(data), size);
  if (MultiCache::entries().size() > size_t(g_Config.houseCacheSize)) std::abort();
  // A notice too short is reported; the target runs without the log.
  if (size >= 8) HandleHouseRevisionPacket(data, size);
  for (const auto& e : MultiCache::entries())
    if (e->components.empty()) std::abort();
  MultiCache::clear();
  return 0;
}
