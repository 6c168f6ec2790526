/*
 * Checks how the tile lookups answer from tiledata.mul, from a complete file down to a short,
 * missing or replaced one. The files come from two sources: TileFile, which lays out the bytes
 * itself, and the kit's writer for the broad run over flags, heights and names. A test saves its
 * file into a temporary folder, starts the manager and then asks about single tiles. The file has
 * to be there before startup, which opens it; a record is read at its first lookup and kept from
 * then on. Name formatting and lookups without tables are tested without a file.
 */
#include <cstring>
#include <string>
#include <vector>

#include "app/KOReport.h"
#include "data/GameFiles.h"
#include "platform/platform.h"
#include "support/TestSupport.h"
#include "tools/datakit/TileDataWriter.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"

namespace {

// A tiledata.mul built byte by byte from the layout (not with the kit's
// writer), so that a shared mistake of writer and reader would show.
struct TileFile {
  // 512 land groups of 836 bytes and 512 item groups of 1188 make 428032 + 608256 = 1036288. The
  // zeros make a record that a test does not set read as blank.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(1036288, 0);

  void Put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
  }
  void Put16(size_t at, uint16_t v) {
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
  }
  void PutText(size_t at, const char* s, size_t n) { memcpy(&bytes[at], s, n); }

  // Steps over the 4-byte header of the group the id lies in: land 33 is record 1 of group 1, at
  // 836 + 4 + 26 = 866.
  static size_t LandAt(int id) { return 836 * size_t(id / 32) + 4 + 26 * size_t(id % 32); }
  // Item 40 is record 8 of group 1, at 428032 + 1188 + 4 + 37 * 8 = 429520.
  static size_t ItemAt(int g) { return 428032 + 1188 * size_t(g / 32) + 4 + 37 * size_t(g % 32); }

  void Land(int id, uint32_t flags, uint16_t texture, const char* name) {
    size_t at = LandAt(id);
    Put32(at, flags);
    Put16(at + 4, texture);
    PutText(at + 6, name, strnlen(name, 20));
  }
  void Item(int g, uint32_t flags, uint8_t weight, uint8_t layer, uint32_t value, uint16_t anim, uint16_t hue,
            uint16_t light, uint8_t height, const char* name) {
    // The fields are packed without padding, with the name in bytes 17 to 36 of the 37. A
    // 20-character name therefore runs right up to the end of the record.
    size_t at = ItemAt(g);
    Put32(at, flags);
    bytes[at + 4] = weight;
    bytes[at + 5] = layer;
    Put32(at + 6, value);
    Put16(at + 10, anim);
    Put16(at + 12, hue);
    Put16(at + 14, light);
    bytes[at + 16] = height;
    PutText(at + 17, name, strnlen(name, 20));
  }
  // A smaller size writes just the front of the file, which is how the tests make a cut one; it
  // must not exceed the buffer.
  void Save(const std::string& folder, size_t size = 1036288) const {
    plat::WriteWholeFile(folder + "/tiledata.mul", bytes.data(), size);
  }
};

class TileDataTest : public ::testing::Test {
 protected:
  void SetUp() override { gamefiles::SetDataFolder(dir.path()); }
  void TearDown() override {
    CObjectManager::shutdown();
    gamefiles::SetDataFolder("");
  }
  test::TempFolder dir;
};

TEST_F(TileDataTest, RecordsSitWhereTheLayoutSays) {
  TileFile f;
  // The fields all have different values, so two read from swapped places would show. Items 31 and
  // 32 sit on either side of a group header, and 16383 is the last record.
  f.Item(0, 0x11223344, 7, 9, 0x00050004, 0x1234, 0x0456, 0x0789, 17, "first");
  f.Item(31, kTileFlagContainer, 1, 2, 3, 4, 5, 6, 7, "end of group 0");
  f.Item(32, kTileFlagMap, 0, 0, 0, 0, 0, 0, 0, "group 1");
  f.Item(16383, kTileFlagSurface, 0, 0, 0, 0, 0, 0, 1, "very last");
  f.Land(0, kLandFlagImpassable, 0x0044, "water");
  f.Land(16383, 0, 0x3FFF, "last land");
  // The item group headers hold junk the reader must skip.
  for (int g = 0; g < 512; ++g) f.Put32(428032 + 1188 * size_t(g), 0xDEADBEEF);
  for (int g = 0; g < 512; ++g) f.Put32(836 * size_t(g), 0xCAFEF00D);
  ASSERT_EQ(TileFile::ItemAt(0), 428036u);
  f.Save(dir.path());

  CObjectManager::startup();
  const ItemTileData& t = GetItemTileData(0);
  EXPECT_EQ(t.flags, 0x11223344u);
  EXPECT_EQ(t.weight, 7);
  EXPECT_EQ(t.layer, 9);
  EXPECT_EQ(t.value, 0x00050004);
  EXPECT_EQ(t.animation, 0x1234);
  EXPECT_EQ(t.staticHue, 0x0456);
  EXPECT_EQ(t.lightId, 0x0789);
  EXPECT_EQ(t.height, 17);
  EXPECT_STREQ(t.name, "first");
  EXPECT_TRUE(IsContainerGraphic(31));
  EXPECT_STREQ(GetItemTileData(31).name, "end of group 0");
  EXPECT_TRUE(IsMapGraphic(32));
  EXPECT_TRUE(IsSurfaceGraphic(16383));
  EXPECT_STREQ(GetItemTileData(16383).name, "very last");
  EXPECT_TRUE(IsLandImpassable(0));
  EXPECT_EQ(GetLandTileData(0).textureId, 0x44);
  EXPECT_STREQ(GetLandTileData(0).name, "water");
  EXPECT_STREQ(GetLandTileData(16383).name, "last land");
  EXPECT_TRUE(LandHasTexture(16383));
}

// A name of exactly 20 characters has no 0 after it in the file: the next
// record's bytes follow at once and must not join the name.
TEST_F(TileDataTest, TwentyCharacterNameStopsAtTwenty) {
  TileFile f;
  f.Item(100, kTileFlagArticleAn, 0, 0, 0, 0, 0, 0, 0, "enchanted battle axe");
  // These flags are four letters A in the file, directly behind the name before them, so a reader
  // running past 20 characters would return visible extra text. The land pair below does the same
  // with the letter C.
  f.Item(101, 0x41414141, 0, 0, 0, 0, 0, 0, 0, "BBBB");
  f.Land(5, 0, 0, "abcdefghijklmnopqrst");
  f.Land(6, 0x43434343, 0, "next");
  f.Save(dir.path());
  CObjectManager::startup();
  EXPECT_EQ(strlen(GetItemTileData(100).name), 20u);
  EXPECT_STREQ(GetTileName(100, false), "an enchanted battle axe");
  EXPECT_STREQ(GetLandTileData(5).name, "abcdefghijklmnopqrst");
}

TEST_F(TileDataTest, KitFileAnswersFlagHeightAndNameCases) {
  ASSERT_TRUE(datakit::WriteTileData(dir.path(), 7));
  CObjectManager::startup();

  struct FlagCase {
    uint32_t graphic;
    bool (*query)(uint32_t);
    bool expected;
    const char* what;
  };
  // The casts narrow the graphic to 16 bits, so a number above 65535 would turn into a different
  // one here. The rows past the table go to queries that are given the full number.
  auto container = [](uint32_t g) { return IsContainerGraphic(uint16_t(g)); };
  auto map = [](uint32_t g) { return IsMapGraphic(uint16_t(g)); };
  const FlagCase flags[] = {
      {0x0E75, container, true, "backpack is a container"},
      {0x0E75, IsWearableGraphic, true, "backpack is wearable"},
      {0x0EED, container, false, "coins are no container"},
      {0x14EB, map, true, "map"},
      {0x0E76, map, false, "bag is no map"},
      {0x0EED, IsStackableGraphic, true, "coins stack"},
      {0x0080, IsImpassableGraphic, true, "wall blocks"},
      {0x0519, IsSurfaceGraphic, true, "floor is a surface"},
      {0x0721, IsBridgeGraphic, true, "bridge"},
      {0x0001, IsNoDrawGraphic, true, "nodraw"},
      {0x0CCA, IsFoliageGraphic, true, "leaves"},
      {0x1515, IsPartialHueGraphic, true, "cloak hues partly"},
      {0x05A1, IsRoofGraphic, true, "roof"},
      {0x3F00, IsNotObstacleGraphic, true, "moongate is no obstacle"},
      {0x1FD4, IsAnimatedGraphic, true, "flame animates"},
      {0x0A0F, IsLightSourceGraphic, true, "candle by flag"},
      {0x3E02, IsLightSourceGraphic, true, "15874 always lights"},
      {0x3E02, [](uint32_t g) { return ItemTileHasFlag(g, kTileFlagLightSource); }, false,
       "15874 without the flag"},
      {14612, IsLightSourceGraphic, true, "first of the second range"},
      {14633, IsLightSourceGraphic, true, "last of the second range"},
      {15883, IsLightSourceGraphic, true, "last of the first range"},
      {0x0E76, IsLightSourceGraphic, false, "bag gives no light"},
      {16384, IsImpassableGraphic, false, "past the table"},
      {0xFFFFFFFF, IsSurfaceGraphic, false, "far past the table"},
  };
  for (const FlagCase& c : flags) EXPECT_EQ(c.query(c.graphic), c.expected) << c.what;

  struct HeightCase {
    uint32_t graphic;
    int height, top;
  };
  // A bridge counts with half its height as its top, 10 / 2 = 5, while the wall's top is its full
  // height. A graphic past the table has height 0.
  const HeightCase heights[] = {{0x0080, 20, 20}, {0x0721, 10, 5}, {0x0519, 0, 0}, {0x0A0F, 2, 2}, {16384, 0, 0}};
  for (const HeightCase& c : heights) {
    EXPECT_EQ(GetTileHeight(c.graphic), c.height) << c.graphic;
    EXPECT_EQ(GetTileTopHeight(c.graphic), c.top) << c.graphic;
  }
  EXPECT_EQ(GetTileLayer(0x0E75), 21);
  EXPECT_TRUE(IsMovableTileWeight(0x0E76));
  EXPECT_FALSE(IsMovableTileWeight(0x0FAF));   // 255

  struct NameCase {
    uint32_t graphic;
    bool plural;
    const char* name;
  };
  const NameCase names[] = {
      {0x0EED, false, "a coin"},
      {0x0EED, true, "coins"},
      {0x103B, false, "a loaf"},
      {0x103B, true, "loaves"},
      {0x1BF2, false, "an ingot"},
      {0x1BF2, true, "ingots"},
      {0x1F00, false, "an enchanted battle axe"},
      {0x2006, false, "the Crown of Ashes"},
      {0x2006, true, "Crown of Ashes"},
      {0x0001, false, "nodraw"},
      {16384, false, ""},
  };
  for (const NameCase& c : names) EXPECT_STREQ(GetTileName(c.graphic, c.plural), c.name) << c.graphic;

  // Every fixed tile of the kit reads back as written.
  for (size_t i = 0; i < datakit::kKitItemTileCount; ++i) {
    const datakit::KitItemTile& k = datakit::kKitItemTiles[i];
    const ItemTileData& t = GetItemTileData(k.graphic);
    EXPECT_EQ(t.flags, k.flags) << k.name;
    EXPECT_EQ(t.height, k.height) << k.name;
    EXPECT_EQ(t.layer, k.layer) << k.name;
    EXPECT_EQ(t.animation, k.animation) << k.name;
    EXPECT_EQ(t.lightId, k.lightId) << k.name;
    EXPECT_STREQ(t.name, k.name);
  }
  for (size_t i = 0; i < datakit::kKitLandTileCount; ++i) {
    const datakit::KitLandTile& k = datakit::kKitLandTiles[i];
    EXPECT_EQ(GetLandTileFlags(k.id), k.flags) << k.name;
    EXPECT_EQ(GetLandTileData(k.id).textureId, k.textureId) << k.name;
    EXPECT_STREQ(GetLandTileData(k.id).name, k.name);
  }
}

TEST(TileName, MarkupAndArticles) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool plural;
    const char* expected;
  };
  // Text between two percent signs is plural/singular, and only the matching half stays:
  // loa%ves/f% gives loaves or loaf. Without a slash the insert belongs to the plural alone. An
  // article goes before the singular only, and the full article mask gives "the".
  const Case cases[] = {
      {"coin%s%", 0, true, "coins"},
      {"coin%s%", 0, false, "coin"},   // no '/': empty singular insert
      {"loa%ves/f%", 0, true, "loaves"},
      {"loa%ves/f%", 0, false, "loaf"},
      {"pair%s% of boot%s%", kTileFlagArticleA, false, "a pair of boot"},
      {"pair%s% of boot%s%", kTileFlagArticleA, true, "pairs of boots"},
      {"kni%ves/fe%", kTileFlagArticleA, false, "a knife"},
      {"egg%s%", kTileFlagArticleAn, false, "an egg"},
      {"Orb", kTileArticleMask, false, "the Orb"},
      {"Orb", kTileArticleMask, true, "Orb"},
      {"open%ended", 0, true, "openended"},   // markup cut off by the end
      {"open%ended", 0, false, "open"},
      {"%/%", 0, false, ""},
      {"", kTileFlagArticleA, false, "a "},
  };
  for (const Case& c : cases) {
    char out[64];
    FormatTileName(c.name, c.flags, c.plural, out, sizeof out);
    EXPECT_STREQ(out, c.expected) << c.name << (c.plural ? " plural" : " singular");
  }
  char small[4];
  // The buffer has room for three characters and the closing 0, so "a coin" ends as "a c"; the
  // result is the length stored, not the length needed.
  EXPECT_EQ(FormatTileName("coin%s%", kTileFlagArticleA, false, small, sizeof small), 3u);
  EXPECT_STREQ(small, "a c");
}

TEST_F(TileDataTest, MissingFileIsReportedAndLeavesEmptyTables) {
  CObjectManager::startup();
  EXPECT_STREQ(KOReport::lastText(), "CObjectManager::SetItemTileData: cannot open 'tiledata.mul'.\n");
  EXPECT_TRUE(TileDataAllocated());
  EXPECT_EQ(GetItemTileFlags(0x0E75), 0u);
  EXPECT_STREQ(GetTileName(0x0E75, false), "");
}

TEST_F(TileDataTest, ShortFileKeepsWhatItHolds) {
  TileFile f;
  f.Land(3, 0, 3, "grass");
  f.Item(0, kTileFlagSurface, 0, 0, 0, 0, 0, 0, 4, "floor");
  f.Item(40, kTileFlagSurface, 0, 0, 0, 0, 0, 0, 4, "lost");
  // Cut inside item 40's record.
  f.Save(dir.path(), TileFile::ItemAt(40) + 10);
  // The file ends 10 bytes into item 40, after its flags, yet the record must come back blank and
  // not half filled. Item 0 lies in the complete group before it and is still read.
  CObjectManager::startup();
  EXPECT_NE(std::string(KOReport::lastText()).find("expected 1036288"), std::string::npos) << KOReport::lastText();
  EXPECT_STREQ(GetLandTileData(3).name, "grass");
  EXPECT_EQ(GetTileHeight(0), 4);
  EXPECT_STREQ(GetItemTileData(40).name, "");
  EXPECT_EQ(GetItemTileFlags(40), 0u);
}

// Records are read from the open file at their first lookup, so what
// happens to the file after start-up must neither change the answers of a
// file replaced whole nor read past the end of one cut short in place.
TEST_F(TileDataTest, FileChangedAfterStartUp) {
  struct Case {
    const char* what;
    bool replacedWhole;   // else cut in place inside item 40's group
    const char* item40;
    const char* land3;
  };
  const Case cases[] = {
      {"replaced by rename", true, "lamp", "grass"},
      {"cut in place", false, "", "grass"},
  };
  for (const Case& c : cases) {
    TileFile f;
    f.Land(3, 0, 3, "grass");
    f.Item(40, kTileFlagLightSource, 0, 0, 0, 0, 0, 0, 2, "lamp");
    f.Save(dir.path());
    CObjectManager::startup();
    // This lookup fetches land 3 before the file changes. Item 40 is asked for only afterwards, so
    // its answer depends on what the open file holds by then.
    EXPECT_STREQ(GetLandTileData(3).name, "grass") << c.what;
    if (c.replacedWhole) {
      TileFile other;
      other.Item(40, 0, 0, 0, 0, 0, 0, 0, 0, "other");
      ASSERT_TRUE(plat::MakeFolder(dir.path() + "/new"));
      other.Save(dir.path() + "/new");
      // The rename puts a new file under the old name while the manager still has the first one
      // open, so item 40 must answer "lamp" and not "other".
      ASSERT_TRUE(plat::RenamePath(dir.path() + "/new/tiledata.mul", dir.path() + "/tiledata.mul"));
    } else {
      // Ends the file right behind the header of item group 1, so item 40's bytes are gone and its
      // name must come back empty.
      f.Save(dir.path(), TileFile::ItemAt(32));
    }
    EXPECT_STREQ(GetItemTileData(40).name, c.item40) << c.what;
    EXPECT_STREQ(GetLandTileData(3).name, c.land3) << c.what;
    CObjectManager::shutdown();
  }
}

// A reload answers the file again, as a read of the whole file did, even for
// records written or read before it.
TEST_F(TileDataTest, ReloadForgetsRecordsWrittenBefore) {
  TileFile f;
  f.Item(7, kTileFlagSurface, 0, 0, 0, 0, 0, 0, 3, "table");
  f.Save(dir.path());
  CObjectManager::startup();
  MutableItemTileData(7)->flags = kTileFlagRoof;
  // Item 9000 is all zeros in the saved file, so a height of 99 after the reload could come only
  // from this change.
  MutableItemTileData(9000)->height = 99;
  EXPECT_TRUE(IsRoofGraphic(7));
  ASSERT_TRUE(CObjectManager::LoadTileData());
  EXPECT_TRUE(IsSurfaceGraphic(7));
  EXPECT_FALSE(IsRoofGraphic(7));
  EXPECT_EQ(GetTileHeight(9000), 0);
}

TEST(TileDataLookup, BeforeTheTablesExist) {
  // Tables left by an earlier test in the same run would hide the case, so they are freed first.
  FreeTileData();
  EXPECT_FALSE(TileDataAllocated());
  EXPECT_EQ(GetItemTileFlags(5), 0u);
  // Reading lookups fall back to empty answers without tables, but the one for writing returns
  // null, so its caller has to check.
  EXPECT_EQ(MutableItemTileData(5), nullptr);
  EXPECT_STREQ(GetTileName(5, true), "");
  EXPECT_FALSE(IsLightSourceGraphic(5));
  // 15874 lies in a fixed range of light graphics, which is answered without the tables.
  EXPECT_TRUE(IsLightSourceGraphic(15874));
}

}  // namespace
