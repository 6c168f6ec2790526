#include "data/BlockCache.h"

#include <list>
#include <map>

#include "DataTestSupport.h"

namespace {

// CacheSize 1: 4000 headers, a 1,000,000-byte file, data from 96,024.
constexpr int32_t kHeaders = 4000;
constexpr int32_t kDataStart = 24 + 24 * kHeaders;
constexpr int32_t kDataSize = 1000000 - kDataStart;

class BlockCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cache.Build(folder.file("cache.ko"), 1)); }

  // Caches an item of `size` bytes; the header index of its block.
  int32_t Block(int32_t row, int32_t first, int32_t size) {
    if (source.empty()) source.assign(size_t(kDataSize), 0x5A);
    EXPECT_NE(cache.CacheItem(row, first, source.data(), source.size(), 0, size), nullptr);
    return cache.fileHeader().usedHead;
  }
  // The free list as (offset, size), lowest offset first.
  std::vector<std::pair<int32_t, int32_t>> FreeList() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = cache.fileHeader().freeHead; i >= 0; i = cache.header(i).next)
      out.push_back({cache.header(i).dataOffset, cache.header(i).size});
    return out;
  }

  test::TempFolder folder;
  BlockCache cache;
  std::vector<uint8_t> source;
};

TEST_F(BlockCacheTest, StartsWithOneFreeBlockAndSpareHeaders) {
  EXPECT_EQ(cache.headerCount(), kHeaders);
  EXPECT_EQ(cache.dataStart(), kDataStart);
  BlockCache::FileHeader h = cache.fileHeader();
  EXPECT_EQ(h.usedHead, -1);
  EXPECT_EQ(h.usedTail, -1);
  EXPECT_EQ(h.freeHead, 0);
  EXPECT_EQ(h.freeTail, 0);
  EXPECT_EQ(h.spareHead, 1);
  EXPECT_EQ(h.spareTail, kHeaders - 1);
  EXPECT_EQ(cache.header(0).size, kDataSize);
  EXPECT_EQ(cache.header(0).dataOffset, kDataStart);
  EXPECT_EQ(cache.CheckConsistency(), "");

  // The same values, read from the file's bytes by hand.
  cache.TearDown();
  std::string bytes = test::ReadText(folder.file("cache.ko"));
  ASSERT_EQ(bytes.size(), 1000000u);
  auto at = [&](size_t o) {
    return int32_t(uint8_t(bytes[o]) | uint8_t(bytes[o + 1]) << 8 | uint8_t(bytes[o + 2]) << 16 |
                   uint32_t(uint8_t(bytes[o + 3])) << 24);
  };
  EXPECT_EQ(at(0), -1);
  EXPECT_EQ(at(16), 1);
  EXPECT_EQ(at(20), kHeaders - 1);
  EXPECT_EQ(at(24 + 0), kDataSize);
  EXPECT_EQ(at(24 + 8), kDataStart);
  EXPECT_EQ(at(24 + 24 + 12), 2);   // header 1's next on the spare list
}

TEST_F(BlockCacheTest, RefusesWhatCannotFit) {
  BlockCache none;
  EXPECT_FALSE(none.Build(folder.file("none.ko"), 0));
  EXPECT_FALSE(none.ready());
  EXPECT_EQ(none.GetCacheSpace(0, 0, 10), -1);
  EXPECT_EQ(cache.GetCacheSpace(4, 1, kDataSize + 1), -1);
  std::vector<uint8_t> source(100, 7);
  EXPECT_EQ(cache.CacheItem(4, 1, source.data(), source.size(), 90, 11), nullptr);   // past the source
  EXPECT_EQ(cache.CacheItem(4, 1, source.data(), source.size(), 0, 0), nullptr);
  EXPECT_EQ(cache.fileHeader().usedHead, -1);   // nothing was evicted or made
}

TEST_F(BlockCacheTest, CutsFromTheEndAndReusesAnExactFit) {
  int32_t a = Block(4, 1, 1000);
  EXPECT_NE(a, 0);   // a spare header
  EXPECT_EQ(cache.header(a).dataOffset, kDataStart + kDataSize - 1000);
  EXPECT_EQ(FreeList(), (std::vector<std::pair<int32_t, int32_t>>{{kDataStart, kDataSize - 1000}}));
  // The rest of the free block, exactly: its own header becomes the block.
  int32_t b = Block(4, 2, kDataSize - 1000);
  EXPECT_EQ(b, 0);
  EXPECT_TRUE(FreeList().empty());
  EXPECT_EQ(cache.CheckConsistency(), "");
}

TEST_F(BlockCacheTest, ReleasedSpaceMergesWithItsNeighbours) {
  using Spans = std::vector<std::pair<int32_t, int32_t>>;
  // Blocks are cut from the end of the free block: a is highest, d lowest.
  Block(4, 1, 100);   // a
  Block(4, 2, 100);   // b
  Block(4, 3, 100);   // c
  Block(4, 4, 100);   // d
  const int32_t low = kDataSize - 400;   // the free block below d

  cache.DropItem(4, 3);   // c: both neighbours used, it joins the free list
  EXPECT_EQ(FreeList(), (Spans{{kDataStart, low}, {kDataStart + low + 100, 100}}));
  cache.DropItem(4, 2);   // b: its predecessor c is free, they merge
  EXPECT_EQ(FreeList(), (Spans{{kDataStart, low}, {kDataStart + low + 100, 200}}));
  EXPECT_EQ(cache.CheckConsistency(), "");
  // d lies between the two free blocks: all three merge, and the merged block
  // is the last free block, as the absorbed one was.
  cache.DropItem(4, 4);
  EXPECT_EQ(FreeList(), (Spans{{kDataStart, kDataSize - 100}}));
  EXPECT_EQ(cache.fileHeader().freeTail, cache.fileHeader().freeHead);
  EXPECT_EQ(cache.CheckConsistency(), "");

  // A block whose predecessor is used and whose successor is free merges
  // with the successor.
  cache.DropItem(4, 1);
  Block(5, 1, 100);
  Block(5, 2, kDataSize - 100);   // exactly the rest: the lower block
  EXPECT_TRUE(FreeList().empty());
  cache.DropItem(5, 1);
  EXPECT_EQ(FreeList(), (Spans{{kDataStart + kDataSize - 100, 100}}));
  cache.DropItem(5, 2);
  EXPECT_EQ(FreeList(), (Spans{{kDataStart, kDataSize}}));
  EXPECT_EQ(cache.CheckConsistency(), "");
}

TEST_F(BlockCacheTest, TheLeastRecentlyUsedBlockGoesFirst) {
  const int32_t third = kDataSize / 3;
  std::vector<uint8_t> source(size_t(third) * 4, 1);
  for (int32_t item = 1; item <= 3; ++item)
    ASSERT_NE(cache.CacheItem(4, item, source.data(), source.size(), 0, third), nullptr);
  ASSERT_NE(cache.Find(4, 1), nullptr);   // 1 is now the most recent; 2 the least
  ASSERT_NE(cache.CacheItem(4, 4, source.data(), source.size(), 0, third), nullptr);
  EXPECT_EQ(cache.Find(4, 2), nullptr);
  EXPECT_NE(cache.Find(4, 1), nullptr);
  EXPECT_NE(cache.Find(4, 3), nullptr);
  EXPECT_EQ(cache.CheckConsistency(), "");
}

TEST_F(BlockCacheTest, RecordRowsAreReadABlockAtATime) {
  // An index of 5000 records of 12 bytes: record n holds n in its first field.
  std::string index;
  for (int32_t n = 0; n < 5000; ++n) index += datatest::Fixture().i32(n).i32(0).i32(0).bytes;
  const uint8_t* src = reinterpret_cast<const uint8_t*>(index.data());
  const uint8_t* r = cache.CacheIn(3, 4097, 4096, 12, src, index.size());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0] | r[1] << 8, 4097);
  // The block of records 4096-8191 is cut at the file's end.
  uint8_t* block = cache.Find(3, 4096);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block, r - 12);
  EXPECT_EQ(block[903 * 12] | block[903 * 12 + 1] << 8, 4999);
  EXPECT_EQ(block[904 * 12], 0);
  EXPECT_EQ(cache.header(cache.fileHeader().usedHead).size, 4096 * 12);
}

// A model of the cache kept with standard containers: the least recently
// used list, the free space by offset and the count of spare headers. It
// follows the same placement rules, so both must agree on every block.
class Model {
 public:
  struct Block {
    int32_t row, first, offset, size;
  };

  explicit Model(int32_t spare) : spare_(spare) { free_[kDataStart] = kDataSize; }

  bool Hit(int32_t row, int32_t first) {
    for (auto it = used_.begin(); it != used_.end(); ++it)
      if (it->row == row && it->first == first) {
        used_.splice(used_.begin(), used_, it);
        return true;
      }
    return false;
  }

  void Insert(int32_t row, int32_t first, int32_t size) {
    int32_t candidate = Choose(size);
    if (spare_ == 0) {
      ++headerShortages;
      while (spare_ == 0) Evict();
      candidate = Choose(size);
    }
    int32_t have = free_[candidate];
    int32_t offset;
    if (have == size) {
      free_.erase(candidate);
      offset = candidate;
    } else {
      --spare_;
      offset = candidate + have - size;
      free_[candidate] = have - size;
    }
    used_.push_front(Block{row, first, offset, size});
  }

  void Drop(int32_t row, int32_t first) {
    for (auto it = used_.begin(); it != used_.end(); ++it)
      if (it->row == row && it->first == first) {
        Block b = *it;
        used_.erase(it);
        Release(b.offset, b.size);
        return;
      }
  }

  const std::list<Block>& used() const { return used_; }
  const std::map<int32_t, int32_t>& freeSpace() const { return free_; }
  int32_t spare() const { return spare_; }

  int evictions = 0;
  int headerShortages = 0;

 private:
  int32_t Choose(int32_t size) {
    for (const auto& [offset, have] : free_)
      if (have >= size) return offset;
    for (;;) {
      int32_t freed = Evict();
      if (free_[freed] >= size) return freed;
    }
  }

  int32_t Evict() {
    ++evictions;
    Block b = used_.back();
    used_.pop_back();
    return Release(b.offset, b.size);
  }

  // Returns the offset of the free block now holding the space.
  int32_t Release(int32_t offset, int32_t size) {
    auto next = free_.upper_bound(offset);
    auto prev = next == free_.begin() ? free_.end() : std::prev(next);
    if (prev != free_.end() && prev->first + prev->second == offset) {
      prev->second += size;
      ++spare_;
      if (next != free_.end() && prev->first + prev->second == next->first) {
        prev->second += next->second;
        free_.erase(next);
        ++spare_;
      }
      return prev->first;
    }
    if (next != free_.end() && offset + size == next->first) {
      int32_t merged = next->second + size;
      free_.erase(next);
      free_[offset] = merged;
      ++spare_;
      return offset;
    }
    free_[offset] = size;
    return offset;
  }

  std::list<Block> used_;
  std::map<int32_t, int32_t> free_;
  int32_t spare_;
};

// What a key's item is: a length and an offset into the source bytes.
struct Shape {
  int32_t offset, length;
};

struct TraceCounts {
  int evictions, headerShortages;
};

void RunTrace(BlockCache& cache, uint32_t seed, int operations, int32_t rows, int32_t keys, int32_t maxLength,
              TraceCounts* counts) {
  datakit::Rng rng(seed);
  std::vector<uint8_t> source(size_t(maxLength) * 3);
  for (uint8_t& b : source) b = uint8_t(rng.Next());
  std::map<std::pair<int32_t, int32_t>, Shape> shapes;
  auto shapeOf = [&](int32_t row, int32_t item) {
    auto key = std::make_pair(row, item);
    if (!shapes.count(key)) {
      int32_t length = 1 + int32_t(rng.Below(uint32_t(maxLength)));
      shapes[key] = Shape{int32_t(rng.Below(uint32_t(source.size()) - uint32_t(length))), length};
    }
    return shapes[key];
  };

  Model model(kHeaders - 1);
  int hits = 0, inserts = 0, drops = 0;
  for (int op = 0; op < operations; ++op) {
    int32_t row = int32_t(rng.Below(uint32_t(rows)));
    int32_t item = int32_t(rng.Below(uint32_t(keys)));
    Shape shape = shapeOf(row, item);
    if (rng.Below(10) == 0) {
      cache.DropItem(row, item);
      model.Drop(row, item);
      ++drops;
    } else {
      uint8_t* p = cache.Find(row, item);
      bool modelHit = model.Hit(row, item);
      ASSERT_EQ(p != nullptr, modelHit) << "operation " << op;
      if (p) {
        ++hits;
      } else {
        p = cache.CacheItem(row, item, source.data(), source.size(), shape.offset, shape.length);
        ASSERT_NE(p, nullptr);
        model.Insert(row, item, shape.length);
        ++inserts;
      }
      ASSERT_EQ(memcmp(p, source.data() + shape.offset, size_t(shape.length)), 0) << "operation " << op;
    }
    if (op % 97 != 0 && op != operations - 1) continue;

    // The used list, most recent first, block by block.
    int32_t i = cache.fileHeader().usedHead;
    for (const Model::Block& b : model.used()) {
      ASSERT_GE(i, 0) << "operation " << op;
      BlockCache::BlockHeader h = cache.header(i);
      ASSERT_EQ(h.row, b.row);
      ASSERT_EQ(h.first, b.first);
      ASSERT_EQ(h.dataOffset, b.offset);
      ASSERT_EQ(h.size, b.size);
      i = h.next;
    }
    ASSERT_EQ(i, -1);
    std::vector<std::pair<int32_t, int32_t>> freeList;
    for (int32_t f = cache.fileHeader().freeHead; f >= 0; f = cache.header(f).next)
      freeList.push_back({cache.header(f).dataOffset, cache.header(f).size});
    ASSERT_EQ(freeList, (std::vector<std::pair<int32_t, int32_t>>(model.freeSpace().begin(), model.freeSpace().end())));
    int32_t spare = 0;
    for (int32_t s = cache.fileHeader().spareHead; s >= 0; s = cache.header(s).next) ++spare;
    ASSERT_EQ(spare, model.spare());
    if (op % 970 == 0 || op == operations - 1) {
      ASSERT_EQ(cache.CheckConsistency(), "") << "operation " << op;
    }
  }
  // The trace must have exercised every path.
  EXPECT_GT(hits, operations / 20);
  EXPECT_GT(inserts, operations / 10);
  EXPECT_GT(drops, 0);
  *counts = TraceCounts{model.evictions, model.headerShortages};
}

TEST_F(BlockCacheTest, AgreesWithTheModelWhenSpaceRunsOut) {
  TraceCounts counts{};
  RunTrace(cache, 20240601, 4000, 4, 8, 60000, &counts);
  EXPECT_GT(counts.evictions, 100);
}

TEST_F(BlockCacheTest, AgreesWithTheModelWhenHeadersRunOut) {
  TraceCounts counts{};
  RunTrace(cache, 7, 20000, BlockCache::kRows, 400, 40, &counts);
  EXPECT_GT(counts.headerShortages, 10);
}

}  // namespace
