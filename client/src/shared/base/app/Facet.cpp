/*
 * Answers questions about a facet from one constant table indexed by facet id. The column
 * accessors go through Row, which reports a bad id under the accessor's name and falls back to the
 * unknown row, so they need no check of their own. The name lookups use the same fallback without
 * a report.
 */
#include "app/Facet.h"

#include "app/KOReport.h"
#include "app/ServerFeatures.h"

// Facets 0 and 1 share one map, statics and statics index and differ only in
// their difference files.
const FacetRow kFacetTable[kFacetCount + 1] = {
    {"Dunmere", 6144, 4096, 5120, 4096, 2, 1, 25, 18, 17, 0, true},
    {"Sorvain", 6144, 4096, 5120, 4096, 2, 1, 26, 20, 19, 0, false},
    {"Quelmarsh", 2304, 1600, 2304, 1600, 31, 30, 27, 22, 21, 29, false},
    {"Tirnov", 2560, 2048, 2560, 2048, 38, 37, 28, 24, 23, 36, false},
    {"Unknown", 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, false},
};

uint8_t g_CurrentFacetId = 0;

bool IsValidFacetId(int32_t facet) { return facet >= 0 && facet < kFacetCount; }

namespace {
// The reference points into the constant table, so it stays valid for the whole run.
const FacetRow& Row(const char* accessor, int32_t facet) {
  if (IsValidFacetId(facet)) return kFacetTable[facet];
  KOReport::error("%s: Unknown facet %d.\n", accessor, facet);
  return kFacetTable[kUnknownFacet];
}
}  // namespace

int32_t GetMapWidthByFacet(int32_t f) { return Row("GetMapWidthByFacet", f).width; }
int32_t GetMapHeightByFacet(int32_t f) { return Row("GetMapHeightByFacet", f).height; }
int32_t GetMapRWRAPByFacet(int32_t f) { return Row("GetMapRWRAPByFacet", f).RWRAP; }
int32_t GetMapBWRAPByFacet(int32_t f) { return Row("GetMapBWRAPByFacet", f).BWRAP; }
int32_t GetMapFileNumByFacetId(int32_t f) { return Row("GetMapFileNumByFacetId", f).mapFile; }
int32_t GetStaticFileNumByFacetId(int32_t f) { return Row("GetStaticFileNumByFacetId", f).staticsFile; }
int32_t GetStaticIndexFileNumByFacetId(int32_t f) {
  return Row("GetStaticIndexFileNumByFacetId", f).staticsIndexFile;
}
int32_t GetMapDiffFileNumByFacetId(int32_t f) { return Row("GetMapDiffFileNumByFacetId", f).mapDiffFile; }
int32_t GetStaticDiffFileNumByFacetId(int32_t f) {
  return Row("GetStaticDiffFileNumByFacetId", f).staticsDiffFile;
}
int32_t GetStaticDiffIndexFileNumByFacetId(int32_t f) {
  return Row("GetStaticDiffIndexFileNumByFacetId", f).staticsDiffIndexFile;
}

// The server's setting is tested first; when it holds, the current facet id is not looked at and
// cannot cause an error report.
bool GetUsesNotoQueryByFacetId() {
  if (CharListNotoQueryEveryFacet()) return true;
  return Row("GetUsesNotoQueryByFacetId", g_CurrentFacetId).notoQuery;
}

const char* GetFacetNameByFacetId(int32_t f) {
  return kFacetTable[IsValidFacetId(f) ? f : kUnknownFacet].name;
}

// The search is case-sensitive and finds the name anywhere: "Old Quelmarsh" gives 2. A text with
// two facet names gives the lower id, and a null text gives 4.
int32_t GetFacetIdByName(const char* text) {
  if (!text) return kUnknownFacet;
  for (int32_t f = 0; f < kFacetCount; ++f)
    if (strstr(text, kFacetTable[f].name)) return f;
  return kUnknownFacet;
}
