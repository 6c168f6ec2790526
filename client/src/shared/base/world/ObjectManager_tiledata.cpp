// Reading tiledata.mul and writing back the groups an edit server replaces.
//
// The file is read field by field (its records are packed: 26 and 37 bytes,
// no padding). A rewrite opens the file first, so a file that cannot be
// opened changes neither the file nor the tables; the group number and the
// group's size are checked before anything else, because a group outside
// the tables would land past them and past the file's end.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/KOReport.h"
#include "data/GameFiles.h"
#include "platform/platform.h"
#include "src/ByteReader.h"
#include "world/DeathLinks.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

namespace {

const char kCannotOpen[] = "CObjectManager::SetItemTileData: cannot open '%s'.\n";

// Names go back as a bounded copy: the text up to its first 0, then zeros.
void WriteName(ByteWriter& w, const char* name) {
  size_t len = strnlen(name, kTileNameLength);
  w.Bytes(name, len);
  w.Zeros(kTileNameLength - len);
}

void WriteLandRecord(ByteWriter& w, const LandTileData& t) {
  w.U32LE(t.flags);
  w.U16LE(t.textureId);
  WriteName(w, t.name);
}

void WriteItemRecord(ByteWriter& w, const ItemTileData& t) {
  w.U32LE(t.flags);
  w.U8(t.weight);
  w.U8(t.layer);
  w.U32LE(uint32_t(t.value));
  w.U16LE(uint16_t(t.animation));
  w.U16LE(uint16_t(t.staticHue));
  w.U16LE(t.lightId);
  w.U8(t.height);
  WriteName(w, t.name);
}

// The start of a rewrite: the group must be one of first-last and whole,
// and the file must open (mapped up to the group's end; it must exist
// already, a rewrite never makes a new one). Each refusal is reported and
// changes nothing. Groups first-last lie one after another from `base`.
bool BeginRewrite(const char* who, int group, int first, int last, const uint8_t* data, size_t size,
                  size_t base, size_t groupSize, size_t* offset, plat::MappedFile* map) {
  if (!data) size = 0;
  if (group < first || group > last) {
    KOReport::error("%s: group %d is outside %d-%d; the group is ignored.\n", who, group, first, last);
    return false;
  }
  if (size < groupSize) {
    KOReport::error("%s: group %d holds %zu bytes, expected %zu; the group is ignored.\n", who, group, size,
                    groupSize);
    return false;
  }
  *offset = base + groupSize * size_t(group - first);
  std::optional<std::string> path = gamefiles::FindDataFile(kTileDataFileName);
  if (!path || !plat::MapFileReadWrite(*path, *offset + groupSize, map)) {
    KOReport::error(kCannotOpen, kTileDataFileName);
    return false;
  }
  AllocateTileData();
  return true;
}

void WriteGroup(plat::MappedFile* map, size_t offset, const ByteWriter& w) {
  memcpy(map->data + offset, w.bytes().data(), w.size());
  plat::UnmapFile(map);
}

}  // namespace

void CObjectManager::startup() {
  KOReport::print("CObjectManager::startup: begin.\n");
  ResetObjectManagerState();
  InstallWorldServices();
  WorldLists::InstallHooks();
  AllocateTileData();
  LoadTileData();
}

// The overhead texts kept for deleted objects go with the objects.
void CObjectManager::shutdown() {
  ClearSavedBarks();
  FreeTileData();
}

// The file is checked whole here, so that a missing or short file is
// reported at start-up; its records are decoded at their first lookup
// (TileData.h).
bool CObjectManager::LoadTileData() {
  AllocateTileData();
  // What a mobile wears may animate now where it stands.
  StirAllMobiles();
  std::optional<std::string> path = gamefiles::FindDataFile(kTileDataFileName);
  size_t size = 0;
  if (!path || !OpenTileDataSource(*path, &size)) {
    KOReport::error(kCannotOpen, kTileDataFileName);
    return false;
  }
  if (size < size_t(kTileDataFileSize)) {
    KOReport::error("CObjectManager::LoadTileData: '%s' is %zu bytes, expected %d; the records past its end "
                    "are left empty.\n",
                    path->c_str(), size, kTileDataFileSize);
    return false;
  }
  return true;
}

bool CObjectManager::SetItemTileData(int group, const uint8_t* data, size_t size) {
  // Item group 512 lies right after the land groups.
  size_t offset = 0;
  plat::MappedFile map;
  if (!BeginRewrite("CObjectManager::SetItemTileData", group, kFirstItemTileGroup, kLastItemTileGroup, data, size,
                    kItemTileGroupsOffset, kItemTileGroupSize, &offset, &map))
    return false;

  TileDataRewrites& rewrites = TileDataRewritesSlot::Get();
  ByteReader r(data, size);
  ByteWriter w;
  w.U32LE(r.ReadU32LE());   // the header goes back unchanged
  bool rebuildLists = false;
  for (int i = 0; i < kTileRecordsPerGroup; ++i) {
    uint32_t graphic = uint32_t(kTileRecordsPerGroup * (group - kFirstItemTileGroup) + i);
    ItemTileData t = ReadItemTileRecord(r);
    ItemTileData& old = *MutableItemTileData(graphic);
    if ((old.flags ^ t.flags) & (kTileFlagLightSource | kTileFlagAnimated)) rebuildLists = true;
    const bool relink = old.flags != t.flags || old.staticHue != t.staticHue;
    old = t;
    // Relinked after the store: the insertion computes the draw z and the
    // lists from the new record (removal dirties the rectangle kept from
    // the old one).
    if (relink) rewrites.RelinkByGraphic(uint16_t(graphic));
    WriteItemRecord(w, t);
  }
  WriteGroup(&map, offset, w);
  if (rebuildLists) rewrites.RebuildLightAndAnimatedLists();
  // What a mobile wears may animate now where it stands.
  StirAllMobiles();
  return true;
}

bool CObjectManager::SetLandTileData(int group, const uint8_t* data, size_t size) {
  size_t offset = 0;
  plat::MappedFile map;
  if (!BeginRewrite("CObjectManager::SetLandTileData", group, 0, kTileGroupCount - 1, data, size, 0,
                    kLandTileGroupSize, &offset, &map))
    return false;

  TileDataRewrites& rewrites = TileDataRewritesSlot::Get();
  ByteReader r(data, size);
  ByteWriter w;
  w.U32LE(r.ReadU32LE());   // the header goes back unchanged
  for (int i = 0; i < kTileRecordsPerGroup; ++i) {
    uint32_t id = uint32_t(kTileRecordsPerGroup * group + i);
    LandTileData t = ReadLandTileRecord(r);
    LandTileData& old = *MutableLandTileData(id);
    if (old.textureId != t.textureId) rewrites.InvalidateLandById(uint16_t(id));
    old = t;
    WriteLandRecord(w, t);
  }
  WriteGroup(&map, offset, w);
  return true;
}
