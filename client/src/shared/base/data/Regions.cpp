#include "data/Regions.h"

#include <cstring>
#include <optional>
#include <vector>

#include "app/KOReport.h"
#include "data/GameFiles.h"
#include "src/ByteReader.h"

namespace {

std::unique_ptr<RegionRecord> g_regions[kRegionSlotCount];
int g_version = -1;
int g_commandIndex = -1;

const char kRegionsFile[] = "regions.mul";

// One record, field by field; the reader's failure flag tells whether the
// record was whole.
void ReadRecord(ByteReader& r, int version, int16_t* number, RegionRecord* out) {
  out->name = r.ReadFixedString(kRegionNameLength);
  *number = r.ReadS16LE();
  for (int16_t& v : out->values) v = r.ReadS16LE();
  r.skip(4);   // an int32 the client does not keep
  if (version == 0) return;
  out->text = r.ReadFixedString(kRegionNameLength);
  out->extra[0] = r.ReadS16LE();
  out->extra[1] = r.ReadS16LE();
  if (version == 1) {
    out->flag = r.ReadU8();
    return;
  }
  out->extra[2] = r.ReadS16LE();
  out->flag = r.ReadU8();
  out->further = r.ReadS16LE();
}

}  // namespace

void RegionManager::startup(const SpeechCommandEntry* commands) {
  shutdown();
  readRegionsIntoMemory();
  g_commandIndex = FindSpeechCommand(commands, "goto");
}

void RegionManager::shutdown() {
  // Regions are kept only once a file's version is known; until then the
  // slots are empty, and clearing them would only bring in their pages.
  if (g_version >= 0)
    for (auto& slot : g_regions) slot.reset();
  g_version = -1;
}

void RegionManager::readRegionsIntoMemory() {
  std::optional<std::string> path = gamefiles::FindDataFile(kRegionsFile);
  std::vector<uint8_t> bytes;
  if (!path || !gamefiles::ReadFile(*path, &bytes)) {
    KOReport::warning("RegionManager::readRegionsIntoMemory: cannot open file '%s'.\n", kRegionsFile);
    return;
  }
  KOReport::warning("RegionManager::readRegionsIntoMemory: ???.\n");
  ByteReader r(bytes.data(), bytes.size());
  uint16_t mark = r.ReadU16LE();
  if (r.failed()) return;
  int version = mark < kRegionVersionMark ? 0 : (mark == kRegionVersionMark ? 1 : 2);
  // Version 0 has no mark: its first two bytes belong to the first record.
  if (version == 0) r.seek(0);
  g_version = version;

  for (int i = 0; i < kRegionSlotCount && !r.atEnd(); ++i) {
    auto record = std::make_unique<RegionRecord>();
    int16_t number = 0;
    ReadRecord(r, version, &number, record.get());
    if (r.failed()) {
      KOReport::warning("RegionManager::readRegionsIntoMemory: '%s' ends inside record %d (%d-byte records of "
                        "version %d); the record is dropped.\n",
                        kRegionsFile, i, kRegionRecordSize[version], version);
      break;
    }
    if (number < 0 || number >= kRegionSlotCount) continue;
    g_regions[number] = std::move(record);
  }
}

const RegionRecord* RegionManager::GetRegion(int number) {
  if (number < 0 || number >= kRegionSlotCount) return nullptr;
  return g_regions[number].get();
}

int RegionManager::RegionCount() {
  int n = 0;
  for (const auto& slot : g_regions) n += slot != nullptr;
  return n;
}

int RegionManager::FileVersion() { return g_version; }
int RegionManager::RegionCommandIndex() { return g_commandIndex; }

int FindSpeechCommand(const SpeechCommandEntry* commands, const char* word) {
  if (!commands) return -1;
  for (int i = 0; commands[i].number != -1; ++i)
    if (commands[i].word && strcmp(commands[i].word, word) == 0) return i;
  return -1;
}
