/*
 * Keeps the one shared table that puts skills into named groups, and moves it between memory and
 * disk. LoadSkillGroups finds a file and passes its bytes to ReadSkillGroups, which fills a copy
 * and assigns it to the store only once the count has been accepted. SaveSkillGroups turns the
 * store into bytes and tries the character's file before the plain one. Adding, deleting and
 * renaming change memory only, so the caller has to save afterwards.
 */
#include "windows/SkillGroups.h"

#include <cstring>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "data/DataServices.h"
#include "platform/platform.h"
#include "src/ByteReader.h"

SkillGroupStore g_SkillGroups;

namespace {

constexpr int32_t kWideMarker = -1;
constexpr size_t kWideNameUnits = 17;

// The slot is cleared first because all its bytes go to the file, so a shorter name must not leave
// the tail of a longer one. At most 16 bytes are copied and the last stays zero: a 20-letter name
// keeps its first 16.
void SetName(char* slot, const char* name) {
  memset(slot, 0, kGroupNameBytes);
  strncpy(slot, name, kGroupNameBytes - 1);
}

// The character's file, or the plain name with no character chosen (the
// name is made of safe folder names by CharacterFileName).
std::string CharacterFile() { return CharacterFileName(kSkillGroupFile); }

}  // namespace

SkillGroupRead ReadSkillGroups(const uint8_t* bytes, size_t size, SkillGroupStore* store) {
  ByteReader r(bytes, size);
  int32_t count = int32_t(r.ReadU32LE());
  const bool wide = count == kWideMarker;
  // In the wide form the marker stands where the count would be, and the real count follows it.
  if (wide) count = int32_t(r.ReadU32LE());
  if (!r.ok()) return SkillGroupRead::kShort;
  if (count < 1 || count > kMaxSkillGroups) {
    KOReport::warning("LoadSkillGroups: '%s' holds %d groups, expected 1 to %d; the groups are kept.\n",
                      kSkillGroupFile, count, kMaxSkillGroups);
    return SkillGroupRead::kBadCount;
  }
  // Starting from the current store is what lets a short file keep earlier values: a field not
  // reached below is simply not overwritten.
  SkillGroupStore next = *store;
  next.count = count;
  SetName(next.names[0], kDefaultGroupName);
  for (int32_t g = 1; g < count; ++g) {
    char name[kGroupNameBytes] = {};
    if (wide) {
      // Only the low byte of a unit is kept, so 0x0141 becomes 0x41.
      for (size_t i = 0; i < kWideNameUnits; ++i) name[i] = char(r.ReadU16LE() & 0xFF);
    } else {
      r.ReadBytes(name, kGroupNameBytes);
    }
    // Leaving before the copy drops a half-read name. If a file with count 4 ends inside name 2,
    // groups 2 and 3 keep their earlier names and the count is still 4.
    if (!r.ok()) break;
    // The slot's last byte is always its terminator.
    name[kGroupNameBytes - 1] = 0;
    memcpy(next.names[g], name, kGroupNameBytes);
  }
  bool shortFile = !r.ok();
  for (int32_t s = 0; s < kGroupedSkills && r.ok(); ++s) {
    const int32_t index = int32_t(r.ReadU32LE());
    if (!r.ok()) break;
    next.group[s] = index;
  }
  shortFile = shortFile || !r.ok();
  // This also covers indexes kept from the earlier store: an old index 7 becomes 0 when the new
  // count is 5.
  for (int32_t& index : next.group)
    if (index < 0 || index >= count) index = 0;
  *store = next;
  if (shortFile)
    KOReport::warning("LoadSkillGroups: '%s' ends after %zu bytes; what it did not hold is kept.\n",
                      kSkillGroupFile, size);
  return shortFile ? SkillGroupRead::kShort : SkillGroupRead::kOk;
}

std::vector<uint8_t> WriteSkillGroups(const SkillGroupStore& store) {
  ByteWriter w;
  w.U32LE(uint32_t(store.count));
  // With three groups the result is 4 + 2 * 17 + 52 * 4 = 246 bytes.
  for (int32_t g = 1; g < store.count; ++g) w.Bytes(store.names[g], kGroupNameBytes);
  for (int32_t index : store.group) w.U32LE(uint32_t(index));
  return std::vector<uint8_t>(w.bytes().begin(), w.bytes().end());
}

int32_t LoadSkillGroups() {
  g_SkillGroups.count = 1;
  SetName(g_SkillGroups.names[0], kDefaultGroupName);
  DataServices& data = DataServicesSlot::Get();
  std::vector<uint8_t> bytes;
  std::string path;
  const std::string character = CharacterFile();
  if (!character.empty()) path = data.FindFile(character);
  // The plain file is tried only when the character's file is absent or cannot be read. One that
  // is read but refused by ReadSkillGroups does not lead here, and the result is still 1.
  if (path.empty() || !plat::ReadWholeFile(path, &bytes)) {
    path = data.FindFile(kSkillGroupFile);
    if (path.empty() || !plat::ReadWholeFile(path, &bytes)) return 0;
  }
  ReadSkillGroups(bytes.data(), bytes.size(), &g_SkillGroups);
  return 1;
}

bool SaveSkillGroups() {
  const std::vector<uint8_t> bytes = WriteSkillGroups(g_SkillGroups);
  DataServices& data = DataServicesSlot::Get();
  const std::string character = CharacterFile();
  if (!character.empty()) {
    const std::string path = data.FindFileForWrite(character);
    if (!path.empty() && ReplaceFileContents(path, bytes.data(), bytes.size())) return true;
  }
  std::string plain = data.FindFileForWrite(kSkillGroupFile);
  if (!plain.empty() && ReplaceFileContents(plain, bytes.data(), bytes.size())) return true;
  // The groups stay in memory; the next save tries again.
  KOReport::error("SaveSkillGroups: cannot open file '%s' for writing.\n", kSkillGroupFile);
  return false;
}

bool AddSkillGroup(const char* name) {
  if (g_SkillGroups.count >= kMaxSkillGroups) return false;
  SetName(g_SkillGroups.names[g_SkillGroups.count], name);
  ++g_SkillGroups.count;
  return true;
}

// Deleting group 2 of 5 sends its skills to 0, turns indexes 3 and 4 into 2 and 3, moves those two
// names down a slot and clears slot 4. Indexes and names must shift together, or skills would
// appear under the wrong heading.
bool DeleteSkillGroup(int32_t group) {
  if (group <= 0 || group >= g_SkillGroups.count) return false;
  for (int32_t& index : g_SkillGroups.group) {
    if (index == group)
      index = 0;
    else if (index > group)
      --index;
  }
  for (int32_t g = group; g + 1 < g_SkillGroups.count; ++g)
    memcpy(g_SkillGroups.names[g], g_SkillGroups.names[g + 1], kGroupNameBytes);
  --g_SkillGroups.count;
  memset(g_SkillGroups.names[g_SkillGroups.count], 0, kGroupNameBytes);
  return true;
}

void RenameSkillGroup(int32_t group, const std::string& name) {
  if (group < 0 || group >= g_SkillGroups.count || name.empty()) return;
  SetName(g_SkillGroups.names[group], name.c_str());
}
