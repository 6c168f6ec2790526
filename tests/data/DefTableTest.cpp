/*
 * Checks the tables that replace one id with another, from the grammar of a single line to the
 * loading of the kit's files. The file tests write a small table, load it with InitTable and then
 * ask about its ids. Ids with art or sound of their own are left out during loading, so the
 * lookups must be set before InitTable. Redirection of bodies is judged when an id is asked for,
 * so a loaded table can change its answers with the server features. These settings are global,
 * and the fixture resets them around its tests.
 */
#include <string>
#include <vector>

#include "app/KOReport.h"
#include "app/ServerFeatures.h"
#include "data/BodyTypes.h"
#include "data/DefTables.h"
#include "data/GameFiles.h"
#include "support/TestSupport.h"
#include "tools/datakit/DefWriter.h"
#include "world/TileData.h"

namespace {

using Alts = std::vector<uint16_t>;

TEST(DefTableGrammar, LinesAcceptedAndRejected) {
  struct Case {
    const char* line;
    bool accepted;
    uint16_t id;
    Alts alternatives;
    int32_t hue;
  };
  // Ids and alternatives keep their low 16 bits: 70000 - 65536 = 4464, 70001 gives 4465 and -1
  // gives 65535. The hue is a 32-bit number that stops at its largest value, so 99999999999
  // becomes INT32_MAX.
  const Case cases[] = {
      {"   100 {200, 201} 33 # note", true, 100, {200, 201}, 33},
      {"100 {200,201} 33", true, 100, {200, 201}, 33},
      {"100 {} 0", true, 100, {}, 0},
      {"100 {200} 33 x", false, 0, {}, 0},           // trailing text
      {"100 {200} -5", true, 100, {200}, -5},         // negative hue
      {"100 {200} 33#no blank", true, 100, {200}, 33},
      {"100 {200} 33   ", true, 100, {200}, 33},
      {"\t100\t{7}\t1", true, 100, {7}, 1},
      {"100 {200,} 4", true, 100, {200}, 4},          // "}" right after a comma ends the list
      {"100 {200 201} 4", false, 0, {}, 0},           // no comma between numbers
      {"100 { 200 } 4", true, 100, {200}, 4},
      {"100 { } 4", false, 0, {}, 0},                 // the 4 is taken as an alternative, no "}" follows
      {"100 200 33", false, 0, {}, 0},                // no "{"
      {"100 {200}", false, 0, {}, 0},                 // no hue
      {"100 {200} -", false, 0, {}, 0},
      {"100 {200", false, 0, {}, 0},
      {"100 junk {200} 9", true, 100, {200}, 9},      // anything before "{" is skipped
      {"100 {200} hue 9", true, 100, {200}, 9},       // anything before the hue is skipped
      {"100 {-5} 9", true, 100, {5}, 9},              // alternatives have no sign
      {"-1 {1} 0", true, 0xFFFF, {1}, 0},             // ids are signed 16-bit numbers
      {"+7 {1} 0", true, 7, {1}, 0},
      {"70000 {70001} 0", true, uint16_t(70000 & 0xFFFF), {uint16_t(70001 & 0xFFFF)}, 0},
      {"100 {1} 99999999999", true, 100, {1}, INT32_MAX},
      {"# 100 {1} 2", false, 0, {}, 0},
      {"   # comment", false, 0, {}, 0},
      {"", false, 0, {}, 0},
      {"    ", false, 0, {}, 0},
      {"abc {1} 2", false, 0, {}, 0},
      {"16384 {16385, 16386} 0 # item 0", true, 16384, {16385, 16386}, 0},
  };
  for (const Case& c : cases) {
    DefLine line;
    bool ok = ArtTable::ParseLine(c.line, &line);
    EXPECT_EQ(ok, c.accepted) << '"' << c.line << '"';
    // A rejected line has no values to compare, and a wrong verdict has already been reported
    // above.
    if (!ok || !c.accepted) continue;
    EXPECT_EQ(line.id, c.id) << c.line;
    EXPECT_EQ(line.entry.alternatives, c.alternatives) << c.line;
    EXPECT_EQ(line.entry.hue, c.hue) << c.line;
  }
}

// Gives each test a fresh folder and a known global state, with no expansion animation files, body
// conversions or art and sound lookups.
class DefTableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetServerFeatures();
    SetExpansionAnimFilesPresent(1, false);
    SetExpansionAnimFilesPresent(2, false);
    BodyConvTable::Clear();
    SetDefTableLookups({});
  }
  void TearDown() override {
    // SetUp runs again to put the globals back, so that settings made here do not reach later
    // tests. The tables and tile data are freed because they too outlive the test object.
    SetUp();
    FreeDefTables();
    FreeTileData();
    gamefiles::SetDataFolder("");
  }
  std::string Write(const std::string& name, const std::string& text) {
    test::WriteText(dir.file(name), text);
    return dir.file(name);
  }
  test::TempFolder dir;
};

TEST_F(DefTableFile, FirstAcceptedLineOfAnIdWins) {
  ArtTable t;
  // The two lines of 100, 101 {5} and 102 are accepted, four lines for three ids. The bad 101 line
  // ends in extra text and does not claim its id, so the next one supplies hue 4.
  t.InitTable(Write("gump.def",
                    "# gump substitutions\r\n"
                    "100 {200} 1\r\n"
                    "100 {300} 2\r\n"
                    "101 {} 3 bad\r\n"
                    "101 {5} 4\r\n"
                    "\r\n"
                    "102 {7, 8, 9} 0\r\n"));
  EXPECT_EQ(t.lineCount(), 4);   // the duplicate counts as accepted, the bad line does not
  EXPECT_EQ(t.size(), 3u);
  ASSERT_NE(t.find(100), nullptr);
  EXPECT_EQ(t.find(100)->alternatives, Alts{200});
  EXPECT_EQ(t.find(100)->hue, 1);
  EXPECT_EQ(t.find(101)->hue, 4);
  EXPECT_EQ(t.fileName(), dir.file("gump.def"));
  EXPECT_FALSE(t.contains(103));
  EXPECT_EQ(t.find(103), nullptr);
}

TEST_F(DefTableFile, OverlongLineIsCutAt254Characters) {
  ArtTable t;
  // The first part has 7 characters and 247 blanks, together 254. If the x were kept, trailing
  // text would reject the line and 5 would be missing; finding 8 shows that the cut does not
  // swallow the next line.
  std::string longLine = "5 {6} 7" + std::string(247, ' ') + "x trailing";   // the x is character 255
  t.InitTable(Write("anim1.def", longLine + "\n8 {9} 1\n"));
  EXPECT_TRUE(t.contains(5));
  EXPECT_TRUE(t.contains(8));
  EXPECT_EQ(t.size(), 2u);
}

TEST_F(DefTableFile, MissingFileIsAnErrorAndAnEmptyTable) {
  ArtTable t;
  std::string path = dir.file("corpse.def");
  t.InitTable(path);
  EXPECT_EQ(std::string(KOReport::lastText()), "ArtTable::InitTable: File not found: " + path);
  EXPECT_EQ(t.size(), 0u);
  EXPECT_EQ(t.resolve(5, 0), 5);
}

// resolve seeds the program's random source with 0, so the first draw is
// always 38: the choice is alternative 38 mod n.
TEST_F(DefTableFile, ResolvePicksAlternative38ModN) {
  ArtTable t;
  t.InitTable(Write("body.def",
                    "1 {10} 0\n"
                    "2 {10, 11} 0\n"
                    "3 {10, 11, 12} 0\n"
                    "5 {10, 11, 12, 13, 14} 0\n"
                    "7 {10, 11, 12, 13, 14, 15, 16} 0\n"
                    "9 {} 0\n"));
  struct Case {
    uint16_t id, expected;
  };
  // 38 mod 3 is 2, so id 3 takes its third alternative, 12; 38 mod 5 and 38 mod 7 are both 3,
  // hence 13. Id 9 has an empty list and id 4 no line, so both stay as they are.
  const Case cases[] = {{1, 10}, {2, 10}, {3, 12}, {5, 13}, {7, 13}, {9, 9}, {4, 4}};
  for (const Case& c : cases) {
    // An unrelated seed beforehand shows that the choice does not depend on the generator's
    // earlier state. The second call, made without seeding, must give the same answer.
    plat::SeedRandom(1234);
    EXPECT_EQ(t.resolve(c.id, 0), c.expected) << c.id;
    EXPECT_EQ(t.resolve(c.id, 0), c.expected) << c.id << " again";
  }
  // Another seed gives another draw: 1 then (1 * 214013 + 2531011) >> 16 = 41.
  EXPECT_EQ(t.resolve(3, 1), 10 + 41 % 3);
}

// A body below 2048 that the conversion table sends to an enabled set has
// its own animations there: no table substitutes for its id.
TEST_F(DefTableFile, RedirectedBodiesAreRefusedInEveryTable) {
  // The first number of a pair is the body in set 2, the second the body in set 3, and -1 means no
  // conversion.
  BodyConvTable::Set(50, {1050, -1});
  BodyConvTable::Set(60, {-1, 1060});
  BodyConvTable::Set(2100, {3000, 3001});   // too high to redirect
  std::string path = Write("any.def", "50 {51} 7\n60 {61} 8\n70 {71} 9\n2100 {2101} 1\n");
  std::vector<std::unique_ptr<ArtTable>> tables;
  tables.push_back(std::make_unique<ArtTable>());
  tables.push_back(std::make_unique<ArtDefTable>());
  tables.push_back(std::make_unique<SoundDefTable>());
  for (auto& t : tables) t->InitTable(path);

  struct Case {
    bool set2, set3;
    bool has50, has60;
  };
  const Case cases[] = {{false, false, true, true}, {true, false, false, true}, {false, true, true, false},
                        {true, true, false, false}};
  for (const Case& c : cases) {
    // Files are marked present for both sets in each case, so the feature bits alone make the
    // difference.
    SetExpansionAnimFilesPresent(1, true);
    SetExpansionAnimFilesPresent(2, true);
    SetServerFeatures((c.set2 ? kFeatureExpansionAnims2 : 0) | (c.set3 ? kFeatureExpansionAnims3 : 0));
    // The tables were loaded once, before the loop, yet their answers change with the features:
    // the redirect has to be checked at lookup and not fixed by InitTable.
    for (auto& t : tables) {
      EXPECT_EQ(t->contains(50), c.has50);
      EXPECT_EQ(t->contains(60), c.has60);
      EXPECT_TRUE(t->contains(70));
      EXPECT_TRUE(t->contains(2100));
      EXPECT_EQ(t->resolve(50, 0), c.has50 ? 51 : 50);
      EXPECT_EQ(t->find(60) != nullptr, c.has60);
    }
  }
}

// Even for a body the conversion table redirects while the file is read,
// the first line of its id stays.
TEST_F(DefTableFile, FirstLineWinsForRedirectedBodiesToo) {
  BodyConvTable::Set(50, {1050, -1});
  SetExpansionAnimFilesPresent(1, true);
  SetServerFeatures(kFeatureExpansionAnims2);
  ArtTable t;
  t.InitTable(Write("body.def", "50 {1} 0\n50 {2} 0\n"));
  // The entry is hidden while the redirect holds, but it was stored. If loading looked for
  // duplicates with contains, the second line would seem new and could replace {1}.
  EXPECT_FALSE(t.contains(50));
  ResetServerFeatures();
  ASSERT_TRUE(t.contains(50));
  EXPECT_EQ(t.find(50)->alternatives, Alts{1});
}

TEST_F(DefTableFile, ArtTableTakesOnlyMissingArt) {
  SetDefTableLookups({[](uint16_t id) { return id == 16400; }, nullptr});
  ArtDefTable t;
  t.InitTable(Write("art.def", "16400 {16401} 0\n16402 {16403} 0\n"));
  EXPECT_FALSE(t.contains(16400));
  EXPECT_TRUE(t.contains(16402));
}

TEST_F(DefTableFile, SoundTableTakesOnlyMissingSounds) {
  struct Record {
    int32_t offset, length;
  };
  // Sound 1: no data; 2: 40 bytes (a header only); 3: a real sound; 4: no
  // index record at all.
  SetDefTableLookups({nullptr, [](uint16_t id, int32_t* offset, int32_t* length) {
                        // Indexed by sound id. A length of 41 is one byte more than a header alone
                        // and already counts as a sound; offset -1 means no data even with a
                        // length of 500.
                        static const Record records[] = {{0, 0}, {-1, 500}, {100, 40}, {100, 41}};
                        if (id >= 4) return false;
                        *offset = records[id].offset;
                        *length = records[id].length;
                        return true;
                      }});
  SoundDefTable t;
  t.InitTable(Write("sound.def", "1 {9} 0\n2 {9} 0\n3 {9} 0\n4 {9} 0\n"));
  EXPECT_TRUE(t.contains(1));
  EXPECT_TRUE(t.contains(2));
  EXPECT_FALSE(t.contains(3));
  EXPECT_TRUE(t.contains(4));
  // The line of sound 3 passed the grammar and is counted, although the table did not take it.
  EXPECT_EQ(t.lineCount(), 4);
}

// An item drawn through a substitute keeps the partial-hue bit only when the
// substitute has it.
TEST_F(DefTableFile, ArtTableFixesThePartialHueBit) {
  // The flags must be in place before InitTable, because loading the table is what clears the bit
  // in the shared tile data. Item g has art id 16384 + g, so 16394 {16396} sends item 10 to item
  // 12.
  AllocateTileData();
  for (uint32_t g : {10u, 11u, 13u, 20u}) MutableItemTileData(g)->flags = kTileFlagPartialHue | kTileFlagSurface;
  MutableItemTileData(12)->flags = kTileFlagSurface;
  ArtDefTable t;
  // 10 -> 12 (lacks the bit), 11 -> 13 (has it), 20 -> land art 5.
  t.InitTable(Write("art.def", "16394 {16396} 0\n16395 {16397} 0\n16404 {5} 0\n"));
  EXPECT_FALSE(IsPartialHueGraphic(10));
  // The partial-hue bit alone is dropped; the surface flag set beside it stays.
  EXPECT_TRUE(IsSurfaceGraphic(10));
  EXPECT_TRUE(IsPartialHueGraphic(11));
  EXPECT_TRUE(IsPartialHueGraphic(13));   // no entry: unchanged
  EXPECT_FALSE(IsPartialHueGraphic(20));
}

TEST_F(DefTableFile, LoadDefTablesReadsTheKitsTenFiles) {
  gamefiles::SetDataFolder(dir.path());
  ASSERT_TRUE(datakit::WriteDefTables(dir.path(), 11));
  LoadDefTables();
  for (int i = 0; i < kDefTableCount; ++i) {
    ArtTable* t = GetDefTable(DefTableId(i));
    ASSERT_NE(t, nullptr) << kDefTableFiles[i];
    EXPECT_EQ(t->fileName(), dir.file(kDefTableFiles[i]));
    EXPECT_GT(t->size(), 0u) << kDefTableFiles[i];
  }
  EXPECT_NE(dynamic_cast<SoundDefTable*>(GetDefTable(kDefSound)), nullptr);
  EXPECT_NE(dynamic_cast<ArtDefTable*>(GetDefTable(kDefArt)), nullptr);
  ArtTable* body = GetDefTable(kDefBody);
  EXPECT_EQ(body->resolve(410, 0), 400);
  EXPECT_EQ(body->find(410)->hue, 1109);
  EXPECT_EQ(body->resolve(500, 0), 500);   // empty list
  // Two alternatives give 38 mod 2 = 0, which is the first one, 16385.
  EXPECT_EQ(GetDefTable(kDefArt)->resolve(16384, 0), 16384 + 1 + 38 % 2);
  // The count is one past the last table id, and asking for it must give null.
  EXPECT_EQ(GetDefTable(kDefTableCount), nullptr);
  FreeDefTables();
  EXPECT_EQ(GetDefTable(kDefBody), nullptr);
}

}  // namespace
