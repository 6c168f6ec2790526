/*
 * Sends whole groups of 32 tile records to CObjectManager::SetItemTileData and SetLandTileData and
 * checks the three places a rewrite reaches: the tables in memory, tiledata.mul on disk, and the
 * calls that refresh drawing. Each test gets its own folder with a kit-written file, starts the
 * manager on it and puts a recorder in place of the refresh calls. It then applies a group built
 * in the file's byte form and looks at the results, in some tests after a restart that goes back
 * to the disk. A refused group must leave all three as they were.
 */
#include <cstring>
#include <string>
#include <vector>

#include "app/KOReport.h"
#include "data/GameFiles.h"
#include "support/TestSupport.h"
#include "tools/datakit/TileDataWriter.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"

namespace {

// A group in the file's form, written byte by byte.
struct Group {
  std::vector<uint8_t> bytes;
  size_t recordSize;

  // The byte count uses the parameter recordSize, not the member of that name, which is
  // initialised after bytes. Records start as zeros, so one that a test does not fill blanks its
  // tile when the group is applied.
  Group(size_t records, size_t recordSize, uint32_t header) : bytes(4 + records * recordSize, 0), recordSize(recordSize) {
    Put32(0, header);
  }
  // Low byte first, as the file stores numbers: 0x12345678 becomes 78 56 34 12.
  void Put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
  }
  void Put16(size_t at, uint16_t v) {
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
  }
  size_t At(int i) const { return 4 + recordSize * size_t(i); }
};

// A 4-byte header and 32 records make 4 + 32 * 37 = 1188 bytes for items and 4 + 32 * 26 = 836 for
// land.
Group ItemGroup(uint32_t header) { return Group(32, 37, header); }
Group LandGroup(uint32_t header) { return Group(32, 26, header); }

void SetItem(Group& g, int i, uint32_t flags, uint16_t hue, uint8_t height, const char* name) {
  size_t at = g.At(i);
  g.Put32(at, flags);
  g.bytes[at + 4] = 12;   // weight
  g.bytes[at + 5] = 3;    // layer
  g.Put32(at + 6, 0x00010002);
  g.Put16(at + 10, 0x0102);
  g.Put16(at + 12, hue);
  g.Put16(at + 14, 9);
  g.bytes[at + 16] = height;
  // The name field is 20 bytes and needs no terminator, so a name of 20 characters fills it to the
  // record's last byte.
  memcpy(&g.bytes[at + 17], name, strnlen(name, 20));
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> b;
  plat::ReadWholeFile(path, &b);
  return b;
}

class TileDataRewrite : public ::testing::Test {
 protected:
  void SetUp() override {
    gamefiles::SetDataFolder(dir.path());
    ASSERT_TRUE(datakit::WriteTileData(dir.path(), 3));
    CObjectManager::startup();
    TileDataRewritesSlot::Set(&recording);
  }
  void TearDown() override {
    // The recorder is a member of the fixture, so the slot has to let go of it before the fixture
    // is destroyed.
    TileDataRewritesSlot::Set(nullptr);
    CObjectManager::shutdown();
    gamefiles::SetDataFolder("");
  }
  // The current item group as the tables hold it, in the file's form.
  Group CurrentItemGroup(int itemGroup) {
    Group g = ItemGroup(0);
    std::vector<uint8_t> file = ReadAll(dir.file("tiledata.mul"));
    // Item groups follow 512 land groups of 836 bytes, and 512 * 836 = 428032. The bytes come from
    // the disk, so an accepted rewrite becomes the starting point for the next call.
    size_t at = 428032 + 1188 * size_t(itemGroup);
    memcpy(g.bytes.data(), &file[at], 1188);
    return g;
  }
  std::string path() const { return dir.file("tiledata.mul"); }

  test::TempFolder dir;
  std::vector<uint16_t> relinked, invalidated;
  int rebuilds = 0;
  // Notes each call of the rewrite instead of relinking the draw table.
  struct Recording : TileDataRewrites {
    explicit Recording(TileDataRewrite& t) : test(t) {}
    void RelinkByGraphic(uint16_t g) override { test.relinked.push_back(g); }
    void InvalidateLandById(uint16_t id) override { test.invalidated.push_back(id); }
    void RebuildLightAndAnimatedLists() override { ++test.rebuilds; }
    TileDataRewrite& test;
  } recording{*this};
};

TEST_F(TileDataRewrite, ItemGroupSurvivesReload) {
  // Item group 0x0E75 / 32 = 115 holds the backpack (record 21).
  const int itemGroup = 0x0E75 / 32;
  Group g = ItemGroup(0x12345678);
  SetItem(g, 21, kTileFlagContainer | kTileFlagArticleA, 0, 5, "satchel");
  SetItem(g, 0, kTileFlagSurface, 0, 1, "abcdefghijklmnopqrst");
  // Item groups are numbered after the 512 land groups, so this one goes in as 512 + 115 = 627.
  ASSERT_TRUE(CObjectManager::SetItemTileData(512 + itemGroup, g.bytes.data(), g.bytes.size()));
  EXPECT_STREQ(GetTileName(0x0E75, false), "a satchel");
  EXPECT_EQ(GetTileHeight(0x0E75), 5);

  std::vector<uint8_t> file = ReadAll(path());
  ASSERT_EQ(file.size(), 1036288u);
  // The header goes back as the server sent it.
  size_t at = 428032 + 1188 * size_t(itemGroup);
  EXPECT_EQ(file[at], 0x78);
  EXPECT_EQ(file[at + 3], 0x12);
  EXPECT_EQ(0, memcmp(&file[at], g.bytes.data(), 1188));

  // After a restart the answers come from the file again, so the checks below prove what was
  // written and not what stayed in memory.
  CObjectManager::shutdown();
  CObjectManager::startup();
  EXPECT_STREQ(GetTileName(0x0E75, false), "a satchel");
  // The flags are replaced as a whole: the kit's backpack is wearable, but the new record does not
  // set that bit.
  EXPECT_FALSE(IsWearableGraphic(0x0E75));
  EXPECT_EQ(GetItemTileData(0x0E75).value, 0x00010002);
  EXPECT_EQ(GetItemTileData(0x0E75).lightId, 9);
  EXPECT_EQ(GetItemTileData(0x0E75).weight, 12);
  EXPECT_STREQ(GetItemTileData(itemGroup * 32).name, "abcdefghijklmnopqrst");
  // Records of other groups did not move.
  EXPECT_STREQ(GetTileName(0x0EED, true), "coins");
}

TEST_F(TileDataRewrite, LandGroupSurvivesReloadAndDirtiesChangedTextures) {
  Group g = LandGroup(0xA1B2C3D4);
  // Land group 0: id 3 keeps texture 3, id 0x16 changes texture.
  g.Put32(g.At(3), kLandFlagImpassable);
  g.Put16(g.At(3) + 4, 3);
  memcpy(&g.bytes[g.At(3) + 6], "mud", 3);
  g.Put16(g.At(0x16) + 4, 0x99);
  // Every other record: the kit's texture unknown here, so copy from the file.
  std::vector<uint8_t> file = ReadAll(path());
  // With the other records unchanged, 0x16 is the only id whose texture differs. Id 3 gets new
  // flags and a new name but keeps its texture, so it must not be invalidated.
  for (int i = 0; i < 32; ++i)
    if (i != 3 && i != 0x16) memcpy(&g.bytes[g.At(i)], &file[4 + 26 * size_t(i)], 26);
  ASSERT_TRUE(CObjectManager::SetLandTileData(0, g.bytes.data(), g.bytes.size()));
  EXPECT_EQ(invalidated, std::vector<uint16_t>{0x16});
  EXPECT_TRUE(relinked.empty());
  EXPECT_EQ(rebuilds, 0);

  CObjectManager::shutdown();
  CObjectManager::startup();
  EXPECT_TRUE(IsLandImpassable(3));
  EXPECT_STREQ(GetLandTileData(3).name, "mud");
  EXPECT_EQ(GetLandTileData(0x16).textureId, 0x99);
  EXPECT_EQ(0, memcmp(ReadAll(path()).data(), g.bytes.data(), 836));
}

TEST_F(TileDataRewrite, HooksFollowWhatChanged) {
  const int itemGroup = 0x0A0F / 32;   // the candle, record 15
  const int rec = 0x0A0F % 32;
  struct Case {
    const char* what;
    uint32_t flags;
    uint16_t hue;
    const char* name;
    bool relink, rebuild;
  };
  const uint32_t candle = kTileFlagLightSource | kTileFlagArticleA;
  // Each case starts from the state the one before left, so their order matters: the third row
  // keeps hue 33 and changes just the flags. A new name alone asks for no refresh, a new hue or
  // flag relinks the graphic, and a change of the light or animated bit also rebuilds the lists.
  const Case cases[] = {
      {"name only", candle, 0, "taper", false, false},
      {"static hue", candle, 33, "taper", true, false},
      {"other flag", candle | kTileFlagSurface, 33, "taper", true, false},
      {"light bit cleared", kTileFlagSurface | kTileFlagArticleA, 33, "taper", true, true},
      {"animated bit set", kTileFlagSurface | kTileFlagArticleA | kTileFlagAnimated, 33, "taper", true, true},
  };
  for (const Case& c : cases) {
    Group g = CurrentItemGroup(itemGroup);
    size_t at = g.At(rec);
    g.Put32(at, c.flags);
    g.Put16(at + 12, c.hue);
    // Clears the whole field first, or the tail of a longer old name would stay behind the new
    // one.
    memset(&g.bytes[at + 17], 0, 20);
    memcpy(&g.bytes[at + 17], c.name, strlen(c.name));
    relinked.clear();
    rebuilds = 0;
    ASSERT_TRUE(CObjectManager::SetItemTileData(512 + itemGroup, g.bytes.data(), g.bytes.size())) << c.what;
    EXPECT_EQ(!relinked.empty(), c.relink) << c.what;
    if (c.relink) {
      EXPECT_EQ(relinked, std::vector<uint16_t>{0x0A0F}) << c.what;
    }
    EXPECT_EQ(rebuilds, c.rebuild ? 1 : 0) << c.what;
  }
  // Graphics of the fixed ranges stay lights without the flag.
  EXPECT_FALSE(IsLightSourceGraphic(0x0A0F));
  EXPECT_TRUE(IsLightSourceGraphic(15874));
}

// A group outside the tables, or a packet that does not hold the whole
// group, would write past the tables and the file: it is refused.
TEST_F(TileDataRewrite, OutOfRangeOrShortGroupsAreRefused) {
  const std::vector<uint8_t> before = ReadAll(path());
  Group item = ItemGroup(1);
  SetItem(item, 0, kTileFlagContainer, 0, 1, "bogus");
  Group land = LandGroup(1);
  land.Put32(land.At(0), kLandFlagImpassable);

  struct Case {
    bool itemGroup;
    int group;
    size_t size;
    const char* expect;
  };
  const Case cases[] = {
      {true, 1024, 1188, "group 1024 is outside 512-1023"},
      {true, 511, 1188, "group 511 is outside 512-1023"},
      {true, -1, 1188, "group -1 is outside 512-1023"},
      {true, 5000, 1188, "group 5000 is outside"},
      {true, 512, 1187, "holds 1187 bytes, expected 1188"},
      {true, 512, 0, "holds 0 bytes"},
      {false, 512, 836, "group 512 is outside 0-511"},
      {false, -3, 836, "group -3 is outside 0-511"},
      {false, 0, 835, "holds 835 bytes, expected 836"},
  };
  for (const Case& c : cases) {
    bool applied = c.itemGroup ? CObjectManager::SetItemTileData(c.group, item.bytes.data(), c.size)
                               : CObjectManager::SetLandTileData(c.group, land.bytes.data(), c.size);
    EXPECT_FALSE(applied) << c.expect;
    EXPECT_NE(std::string(KOReport::lastText()).find(c.expect), std::string::npos) << KOReport::lastText();
  }
  EXPECT_FALSE(CObjectManager::SetItemTileData(512, nullptr, 1188));
  EXPECT_EQ(ReadAll(path()), before);
  EXPECT_FALSE(IsContainerGraphic(0));
  EXPECT_FALSE(IsLandImpassable(0));
  EXPECT_TRUE(relinked.empty());
  EXPECT_TRUE(invalidated.empty());

  // The last item group is accepted and lands at the file's end.
  ASSERT_TRUE(CObjectManager::SetItemTileData(1023, item.bytes.data(), item.bytes.size()));
  EXPECT_TRUE(IsContainerGraphic(16352));
  EXPECT_EQ(ReadAll(path()).size(), 1036288u);
}

TEST_F(TileDataRewrite, FileThatCannotBeOpenedChangesNothing) {
  plat::RemoveFile(path());
  Group g = ItemGroup(0);
  SetItem(g, 0, kTileFlagContainer, 0, 1, "ghost");
  // The tables must stay unchanged too when the file cannot be opened, or memory and disk would
  // disagree.
  EXPECT_FALSE(CObjectManager::SetItemTileData(512, g.bytes.data(), g.bytes.size()));
  EXPECT_STREQ(KOReport::lastText(), "CObjectManager::SetItemTileData: cannot open 'tiledata.mul'.\n");
  Group land = LandGroup(0);
  EXPECT_FALSE(CObjectManager::SetLandTileData(0, land.bytes.data(), land.bytes.size()));
  EXPECT_STREQ(KOReport::lastText(), "CObjectManager::SetItemTileData: cannot open 'tiledata.mul'.\n");
  EXPECT_FALSE(IsContainerGraphic(0));
  EXPECT_FALSE(plat::ResolvePath(path()).has_value());   // not made anew
}

}  // namespace
