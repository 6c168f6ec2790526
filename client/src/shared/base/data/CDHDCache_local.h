// State of the data-file table shared by its source files.
#pragma once

#include <map>
#include <memory>
#include <unordered_set>

#include "app/Facet.h"
#include "data/BlockCache.h"
#include "data/CDHDCache.h"
#include "data/MMF.h"

struct DataRowState {
  bool found = false;
  bool onHD = false;
  std::unique_ptr<CMMF> file;
  const uint8_t* view = nullptr;
  size_t size = 0;
};

// One entry of the patch file for a row, chained per bucket, newest first.
struct PatchNode {
  int32_t block, offset, length, extra, next;
};

constexpr int32_t kPatchBuckets = 1024;

struct CDHDState {
  bool initialised = false;
  DataRowState rows[kDataFileRows];

  std::vector<PatchNode> patchNodes;
  std::vector<int32_t> patchHeads;   // kDataFileRows * kPatchBuckets
  std::unique_ptr<CMMF> patchFile;
  const uint8_t* patchView = nullptr;
  size_t patchSize = 0;

  BlockCache cache;
  std::string cacheName;

  std::map<uint32_t, int32_t> mapDiff[kFacetCount];
  std::map<uint32_t, int32_t> staticDiff[kFacetCount];
  int32_t mapPatchCount[kFacetCount] = {};
  int32_t staticPatchCount[kFacetCount] = {};

  uint8_t animSelector = 0;
  int32_t lastIndexRow = -1;

  // The (row, record) pairs refused and reported so far (row in the high
  // half).
  std::unordered_set<uint64_t> refused;
};

CDHDState& CDHD();

inline uint64_t RefusalKey(int32_t row, int32_t record) { return uint64_t(uint32_t(row)) << 32 | uint32_t(record); }

bool ValidRow(int32_t row);
// The newest patch entry of (row, block), or null.
const PatchNode* FindPatch(int32_t row, int32_t block);
// Whether [offset, offset + length) lies inside a file of `size` bytes.
inline bool RangeInside(int64_t offset, int64_t length, size_t size) {
  return offset >= 0 && length >= 0 && offset <= int64_t(size) && length <= int64_t(size) - offset;
}
// Maps the row's file from `path` and records where it came from.
void MapRow(int32_t row, const std::string& path, bool onHD);
void ClearPatches();
