#include "world/TileData.h"

#include <bitset>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "data/DataChanges.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "src/ByteReader.h"

const char kTileDataFileName[] = "tiledata.mul";

namespace {

// A table of zeroed pages of its own, filled group by group: the pages of
// the groups never asked are never brought in. No record is read before its
// group has been decoded into place.
template <class Record>
class LazyTable {
 public:
  static constexpr size_t kBytes = sizeof(Record) * kTileRecordCount;
  bool exists() const { return records_ != nullptr; }
  void Allocate() {
    if (records_) return;
    void* memory = plat::MapZeroedMemory(kBytes);
    if (memory) {
      records_ = static_cast<Record*>(memory);
      mapped_ = true;
    } else {
      records_ = new Record[kTileRecordCount]{};
      mapped_ = false;
    }
    decoded_.reset();
  }
  void Free() {
    if (mapped_)
      plat::UnmapZeroedMemory(records_, kBytes);
    else
      delete[] records_;
    records_ = nullptr;
    decoded_.reset();
  }
  void Forget() { decoded_.reset(); }
  // The record of a valid id, its group decoded first when it was not yet.
  template <class Decode>
  Record& At(uint32_t id, Decode&& decode) {
    const uint32_t group = id / kTileRecordsPerGroup;
    if (!decoded_.test(group)) {
      decode(int(group), records_ + group * kTileRecordsPerGroup);
      decoded_.set(group);
    }
    return records_[id];
  }

 private:
  Record* records_ = nullptr;
  bool mapped_ = false;
  std::bitset<kTileGroupCount> decoded_;
};

LazyTable<LandTileData> g_land;
LazyTable<ItemTileData> g_items;
struct StreamCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
std::unique_ptr<std::FILE, StreamCloser> g_source;

// What a lookup past the tables answers.
const LandTileData kNoLand{};
const ItemTileData kNoItem{};

// Graphics drawn as lights whatever their flags say.
constexpr uint32_t kAlwaysLightFirstA = 15874, kAlwaysLightLastA = 15883;
constexpr uint32_t kAlwaysLightFirstB = 14612, kAlwaysLightLastB = 14633;

// Room for the longest article, a 20-character name and its terminator.
char g_nameBuffer[64];

void ReadName(ByteReader& r, char (&name)[kTileNameLength + 1]) {
  if (!r.ReadBytes(name, kTileNameLength)) memset(name, 0, kTileNameLength);
  // Only the text up to the first 0 counts; the rest is cleared so that a
  // record read back after a rewrite equals the one written.
  size_t len = strnlen(name, kTileNameLength);
  memset(name + len, 0, kTileNameLength + 1 - len);
}

// The 32 records of a group from the file: each record the read brought
// whole is decoded, one cut by the file's end or past it is empty. `base` is
// where the first group of its kind starts.
template <class Record, class Read>
void DecodeGroup(int group, Record* records, size_t base, size_t groupSize, size_t recordSize, Read read) {
  uint8_t bytes[kItemTileGroupSize];
  size_t got = 0;
  if (g_source && groupSize <= sizeof bytes &&
      std::fseek(g_source.get(), long(base + size_t(group) * groupSize), SEEK_SET) == 0)
    got = std::fread(bytes, 1, groupSize, g_source.get());
  for (int i = 0; i < kTileRecordsPerGroup; ++i) {
    const size_t at = kTileGroupHeaderSize + size_t(i) * recordSize;
    // Made in place: the table's pages hold no records until their group
    // is decoded.
    if (at + recordSize > got) {
      new (&records[i]) Record{};
      continue;
    }
    ByteReader r(bytes + at, recordSize);
    new (&records[i]) Record(read(r));
  }
}

void DecodeLandGroup(int group, LandTileData* records) {
  DecodeGroup(group, records, 0, kLandTileGroupSize, kLandTileRecordSize, ReadLandTileRecord);
}

void DecodeItemGroup(int group, ItemTileData* records) {
  DecodeGroup(group, records, kItemTileGroupsOffset, kItemTileGroupSize, kItemTileRecordSize, ReadItemTileRecord);
}

}  // namespace

LandTileData ReadLandTileRecord(ByteReader& r) {
  LandTileData t;
  t.flags = r.ReadU32LE();
  t.textureId = r.ReadU16LE();
  ReadName(r, t.name);
  return t;
}

ItemTileData ReadItemTileRecord(ByteReader& r) {
  ItemTileData t;
  t.flags = r.ReadU32LE();
  t.weight = r.ReadU8();
  t.layer = r.ReadU8();
  t.value = r.ReadS32LE();
  t.animation = r.ReadS16LE();
  t.staticHue = r.ReadS16LE();
  t.lightId = r.ReadU16LE();
  t.height = r.ReadU8();
  ReadName(r, t.name);
  return t;
}

const LandTileData& GetLandTileData(uint32_t landId) {
  return g_land.exists() && landId < uint32_t(kTileRecordCount) ? g_land.At(landId, DecodeLandGroup) : kNoLand;
}

const ItemTileData& GetItemTileData(uint32_t graphic) {
  return g_items.exists() && graphic < uint32_t(kTileRecordCount) ? g_items.At(graphic, DecodeItemGroup) : kNoItem;
}

// Whoever asks for a record to write may change it: resolved looks are
// looked up again.
LandTileData* MutableLandTileData(uint32_t landId) {
  DataChanges::Note();
  if (!g_land.exists() || landId >= uint32_t(kTileRecordCount)) return nullptr;
  return &g_land.At(landId, DecodeLandGroup);
}

ItemTileData* MutableItemTileData(uint32_t graphic) {
  DataChanges::Note();
  if (!g_items.exists() || graphic >= uint32_t(kTileRecordCount)) return nullptr;
  return &g_items.At(graphic, DecodeItemGroup);
}

bool TileDataAllocated() { return g_land.exists() && g_items.exists(); }

void AllocateTileData() {
  DataChanges::Note();
  g_land.Allocate();
  g_items.Allocate();
}

void FreeTileData() {
  DataChanges::Note();
  g_land.Free();
  g_items.Free();
  g_source.reset();
}

bool OpenTileDataSource(const std::string& path, size_t* size) {
  std::unique_ptr<std::FILE, StreamCloser> file(plat::OpenStream(path, "rb"));
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file.get());
  if (end < 0) return false;
  *size = size_t(end);
  AllocateTileData();
  g_source = std::move(file);
  g_land.Forget();
  g_items.Forget();
  return true;
}

uint32_t GetItemTileFlags(uint32_t graphic) { return GetItemTileData(graphic).flags; }
uint32_t GetLandTileFlags(uint32_t landId) { return GetLandTileData(landId).flags; }
bool ItemTileHasFlag(uint32_t graphic, uint32_t flag) { return (GetItemTileFlags(graphic) & flag) != 0; }

bool IsLandImpassable(uint32_t landId) { return (GetLandTileFlags(landId) & kLandFlagImpassable) != 0; }
bool LandHasTexture(uint32_t landId) { return GetLandTileData(landId).textureId != 0; }

bool IsContainerGraphic(uint16_t graphic) { return ItemTileHasFlag(graphic, kTileFlagContainer); }
bool IsMapGraphic(uint16_t graphic) { return ItemTileHasFlag(graphic, kTileFlagMap); }
bool IsImpassableGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagImpassable); }
bool IsSurfaceGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagSurface); }
bool IsBridgeGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagBridge); }
bool IsStackableGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagStackable); }
bool IsNoDrawGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagNoDraw); }
bool IsFoliageGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagFoliage); }
bool IsPartialHueGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagPartialHue); }
bool IsWearableGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagWearable); }
bool IsAnimatedGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagAnimated); }
bool IsRoofGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagRoof); }
bool IsNotObstacleGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagNotObstacle); }

bool IsAlwaysLightGraphic(uint32_t graphic) {
  return (graphic >= kAlwaysLightFirstA && graphic <= kAlwaysLightLastA) ||
         (graphic >= kAlwaysLightFirstB && graphic <= kAlwaysLightLastB);
}

bool IsLightSourceGraphic(uint32_t graphic) {
  return ItemTileHasFlag(graphic, kTileFlagLightSource) || IsAlwaysLightGraphic(graphic);
}

int GetTileHeight(uint32_t graphic) { return GetItemTileData(graphic).height; }

int GetTileTopHeight(uint32_t graphic) {
  int h = GetTileHeight(graphic);
  return IsBridgeGraphic(graphic) ? h / 2 : h;
}

int GetTileWeight(uint32_t graphic) { return GetItemTileData(graphic).weight; }
bool IsMovableTileWeight(uint32_t graphic) { return GetTileWeight(graphic) <= kMaxMovableTileWeight; }
int GetTileLayer(uint32_t graphic) { return GetItemTileData(graphic).layer; }

size_t FormatTileName(const char* name, uint32_t flags, bool plural, char* out, size_t outSize) {
  if (outSize == 0) return 0;
  size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < outSize) out[n++] = c;
  };
  if (!plural) {
    const char* article = "";
    switch (flags & kTileArticleMask) {
      case kTileFlagArticleA: article = "a "; break;
      case kTileFlagArticleAn: article = "an "; break;
      case kTileArticleMask: article = "the "; break;
    }
    for (const char* a = article; *a; ++a) put(*a);
  }
  // The stored name is at most 20 characters and need not end in a 0.
  size_t len = 0;
  while (len < size_t(kTileNameLength) && name[len]) ++len;
  size_t i = 0;
  while (i < len) {
    char c = name[i++];
    if (c != '%') {
      put(c);
      continue;
    }
    // A markup section: %plural/singular% or %plural%.
    bool slash = false;
    while (i < len && name[i] != '/' && name[i] != '%') {
      if (plural) put(name[i]);
      ++i;
    }
    if (i < len && name[i] == '/') {
      slash = true;
      ++i;
    }
    while (i < len && name[i] != '%') {
      if (!plural && slash) put(name[i]);
      ++i;
    }
    if (i < len) ++i;   // the closing '%'
  }
  out[n] = 0;
  return n;
}

const char* GetTileName(uint32_t graphic, bool plural) {
  const ItemTileData& t = GetItemTileData(graphic);
  FormatTileName(t.name, t.flags, plural, g_nameBuffer, sizeof g_nameBuffer);
  return g_nameBuffer;
}

