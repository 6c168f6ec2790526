// The game's numbered data files. Every subsystem that reads game data names
// the file by its row in one fixed table of 39 rows and asks for an item
// through an index file (`CDHDCache::GetCacheItem`) or for a fixed-size
// record (`CDHDCache::GetRecord`). Files on the hard disk are mapped and read
// in place; files found only on the CD are copied on demand into the block
// cache. Over both lies the patch file "verdata.mul", and the per-facet
// difference lists send some map and static blocks to the difference files.
//
// Pointers handed out point into mapped files, the patch file or the block
// cache: use them at once, never keep them (a versioned item re-maps its
// files, a cache miss may evict).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/ByteReader.h"

class BlockCache;

constexpr int32_t kDataFileRows = 39;

// Rows the rest of the client names.
enum DataFileRow : int32_t {
  kRowMap0 = 0, kRowStaticsIndex0 = 1, kRowStatics0 = 2,
  kRowArtIndex = 3, kRowArt = 4,
  kRowAnimIndex = 5, kRowAnim = 6,
  kRowSoundIndex = 7, kRowSound = 8,
  kRowTextureIndex = 9, kRowTextures = 10,
  kRowGumpIndex = 11, kRowGumpArt = 12,
  kRowMultiIndex = 13, kRowMulti = 14,
  kRowSkillsIndex = 15, kRowSkills = 16,
  kRowMap2 = 29, kRowStaticsIndex2 = 30, kRowStatics2 = 31,
  kRowAnim2Index = 32, kRowAnim2 = 33, kRowAnim3Index = 34, kRowAnim3 = 35,
  kRowMap3 = 36, kRowStaticsIndex3 = 37, kRowStatics3 = 38,
};

// A row of the data-file table.
struct DataFileInfo {
  int32_t recordsPerBlock;   // records the block cache reads as one block; 1 for data files
  int32_t recordSize;        // bytes of one record; -1 for data read through an index
  char name[40];
  bool required;             // the program cannot run without it
};
extern const DataFileInfo kDataFiles[kDataFileRows];

// The 12-byte record of every index file (little-endian).
struct IndexRecord {
  static constexpr size_t kSize = 12;
  int32_t offset = -1;   // negative: the item does not exist
  int32_t length = 0;
  int32_t extra = 0;     // meaning belongs to the file (gump art: width << 16 | height)

  static IndexRecord Read(ByteReader& r) {
    IndexRecord rec;
    rec.offset = r.ReadS32LE();
    rec.length = r.ReadS32LE();
    rec.extra = r.ReadS32LE();
    return rec;
  }
  void Write(ByteWriter& w) const {
    w.U32LE(uint32_t(offset));
    w.U32LE(uint32_t(length));
    w.U32LE(uint32_t(extra));
  }
};

// "verdata.mul": an int32 entry count, the entries, then the patch data.
struct VerdataEntry {
  static constexpr size_t kSize = 20;
  static constexpr size_t kCountSize = 4;
  int32_t fileId = 0;   // a row 0-38, or one of the kinds below
  int32_t block = 0;    // item, record, group or font number
  int32_t offset = 0;   // from the start of the file
  int32_t length = 0;
  int32_t extra = 0;
};
constexpr int32_t kVerdataAnimData = 51;
constexpr int32_t kVerdataHues = 52;
constexpr int32_t kVerdataFonts = 53;

// A patched hue group: 8 hues after a 4-byte group header.
struct HuePatch {
  static constexpr int kHues = 8;
  static constexpr size_t kHeaderSize = 4;
  static constexpr size_t kHueSize = 88;
  struct Hue {
    uint16_t colours[32];
    uint16_t start, end;
    char name[20];   // the 20th byte is always 0
  };
  int32_t group = 0;
  Hue hues[kHues] = {};
};

// A replacement ASCII font: 224 glyphs, characters 32-255.
struct FontPatch {
  static constexpr int kGlyphs = 224;
  struct Glyph {
    uint16_t width = 0, height = 0;
    uint8_t header = 0;
    std::vector<uint16_t> pixels;   // width * height
  };
  int32_t font = 0;
  std::vector<Glyph> glyphs;
};

// The tables that own these kinds apply them; a group or font number outside
// a table is the hook's to ignore.
using HuePatchHook = std::function<void(const HuePatch&)>;
using FontPatchHook = std::function<void(const FontPatch&)>;
void SetHuePatchHook(HuePatchHook hook);
void SetFontPatchHook(FontPatchHook hook);

// Each reads a patch of its kind from exactly its own bytes; false when they
// are too few.
bool ReadHuePatch(ByteReader& r, HuePatch* out);
// One 88-byte hue record (the same in "hues.mul"); the last name byte is set
// to 0. False when the bytes ran out.
bool ReadHueRecord(ByteReader& r, HuePatch::Hue* out);
bool ReadFontPatch(ByteReader& r, FontPatch* out);

// Reads the patch file (after the main window exists).
void LoadVersionFile();

// The animation set of the next animation lookup: 0 the first, 1 the
// second, 2 the third. A lookup that uses another set clears it.
void SetAnimFileSelector(uint8_t selector);
uint8_t GetAnimFileSelector();

// Says in the log that a reader refused record `record` of the row's file,
// naming the file, the record and why (`format` and what follows): once per
// row and record for the program's run. A refused record is asked for again
// at every frame that would show it, and the log must not fill with it.
// `row` may name the index file or, for a record read on its own, the data
// file.
void ReportRefusedRecord(int32_t row, int32_t record, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The refusals reported since start-up (tests).
size_t RefusedRecordCount();

class CDHDCache {
 public:
  static void startup();
  // Finds and maps the rows; runs once.
  static void Init();
  static void shutdown();

  // The item's bytes through the index row, or null; *length and *extra are
  // set on success, *length is 0 when the item does not exist, and neither
  // is written when a row is not found. A record whose item does not lie in
  // the data file is refused and reported (ReportRefusedRecord).
  static const uint8_t* GetCacheItem(int32_t indexRow, int32_t dataRow, int32_t item, int32_t* length,
                                     int32_t* extra);
  // A record of the row's record size, or null.
  static const uint8_t* GetRecord(int32_t row, int32_t record);
  // Stores an item the server sent into the HD files (rows 3/4, 13/14,
  // 15/16). A length below 1 deletes the item.
  static void AddVersionedItem(int32_t indexRow, int32_t dataRow, int32_t item, int32_t extra, const uint8_t* data,
                               int32_t length);

  // The difference index of a block, or -1.
  static int32_t ChunkUsesMapDiff(uint32_t block, int32_t facet);
  static int32_t ChunkUsesStaticDiff(uint32_t block, int32_t facet);
  // The server's per-facet patch counts, read by LoadDiffLists.
  static void SetDiffPatchCounts(int32_t facet, int32_t mapPatches, int32_t staticPatches);
  static void LoadDiffLists();
  // A map block (196 bytes) and a statics block of a facet, each read from
  // the difference file when the difference lists name the block.
  static const uint8_t* GetFacetMapBlock(int32_t facet, uint32_t block);
  static const uint8_t* GetFacetStaticsBlock(int32_t facet, uint32_t block, int32_t* length);

  // The block cache for CD rows (built by Init when not every file is on the
  // hard disk).
  static BlockCache& blockCache();
  static const uint8_t* CacheIn(int32_t row, int32_t record);
  static int32_t GetCacheSpace(int32_t row, int32_t first, int32_t size);
  static const std::string& cacheFileName();

  // The index row the last GetCacheItem read, after the animation sets'
  // redirect: the file a reader that refuses the item's bytes names.
  static int32_t LastIndexRow();

  static bool IsRowFound(int32_t row);
  static bool IsRowOnHD(int32_t row);
  // The mapped size of the row's file (0 when not mapped).
  static size_t RowFileSize(int32_t row);
  // Entries kept from the patch file.
  static int32_t PatchEntryCount();
};
