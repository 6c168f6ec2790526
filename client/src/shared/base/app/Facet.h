// The four facets of the world (map planes 0-3) and the "Unknown" row that
// answers for any other id. One constant table; accessors hand out its
// columns by facet id.
#pragma once

#include <cstdint>

constexpr int kFacetCount = 4;
constexpr int kUnknownFacet = 4;

struct FacetRow {
  const char* name;
  int32_t width, height;     // tiles
  int32_t RWRAP, BWRAP;      // the width and height beyond which the world wraps
  int32_t staticsFile, staticsIndexFile, mapDiffFile, staticsDiffFile, staticsDiffIndexFile, mapFile;
  bool notoQuery;
};

// Row 4 is the unknown facet.
extern const FacetRow kFacetTable[kFacetCount + 1];

// The facet the client is on now (a byte, as the server sends it); kept by
// the map manager when it switches facet.
extern uint8_t g_CurrentFacetId;

// A facet id outside 0-3 comes from the server and must not end the program:
// each accessor reports an error that names it and answers from the
// "Unknown" row (size 0, data-file row -1), so the caller can refuse it.
int32_t GetMapWidthByFacet(int32_t facet);
int32_t GetMapHeightByFacet(int32_t facet);
int32_t GetMapRWRAPByFacet(int32_t facet);
int32_t GetMapBWRAPByFacet(int32_t facet);
int32_t GetMapFileNumByFacetId(int32_t facet);
int32_t GetStaticFileNumByFacetId(int32_t facet);
int32_t GetStaticIndexFileNumByFacetId(int32_t facet);
int32_t GetMapDiffFileNumByFacetId(int32_t facet);
int32_t GetStaticDiffFileNumByFacetId(int32_t facet);
int32_t GetStaticDiffIndexFileNumByFacetId(int32_t facet);

// Whether the current facet answers notoriety queries (every facet does when
// the server says so).
bool GetUsesNotoQueryByFacetId();
const char* GetFacetNameByFacetId(int32_t facet);
// The first facet (0 to 3) whose name occurs in the text, else 4.
int32_t GetFacetIdByName(const char* text);
bool IsValidFacetId(int32_t facet);
