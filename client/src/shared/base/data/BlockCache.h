// The block cache file: a file on the hard disk, made afresh at every start
// and mapped read-write, into which the bytes of data files found only on
// the CD are copied on first use. The data area is managed with three lists
// of block headers kept in the file itself: the used list (occupied blocks,
// most recently used first), the free list (free space by ascending offset,
// neighbours always merged) and the spare list (headers describing no
// space). New blocks are cut first fit from the end of a free block; when
// space or headers run out the least recently used block is evicted. A table
// in memory finds the block of a (row, first record) pair.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/MMF.h"

class BlockCache {
 public:
  static constexpr int32_t kFileHeaderSize = 24;
  static constexpr int32_t kBlockHeaderSize = 24;
  static constexpr int32_t kHeadersPerMillion = 4000;
  static constexpr int32_t kBytesPerUnit = 1000000;
  static constexpr int32_t kBucketsPerRow = 4096;
  static constexpr int32_t kRows = 39;

  // The file header, at offset 0.
  struct FileHeader {
    int32_t usedHead, usedTail, freeHead, freeTail, spareHead, spareTail;
  };
  // Block header i, at offset 24 + 24 i.
  struct BlockHeader {
    int32_t size, row, dataOffset, next, prev, first;
  };

  BlockCache();
  ~BlockCache();

  // Makes the file (`cacheSize` millions of bytes) and maps it. Refuses a
  // size below 1 or above what the file's 32-bit offsets hold; false when
  // refused or when the map fails (the cache then has no view).
  bool Build(const std::string& fileName, int32_t cacheSize);
  // Frees the lookup table and unmaps (flushing) the file; the file stays.
  void TearDown();
  bool ready() const { return view_ != nullptr; }

  // The data of the block holding (row, first), moved to the front of the
  // used list; null on a miss.
  uint8_t* Find(int32_t row, int32_t first);
  // Copies the block of records holding `record` of a record row from its CD
  // bytes (`source`, `sourceSize`; the copy stops at their end) and returns
  // the record's bytes in the cache.
  uint8_t* CacheIn(int32_t row, int32_t record, int32_t recordsPerBlock, int32_t recordSize, const uint8_t* source,
                   size_t sourceSize);
  // Copies one item (`length` bytes at `offset` of `source`) into a new
  // block keyed (row, item). Null when the range is not inside the source or
  // the item does not fit the data area.
  uint8_t* CacheItem(int32_t row, int32_t item, const uint8_t* source, size_t sourceSize, int64_t offset,
                     int64_t length);
  // A new occupied block of exactly `size` bytes for (row, first): its header
  // index, or -1 when there is no cache or the size cannot fit.
  int32_t GetCacheSpace(int32_t row, int32_t first, int32_t size);
  // Drops the cached block of (row, first), when there is one.
  void DropItem(int32_t row, int32_t first);

  // Inspection.
  FileHeader fileHeader() const;
  BlockHeader header(int32_t index) const;
  int32_t headerCount() const { return headerCount_; }
  int32_t dataStart() const { return dataStart_; }
  int32_t dataAreaSize() const { return fileSize_ - dataStart_; }
  int32_t fileSize() const { return fileSize_; }
  uint8_t* blockData(int32_t index) const;
  // Walks every list and the lookup table; returns an empty text when every
  // rule holds, else the first rule broken.
  std::string CheckConsistency() const;

 private:
  struct Node {
    int32_t row, first, block, next, prev;
  };

  int32_t Get(int32_t at) const;
  void Set(int32_t at, int32_t value);
  int32_t HeaderField(int32_t index, int32_t field) const { return Get(kFileHeaderSize + index * kBlockHeaderSize + field); }
  void SetHeaderField(int32_t index, int32_t field, int32_t value) {
    Set(kFileHeaderSize + index * kBlockHeaderSize + field, value);
  }

  // The three lists, by the file-header slots of their head and tail.
  void Unlink(int32_t index, int32_t headSlot, int32_t tailSlot);
  void PushFront(int32_t index, int32_t headSlot, int32_t tailSlot);
  void InsertBefore(int32_t index, int32_t next, int32_t headSlot, int32_t tailSlot);
  void Touch(int32_t index);

  int32_t FirstFit(int32_t size) const;
  int32_t Evict();
  int32_t Release(int32_t index);

  int32_t FindNode(int32_t row, int32_t first) const;
  void AddNode(int32_t row, int32_t first, int32_t block);
  void RemoveNode(int32_t node);
  int32_t& Bucket(int32_t row, int32_t first) { return buckets_[size_t(row) * kBucketsPerRow + size_t(first & 0xFFF)]; }
  int32_t BucketHead(int32_t row, int32_t first) const {
    return buckets_[size_t(row) * kBucketsPerRow + size_t(first & 0xFFF)];
  }

  std::unique_ptr<CMMF_Wr> file_;
  uint8_t* view_ = nullptr;
  int32_t headerCount_ = 0;
  int32_t fileSize_ = 0;
  int32_t dataStart_ = 0;
  std::vector<Node> nodes_;
  int32_t freeNodes_ = -1;
  std::vector<int32_t> buckets_;
};
