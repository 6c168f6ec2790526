// The multi cache: eviction by use, aging by saves, "Multicache.dat" and the
// house packets that reach it.
#include "app/App.h"
#include "data/DataServices.h"
#include "world/MultiFixture.h"

namespace {

using test::MultiTest;

// Builds one cache entry to hand over to the cache by pointer. The revision is always 40, so the
// edit tests can count on from there, and the default position 10, 20, 0 is where a test has to
// stand the house if the entry is to be found.
std::unique_ptr<MultiCacheEntry> Entry(int32_t serial, int32_t useCount, int16_t x = 10, int16_t y = 20,
                                       int16_t z = 0, std::vector<MultiDesignComponent> parts = {{1, 0, 0, 0, 0}}) {
  auto e = std::make_unique<MultiCacheEntry>();
  e->serial = serial;
  e->useCount = useCount;
  e->revision = 40;
  e->x = x;
  e->y = y;
  e->z = z;
  e->components = std::move(parts);
  return e;
}

// The serials front to back. An insert or a successful find puts its entry at the front, so the
// order shows what was used last.
std::vector<int32_t> Serials() {
  std::vector<int32_t> out;
  for (const auto& e : MultiCache::entries()) out.push_back(e->serial);
  return out;
}

// The count at index i belongs to serial i + 1, so a count of 2 at index 3 makes serial 4 the one
// to go.
struct EvictionCase {
  const char* name;
  std::vector<int32_t> useCounts;   // front first, 10 entries
  int32_t evicted;                  // the serial that goes (serials 1..10 front to back)
};

// With `HouseCacheSize` 10 the front entry (a tenth) always stays, however
// little used; of the others the least used goes, the one nearer the back on
// equal counts.
TEST_F(MultiTest, EvictionWithTenEntriesSparesTheFrontAndTakesTheLeastUsedNearerTheBack) {
  const EvictionCase cases[] = {
      {"the entry behind the new one is a candidate", {1, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 1},
      {"least used in the middle", {9, 9, 9, 2, 9, 9, 9, 9, 9, 9}, 4},
      {"a tie goes to the one nearer the back", {9, 3, 9, 3, 9, 9, 3, 9, 9, 9}, 7},
      {"all equal: the last", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, 10},
      {"a negative count after many saves", {50, 50, 50, 50, 50, 50, 50, 50, -3, 50}, 9},
  };
  g_Config.houseCacheSize = 10;
  for (const EvictionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one cache, so what the last case left has to go before the next ten are
    // inserted.
    MultiCache::clear();
    // Inserted back to front, so that serial 1 ends at the front.
    for (int32_t i = 10; i >= 1; --i) MultiCache::insert(Entry(i, c.useCounts[size_t(i - 1)]));
    ASSERT_EQ(MultiCache::entries().size(), 10u);
    // The eleventh entry is one over the limit. Its count of -10 is below all the others, so it
    // would be the one to go if the front were not spared.
    MultiCache::insert(Entry(11, -10));
    // All eleven in order, from which the evicted serial is taken. In the tie case serials 2, 4
    // and 7 share the count 3 and 7 goes, which leaves 11, 1 to 6, 8, 9, 10.
    std::vector<int32_t> want = {11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    want.erase(std::find(want.begin(), want.end(), c.evicted));
    EXPECT_EQ(Serials(), want);
  }
}

TEST_F(MultiTest, TrimFollowsTheCacheSizeAndNeverGoesBelowOne) {
  for (int32_t i = 1; i <= 20; ++i) MultiCache::insert(Entry(i, 1));
  EXPECT_EQ(MultiCache::entries().size(), 20u);
  g_Config.houseCacheSize = 0;
  MultiCache::trim();
  // Serial 20 was inserted last and stands at the front, so it is the one left even with a size of
  // 0.
  EXPECT_EQ(Serials(), std::vector<int32_t>{20});
  // The configuration's trim reaches the cache through the data services.
  g_Config.houseCacheSize = 300;
  for (int32_t i = 21; i <= 25; ++i) MultiCache::insert(Entry(i, 1));
  // One entry left over and five new ones make six. The 3 passed here sets the limit, not the 300
  // in the configuration.
  DataServicesSlot::Get().TrimMultiCache(3);
  EXPECT_EQ(MultiCache::entries().size(), 3u);
}

TEST_F(MultiTest, FindCountsUsesUpToFiftyAndNeedsTheHouseWhereItStood) {
  MakeHouse(0x40000001u, 10, 20, 0);
  MakeHouse(0x40000002u, 10, 20, 0);
  // One below the cap: the first find brings it to 50 and the second leaves it there.
  MultiCache::insert(Entry(0x40000001, 49));
  MultiCache::insert(Entry(0x40000002, 3));
  ASSERT_EQ(Serials().front(), 0x40000002);

  MultiCacheEntry* e = MultiCache::find(0x40000001u);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->useCount, 50);
  // The find also moved the entry from behind 0x40000002 to the front. The pointer stays good
  // through the move, as the list holds pointers to its entries.
  EXPECT_EQ(Serials().front(), 0x40000001);
  MultiCache::find(0x40000001u);
  EXPECT_EQ(e->useCount, 50);

  // No object of the serial, or one that moved: not found.
  EXPECT_EQ(MultiCache::find(0x40000003u), nullptr);
  // One tile east of the 10, 20, 0 that the entry still holds.
  FindObjectBySerial(0x40000002u)->MoveTo(11, 20, 0);
  EXPECT_EQ(MultiCache::find(0x40000002u), nullptr);
  MultiCache::evict(0x40000002);
  EXPECT_EQ(MultiCache::entries().size(), 2u) << "the entry of a moved house is not its entry any more";
}

TEST_F(MultiTest, LocalEditsMoveTheRevisionOnAndAMissingComponentChangesNothing) {
  MakeHouse(0x40000001u, 10, 20, 0);
  MultiCache::insert(Entry(0x40000001, 1, 10, 20, 0, {{1, 0, 0, 0, 0}, {5, 2, 1, 1, 0}}));
  const MultiDesignComponent added{9, 3, -1, 2, 7};
  // An added component goes to the end of the list and takes the revision from 40 to 41.
  EXPECT_TRUE(MultiCache::addComponent(0x40000001u, added));
  MultiCacheEntry* e = MultiCache::entries().front().get();
  EXPECT_EQ(e->revision, 41);
  ASSERT_EQ(e->components.size(), 3u);
  EXPECT_EQ(e->components.back(), added);

  // Differs from the held component in the last field alone, 1 against 0. A match needs every
  // field equal, and without one neither the list nor the revision may change.
  EXPECT_FALSE(MultiCache::removeComponent(0x40000001u, MultiDesignComponent{5, 2, 1, 1, 1}));
  EXPECT_EQ(e->revision, 41);
  EXPECT_EQ(e->components.size(), 3u);
  EXPECT_EQ(e->components.back(), added) << "the last component stays";

  EXPECT_TRUE(MultiCache::removeComponent(0x40000001u, MultiDesignComponent{5, 2, 1, 1, 0}));
  EXPECT_EQ(e->revision, 42);
  EXPECT_EQ(e->components, (std::vector<MultiDesignComponent>{{1, 0, 0, 0, 0}, added}));
}

TEST_F(MultiTest, SavingAgesAndLoadingKeepsTheOrder) {
  // Inserted in the order 3, 2, 1, so serial 1 is at the front and comes first in memory and after
  // loading.
  MultiCache::insert(Entry(3, 7, 1, 2, 3, {{1, 0, 0, 0, 0}, {0x0519, 1153, -3, 4, -5}}));
  MultiCache::insert(Entry(2, 50, -7, 8, -9));
  MultiCache::insert(Entry(1, 1, 100, 200, 30, {{1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {65535, 65535, -32768, 32767, 0}}));
  MultiCache::save();
  // Every entry aged by one, in memory too.
  EXPECT_EQ(MultiCache::entries()[0]->useCount, 0);
  EXPECT_EQ(MultiCache::entries()[1]->useCount, 49);

  const std::string text = test::ReadText(folder.file("Multicache.dat"));
  EXPECT_EQ(text.substr(0, 7), " ver 5\n");
  // The head line holds serial, revision, number of components, x, y, z and the use count, already
  // aged from 1 to 0. One line for each component follows, with offsets that may be negative.
  EXPECT_NE(text.find("1\t40\t3\t100\t200\t30\t0\n1\t0\t0\t0\t0\n2\t0\t0\t0\t0\n65535\t65535\t-32768\t32767\t0\n"),
            std::string::npos)
      << text;

  // Copies, not pointers: loading replaces the entries, so pointers to the old ones would dangle.
  // The equal size afterwards shows that nothing is appended, and the equal use counts that
  // loading does not age.
  std::vector<MultiCacheEntry> before;
  for (const auto& e : MultiCache::entries()) before.push_back(*e);
  MultiCache::load();
  ASSERT_EQ(MultiCache::entries().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    const MultiCacheEntry& a = before[i];
    const MultiCacheEntry& b = *MultiCache::entries()[i];
    EXPECT_EQ(a.serial, b.serial);
    EXPECT_EQ(a.revision, b.revision);
    EXPECT_EQ(a.useCount, b.useCount);
    EXPECT_EQ(std::tie(a.x, a.y, a.z), std::tie(b.x, b.y, b.z));
    EXPECT_EQ(a.components, b.components);
  }
}

TEST_F(MultiTest, TheCacheFileGoesToTheCharactersDesktopFolderWhenItExists) {
  snprintf(g_Config.acctID, sizeof g_Config.acctID, "acct");
  snprintf(g_App.shardName, sizeof g_App.shardName, "Shard One");
  snprintf(g_Config.playerName, sizeof g_Config.playerName, "Wren");
  // The folder has to be there before the save, and its path is built from the three names set
  // above.
  ASSERT_TRUE(plat::MakeFolders(folder.file("Desktop/acct/Shard One/Wren")));
  MultiCache::insert(Entry(4, 2));
  MultiCache::save();
  EXPECT_NE(test::ReadText(folder.file("Desktop/acct/Shard One/Wren/Multicache.dat")), "");
  EXPECT_EQ(test::ReadText(folder.file("Multicache.dat")), "");
  // With the memory emptied, serial 4 can only come back from the file in that folder.
  MultiCache::clear();
  MultiCache::load();
  EXPECT_EQ(Serials(), std::vector<int32_t>{4});
  // These names are global and would send the files of later tests to the same folder.
  g_Config.acctID[0] = g_App.shardName[0] = g_Config.playerName[0] = '\0';
}

struct FileCase {
  const char* name;
  const char* text;
  std::vector<int32_t> serials;
};

TEST_F(MultiTest, CacheFileLines) {
  // A head line with a count of 0 takes no component lines, so the line after it is read as a head
  // again: 8 is passed over and 9 opens an entry.
  const FileCase cases[] = {
      {"an older version loads nothing", " ver 4\n1\t0\t1\t0\t0\t0\t3\n1\t0\t0\t0\t0\n", {}},
      {"an older version ends what follows", " ver 5\n1\t0\t1\t0\t0\t0\t3\n1\t0\t0\t0\t0\n ver 4\n2\t0\t1\t0\t0\t0\t3\n"
                                              "1\t0\t0\t0\t0\n", {1}},
      {"empty lines and a missing use count", "\n ver 5\n\n7\t1\t2\t0\t0\t0\n1\t0\t0\t0\t0\n\n2\t0\t0\t0\t0\n", {7}},
      {"a count of 0 opens no entry", " ver 5\n8\t0\t0\t0\t0\t0\t1\n9\t0\t1\t0\t0\t0\t1\n1\t2\t3\t4\t5\n", {9}},
      {"an entry cut short is not kept", " ver 5\n9\t0\t3\t0\t0\t0\t1\n1\t2\t3\t4\t5\n", {}},
      {"numbers beyond 32 bits are held", " ver 5\n99999999999\t0\t1\t0\t0\t0\t1\n1\t2\t3\t4\t5\n", {2147483647}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each text is read from memory and then from the file with no clearing between, so every load
    // has to replace what the one before left.
    MultiCache::loadText(c.text, strlen(c.text));
    EXPECT_EQ(Serials(), c.serials);
    test::WriteText(folder.file("Multicache.dat"), c.text);
    MultiCache::load();
    EXPECT_EQ(Serials(), c.serials);
  }
  // No version line and no seventh field: the entry still loads, with a use count of 1.
  const char* noUseCount = "7\t1\t1\t0\t0\t0\n1\t0\t0\t0\t0\n";
  MultiCache::loadText(noUseCount, strlen(noUseCount));
  ASSERT_EQ(MultiCache::entries().size(), 1u);
  EXPECT_EQ(MultiCache::entries()[0]->useCount, 1);
}

// Both numbers go high byte first, so serial 0x40001234 starts the eight bytes as 40 00 12 34.
std::vector<uint8_t> RevisionNotice(uint32_t serial, uint32_t revision) {
  return {uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8), uint8_t(serial),
          uint8_t(revision >> 24), uint8_t(revision >> 16), uint8_t(revision >> 8), uint8_t(revision)};
}

// A design received once is built again after a restart without asking the
// server, as long as its revision has not moved on.
TEST_F(MultiTest, ACachedDesignIsAppliedAfterARestartWithoutARequest) {
  const uint32_t serial = 0x40001234u;
  CDynamicObj* house = NewDynamicObj(serial, 1, 0);
  UpdateMultiPosition(house, MapPoint{300, 310, 5}, datakit::kKitHouseMulti);
  // The first record stands for the house itself and becomes no component, so these three records
  // give a count of 2.
  const std::vector<MultiDesignComponent> design = {
      {1, 0, 0, 0, 0}, {datakit::kKitFloor, 0, 0, 0, 0}, {datakit::kKitWall, 0, 1, 0, 0}};

  // The first time: the notice finds nothing, the design is asked for and
  // arrives.
  ASSERT_TRUE(HandleHouseRevisionPacket(RevisionNotice(serial, 4).data(), 8));
  ASSERT_EQ(net.sent.size(), 1u);
  // Nine bytes in all, as the length 00 09 says, with the serial in the last four.
  EXPECT_EQ(net.sent[0], (ClientPacket{0xBF, 0x00, 0x09, 0x00, 0x1E, 0x40, 0x00, 0x12, 0x34}));
  StoreHouseDesign(serial, 4, design);
  EXPECT_EQ(house->multiComponents->count(), 2);
  MultiCache::save();

  // A restart: the cache is read again and the house comes back from the
  // server with its layout.
  MultiCache::clear();
  house->Release();
  // Emptied so that an empty list after the next notice proves that no request went out.
  net.sent.clear();
  MultiCache::load();
  house = NewDynamicObj(serial, 1, 0);
  UpdateMultiPosition(house, MapPoint{300, 310, 5}, datakit::kKitHouseMulti);
  // The layout has more parts than the design, so the count of 2 further down shows that the
  // cached design has replaced it.
  ASSERT_GT(house->multiComponents->count(), 2);

  ASSERT_TRUE(HandleHouseRevisionPacket(RevisionNotice(serial, 4).data(), 8));
  EXPECT_TRUE(net.sent.empty());
  ASSERT_EQ(house->multiComponents->count(), 2);
  EXPECT_EQ(house->multiComponents->tail->object->graphic, datakit::kKitWall);
  // The wall is the design's last record, with an x offset of 1 from the house at 300.
  EXPECT_EQ(house->multiComponents->tail->object->x, 301);

  // A newer revision: the entry goes and the design is asked for.
  ASSERT_TRUE(HandleHouseRevisionPacket(RevisionNotice(serial, 5).data(), 8));
  EXPECT_EQ(net.sent.size(), 1u);
  EXPECT_TRUE(MultiCache::entries().empty());

  // A notice too short is refused.
  EXPECT_FALSE(HandleHouseRevisionPacket(RevisionNotice(serial, 5).data(), 7));
  EXPECT_EQ(net.sent.size(), 1u);
}

}  // namespace
