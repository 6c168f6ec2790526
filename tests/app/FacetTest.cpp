/*
 * Checks the facet accessors against a table of four facets, ids 0 to 3, then with ids outside it,
 * with names, and with the rule for notoriety queries. Ids go in as arguments, except in the last
 * test, where the accessor reads g_CurrentFacetId and the character list flags. An unknown id
 * shows itself twice: in the returned value and in KOReport::lastText(), which a test must read
 * before the next report replaces it.
 */
#include "app/Facet.h"
#include "app/KOReport.h"
#include "app/ServerFeatures.h"
#include "support/TestSupport.h"

namespace {

// Facets 0 and 1 share map file 0 and statics files 2 and 1; their diff files alone tell them
// apart.
TEST(Facet, TableColumns) {
  struct Row {
    int id, width, height, rwrap, bwrap, statics, staticsIndex, mapDiff, staticsDiff, staticsDiffIndex, map;
  } rows[] = {
      {0, 6144, 4096, 5120, 4096, 2, 1, 25, 18, 17, 0},
      {1, 6144, 4096, 5120, 4096, 2, 1, 26, 20, 19, 0},
      {2, 2304, 1600, 2304, 1600, 31, 30, 27, 22, 21, 29},
      {3, 2560, 2048, 2560, 2048, 38, 37, 28, 24, 23, 36},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_TRUE(IsValidFacetId(r.id));
    EXPECT_EQ(GetMapWidthByFacet(r.id), r.width);
    EXPECT_EQ(GetMapHeightByFacet(r.id), r.height);
    EXPECT_EQ(GetMapRWRAPByFacet(r.id), r.rwrap);
    EXPECT_EQ(GetMapBWRAPByFacet(r.id), r.bwrap);
    EXPECT_EQ(GetStaticFileNumByFacetId(r.id), r.statics);
    EXPECT_EQ(GetStaticIndexFileNumByFacetId(r.id), r.staticsIndex);
    EXPECT_EQ(GetMapDiffFileNumByFacetId(r.id), r.mapDiff);
    EXPECT_EQ(GetStaticDiffFileNumByFacetId(r.id), r.staticsDiff);
    EXPECT_EQ(GetStaticDiffIndexFileNumByFacetId(r.id), r.staticsDiffIndex);
    EXPECT_EQ(GetMapFileNumByFacetId(r.id), r.map);
  }
  EXPECT_STREQ(GetFacetNameByFacetId(0), "Dunmere");
  EXPECT_STREQ(GetFacetNameByFacetId(3), "Tirnov");
}

// A facet id from the server outside 0-3 must not end the program: the
// accessors report it and answer as for the unknown facet.
TEST(Facet, BadIdsAreReportedAndAnsweredAsUnknown) {
  plat::ClearRecordedBoxes();
  // -1 and 4 lie just outside the range; 255 is the most a uint8_t such as g_CurrentFacetId holds.
  for (int id : {-1, 4, 7, 255}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(IsValidFacetId(id));
    EXPECT_EQ(GetMapWidthByFacet(id), 0);
    EXPECT_EQ(std::string(KOReport::lastText()), "GetMapWidthByFacet: Unknown facet " + std::to_string(id) + ".\n");
    EXPECT_EQ(GetMapHeightByFacet(id), 0);
    EXPECT_EQ(GetMapRWRAPByFacet(id), 0);
    // File numbers answer -1 for an unknown facet, since 0 is a real one: the map file of facet 0.
    EXPECT_EQ(GetMapFileNumByFacetId(id), -1);
    EXPECT_EQ(GetStaticDiffIndexFileNumByFacetId(id), -1);
    EXPECT_STREQ(KOReport::lastText(), ("GetStaticDiffIndexFileNumByFacetId: Unknown facet " + std::to_string(id) + ".\n").c_str());
    EXPECT_STREQ(GetFacetNameByFacetId(id), "Unknown");
  }
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

// The facet's name is looked for within the text, and 4, the first invalid id, means that none was
// found.
TEST(Facet, IdByName) {
  EXPECT_EQ(GetFacetIdByName("Shard of Quelmarsh West"), 2);
  EXPECT_EQ(GetFacetIdByName("Tirnov"), 3);
  EXPECT_EQ(GetFacetIdByName("Sorvain and Dunmere"), 0);   // id order decides
  EXPECT_EQ(GetFacetIdByName("quelmarsh"), 4);             // case matters
  EXPECT_EQ(GetFacetIdByName("Nowhere"), 4);
  EXPECT_EQ(GetFacetIdByName(nullptr), 4);
}

TEST(Facet, OnlyFacetZeroAnswersNotorietyQueriesUnlessTheServerForcesIt) {
  ResetServerFeatures();
  for (int f = 0; f < 4; ++f) {
    g_CurrentFacetId = uint8_t(f);
    EXPECT_EQ(GetUsesNotoQueryByFacetId(), f == 0) << f;
  }
  SetCharacterListFlags(kCharListNotoQueryEveryFacet);
  g_CurrentFacetId = 3;
  EXPECT_TRUE(GetUsesNotoQueryByFacetId());
  SetCharacterListFlags(0);
  g_CurrentFacetId = 9;
  EXPECT_FALSE(GetUsesNotoQueryByFacetId());
  EXPECT_STREQ(KOReport::lastText(), "GetUsesNotoQueryByFacetId: Unknown facet 9.\n");
  // The current facet is a global, so it is put back for the tests that follow.
  g_CurrentFacetId = 0;
}

}  // namespace
