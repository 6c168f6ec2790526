#include "data/AnimData.h"

#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "data/GameFiles.h"
#include "src/ByteReader.h"

namespace {

// The table is filled entry by entry at first use from the file, kept
// mapped: a start that read all of it touched over a megabyte of table for
// the few graphics a session animates. The file's size is checked at the
// start, where a short one is reported.
AnimDataEntry g_entries[kAnimDataEntryCount];
std::bitset<kAnimDataEntryCount> g_filled;
std::unique_ptr<gamefiles::MappedFile> g_file;
int g_entriesInFile = 0;   // the leading entries the file holds whole
uint32_t g_tick = 0;
AnimatedObjectList* g_list = nullptr;

// One record of the file or the patch. The current frame and the count are
// held within the 64 frames, so no later step can index past them.
bool ReadEntry(ByteReader& r, AnimDataEntry* e) {
  AnimDataEntry t;
  r.ReadBytes(t.frames, kAnimDataMaxFrames);
  uint8_t current = r.ReadU8();
  uint8_t count = r.ReadU8();
  t.interval = r.ReadU8();
  t.startDelay = r.ReadU8();
  if (r.failed()) return false;
  t.currentFrame = current < kAnimDataMaxFrames ? current : kAnimDataMaxFrames - 1;
  t.frameCount = count <= kAnimDataMaxFrames ? count : kAnimDataMaxFrames;
  *e = t;
  return true;
}

bool IsLive(const void* p) {
  return IsLivePointer(p) && reinterpret_cast<uintptr_t>(p) != kFreedBlockFill;
}

size_t EntryOffset(int entry) {
  return size_t(entry / kAnimDataEntriesPerGroup) * kAnimDataGroupSize + kAnimDataGroupHeaderSize +
         size_t(entry % kAnimDataEntriesPerGroup) * kAnimDataRecordSize;
}

// How many entries from the first on a file of this size holds whole.
int EntriesHeld(size_t size) {
  int low = 0, high = kAnimDataEntryCount;
  while (low < high) {
    const int mid = low + (high - low + 1) / 2;
    if (EntryOffset(mid - 1) + kAnimDataRecordSize <= size)
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

}  // namespace

AnimDataEntry* GetAnimDataEntry(uint32_t graphic) {
  if (graphic >= uint32_t(kAnimDataEntryCount)) return nullptr;
  AnimDataEntry& e = g_entries[graphic];
  if (!g_filled[graphic]) {
    g_filled[graphic] = true;
    e = AnimDataEntry{};
    e.interval = kAnimDataDefaultInterval;
    if (int(graphic) < g_entriesInFile) {
      ByteReader r(g_file->data(), g_file->size());
      r.skip(EntryOffset(int(graphic)));
      ReadEntry(r, &e);
    }
  }
  return &e;
}

void LoadAnimData() {
  g_filled.reset();
  g_file.reset();
  g_entriesInFile = 0;
  std::optional<std::string> path = gamefiles::FindDataFile("animdata.mul");
  if (!path) return;
  auto file = std::make_unique<gamefiles::MappedFile>(*path);
  if (!file->ok()) return;
  g_entriesInFile = EntriesHeld(file->size());
  if (g_entriesInFile < kAnimDataEntryCount)
    KOReport::error("LoadAnimData: '%s' is %zu bytes, expected %d; entries from %d on are left empty.\n",
                    path->c_str(), file->size(), kAnimDataFileSize, g_entriesInFile);
  if (g_entriesInFile > 0) g_file = std::move(file);
}

bool PatchAnimDataGroup(int32_t group, const uint8_t* data, size_t size) {
  if (group < 0 || group >= kAnimDataGroupCount) {
    KOReport::warning("LoadVersionFile: animation-data group %d is outside 0-%d; the patch is ignored.\n", group,
                      kAnimDataGroupCount - 1);
    return false;
  }
  if (!data || size < size_t(kAnimDataGroupSize)) {
    KOReport::warning("LoadVersionFile: animation-data group %d holds %zu bytes, expected %d; the patch is "
                      "ignored.\n",
                      group, data ? size : 0, kAnimDataGroupSize);
    return false;
  }
  ByteReader r(data, size);
  r.skip(kAnimDataGroupHeaderSize);
  for (int i = 0; i < kAnimDataEntriesPerGroup; ++i) {
    const int entry = group * kAnimDataEntriesPerGroup + i;
    ReadEntry(r, &g_entries[entry]);
    g_filled[entry] = true;
  }
  return true;
}

void animCrap::Update() {
  ++g_tick;
  if (!g_list) return;
  const int32_t tick = int32_t(g_tick);
  for (void* obj = g_list->First(); obj; obj = g_list->Next(obj)) {
    uint32_t checkWord = IsLive(obj) ? g_list->CheckWord(obj) : 0;
    if (!MemoryManager::validateRawPointer(obj, checkWord, "animedit", 51)) {
      KOReport::error("animCrap::Update: either pointer 'pObj' is not valid, or the data it points to is not "
                      "valid. breaking out of loop.\n");
      return;
    }
    if (g_list->IsHidden(obj)) continue;
    AnimDataEntry* a = GetAnimDataEntry(g_list->Graphic(obj));
    if (!a || a->interval == 0 || (g_tick + a->startDelay) % a->interval != 0) continue;

    // Out of the draw list first, so that the old area is redrawn.
    g_list->RemoveFromDrawList(obj);
    // Objects sharing the art id share the entry: it steps once per tick.
    if (a->lastStepTick != tick) {
      unsigned next = a->currentFrame + 1u;
      a->currentFrame = uint8_t(next >= a->frameCount || next >= unsigned(kAnimDataMaxFrames) ? 0 : next);
      a->lastStepTick = tick;
    }
    g_list->SetArtIncrement(obj, a->frames[a->currentFrame]);
    g_list->AddToDrawList(obj);
  }
}

void animCrap::SetObjectList(AnimatedObjectList* list) { g_list = list; }
int32_t animCrap::Tick() { return int32_t(g_tick); }
void animCrap::ResetTick() { g_tick = 0; }
