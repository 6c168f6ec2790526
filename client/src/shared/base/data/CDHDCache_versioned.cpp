// Items the server sends (art, multi layouts, skills) are written into the
// hard-disk files: a longer item is appended to the data file, a shorter or
// equal one overwrites the old bytes, a length below 1 deletes it. The item
// number comes from the network, so it is checked before it becomes a file
// offset, and an index that has to grow is padded with absent records (a
// record of zeros would read as a present, empty item).
#include <climits>

#include "app/KOReport.h"
#include "data/CDHDCache_local.h"
#include "data/DataSettings.h"

namespace {

long FileLength(std::FILE* f) {
  if (fseek(f, 0, SEEK_END) != 0) return -1;
  return ftell(f);
}

bool WriteAt(std::FILE* f, long at, const void* bytes, size_t n) {
  return fseek(f, at, SEEK_SET) == 0 && (n == 0 || fwrite(bytes, 1, n, f) == n);
}

// Writes the data into the data file, at `at` or (at < 0) at its end; the
// offset written to, or -1.
int64_t WriteData(int32_t dataRow, int64_t at, const uint8_t* data, int32_t length) {
  std::string path = DataHDPath(kDataFiles[dataRow].name);
  CDHD().rows[dataRow].file.reset();
  CDHD().rows[dataRow].view = nullptr;
  CDHD().rows[dataRow].size = 0;
  int64_t written = -1;
  if (std::FILE* f = plat::OpenStream(path, "r+b")) {
    long end = FileLength(f);
    int64_t target = at >= 0 ? at : end;
    if (end >= 0 && target <= INT32_MAX - int64_t(length) && WriteAt(f, long(target), data, size_t(length)))
      written = target;
    if (fclose(f) != 0) written = -1;
  }
  if (written < 0)
    KOReport::error("CDHDCache::AddVersionedItem: cannot write %d bytes into '%s'; the item is not stored.\n", length,
                    path.c_str());
  MapRow(dataRow, path, true);
  return written;
}

}  // namespace

void CDHDCache::AddVersionedItem(int32_t indexRow, int32_t dataRow, int32_t item, int32_t extra, const uint8_t* data,
                                 int32_t length) {
  CDHDState& s = CDHD();
  if (!ValidRow(indexRow) || !ValidRow(dataRow)) return;
  // The item stored anew is judged anew, and reported again if refused.
  s.refused.erase(RefusalKey(indexRow, item));
  s.refused.erase(RefusalKey(dataRow, item));
  if (item >= 0) s.cache.DropItem(dataRow, item - item % kDataFiles[dataRow].recordsPerBlock);
  if (!s.rows[indexRow].onHD || !s.rows[dataRow].onHD) return;

  const int64_t recordSize = kDataFiles[indexRow].recordSize;
  const int64_t at = int64_t(item) * recordSize;
  if (item < 0 || recordSize != int64_t(IndexRecord::kSize) || at > LONG_MAX - recordSize || at > INT32_MAX) {
    KOReport::warning("CDHDCache::AddVersionedItem: item %d of '%s' is outside what an index file can hold; "
                      "ignored.\n",
                      item, kDataFiles[indexRow].name);
    return;
  }
  if (length > 0 && !data) length = 0;

  std::string indexPath = DataHDPath(kDataFiles[indexRow].name);
  s.rows[indexRow].file.reset();
  s.rows[indexRow].view = nullptr;
  s.rows[indexRow].size = 0;
  std::FILE* index = plat::OpenStream(indexPath, "r+b");
  if (!index)
    KOReport::fatal(
        "CDHDCache::AddVersionedItem: failed to open file '%s' with mode 'r+b'. check file attributes. file should be "
        "writable. old error message said 'You are using a maximum install, but do not have your CdRomDataPath set "
        "to the installed directory in your ko.cfg file. With a maximum install, this should not point to your cdrom "
        "drive, but instead to the location where the files are installed.'\n",
        indexPath.c_str());

  // The old record; one past the end of the index is absent, and the index
  // grows by absent records up to the item.
  IndexRecord old;
  long indexLength = FileLength(index);
  if (indexLength >= 0 && at + recordSize <= indexLength) {
    uint8_t bytes[IndexRecord::kSize];
    if (fseek(index, long(at), SEEK_SET) == 0 && fread(bytes, 1, sizeof bytes, index) == sizeof bytes) {
      ByteReader r(bytes, sizeof bytes);
      old = IndexRecord::Read(r);
    }
  } else if (indexLength >= 0) {
    ByteWriter pad;
    for (int64_t pos = (indexLength / recordSize) * recordSize; pos < at; pos += recordSize) IndexRecord{-1, 0, 0}.Write(pad);
    WriteAt(index, long((indexLength / recordSize) * recordSize), pad.bytes().data(), pad.size());
  }
  const DataRowState& dataState = s.rows[dataRow];
  if (old.offset < 0 || old.length < 0 || !RangeInside(old.offset, old.length, dataState.size)) old = IndexRecord{};
  int32_t oldLength = old.offset < 0 ? 0 : old.length;

  IndexRecord rec{-1, 0, extra};
  bool writeRecord = true;
  if (oldLength < length) {
    int64_t offset = WriteData(dataRow, -1, data, length);
    if (offset >= 0) rec = IndexRecord{int32_t(offset), length, extra};
    else writeRecord = false;
  } else if (length >= 1) {
    if (WriteData(dataRow, old.offset, data, length) >= 0) rec = IndexRecord{old.offset, length, extra};
    else writeRecord = false;
  }
  if (writeRecord) {
    ByteWriter w;
    rec.Write(w);
    if (!WriteAt(index, long(at), w.bytes().data(), w.size()))
      KOReport::error("CDHDCache::AddVersionedItem: cannot write the record of item %d into '%s'.\n", item,
                      indexPath.c_str());
  }
  fclose(index);
  MapRow(indexRow, indexPath, true);
}
