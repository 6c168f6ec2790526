// The patch file "verdata.mul". Its entries replace single items and
// records of the rows (a later entry for the same row and block hides an
// earlier one), animation-data groups, hue groups and whole fonts. The entry
// count and every entry's range are checked against the file: entries
// outside it, and record patches shorter than their row's record, are
// skipped, and each patch is read within its own length.
#include "app/KOReport.h"
#include "data/AnimData.h"
#include "data/CDHDCache_local.h"
#include "data/DataChanges.h"
#include "data/DataSettings.h"
#include "data/FileManager.h"

namespace {

HuePatchHook g_hueHook;
FontPatchHook g_fontHook;

void PushPatch(const VerdataEntry& e) {
  DataChanges::Note();
  CDHDState& s = CDHD();
  int32_t& head = s.patchHeads[size_t(e.fileId) * kPatchBuckets + size_t(e.block & (kPatchBuckets - 1))];
  s.patchNodes.push_back(PatchNode{e.block, e.offset, e.length, e.extra, head});
  head = int32_t(s.patchNodes.size() - 1);
}

// Reads one patch of a table kind and hands it to its hook.
void ApplyTablePatch(const VerdataEntry& e, int32_t index) {
  ByteReader r(CDHD().patchView + e.offset, size_t(e.length));
  bool ok = true;
  if (e.fileId == kVerdataAnimData) {
    // The animation-data table reads its own groups (and reports its own
    // refusals).
    PatchAnimDataGroup(e.block, CDHD().patchView + e.offset, size_t(e.length));
    return;
  } else if (e.fileId == kVerdataHues) {
    HuePatch p;
    p.group = e.block;
    ok = ReadHuePatch(r, &p);
    if (ok && g_hueHook) g_hueHook(p);
  } else {
    FontPatch p;
    p.font = e.block;
    ok = ReadFontPatch(r, &p);
    if (ok && g_fontHook) g_fontHook(p);
  }
  if (!ok)
    KOReport::warning("LoadVersionFile(): verdata.mul entry %d (file id %d, block %d): the patch's %d bytes are too "
                      "few for its kind; entry skipped.\n",
                      index, e.fileId, e.block, e.length);
}

}  // namespace

void SetHuePatchHook(HuePatchHook hook) { g_hueHook = std::move(hook); }
void SetFontPatchHook(FontPatchHook hook) { g_fontHook = std::move(hook); }

bool ReadHuePatch(ByteReader& r, HuePatch* out) {
  r.skip(HuePatch::kHeaderSize);
  for (HuePatch::Hue& h : out->hues) ReadHueRecord(r, &h);
  return r.ok();
}

bool ReadHueRecord(ByteReader& r, HuePatch::Hue* out) {
  // A whole record's ramp in one bounds check (the hue table's 3,000 records
  // are read at every start); one cut short by the end of the data keeps
  // the colours read before the end.
  constexpr size_t kRamp = sizeof out->colours / sizeof out->colours[0];
  if (r.remaining() >= HuePatch::kHueSize)
    r.ReadU16LEArray(out->colours, kRamp);
  else
    for (uint16_t& c : out->colours) c = r.ReadU16LE();
  out->start = r.ReadU16LE();
  out->end = r.ReadU16LE();
  r.ReadBytes(out->name, sizeof out->name);
  out->name[sizeof out->name - 1] = 0;
  return r.ok();
}

bool ReadFontPatch(ByteReader& r, FontPatch* out) {
  out->glyphs.assign(FontPatch::kGlyphs, FontPatch::Glyph{});
  for (FontPatch::Glyph& glyph : out->glyphs) {
    glyph.width = r.ReadU8();
    glyph.height = r.ReadU8();
    glyph.header = r.ReadU8();
    size_t pixels = size_t(glyph.width) * glyph.height;
    if (!r.need(pixels * 2)) break;
    glyph.pixels.resize(pixels);
    r.ReadU16LEArray(glyph.pixels.data(), pixels);
  }
  return r.ok();
}

void ClearPatches() {
  DataChanges::Note();
  CDHDState& s = CDHD();
  s.patchNodes.clear();
  s.patchHeads.assign(size_t(kDataFileRows) * kPatchBuckets, -1);
  s.patchFile.reset();
  s.patchView = nullptr;
  s.patchSize = 0;
}

const PatchNode* FindPatch(int32_t row, int32_t block) {
  const CDHDState& s = CDHD();
  if (!ValidRow(row) || s.patchHeads.empty()) return nullptr;
  for (int32_t n = s.patchHeads[size_t(row) * kPatchBuckets + size_t(block & (kPatchBuckets - 1))]; n >= 0;
       n = s.patchNodes[size_t(n)].next)
    if (s.patchNodes[size_t(n)].block == block) return &s.patchNodes[size_t(n)];
  return nullptr;
}

int32_t CDHDCache::PatchEntryCount() { return int32_t(CDHD().patchNodes.size()); }

void LoadVersionFile() {
  KOReport::print("LoadVersionFile(): begin.\n");
  if (!GetDataSettings().useVerData) return;
  KOFile* probe = FileManager::open("verdata.mul", "rb");
  if (!probe) return;
  FileManager::close(probe);

  CDHDState& s = CDHD();
  ClearPatches();
  std::string path = DataHDPath("verdata.mul");
  KOReport::print("LoadVersionFile(): mapping file '%s'.\n", FileManager::shownName(path.c_str()).c_str());
  s.patchFile = std::make_unique<CMMF>(path.c_str());
  s.patchView = s.patchFile->Open(true);
  if (!s.patchView) {
    s.patchFile.reset();
    return;
  }
  s.patchSize = s.patchFile->size();

  ByteReader r(s.patchView, s.patchSize);
  int32_t count = r.ReadS32LE();
  int64_t room = int64_t((s.patchSize - (s.patchSize < 4 ? s.patchSize : 4)) / VerdataEntry::kSize);
  if (count < 0 || count > room) {
    KOReport::warning("LoadVersionFile(): verdata.mul: entry count %d, but the file holds %d entries.\n", count,
                      int32_t(room));
    count = count < 0 ? 0 : int32_t(room);
  }
  for (int32_t i = 0; i < count; ++i) {
    VerdataEntry e;
    e.fileId = r.ReadS32LE();
    e.block = r.ReadS32LE();
    e.offset = r.ReadS32LE();
    e.length = r.ReadS32LE();
    e.extra = r.ReadS32LE();
    if (!r.ok()) break;
    bool known = (e.fileId >= 0 && e.fileId < kDataFileRows) || e.fileId == kVerdataAnimData ||
                 e.fileId == kVerdataHues || e.fileId == kVerdataFonts;
    if (!known) continue;
    // A length of 0 hides an item, wherever its offset points.
    if (e.length == 0) e.offset = 0;
    if (!RangeInside(e.offset, e.length, s.patchSize)) {
      KOReport::warning("LoadVersionFile(): verdata.mul entry %d (file id %d, block %d): offset %d and length %d lie "
                        "outside the file's %d bytes; entry skipped.\n",
                        i, e.fileId, e.block, e.offset, e.length, int32_t(s.patchSize));
      continue;
    }
    // The readers of a record row take a whole record from the patch's
    // offset: a shorter patch would hand them the bytes that follow it.
    const int32_t recordSize = e.fileId < kDataFileRows ? kDataFiles[e.fileId].recordSize : 0;
    if (e.length > 0 && e.length < recordSize) {
      KOReport::warning("LoadVersionFile(): verdata.mul entry %d (file id %d, block %d): %d bytes, less than the "
                        "row's %d-byte record; entry skipped.\n",
                        i, e.fileId, e.block, e.length, recordSize);
      continue;
    }
    if (e.fileId < kDataFileRows) {
      PushPatch(e);
      // Art is looked up at start-up, before this file is read, so a CD item
      // can already sit in the block cache, copied by the index record this
      // entry replaces. Every index row is followed by its data row.
      if (kDataFiles[e.fileId].recordSize == int32_t(IndexRecord::kSize) && e.fileId + 1 < kDataFileRows)
        s.cache.DropItem(e.fileId + 1, e.block);
    } else if (e.length > 0) ApplyTablePatch(e, i);
  }
}
