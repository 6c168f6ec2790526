// The data-file table. Rows are found and mapped once, at start-up, and stay
// mapped until shut-down (only a versioned item re-maps the two files it
// writes). Every offset and length read from an index record, the patch file
// or a CD file is checked against the size of the file it points into; a
// range outside it reads as an absent item.
#include "data/CDHDCache.h"

#include <cstdarg>
#include <cstdio>

#include "app/KOReport.h"
#include "app/ProductKey.h"
#include "app/ServerFeatures.h"
#include "data/CDHDCache_local.h"
#include "data/DataChanges.h"
#include "data/DataSettings.h"
#include "data/FileManager.h"
#include "platform/platform.h"

// The position in this table is the row number that DataFileRow, the patch entries and the block
// cache use, so rows must not be moved. An index row of 4096 records of 12 bytes is cached in
// blocks of 49152 bytes; a record size of -1 makes GetRecord turn the row away.
const DataFileInfo kDataFiles[kDataFileRows] = {
    {1, 196, "map0.mul", true},         {4096, 12, "staidx0.mul", true},   {1, -1, "statics0.mul", true},
    {4096, 12, "artidx.mul", true},     {1, -1, "art.mul", true},          {4096, 12, "anim.idx", true},
    {1, -1, "anim.mul", true},          {4096, 12, "soundidx.mul", true},  {1, -1, "sound.mul", true},
    {4096, 12, "texidx.mul", true},     {1, -1, "texmaps.mul", true},      {4096, 12, "gumpidx.mul", true},
    {1, -1, "gumpart.mul", true},       {4096, 12, "multi.idx", true},     {1, -1, "multi.mul", true},
    {256, 12, "skills.idx", true},      {1, -1, "skills.mul", true},       {4096, 12, "stadifi0.mul", false},
    {1, -1, "stadif0.mul", false},      {4096, 12, "stadifi1.mul", false}, {1, -1, "stadif1.mul", false},
    {4096, 12, "stadifi2.mul", false},  {1, -1, "stadif2.mul", false},     {4096, 12, "stadifi3.mul", false},
    {1, -1, "stadif3.mul", false},      {1, 196, "mapdif0.mul", false},    {1, 196, "mapdif1.mul", false},
    {1, 196, "mapdif2.mul", false},     {1, 196, "mapdif3.mul", false},    {1, 196, "map2.mul", false},
    {4096, 12, "staidx2.mul", false},   {1, -1, "statics2.mul", false},    {4096, 12, "anim2.idx", false},
    {1, -1, "anim2.mul", false},        {4096, 12, "anim3.idx", false},    {1, -1, "anim3.mul", false},
    {1, 196, "map3.mul", false},        {4096, 12, "staidx3.mul", false},  {1, -1, "statics3.mul", false},
};

namespace {

// The one state behind all the functions here; code outside this namespace reaches it through
// CDHD().
CDHDState g;

bool CanOpen(const std::string& path) {
  if (path.empty()) return false;
  std::FILE* f = plat::OpenStream(path, "rb");
  if (!f) return false;
  fclose(f);
  return true;
}

// Every field of a row is reset together, so no view or size outlives the file it came from.
// Pointers handed out earlier must not be used after this.
void CloseRows() {
  DataChanges::Note();
  for (DataRowState& row : g.rows) row = DataRowState{};
}

// The index record of `item` from a mapped index file, when it lies wholly
// inside it.
bool ReadIndexRecord(const uint8_t* view, size_t size, int64_t at, IndexRecord* out) {
  // The range is tested before the pointer is formed. Record 10 starts at byte 120, so the file
  // must hold at least 132 bytes.
  if (!view || !RangeInside(at, int64_t(IndexRecord::kSize), size)) return false;
  ByteReader r(view + at, IndexRecord::kSize);
  *out = IndexRecord::Read(r);
  return r.ok();
}

}  // namespace

CDHDState& CDHD() { return g; }

bool ValidRow(int32_t row) { return row >= 0 && row < kDataFileRows; }

// Leaves `found` alone: the caller sets it, and lookups test it before they look at the view. The
// row must be valid, as it is not checked here. Mapping a row again replaces its file, which makes
// pointers into the old view stale.
void MapRow(int32_t row, const std::string& path, bool onHD) {
  DataChanges::Note();
  DataRowState& r = g.rows[row];
  r.onHD = onHD;
  r.file = std::make_unique<CMMF>(path.c_str());
  r.view = r.file->Open(kDataFiles[row].required);
  r.size = r.view ? r.file->size() : 0;
}

void ReportRefusedRecord(int32_t row, int32_t record, const char* format, ...) {
  // The insert fails for a pair already reported, so a repeated refusal returns before any text is
  // formatted.
  if (!g.refused.insert(RefusalKey(row, record)).second) return;
  // A longer reason is cut off at 511 characters.
  char why[512];
  va_list args;
  va_start(args, format);
  vsnprintf(why, sizeof why, format, args);
  va_end(args);
  const char* file = ValidRow(row) ? kDataFiles[row].name : "?";
  KOReport::warning("%s: record %d refused: %s.\n", file, int(record), why);
}

size_t RefusedRecordCount() { return g.refused.size(); }

int32_t CDHDCache::LastIndexRow() { return g.lastIndexRow; }

// Must run before Init: it clears the flag that makes Init return at once and chooses the cache
// file name that Init builds the cache with.
void CDHDCache::startup() {
  KOReport::message("CDHDCache::startup(): begin.\n");
  CloseRows();
  g.refused.clear();
  g.lastIndexRow = -1;
  g.initialised = false;
  if (GetDataSettings().useVerData) ClearPatches();
  g.cache.TearDown();
  int32_t instance = KOReport::getInstanceNumber();
  // Only instances 0 and 1 have a cache file name of their own; a third client would have to share
  // one.
  if (instance > 1) KOReport::fatal("CDHDCache::startup: currently no support for running >2 god clients.\n");
  g.cacheName = std::string(FileManager::getHDPath()) + (instance == 0 ? "cache0.ko" : "cache1.ko");
}

void CDHDCache::Init() {
  if (g.initialised) return;
  // Set before the work starts, so later calls return at once until startup or shutdown clears it.
  g.initialised = true;
  KOReport::print("CDHDCache::Init(): begin.\n");
  const DataSettings& settings = GetDataSettings();
  if (settings.maxHD) {
    KOReport::print("CDHDCache::Init(): CApp::hdConfig == MaxHD.\n");
    // All rows are tested before one is mapped, so a missing required file is reported first.
    for (int32_t row = 0; row < kDataFileRows; ++row) {
      std::string path = DataHDPath(kDataFiles[row].name);
      if (CanOpen(path)) {
        g.rows[row].found = true;
      } else if (kDataFiles[row].required) {
        KOReport::error("CDHDCache::Init(): cannot open file '%s'.\n", FileManager::shownName(path.c_str()).c_str());
        KOReport::fatal(
            "Failed to open '%s' from HD using a maximum install. Either this file is not readable, your system needs "
            "to be rebooted, or the file does not exist and you either need to reinstall or switch to a non-maximum "
            "install.\n",
            kDataFiles[row].name);
      }
    }
    // Optional files that could not be opened pass through here too; their `found` stays unset,
    // and that is what keeps lookups away from them.
    for (int32_t row = 0; row < kDataFileRows; ++row) MapRow(row, DataHDPath(kDataFiles[row].name), true);
  } else {
    // Only this branch can leave a row on the CD, and rows on the CD are read through the block
    // cache, so it is built here.
    g.cache.Build(g.cacheName, settings.cacheSize);
    KOReport::print("CDHDCache::Init(): memory-mapping CD files...\n");
    for (int32_t row = 0; row < kDataFileRows; ++row) {
      std::string hd = DataHDPath(kDataFiles[row].name);
      KOReport::print("CDHDCache::Init(): trying to open '%s', with mode 'rb'\n", FileManager::shownName(hd.c_str()).c_str());
      // The hard disk is tried first, so a file present in both places is read in place and never
      // goes through the block cache.
      if (CanOpen(hd)) {
        g.rows[row].found = true;
        MapRow(row, hd, true);
        continue;
      }
      std::string cd = DataCDPath(kDataFiles[row].name);
      KOReport::print("CDHDCache::Init(): trying to open '%s', with mode 'rb'\n", FileManager::shownName(cd.c_str()).c_str());
      if (CanOpen(cd)) {
        g.rows[row].found = true;
        MapRow(row, cd, false);
        continue;
      }
      if (kDataFiles[row].required) {
        CloseRows();
        // No disc comes with this installation: the data folder is what
        // the player puts back.
        KOReport::fatal(
            "CDHDCache::Init(): cannot open file '%s' from either HD or CD. %s If you still need help, write to "
            "support@kestra-online.example.\n",
            kDataFiles[row].name, kReinstallText);
      }
    }
  }
  // An animation set counts as present only with both its index and its data file, the same pair
  // GetCacheItem tests before it redirects.
  SetExpansionAnimFilesPresent(1, g.rows[kRowAnim2Index].found && g.rows[kRowAnim2].found);
  SetExpansionAnimFilesPresent(2, g.rows[kRowAnim3Index].found && g.rows[kRowAnim3].found);
}

// The cache is torn down before its file is removed. The name is empty if startup never ran, and
// then there is no file to remove.
void CDHDCache::shutdown() {
  KOReport::print("CDHDCache::shutdown: shutting down...\n");
  g.cache.TearDown();
  CloseRows();
  if (GetDataSettings().useVerData) ClearPatches();
  KOReport::print("CDHDCache::shutdown: removing cache file '%s'\n", FileManager::shownName(g.cacheName.c_str()).c_str());
  if (!g.cacheName.empty()) plat::RemoveFile(g.cacheName);
  g.initialised = false;
  KOReport::print("CDHDCache::shutdown: shut down\n");
}

// Looks in the patch file first, then in the mapped file, then in the block cache, which reads the
// block in on a miss.
const uint8_t* CDHDCache::GetRecord(int32_t row, int32_t record) {
  if (!ValidRow(row) || !g.rows[row].found || record < 0) return nullptr;
  const DataFileInfo& info = kDataFiles[row];
  if (info.recordSize < 1) return nullptr;
  if (GetDataSettings().useVerData) {
    if (const PatchNode* p = FindPatch(row, record)) {
      // A patch of length 0 hides the record even if the file has it. The range is tested for a
      // full record, since that is what the caller will read.
      if (p->length == 0 || !RangeInside(p->offset, info.recordSize, g.patchSize)) return nullptr;
      return g.patchView + p->offset;
    }
  }
  const DataRowState& r = g.rows[row];
  // Computed in 64 bits: map record 11000000 starts at byte 2156000000, which does not fit an
  // int32_t.
  int64_t at = int64_t(record) * info.recordSize;
  if (!r.view || !RangeInside(at, info.recordSize, r.size)) return nullptr;
  if (r.onHD) return r.view + at;
  // Blocks are filed under their first record. With 4096 records a block, record 5000 belongs to
  // block 4096 and lies 904 * 12 = 10848 bytes into it.
  int32_t first = record - record % info.recordsPerBlock;
  if (uint8_t* hit = g.cache.Find(row, first)) return hit + int64_t(record - first) * info.recordSize;
  return CacheIn(row, record);
}

// Settles the animation set, then takes a patch if there is one, else reads the index record and
// checks the range it names before touching the data.
const uint8_t* CDHDCache::GetCacheItem(int32_t indexRow, int32_t dataRow, int32_t item, int32_t* length,
                                       int32_t* extra) {
  if (!ValidRow(indexRow) || !ValidRow(dataRow) || !g.rows[indexRow].found || !g.rows[dataRow].found) return nullptr;
  int32_t ignoredLength = 0, ignoredExtra = 0;
  if (!length) length = &ignoredLength;
  if (!extra) extra = &ignoredExtra;

  // The selector is used up by the lookup it redirects, so it must be set again for each one. It
  // stays set when another index row is asked for or when the chosen set's files are missing; in
  // the latter case the first set is read.
  if (indexRow == kRowAnimIndex) {
    if (g.animSelector == 1 && g.rows[kRowAnim2Index].found && g.rows[kRowAnim2].found) {
      indexRow = kRowAnim2Index;
      dataRow = kRowAnim2;
      g.animSelector = 0;
    } else if (g.animSelector == 2 && g.rows[kRowAnim3Index].found && g.rows[kRowAnim3].found) {
      indexRow = kRowAnim3Index;
      dataRow = kRowAnim3;
      g.animSelector = 0;
    }
  }
  // Recorded before the lookup can fail, so that a reader can name the right file. A call with a
  // row that is not found returns earlier and leaves the previous value.
  g.lastIndexRow = indexRow;
  if (item < 0) {
    *length = 0;
    return nullptr;
  }

  // A patch of the item is filed under the data row.
  if (GetDataSettings().useVerData) {
    // Uses the data row after the redirect, so a patch for the first animation set does not apply
    // to the second or third.
    if (const PatchNode* p = FindPatch(dataRow, item)) {
      *length = p->length;
      *extra = p->extra;
      if (p->length == 0) return nullptr;
      return g.patchView + p->offset;
    }
  }

  const DataRowState& index = g.rows[indexRow];
  const DataRowState& data = g.rows[dataRow];
  IndexRecord rec;
  // With both files on the hard disk the index is read in place; otherwise GetRecord fetches the
  // record, through the block cache if the index is on the CD.
  if (index.onHD && data.onHD) {
    if (!index.view) {
      KOReport::warning("CDHDCache::GetCacheItem(1): code would have crashed. returning 0 instead.\n");
      return nullptr;
    }
    // An item past the end of the index is simply absent, so nothing is logged.
    if (!ReadIndexRecord(index.view, index.size, int64_t(item) * int64_t(IndexRecord::kSize), &rec)) {
      *length = 0;
      return nullptr;
    }
  } else {
    const uint8_t* p = GetRecord(indexRow, item);
    if (!p) {
      KOReport::warning("CDHDCache::GetCacheItem(2): code would have crashed. returning 0 instead.\n");
      *length = 0;
      return nullptr;
    }
    ByteReader r(p, IndexRecord::kSize);
    // The record is copied out of the cache here because caching the item below may evict the
    // block that `p` points into.
    rec = IndexRecord::Read(r);
  }
  *length = rec.length;
  *extra = rec.extra;
  // A negative offset is the file's own way of saying there is no item.
  if (rec.offset < 0 || !data.view) {
    *length = 0;
    return nullptr;
  }
  if (!RangeInside(rec.offset, rec.length, data.size)) {
    // The refusal is filed under the index row, since the bad offset or length came from there.
    ReportRefusedRecord(indexRow, item, "offset %d and length %d lie outside %s (%zu bytes)", int(rec.offset),
                        int(rec.length), kDataFiles[dataRow].name, data.size);
    *length = 0;
    return nullptr;
  }
  if (data.onHD) return data.view + rec.offset;
  // Data rows are cached by item number, one whole item at a time, unlike index rows, which are
  // cached by their block's first record.
  if (uint8_t* hit = g.cache.Find(dataRow, item)) return hit;
  const uint8_t* copy = g.cache.CacheItem(dataRow, item, data.view, data.size, rec.offset, rec.length);
  // Keeps the length in step with the null result when the cache could not supply the item.
  if (!copy) *length = 0;
  return copy;
}

const uint8_t* CDHDCache::CacheIn(int32_t row, int32_t record) {
  if (!ValidRow(row)) return nullptr;
  const DataRowState& r = g.rows[row];
  return g.cache.CacheIn(row, record, kDataFiles[row].recordsPerBlock, kDataFiles[row].recordSize, r.view, r.size);
}

int32_t CDHDCache::GetCacheSpace(int32_t row, int32_t first, int32_t size) {
  return g.cache.GetCacheSpace(row, first, size);
}

BlockCache& CDHDCache::blockCache() { return g.cache; }
const std::string& CDHDCache::cacheFileName() { return g.cacheName; }

bool CDHDCache::IsRowFound(int32_t row) { return ValidRow(row) && g.rows[row].found; }
bool CDHDCache::IsRowOnHD(int32_t row) { return ValidRow(row) && g.rows[row].onHD; }
// Zero also for a row number outside the table, so callers need not check it first.
size_t CDHDCache::RowFileSize(int32_t row) { return ValidRow(row) ? g.rows[row].size : 0; }

// Values other than 1 and 2 leave lookups on the first set and are not cleared by them.
void SetAnimFileSelector(uint8_t selector) { g.animSelector = selector; }
uint8_t GetAnimFileSelector() { return g.animSelector; }
