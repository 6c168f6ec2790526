// Space is cut from the end of a free block, so a free block shrinks in
// place and the free list needs no relinking; released space merges with its
// free neighbours, so no two free blocks ever touch.
#include "data/BlockCache.h"

#include <set>

#include "app/KOReport.h"
#include "data/DataChanges.h"
#include "platform/platform.h"

namespace {

// File-header slots.
constexpr int32_t kUsedHead = 0, kUsedTail = 4, kFreeHead = 8, kFreeTail = 12, kSpareHead = 16, kSpareTail = 20;
// Block-header fields.
constexpr int32_t kSize = 0, kRow = 4, kOffset = 8, kNext = 12, kPrev = 16, kFirst = 20;

// Sizes and offsets are held as int32_t, so 0x7FFFFFFF / 1,000,000 = 2147 units is the largest
// file whose end can still be expressed.
constexpr int32_t kMaxCacheSize = 0x7FFFFFFF / BlockCache::kBytesPerUnit;

}  // namespace

BlockCache::BlockCache() = default;
BlockCache::~BlockCache() { TearDown(); }

// Reads a 32-bit value byte by byte, lowest byte first, so the offset needs no alignment. There is
// no check of `at` or of the view; callers see to both.
int32_t BlockCache::Get(int32_t at) const {
  const uint8_t* p = view_ + at;
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

void BlockCache::Set(int32_t at, int32_t value) {
  uint8_t* p = view_ + at;
  uint32_t v = uint32_t(value);
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Tears down any earlier mapping before the same file may be rewritten, then lays out the tables,
// writes the file, maps it and sets up the three lists. Nothing may call Get or Set before the
// view exists.
bool BlockCache::Build(const std::string& fileName, int32_t cacheSize) {
  TearDown();
  if (cacheSize < 1 || cacheSize > kMaxCacheSize) {
    KOReport::error(
        "CDHDCache::Init(): CacheSize %d is outside 1 to %d; no block cache is made and files on the CD cannot be "
        "read.\n",
        cacheSize, kMaxCacheSize);
    return false;
  }
  // For a cacheSize of 1 this gives 4000 headers, a 1,000,000-byte file, a data area starting at
  // 24 + 24 * 4000 = 96,024 and 903,976 bytes for blocks.
  headerCount_ = cacheSize * kHeadersPerMillion;
  fileSize_ = cacheSize * kBytesPerUnit;
  dataStart_ = kFileHeaderSize + kBlockHeaderSize * headerCount_;
  nodes_.assign(size_t(headerCount_), Node{-1, -1, -1, -1, -1});
  // Unused nodes are chained through their own `next`, so taking and returning one needs no
  // allocation.
  for (int32_t i = 0; i < headerCount_; ++i) nodes_[size_t(i)].next = i + 1 < headerCount_ ? i + 1 : -1;
  freeNodes_ = 0;
  buckets_.assign(size_t(kRows) * kBucketsPerRow, -1);

  KOReport::print("CDHDCache::Init(): making a cache of size %d bytes.\n", fileSize_);
  std::FILE* f = plat::OpenStream(fileName, "wb");
  if (f) {
    std::vector<uint8_t> zeros(65536, 0);
    // The file is brought to its full length in 64 KB pieces; 1,000,000 bytes take 15 whole pieces
    // and a last one of 16,960.
    for (int32_t left = fileSize_; left > 0;) {
      size_t piece = left < 65536 ? size_t(left) : zeros.size();
      fwrite(zeros.data(), 1, piece, f);
      left -= int32_t(piece);
    }
    fclose(f);
  }
  KOReport::print("CDHDCache::Init(): creating cache...\n");
  file_ = std::make_unique<CMMF_Wr>(fileName.c_str(), fileSize_);
  KOReport::print("CDHDCache::Init(): opening cache...\n");
  view_ = file_->Open();
  KOReport::print("CDHDCache::Init(): re-interpreting cache memory...\n");
  // The tables and sizes stay set when the map fails; the null view is what makes the other
  // methods refuse, and the empty buckets make Find miss.
  if (!view_) return false;

  KOReport::print("CDHDCache::Init(): copying data into cache memory...\n");
  KOReport::print("1.\n");
  // At the start nothing is used, header 0 is one free block spanning the whole data area, and the
  // other headers are spare.
  Set(kUsedHead, -1);
  KOReport::print("2.\n");
  Set(kUsedTail, -1);
  KOReport::print("3.\n");
  Set(kFreeHead, 0);
  KOReport::print("4.\n");
  Set(kFreeTail, 0);
  KOReport::print("5.\n");
  Set(kSpareHead, headerCount_ > 1 ? 1 : -1);
  KOReport::print("6.\n");
  Set(kSpareTail, headerCount_ > 1 ? headerCount_ - 1 : -1);
  KOReport::print("7.\n");
  SetHeaderField(0, kSize, dataAreaSize());
  KOReport::print("8.\n");
  SetHeaderField(0, kOffset, dataStart_);
  KOReport::print("9.\n");
  SetHeaderField(0, kNext, -1);
  KOReport::print("10.\n");
  SetHeaderField(0, kPrev, -1);
  KOReport::print("11.\n");
  SetHeaderField(0, kRow, -1);
  SetHeaderField(0, kFirst, -1);
  KOReport::print("12. numBlockHeaders=%d\n", headerCount_);
  // The spare chain starts at header 1, so that header gets no back link: header 0 belongs to the
  // free list.
  for (int32_t i = 1; i < headerCount_; ++i) {
    SetHeaderField(i, kSize, 0);
    SetHeaderField(i, kOffset, 0);
    SetHeaderField(i, kRow, -1);
    SetHeaderField(i, kFirst, -1);
    SetHeaderField(i, kPrev, i - 1 >= 1 ? i - 1 : -1);
    SetHeaderField(i, kNext, i + 1 < headerCount_ ? i + 1 : -1);
  }
  KOReport::print("13.\n");
  KOReport::print("14.\n");
  KOReport::print("15.\n");
  KOReport::print("CDHDCache::Init(): building cache lookup table...\n");
  return true;
}

// Pointers given out earlier lead into the mapping and end with it, hence the change note.
// Emptying the buckets makes later lookups miss. Calling this with nothing built is harmless to
// the state.
void BlockCache::TearDown() {
  DataChanges::Note();
  nodes_.clear();
  buckets_.clear();
  freeNodes_ = -1;
  file_.reset();
  view_ = nullptr;
}

BlockCache::FileHeader BlockCache::fileHeader() const {
  if (!view_) return FileHeader{-1, -1, -1, -1, -1, -1};
  return FileHeader{Get(kUsedHead), Get(kUsedTail), Get(kFreeHead), Get(kFreeTail), Get(kSpareHead), Get(kSpareTail)};
}

// Without a view, or for an index out of range, the result is an empty block on no list, so
// inspection never reads outside the header table.
BlockCache::BlockHeader BlockCache::header(int32_t i) const {
  if (!view_ || i < 0 || i >= headerCount_) return BlockHeader{0, -1, 0, -1, -1, -1};
  return BlockHeader{HeaderField(i, kSize), HeaderField(i, kRow),  HeaderField(i, kOffset),
                     HeaderField(i, kNext), HeaderField(i, kPrev), HeaderField(i, kFirst)};
}

// The pointer leads straight into the mapped file. It holds only until the block is evicted or
// dropped, or the cache is torn down.
uint8_t* BlockCache::blockData(int32_t index) const {
  if (!view_ || index < 0 || index >= headerCount_) return nullptr;
  return view_ + HeaderField(index, kOffset);
}

// The slots must be those of the list the block is on: at either end, the list's head or tail slot
// is rewritten in place of a neighbour's link. Both links are left at -1, ready for another list.
void BlockCache::Unlink(int32_t index, int32_t headSlot, int32_t tailSlot) {
  int32_t prev = HeaderField(index, kPrev), next = HeaderField(index, kNext);
  if (prev >= 0) SetHeaderField(prev, kNext, next);
  else Set(headSlot, next);
  if (next >= 0) SetHeaderField(next, kPrev, prev);
  else Set(tailSlot, prev);
  SetHeaderField(index, kNext, -1);
  SetHeaderField(index, kPrev, -1);
}

void BlockCache::PushFront(int32_t index, int32_t headSlot, int32_t tailSlot) {
  int32_t head = Get(headSlot);
  SetHeaderField(index, kPrev, -1);
  SetHeaderField(index, kNext, head);
  if (head >= 0) SetHeaderField(head, kPrev, index);
  else Set(tailSlot, index);
  Set(headSlot, index);
}

// A `next` of -1 means append: the old tail becomes the predecessor and the tail slot takes the
// new block.
void BlockCache::InsertBefore(int32_t index, int32_t next, int32_t headSlot, int32_t tailSlot) {
  int32_t prev = next >= 0 ? HeaderField(next, kPrev) : Get(tailSlot);
  SetHeaderField(index, kPrev, prev);
  SetHeaderField(index, kNext, next);
  if (prev >= 0) SetHeaderField(prev, kNext, index);
  else Set(headSlot, index);
  if (next >= 0) SetHeaderField(next, kPrev, index);
  else Set(tailSlot, index);
}

// Keeps the used list in order of last use, which is what makes its tail the right block to evict.
// Only links change; the data stays where it is.
void BlockCache::Touch(int32_t index) {
  if (Get(kUsedHead) == index) return;
  Unlink(index, kUsedHead, kUsedTail);
  PushFront(index, kUsedHead, kUsedTail);
}

// The free list ascends by offset, so this picks the lowest free block that is large enough, not
// the tightest one.
int32_t BlockCache::FirstFit(int32_t size) const {
  for (int32_t i = Get(kFreeHead); i >= 0; i = HeaderField(i, kNext))
    if (HeaderField(i, kSize) >= size) return i;
  return -1;
}

// Frees the least recently used block and returns the header that now describes its space. After a
// merge that can be a neighbour's header, so callers must use the result and not the victim.
int32_t BlockCache::Evict() {
  int32_t victim = Get(kUsedTail);
  if (victim < 0) {
    plat::MessageBox("Cache is entirely filled with versioned data.  Please increase your cache size, or buy an "
                     "updated cd.",
                     "Caching Error", plat::BoxButtons::Ok, plat::BoxIcon::Error);
    plat::Exit(1);
  }
  // The lookup node goes first, while the header still carries its key, so no lookup can lead to
  // freed space. A block taken by GetCacheSpace alone has no node, hence the test.
  int32_t node = FindNode(HeaderField(victim, kRow), HeaderField(victim, kFirst));
  if (node >= 0) RemoveNode(node);
  Unlink(victim, kUsedHead, kUsedTail);
  return Release(victim);
}

// Returns a block's space to the free list, merged with whatever it touches, and gives the header
// now covering it. The block must already be off the used list, since the same link fields are
// reused here. Headers that go spare keep their old size, offset and key until they are used
// again.
int32_t BlockCache::Release(int32_t index) {
  // The released bytes are handed out again.
  DataChanges::Note();
  const int32_t offset = HeaderField(index, kOffset), size = HeaderField(index, kSize);
  // Finds the free blocks on either side by offset; -1 for `next` means the space lies after all
  // of them.
  int32_t next = Get(kFreeHead);
  while (next >= 0 && HeaderField(next, kOffset) <= offset) next = HeaderField(next, kNext);
  int32_t prev = next >= 0 ? HeaderField(next, kPrev) : Get(kFreeTail);

  // The lower neighbour grows, and may then reach the upper one too. With free blocks at 1000 (100
  // bytes) and 1150 (200), releasing 1100 (50) grows the first to 150, then to 350, and two
  // headers become spare.
  if (prev >= 0 && HeaderField(prev, kOffset) + HeaderField(prev, kSize) == offset) {
    SetHeaderField(prev, kSize, HeaderField(prev, kSize) + size);
    PushFront(index, kSpareHead, kSpareTail);
    if (next >= 0 && HeaderField(prev, kOffset) + HeaderField(prev, kSize) == HeaderField(next, kOffset)) {
      SetHeaderField(prev, kSize, HeaderField(prev, kSize) + HeaderField(next, kSize));
      Unlink(next, kFreeHead, kFreeTail);
      PushFront(next, kSpareHead, kSpareTail);
    }
    return prev;
  }
  // The upper neighbour is extended downward. Its place in the list stays right, because no free
  // block lies between the two.
  if (next >= 0 && offset + size == HeaderField(next, kOffset)) {
    SetHeaderField(next, kOffset, offset);
    SetHeaderField(next, kSize, HeaderField(next, kSize) + size);
    PushFront(index, kSpareHead, kSpareTail);
    return next;
  }
  InsertBefore(index, next, kFreeHead, kFreeTail);
  return index;
}

// Finds or makes room, then marks it used under the key. It neither fills the bytes nor adds a
// lookup node; CacheIn and CacheItem do both afterwards.
int32_t BlockCache::GetCacheSpace(int32_t row, int32_t first, int32_t size) {
  if (!view_) {
    KOReport::warning("CDHDCache::GetCacheSpace: code would have crashed. returning 0 instead.\n");
    return -1;
  }
  // Nothing could ever make room for these; evicting would only empty the
  // cache before failing.
  if (size < 1 || size > dataAreaSize() || row < 0 || row >= kRows) return -1;

  // Evicts until one free block is large enough. This ends because, with the last used block gone,
  // all free space has merged into one block of dataAreaSize(), and `size` was checked against
  // that.
  auto choose = [&]() {
    int32_t candidate = FirstFit(size);
    while (candidate < 0) {
      int32_t freed = Evict();
      if (HeaderField(freed, kSize) >= size) candidate = freed;
    }
    return candidate;
  };
  int32_t candidate = choose();
  // An eviction yields a spare header only when the released space merges, so several may be
  // needed. The merging can also turn the candidate's own header into a spare one, so the choice
  // is made again.
  if (Get(kSpareHead) < 0) {
    while (Get(kSpareHead) < 0) Evict();
    candidate = choose();
  }

  int32_t block;
  int32_t candidateSize = HeaderField(candidate, kSize);
  // An exact fit moves the free header itself to the used list; cutting it would leave a free
  // block of size 0.
  if (candidateSize == size) {
    Unlink(candidate, kFreeHead, kFreeTail);
    block = candidate;
  } else {
    block = Get(kSpareHead);
    Unlink(block, kSpareHead, kSpareTail);
    SetHeaderField(block, kSize, size);
    // Cut from the end: asking 1000 bytes of a free block at 96,024 with 903,976 bytes gives
    // offset 999,000, and the free block keeps its offset with 902,976 bytes.
    SetHeaderField(block, kOffset, HeaderField(candidate, kOffset) + candidateSize - size);
    SetHeaderField(candidate, kSize, candidateSize - size);
  }
  PushFront(block, kUsedHead, kUsedTail);
  SetHeaderField(block, kRow, row);
  SetHeaderField(block, kFirst, first);
  return block;
}

// Each row has its own 4096 buckets, chosen by the low 12 bits of `first`. Keys 5 and 4101 share a
// bucket, so `first` is still compared along the chain.
int32_t BlockCache::FindNode(int32_t row, int32_t first) const {
  if (buckets_.empty() || row < 0 || row >= kRows) return -1;
  for (int32_t n = BucketHead(row, first); n >= 0; n = nodes_[size_t(n)].next)
    if (nodes_[size_t(n)].first == first) return n;
  return -1;
}

// Puts the node at the front of its bucket chain. The key must not be present yet, as a second
// node would hide the first.
void BlockCache::AddNode(int32_t row, int32_t first, int32_t block) {
  int32_t n = freeNodes_;
  if (n < 0) return;   // one node per header: cannot run out
  freeNodes_ = nodes_[size_t(n)].next;
  int32_t& head = Bucket(row, first);
  nodes_[size_t(n)] = Node{row, first, block, head, -1};
  if (head >= 0) nodes_[size_t(head)].prev = n;
  head = n;
}

// A node without `prev` is its bucket's head, so the bucket itself is redirected. The key must be
// read before the node is cleared and put back on the unused chain.
void BlockCache::RemoveNode(int32_t n) {
  Node& node = nodes_[size_t(n)];
  if (node.prev >= 0) nodes_[size_t(node.prev)].next = node.next;
  else Bucket(node.row, node.first) = node.next;
  if (node.next >= 0) nodes_[size_t(node.next)].prev = node.prev;
  node = Node{-1, -1, -1, freeNodes_, -1};
  freeNodes_ = n;
}

// `first` must be the block's first record, as CacheIn computes it, and the result is the start of
// the block, not of a record inside it.
uint8_t* BlockCache::Find(int32_t row, int32_t first) {
  int32_t n = FindNode(row, first);
  if (n < 0) return nullptr;
  int32_t block = nodes_[size_t(n)].block;
  Touch(block);
  return blockData(block);
}

// Meant for use after Find has missed, since it makes a new block without looking for an existing
// one.
uint8_t* BlockCache::CacheIn(int32_t row, int32_t record, int32_t recordsPerBlock, int32_t recordSize,
                             const uint8_t* source, size_t sourceSize) {
  if (!view_) {
    KOReport::warning("CDHDCache::CacheIn: code would have crashed. returning 0 instead.\n");
    return nullptr;
  }
  if (record < 0 || recordSize < 1 || recordsPerBlock < 1) return nullptr;
  // Rounds down to the block's first record: record 37 with 16 per block gives 32, and the
  // returned pointer is then 5 records into the data.
  int32_t first = recordsPerBlock < 2 ? record : record - record % recordsPerBlock;
  // Multiplied in 64 bits and checked against the data area before it is narrowed to int32_t.
  int64_t bytes = int64_t(recordsPerBlock) * recordSize;
  if (bytes > dataAreaSize()) return nullptr;
  int32_t block = GetCacheSpace(row, first, int32_t(bytes));
  if (block < 0) return nullptr;
  // The last block of a file can reach past its end: copy what there is.
  uint8_t* data = blockData(block);
  int64_t from = int64_t(recordSize) * first;
  // A block starting at or past the source's end has nothing to copy and becomes all zeros.
  int64_t have = source && from < int64_t(sourceSize) ? int64_t(sourceSize) - from : 0;
  int64_t copy = have < bytes ? have : bytes;
  if (copy > 0) memcpy(data, source + from, size_t(copy));
  // The space may still hold an evicted block's bytes, so the rest is cleared. With 100-byte
  // records, 4 per block and a 1000-byte source, record 9 starts a block at 800: 200 bytes are
  // copied and 200 zeroed.
  if (copy < bytes) memset(data + copy, 0, size_t(bytes - copy));
  AddNode(row, first, block);
  return data + int64_t(recordSize) * (record - first);
}

// Unlike CacheIn, a range that runs past the source is refused outright, not padded with zeros.
uint8_t* BlockCache::CacheItem(int32_t row, int32_t item, const uint8_t* source, size_t sourceSize, int64_t offset,
                               int64_t length) {
  if (!view_) {
    KOReport::warning("CDHDCache::CacheIn: code would have crashed. returning 0 instead.\n");
    return nullptr;
  }
  // Comparing `length` with what remains after `offset` avoids the sum offset + length, which
  // could overflow.
  if (!source || offset < 0 || length < 1 || offset > int64_t(sourceSize) || length > int64_t(sourceSize) - offset ||
      length > dataAreaSize())
    return nullptr;
  int32_t block = GetCacheSpace(row, item, int32_t(length));
  if (block < 0) return nullptr;
  uint8_t* data = blockData(block);
  memcpy(data, source + offset, size_t(length));
  AddNode(row, item, block);
  return data;
}

// Does for a chosen key what Evict does for the oldest block. The block index is read before
// RemoveNode clears it, and the block leaves the used list before Release relinks it.
void BlockCache::DropItem(int32_t row, int32_t first) {
  if (!view_) return;
  int32_t n = FindNode(row, first);
  if (n < 0) return;
  int32_t block = nodes_[size_t(n)].block;
  Unlink(block, kUsedHead, kUsedTail);
  RemoveNode(n);
  Release(block);
}

// Changes nothing and checks the lists first, as the later span and node checks rely on them. It
// holds between calls, not halfway through one.
std::string BlockCache::CheckConsistency() const {
  if (!view_) return "no view";
  std::vector<int> seen(size_t(headerCount_), 0);
  // Walks one list, checking its links; returns the headers in order.
  auto walk = [&](int32_t headSlot, int32_t tailSlot, const char* name, std::vector<int32_t>* out) -> std::string {
    int32_t prev = -1;
    for (int32_t i = Get(headSlot); i >= 0; i = HeaderField(i, kNext)) {
      if (i >= headerCount_) return std::string(name) + ": header out of range";
      // The counts are shared by all three walks, so this catches a header on two lists and also
      // stops a walk round a loop.
      if (seen[size_t(i)]++) return std::string(name) + ": header met twice";
      if (HeaderField(i, kPrev) != prev) return std::string(name) + ": bad back link";
      out->push_back(i);
      prev = i;
    }
    if (Get(tailSlot) != prev) return std::string(name) + ": bad tail";
    return {};
  };
  std::vector<int32_t> used, freeList, spare;
  std::string e;
  if (!(e = walk(kUsedHead, kUsedTail, "used", &used)).empty()) return e;
  if (!(e = walk(kFreeHead, kFreeTail, "free", &freeList)).empty()) return e;
  if (!(e = walk(kSpareHead, kSpareTail, "spare", &spare)).empty()) return e;
  if (used.size() + freeList.size() + spare.size() != size_t(headerCount_)) return "a header is on no list";

  int64_t total = 0;
  // The set sorts used and free blocks together by offset, so one pass can compare each with the
  // end of the one before.
  std::set<std::pair<int32_t, int32_t>> spans;
  for (int32_t i : used) spans.insert({HeaderField(i, kOffset), HeaderField(i, kSize)});
  for (size_t k = 0; k < freeList.size(); ++k) {
    int32_t i = freeList[k];
    spans.insert({HeaderField(i, kOffset), HeaderField(i, kSize)});
    if (k > 0) {
      int32_t p = freeList[k - 1];
      // Equality counts as broken too: two free blocks that merely touch should have been merged.
      if (HeaderField(p, kOffset) + HeaderField(p, kSize) >= HeaderField(i, kOffset))
        return "free list not ascending or not merged";
    }
  }
  int64_t end = dataStart_;
  for (const auto& s : spans) {
    if (s.first < end) return "blocks overlap";
    end = int64_t(s.first) + s.second;
    total += s.second;
  }
  if (end > fileSize_) return "block past the end of the file";
  // With no overlap and nothing past the end, a matching total also proves that there are no gaps.
  if (total != dataAreaSize()) return "used and free sizes do not add up to the data area";

  size_t nodeCount = 0;
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t b = 0; b < kBucketsPerRow; ++b)
      for (int32_t n = buckets_[size_t(r) * kBucketsPerRow + size_t(b)]; n >= 0; n = nodes_[size_t(n)].next) {
        const Node& node = nodes_[size_t(n)];
        ++nodeCount;
        if (node.row != r || (node.first & 0xFFF) != b) return "node in the wrong bucket";
        if (HeaderField(node.block, kRow) != r || HeaderField(node.block, kFirst) != node.first)
          return "node and block disagree";
      }
  // A block taken through GetCacheSpace and never given a node shows up here.
  if (nodeCount != used.size()) return "occupied blocks and lookup nodes differ in number";
  return {};
}
