// The per-facet difference lists: "mapdifl%d.mul" and "stadifl%d.mul" hold
// the numbers of the blocks that the server wants read from the difference
// files; the i-th number read sends its block to difference index i. The
// server says how many of each it uses per facet; the lists are rebuilt
// whenever it does.
#include "app/KOReport.h"
#include "data/CDHDCache_local.h"
#include "data/DataSettings.h"
#include "platform/platform.h"

namespace {

// Clearing comes first, so a missing file or a count of 0 leaves the list empty and no block is
// redirected.
void ReadDiffList(const char* pattern, int32_t facet, int32_t count, std::map<uint32_t, int32_t>* out) {
  out->clear();
  char name[32];
  snprintf(name, sizeof name, pattern, facet);
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(DataHDPath(name), &bytes)) return;
  ByteReader r(bytes.data(), bytes.size());
  // Stops at the server's count or when fewer than 4 bytes are left. A repeated block keeps its
  // last index: 7, 9, 7 with count 3 gives 7 -> 2 and 9 -> 1, with count 2 it gives 7 -> 0.
  for (int32_t i = 0; i < count && r.remaining() >= 4; ++i) (*out)[r.ReadU32LE()] = i;
}

// Absence is -1 because 0 is a valid difference index.
int32_t Lookup(const std::map<uint32_t, int32_t>& diff, uint32_t block) {
  auto it = diff.find(block);
  return it == diff.end() ? -1 : it->second;
}

}  // namespace

// Stores the counts only; lookups keep answering from the old lists until LoadDiffLists runs. A
// negative count becomes 0.
void CDHDCache::SetDiffPatchCounts(int32_t facet, int32_t mapPatches, int32_t staticPatches) {
  if (!IsValidFacetId(facet)) return;
  CDHD().mapPatchCount[facet] = mapPatches > 0 ? mapPatches : 0;
  CDHD().staticPatchCount[facet] = staticPatches > 0 ? staticPatches : 0;
}

void CDHDCache::LoadDiffLists() {
  CDHDState& s = CDHD();
  for (int32_t f = 0; f < kFacetCount; ++f) {
    ReadDiffList("stadifl%d.mul", f, s.staticPatchCount[f], &s.staticDiff[f]);
    ReadDiffList("mapdifl%d.mul", f, s.mapPatchCount[f], &s.mapDiff[f]);
  }
}

int32_t CDHDCache::ChunkUsesMapDiff(uint32_t block, int32_t facet) {
  if (!IsValidFacetId(facet)) KOReport::fatal("CDHDCache::ChunkUsesMapDiff: facet %d is not a valid facet.\n", facet);
  return Lookup(CDHD().mapDiff[facet], block);
}

int32_t CDHDCache::ChunkUsesStaticDiff(uint32_t block, int32_t facet) {
  if (!IsValidFacetId(facet))
    KOReport::fatal("CDHDCache::ChunkUsesStaticDiff: facet %d is not a valid facet.\n", facet);
  return Lookup(CDHD().staticDiff[facet], block);
}

const uint8_t* CDHDCache::GetFacetMapBlock(int32_t facet, uint32_t block) {
  // A larger block number would turn negative in the cast to int32_t below.
  if (!IsValidFacetId(facet) || block > uint32_t(INT32_MAX)) return nullptr;
  int32_t i = ChunkUsesMapDiff(block, facet);
  // The record number here is the position in the list, not the block: the third block listed is
  // record 2.
  if (i >= 0) return GetRecord(GetMapDiffFileNumByFacetId(facet), i);
  return GetRecord(GetMapFileNumByFacetId(facet), int32_t(block));
}

const uint8_t* CDHDCache::GetFacetStaticsBlock(int32_t facet, uint32_t block, int32_t* length) {
  // Set before the checks, so a refused facet or block reports length 0.
  if (length) *length = 0;
  if (!IsValidFacetId(facet) || block > uint32_t(INT32_MAX)) return nullptr;
  int32_t i = ChunkUsesStaticDiff(block, facet);
  // Index and data file switch together, since i counts records of the difference index.
  if (i >= 0)
    return GetCacheItem(GetStaticDiffIndexFileNumByFacetId(facet), GetStaticDiffFileNumByFacetId(facet), i, length,
                        nullptr);
  return GetCacheItem(GetStaticIndexFileNumByFacetId(facet), GetStaticFileNumByFacetId(facet), int32_t(block), length,
                      nullptr);
}
