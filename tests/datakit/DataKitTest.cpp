/*
 * Builds whole installations in memory and checks them from the outside: the same seed must repeat
 * every byte, the file sizes must follow the map dimensions, and the record bytes must match
 * layouts spelled out by hand. Kit() supplies the installation to the tests that need one. They
 * look either at its files, keyed by name with separate bytes and size, or at its items, keyed by
 * data file row. Two tests also write to a temporary folder, since holes and nested names show up
 * there. The remaining tests check that numbers agree across the kit: land with art and texture,
 * button states with each other, gump arts with a single family.
 */
#include "tools/datakit/DataKit.h"
#include "tools/datakit/DemoInstallation.h"

#include <set>

#include "app/Facet.h"
#include "data/CDHDCache.h"
#include "src/ByteReader.h"
#include "support/TestSupport.h"
#include "tools/datakit/CreationWriter.h"
#include "tools/datakit/DesktopArtWriter.h"
#include "tools/datakit/EffectArtWriter.h"
#include "tools/datakit/GumpArtWriter.h"
#include "tools/datakit/HouseKit.h"
#include "tools/datakit/OptionsKit.h"
#include "tools/datakit/PaperdollArtWriter.h"
#include "tools/datakit/RecordWriter.h"
#include "tools/datakit/SpellbookArtWriter.h"
#include "tools/datakit/TileDataWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/MapManager.h"
#include "world/Seasons.h"

namespace {

// Builds in memory and touches no disk. A test that needs real files passes the result to
// WriteInstallation itself.
datakit::KitInstallation Kit(uint32_t seed, bool small) {
  datakit::KitOptions o;
  o.seed = seed;
  o.smallWorld = small;
  return datakit::BuildInstallation(o);
}

// Equal file counts plus a lookup of each name of a in b prove that both hold the same names, as
// at() throws on a missing one. Size is compared apart from bytes because a sparse file declares
// more than it holds.
TEST(DataKit, TheSameSeedGivesTheSameInstallation) {
  datakit::KitInstallation a = Kit(5, true), b = Kit(5, true), c = Kit(6, true);
  ASSERT_EQ(a.files.size(), b.files.size());
  for (const auto& [name, file] : a.files) {
    EXPECT_EQ(file.bytes, b.files.at(name).bytes) << name;
    EXPECT_EQ(file.size, b.files.at(name).size) << name;
  }
  int differing = 0;
  for (const auto& [name, file] : a.files) differing += file.bytes != c.files.at(name).bytes;
  // Some files may be the same for every seed, so the test asks for more than ten differing files
  // and not for all of them.
  EXPECT_GT(differing, 10);
}

TEST(DataKit, WritesEveryRowThePatchFileAndTheLists) {
  datakit::KitInstallation kit = Kit(1, true);
  for (int32_t row = 0; row < kDataFileRows; ++row) {
    ASSERT_TRUE(kit.files.count(kDataFiles[row].name)) << kDataFiles[row].name;
    if (kDataFiles[row].required) {
      EXPECT_FALSE(kit.files.at(kDataFiles[row].name).bytes.empty());
    }
    // Record files hold whole records.
    if (kDataFiles[row].recordSize > 0) {
      // This looks at the bytes held, so an empty optional file passes with a remainder of 0.
      EXPECT_EQ(kit.files.at(kDataFiles[row].name).bytes.size() % size_t(kDataFiles[row].recordSize), 0u);
    }
  }
  for (const char* name : {"verdata.mul", "mapdifl0.mul", "stadifl3.mul", "mapdigest.dat"})
    EXPECT_TRUE(kit.files.count(name)) << name;
  // Rows, the patch file, 8 lists and the block digest table.
  EXPECT_EQ(kit.files.size(), size_t(kDataFileRows) + 1 + 8 + 1);
}

// A map is blocks of 196 bytes: a 4-byte header and 64 cells of 3 bytes. A small world declares
// its populated columns times the blocks in a column, while a large one declares the full width
// and keeps fewer bytes in memory than that.
TEST(DataKit, SmallWorldMapsEndAfterTheirColumnsAndLargeOnesAreSparse) {
  datakit::KitInstallation small = Kit(1, true), large = Kit(1, false);
  for (int32_t facet : {0, 2, 3}) {
    const char* name = kDataFiles[GetMapFileNumByFacetId(facet)].name;
    uint64_t blocksDown = uint64_t(GetMapHeightByFacet(facet) / 8);
    const datakit::KitFile& s = small.files.at(name);
    EXPECT_EQ(s.size, s.bytes.size());
    EXPECT_EQ(s.size, uint64_t(small.populatedColumns[facet]) * blocksDown * 196);
    const datakit::KitFile& l = large.files.at(name);
    EXPECT_EQ(l.size, uint64_t(GetMapWidthByFacet(facet) / 8) * blocksDown * 196);
    EXPECT_LT(l.bytes.size(), l.size);
  }

  test::TempFolder folder;
  std::string error;
  ASSERT_TRUE(datakit::WriteInstallation(large, folder.path(), &error)) << error;
  plat::FileInfo info;
  ASSERT_TRUE(plat::StatPath(folder.file("map0.mul"), &info));
  // Worked from left to right this is 768 block columns times 512 blocks, or 393216 blocks and
  // 77070336 bytes, which fits 32-bit unsigned arithmetic.
  EXPECT_EQ(info.size, 6144u / 8 * 4096 / 8 * 196);
  std::vector<uint8_t> map;
  ASSERT_TRUE(plat::ReadWholeFile(folder.file("map0.mul"), &map));
  // The last byte lies beyond what the kit held in memory, so it must read back as zero from the
  // written file.
  EXPECT_EQ(map[map.size() - 1], 0);
  const std::string& written = large.files.at("map0.mul").bytes;
  EXPECT_EQ(memcmp(written.data(), map.data(), written.size()), 0);
}

TEST(DataKit, FormatsMatchTheirLayouts) {
  // Written with the kit, read back here by hand from the layouts.
  datakit::MapCell cells[64];
  // Cell 9 starts 9 * 3 = 27 bytes after the 4-byte header: the land id with its low byte first,
  // then the signed height. A negative height proves that the sign survives.
  cells[9] = datakit::MapCell{0x1234, -3};
  std::string block = datakit::BuildMapBlock(cells);
  ASSERT_EQ(block.size(), 196u);
  EXPECT_EQ(uint8_t(block[4 + 27]), 0x34);
  EXPECT_EQ(uint8_t(block[4 + 28]), 0x12);
  EXPECT_EQ(int8_t(block[4 + 29]), -3);

  std::string statics = datakit::BuildStaticsBlock({{0x0ABC, 7, 2, -1, 0x0102}});
  // Seven bytes per static: BC 0A is 0x0ABC with its low byte first, 07 and 02 stand as they are,
  // FF is -1, and 02 01 is 0x0102.
  EXPECT_EQ(statics, std::string("\xBC\x0A\x07\x02\xFF\x02\x01", 7));

  std::string index, data;
  // One item at number 1 among three entries. Each index entry is 12 bytes: offset, length and the
  // extra value 9. The unused entries 0 and 2 have offset -1 and zeros after it. The explicit
  // length 36 is needed because the literal contains NUL bytes, at which a plain C string would
  // end.
  datakit::BuildIndexed({{1, 9, "xy"}}, 3, &index, &data);
  EXPECT_EQ(data, "xy");
  EXPECT_EQ(index, std::string("\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0"
                               "\0\0\0\0\x02\0\0\0\x09\0\0\0"
                               "\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0",
                               36));

  // A count of 2, then two 20-byte records, then the data. The data therefore begins at 4 + 2 * 20
  // = 44, the 0x2C in the first record, and the whole is 47 bytes long. The empty patch gets
  // offset 0 and length 0.
  std::string verdata = datakit::BuildVerdata({{4, 2, 5, "abc"}, {12, 1, 0, ""}});
  EXPECT_EQ(verdata, std::string("\x02\0\0\0"
                                 "\x04\0\0\0\x02\0\0\0\x2C\0\0\0\x03\0\0\0\x05\0\0\0"
                                 "\x0C\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
                                 "abc",
                                 47));

  datakit::Rng rng(1);
  // Both patches are one group of a 4-byte header and eight records, so 548 bytes here and 708 for
  // the hues.
  EXPECT_EQ(datakit::BuildAnimDataPatch(rng).size(), 4u + 8 * 68);
  EXPECT_EQ(datakit::BuildHuePatch(rng, "h").size(), 4u + 8 * 88);
  // A diff list is bare 32-bit block numbers, low byte first, with no count in front.
  EXPECT_EQ(datakit::BuildDiffList({1, 0x01020304}), std::string("\x01\0\0\0\x04\x03\x02\x01", 8));
}

// Sounds, multi layouts and skills are written in their files' layouts, read
// back here field by field.
TEST(DataKit, SoundMultiAndSkillRecordsHoldTheirLayouts) {
  datakit::KitInstallation kit = Kit(1, true);
  const std::vector<datakit::KitItem>& sounds = kit.items.at(kRowSound);
  ASSERT_EQ(sounds.size(), size_t(datakit::kKitSoundCount));
  for (const datakit::KitItem& s : sounds) {
    SCOPED_TRACE(s.number);
    ASSERT_GT(s.bytes.size(), 40u + 2000);   // a header and a tenth of a second at least
    EXPECT_EQ((s.bytes.size() - 40) % 2, 0u);
    // Building the string from c_str() stops at the first NUL, so this also requires the name to
    // be terminated inside the record.
    EXPECT_EQ(std::string(s.bytes.c_str()), datakit::KitSoundName(s.number));
    // An entirely silent sound fails too: find_first_not_of then returns npos, which is not below
    // 8.
    EXPECT_EQ(s.bytes.substr(40).find_first_not_of('\0') < 8, true);   // it sounds at once
  }

  const std::vector<datakit::KitItem>& multis = kit.items.at(kRowMulti);
  ASSERT_EQ(multis.size(), size_t(datakit::kKitMultiCount));
  for (const datakit::KitItem& m : multis) {
    SCOPED_TRACE(m.number);
    ASSERT_EQ(m.bytes.size() % 12, 0u);
    // A record is 2 + 3 * 2 + 4 = 12 bytes, and the reads below must keep this order, as each one
    // advances the reader.
    ByteReader r(reinterpret_cast<const uint8_t*>(m.bytes.data()), m.bytes.size());
    const std::vector<datakit::MultiRecord> layout = datakit::KitMultiLayout(m.number);
    ASSERT_EQ(m.bytes.size() / 12, layout.size());
    int built = 0;
    for (const datakit::MultiRecord& want : layout) {
      EXPECT_EQ(r.ReadU16LE(), want.graphic);
      EXPECT_EQ(r.ReadS16LE(), want.x);
      EXPECT_EQ(r.ReadS16LE(), want.y);
      EXPECT_EQ(r.ReadS16LE(), want.z);
      const int32_t flags = r.ReadS32LE();
      EXPECT_EQ(flags, want.flags);
      // Records with flags 1 are counted as the visible parts; the first record, checked below,
      // carries 0.
      built += flags == 1;
    }
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(layout.front().flags, 0);   // the multi itself
    // A staircase: four steps, each on the blocks of the steps below it.
    if (m.number >= datakit::kKitStairMultiNorth)
      EXPECT_EQ(built, 4 + 3 + 2 + 1);
    else
      EXPECT_GT(built, 10);
  }

  const std::vector<datakit::KitItem>& skills = kit.items.at(kRowSkills);
  ASSERT_EQ(skills.size(), 52u);
  for (const datakit::KitItem& k : skills) {
    SCOPED_TRACE(k.number);
    // The shortest record is a flag byte, one letter and the closing NUL.
    ASSERT_GE(k.bytes.size(), 3u);
    EXPECT_LE(uint8_t(k.bytes[0]), 1u);
    EXPECT_EQ(k.bytes.substr(1), std::string(datakit::KitSkillName(k.number)) + '\0');
  }
  EXPECT_EQ(skills[0].bytes.substr(1), std::string("Alchemy") + '\0');
}

// Every land id the kit's world shows, in every season, has tile data of the
// kit's own, art, and the texture its tile data names when it has one.
TEST(DataKit, EveryLandTheWorldShowsHasItsArtAndTexture) {
  datakit::KitInstallation kit = Kit(1, false);
  std::set<int32_t> art, textures;
  for (const datakit::KitItem& a : kit.items.at(kRowArt)) art.insert(a.number);
  for (const datakit::KitItem& t : kit.items.at(kRowTextures)) textures.insert(t.number);
  // Starts with the land used outside the map, then gathers each land id once from the town's area
  // and the edge strip. The edge constants count blocks, hence the factors of 8.
  std::set<int32_t> shown = {datakit::kKitOutsideLand};
  for (int32_t x = 0; x < 128; ++x)
    for (int32_t y = 0; y < 256; ++y) shown.insert(datakit::KitLandAt(x, y).land);
  for (int32_t x = datakit::kKitEdgeFirstColumn * 8; x < (datakit::kKitEdgeFirstColumn + 2) * 8; ++x)
    for (int32_t y = 0; y < datakit::kKitEdgeRows * 8; ++y) shown.insert(datakit::KitLandAt(x, y).land);
  EXPECT_EQ(datakit::kKitOutsideLand, MapManager::kOutsideLand);
  // The season is global state that GetLandGraphic reads. It is saved here so that the end of the
  // test can put it back for the tests that follow.
  const int32_t season = Seasons::Current();
  for (int32_t s = 0; s < Seasons::kSeasonCount; ++s) {
    Seasons::Set(s);
    for (int32_t id : shown) {
      const int32_t land = Seasons::GetLandGraphic(id);
      SCOPED_TRACE(testing::Message() << "season " << s << " land " << land);
      const datakit::KitLandTile* tile = nullptr;
      for (size_t i = 0; i < datakit::kKitLandTileCount; ++i)
        if (datakit::kKitLandTiles[i].id == land) tile = &datakit::kKitLandTiles[i];
      // Must be an ASSERT, as the tile is dereferenced just below.
      ASSERT_NE(tile, nullptr);
      EXPECT_TRUE(art.count(land));
      // Texture id 0 means the land has no texture, so there is nothing to look up.
      if (tile->textureId != 0) {
        EXPECT_TRUE(textures.count(tile->textureId));
      }
    }
  }
  Seasons::Set(season);
}

}  // namespace

// The demo installation holds every file the client reads so far.
TEST(DemoInstallation, WritesEveryReaderFile) {
  test::TempFolder dir;
  datakit::KitOptions options;
  options.smallWorld = true;
  std::string error;
  ASSERT_TRUE(datakit::WriteDemoInstallation(options, dir.path(), &error)) << error;
  for (const char* name : {"tiledata.mul", "animdata.mul", "regions.mul", "bodyconv.def", "art.def",
                           "namerule.dat", "spells.dat", "verdata.mul", "map0.mul", "artidx.mul", "cliloc.enu",
                           "language/langcode.iff", "ko.cfg", "login.cfg", "verinfo"}) {
    // The langcode.iff entry also proves that the writer creates subfolders.
    EXPECT_TRUE(plat::ResolvePath(dir.file(name)).has_value()) << name;
  }
}

// The login screens' arts: backgrounds, frames, the login-screen buttons, the
// arrows, the shard list's marks and sort buttons. Every button's up, down
// and hover arts are there and share one size.
TEST(DataKit, HoldsTheArtsOfTheLoginScreens) {
  const std::vector<int32_t>& numbers = datakit::KitGumpArtNumbers();
  const std::set<int32_t> held(numbers.begin(), numbers.end());
  std::vector<int32_t> wanted{1417, 1418, 3604, 5500, 5536, 9013};
  for (int32_t first : {3500, 5054})
    for (int32_t k = 0; k < 9; ++k) wanted.push_back(first + k);
  for (int32_t n = 250; n <= 257; ++n) wanted.push_back(n);
  for (int32_t n = 5608; n <= 5610; ++n) wanted.push_back(n);
  for (int32_t n = 5507; n <= 5527; ++n) wanted.push_back(n);
  for (int32_t n = 5537; n <= 5542; ++n) wanted.push_back(n);
  for (int32_t n = 2360; n <= 2371; ++n) wanted.push_back(n);
  for (int32_t n : wanted) EXPECT_TRUE(held.count(n)) << n;
  // Each number is a button's up art, and the next two are its other states: 5507 goes with 5508
  // and 5509.
  for (int32_t up : {5507, 5510, 5513, 5519, 5522, 5525, 5608, 2363, 2366, 2369}) {
    const datakit::KitPicture a = datakit::KitGumpPicture(1, up);
    for (int32_t k = 1; k <= 2; ++k) {
      const datakit::KitPicture b = datakit::KitGumpPicture(1, up + k);
      EXPECT_EQ(a.width, b.width) << up + k;
      EXPECT_EQ(a.height, b.height) << up + k;
      // The colours must differ from the up art's, or a state change would not show in the flat
      // pictures.
      EXPECT_NE(datakit::KitGumpColour(up), datakit::KitGumpColour(up + k)) << up + k;
    }
  }
}

// Each window family of the kit paints its own gump arts; a number two
// families claim would show one family's picture in the other's window.
TEST(KitGumpArtFamilies, NoNumberBelongsToTwoFamilies) {
  struct Family {
    const char* name;
    bool (*claims)(int32_t);
  } families[] = {{"creation", datakit::IsKitCreationGumpArt},   {"desktop", datakit::IsKitDesktopGumpArt},
                  {"effect", datakit::IsKitEffectGumpArt},       {"options", datakit::IsKitOptionsGumpArt},
                  {"paperdoll", datakit::IsKitPaperdollGumpArt}, {"spellbook", datakit::IsKitSpellbookGumpArt}};
  // Walks all 65536 numbers of 16 bits and asks each family in turn.
  for (int32_t number = 0; number < 0x10000; ++number) {
    const char* owner = nullptr;
    for (const Family& f : families) {
      if (!f.claims(number)) continue;
      // The message is evaluated only when the check fails, and owner is then not null, so
      // streaming it is well defined.
      EXPECT_EQ(owner, nullptr) << "gump art " << number << " is claimed by " << owner << " and " << f.name;
      owner = f.name;
    }
  }
}
