/*
 * Checks how body numbers map to animation types, to special-case action rules, and to replacement
 * bodies in the second and third animation sets. The type and predicate tests compare functions
 * with tables of expected answers. The BodyConvFile tests put a BodyConv.def in a temporary
 * folder, load it, and then ask which set and body number would be used. Expansion flags,
 * file-presence marks, the conversion table and the data folder are shared by the whole process,
 * so tests that change them put them back.
 */
#include <set>
#include <string>
#include <vector>

#include "app/ServerFeatures.h"
#include "data/BodyTypes.h"
#include "data/GameFiles.h"
#include "support/TestSupport.h"
#include "tools/datakit/DefWriter.h"

namespace {

// Both files are marked present whatever the arguments, so the feature flags alone decide which
// set is on. Index 1 is the second set and index 2 the third. The flags are replaced, not added
// to: EnableSets(false, true) also turns off a second set enabled earlier.
void EnableSets(bool second, bool third) {
  SetExpansionAnimFilesPresent(1, true);
  SetExpansionAnimFilesPresent(2, true);
  SetServerFeatures((second ? kFeatureExpansionAnims2 : 0) | (third ? kFeatureExpansionAnims3 : 0));
}

void DisableSets() {
  ResetServerFeatures();
  SetExpansionAnimFilesPresent(1, false);
  SetExpansionAnimFilesPresent(2, false);
}

TEST(BodyTypes, RawAndReadTypes) {
  struct Case {
    int body;
    int raw, type;
  };
  // A raw -1 means the table has no entry, and the read type then falls back to 4. Bodies 404 and
  // 420 both read as 4, but their raw values are 4 and -1. Numbers outside the table, such as -1
  // and 65535, behave like unset ones.
  const Case cases[] = {
      {0, -1, 4},    {1, 0, 0},      {4, 0, 0},       {5, 2, 2},      {6, 2, 2},      {22, 0, 0},
      {23, 2, 2},    {32, -1, 4},    {144, 1, 1},     {145, 1, 1},    {146, 0, 0},    {150, 1, 1},
      {183, 3, 3},   {186, 3, 3},    {187, 2, 2},     {222, -1, 4},   {300, 0, 0},    {319, 0, 0},
      {320, -1, 4},  {399, -1, 4},   {400, 3, 3},     {403, 3, 3},    {404, 4, 4},    {419, 4, 4},
      {420, -1, 4},  {574, 0, 0},    {799, 2, 2},     {994, 3, 3},    {998, 0, 0},    {1539, -1, 4},
      {1540, 4, 4},  {1541, -1, 4},  {1760, -1, 4},   {1973, 4, 4},   {1999, -1, 4},  {2000, -1, 4},
      {65535, -1, 4}, {-1, -1, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetRawBodyAnimType(c.body), c.raw) << c.body;
    EXPECT_EQ(GetBodyAnimType(c.body), c.type) << c.body;
  }
  EXPECT_TRUE(IsBodyAnimType2(5));
  EXPECT_FALSE(IsBodyAnimType2(4));
  EXPECT_TRUE(IsBodyAnimType3(400));
  EXPECT_FALSE(IsBodyAnimType3(404));
}

// Counts per type over the whole table, counted from the type lists.
TEST(BodyTypes, TableHoldsEachListWhole) {
  int counts[5] = {};
  int unset = 0;
  for (int b = 0; b < 2000; ++b) {
    // Unset entries are negative and must be kept from indexing counts.
    int t = GetRawBodyAnimType(b);
    if (t < 0)
      ++unset;
    else
      ++counts[t];
  }
  EXPECT_EQ(counts[0], 211);
  EXPECT_EQ(counts[1], 4);
  EXPECT_EQ(counts[2], 82);
  EXPECT_EQ(counts[3], 17);
  EXPECT_EQ(counts[4], 412);
  // 726 is the sum of the five counts above: 211 + 4 + 82 + 17 + 412.
  EXPECT_EQ(unset, 2000 - 726);
}

TEST(BodyTypes, CreatureType) {
  struct Case {
    int body;
    bool creature;
  };
  // The answer does not follow the animation type: 399 and 420 both read as type 4, yet 399 is a
  // creature and 420 is not.
  const Case cases[] = {{0, true},    {300, true},   {399, true},  {400, false}, {404, false},
                        {420, false}, {574, true},   {791, true},  {744, false}, {1999, false},
                        {2000, false}};
  for (const Case& c : cases) EXPECT_EQ(BodyIsCreatureType(c.body), c.creature) << c.body;
}

// Each predicate against its set: every listed body is in, its neighbours
// outside the set are not.
TEST(BodyTypes, FixedSetPredicates) {
  // Body 46 is in the action 19 list below, which holds only while the second set is off.
  DisableSets();
  struct Case {
    const char* name;
    bool (*predicate)(int);
    std::set<int> bodies;
  };
  // Takes the set by value and returns the enlarged copy, so calls can nest. Both ends are
  // included: 63 to 65 adds 63, 64 and 65.
  auto range = [](std::set<int> s, int a, int b) {
    for (int i = a; i <= b; ++i) s.insert(i);
    return s;
  };
  const Case cases[] = {
      {"large layout", BodyUsesLargeAnimLayout,
       range(range({5, 6, 23, 25, 27, 29, 34, 37, 52, 81, 88, 127, 133, 134}, 63, 65), 97, 100)},
      {"small layout", BodyUsesSmallAnimLayout, {206, 215}},
      {"action 19", BodyUsesAction19,
       range(range({4, 5, 6, 9, 10, 12, 30, 38, 39, 40, 43, 46, 49, 67, 73, 102, 104, 106, 130, 317, 758}, 59, 62),
             753, 755)},
      {"single action", BodyHasSingleAction, {574}},
      {"action 21 to 10", BodyMapsAction21To10, {12, 46, 49, 59, 60, 61, 62, 103, 104, 106}},
      {"action 4 to 5", BodyMapsAction4To5, {782, 806}},
      {"action 11 to 17", BodyRemapsAction11To17, {8, 66, 129}},
      {"actions 7-16 fold", BodyFoldsActions7To16, {22, 68, 69}},
      {"group 8 set", BodyUsesGroup8Set, {13, 15, 16, 158, 159, 160, 162, 164}},
      {"body 5", IsBody5, {5}},
  };
  // Runs from -1 to 2099, so numbers below zero and past the 2000 table entries must be refused as
  // well.
  for (const Case& c : cases)
    for (int b = -1; b < 2100; ++b) EXPECT_EQ(c.predicate(b), c.bodies.count(b) != 0) << c.name << " " << b;
}

TEST(BodyTypes, Action12ReadsTheRawEntry) {
  struct Case {
    int body;
    bool has;
  };
  // 404 and 420 share the read type 4 but differ here, because 420 has no raw entry.
  const Case cases[] = {{404, true},  {420, false}, {400, true},  {183, true}, {4, true},   {8, true},
                        {11, false},  {12, true},   {16, true},   {17, false}, {24, true}, {29, true},
                        {59, true},   {62, false},  {72, true},   {85, true},  {574, true}, {1, false},
                        {2000, false}, {1973, true}};
  for (const Case& c : cases) EXPECT_EQ(BodyHasAction12(c.body), c.has) << c.body;
}

TEST(BodyTypes, Body46UsesAction19OnlyWithoutTheSecondSet) {
  DisableSets();
  EXPECT_TRUE(BodyUsesAction19(46));
  EnableSets(true, false);
  EXPECT_FALSE(BodyUsesAction19(46));
  EXPECT_TRUE(BodyUsesAction19(49));
  // Turning on the third set alone drops the second set's flag, so body 46 gets action 19 back.
  EnableSets(false, true);
  EXPECT_TRUE(BodyUsesAction19(46));
  DisableSets();
}

// Clears the table and the sets on both sides of each test, so redirects loaded by one test cannot
// leak into another.
class BodyConvFile : public ::testing::Test {
 protected:
  void SetUp() override {
    BodyConvTable::Clear();
    DisableSets();
    gamefiles::SetDataFolder(dir.path());
  }
  void TearDown() override {
    BodyConvTable::Clear();
    DisableSets();
    gamefiles::SetDataFolder("");
  }
  test::TempFolder dir;
};

TEST_F(BodyConvFile, LinesCommentsAndBadLines) {
  // The carriage return after 700 and the spaces before 50 must not spoil those lines, while the #
  // keeps body 46 out of the table.
  test::WriteText(dir.file("BodyConv.def"),
                  "# body second third\n"
                  "23 1401 -1\n"
                  "#46 1046 -1\n"
                  "100 -1 700\r\n"
                  "400 -1 -1\n"
                  "  50 1050 1051\n"
                  "60 1060\n"           // fewer than three numbers: skipped
                  "16384 1 2\n"         // outside the table
                  "-5 1 2\n"
                  "16383 7 8\n"
                  "\n");
  LoadBodyConvTable();
  // Get answers -1 both for a body without a redirect and for a number outside the table, so
  // callers need no range check first.
  EXPECT_EQ(BodyConvTable::Get(23).secondSetBody, 1401);
  EXPECT_EQ(BodyConvTable::Get(23).thirdSetBody, -1);
  EXPECT_EQ(BodyConvTable::Get(46).secondSetBody, -1);
  EXPECT_EQ(BodyConvTable::Get(100).thirdSetBody, 700);
  EXPECT_EQ(BodyConvTable::Get(50).thirdSetBody, 1051);
  EXPECT_EQ(BodyConvTable::Get(60).secondSetBody, -1);
  EXPECT_EQ(BodyConvTable::Get(16383).secondSetBody, 7);
  EXPECT_EQ(BodyConvTable::Get(16384).secondSetBody, -1);
  EXPECT_EQ(BodyConvTable::Get(-5).secondSetBody, -1);

  struct Case {
    bool second, third;
    int body;
    int set, as;
  };
  // The second set wins when both could serve: body 50 goes to 1050, not 1051. Body 100 has a
  // third-set number only, so with that set off it stays in set 0 under its own number.
  const Case cases[] = {
      {false, false, 23, 0, 23}, {true, false, 23, 1, 1401}, {false, true, 23, 0, 23},
      {true, true, 100, 2, 700}, {true, false, 100, 0, 100}, {true, true, 50, 1, 1050},
      {true, true, 400, 0, 400},                              // 400 -1 -1 redirects nothing
      {true, true, 16383, 0, 16383},                          // at or above 2048: never
  };
  for (const Case& c : cases) {
    EnableSets(c.second, c.third);
    BodyAnimSource s = ResolveBodyAnimSource(c.body);
    EXPECT_EQ(s.set, c.set) << c.body;
    EXPECT_EQ(s.body, c.as) << c.body;
    EXPECT_EQ(IsBodyRedirected(c.body), c.set != 0) << c.body;
  }
}

TEST_F(BodyConvFile, MissingFileRedirectsNothing) {
  // SetUp left the table empty and the folder has no BodyConv.def, so loading must cope with the
  // missing file and add nothing.
  LoadBodyConvTable();
  EnableSets(true, true);
  EXPECT_EQ(ResolveBodyAnimSource(23).set, 0);
}

TEST_F(BodyConvFile, KitFileLoads) {
  ASSERT_TRUE(datakit::WriteBodyConv(dir.path(), 9));
  LoadBodyConvTable();
  EXPECT_EQ(BodyConvTable::Get(23).secondSetBody, 1401);
  EXPECT_EQ(BodyConvTable::Get(100).thirdSetBody, 700);
  // The table is already loaded at this point: redirects are decided at lookup time from the sets
  // enabled then, with no reload.
  EnableSets(true, false);
  EXPECT_TRUE(IsBodyRedirected(46));
  EXPECT_FALSE(IsBodyRedirected(400));
}

}  // namespace
