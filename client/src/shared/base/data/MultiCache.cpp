#include "data/MultiCache.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "data/DataServices.h"
#include "data/FileManager.h"
#include "data/PlayerFiles.h"
#include "house/HouseServices.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "src/ByteReader.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

std::vector<std::unique_ptr<MultiCacheEntry>>& List() {
  static std::vector<std::unique_ptr<MultiCacheEntry>> list;
  return list;
}

int32_t CacheLimit(int32_t size) { return std::max(size, 1); }

bool StandsAt(const MultiCacheEntry& e, const CDynamicObj* house) {
  return e.x == house->x && e.y == house->y && e.z == house->z;
}

// The index of the entry of the house at its current position, or -1.
ptrdiff_t IndexOf(uint32_t serial) {
  CDynamicObj* house = FindObjectBySerial(serial);
  if (!IsLivePointer(house)) return -1;
  auto& list = List();
  for (size_t i = 0; i < list.size(); ++i)
    if (uint32_t(list[i]->serial) == serial && StandsAt(*list[i], house)) return ptrdiff_t(i);
  return -1;
}

// The folder of the character's desktop file ("Desktop/<account>/<shard>/
// <character>/"); empty while no character is chosen.
std::string DesktopFilePath() {
  if (!g_Config.acctID[0] || !g_App.shardName[0] || !g_Config.playerName[0]) return {};
  return "Desktop/" + SafeFolderName(g_Config.acctID) + "/" + SafeFolderName(g_App.shardName) + "/" +
         SafeFolderName(g_Config.playerName) + "/" + MultiCache::kFileName;
}

// A use count one save older.
int32_t Aged(int32_t useCount) { return useCount > INT32_MIN ? useCount - 1 : useCount; }

KOFile* OpenCacheFile(const char* mode) {
  const std::string path = DesktopFilePath();
  KOFile* f = path.empty() ? nullptr : FileManager::open(path.c_str(), mode);
  if (!f) f = FileManager::open(MultiCache::kFileName, mode);
  return f;
}

// Up to `max` whitespace-separated decimal numbers from the start of the
// line, as the C runtime's scanner reads "%ld\t%ld...": the count read.
// Values beyond 32 bits are held at the 32-bit limits.
int ReadNumbers(const char* line, int32_t* out, int max) {
  int n = 0;
  const char* at = line;
  while (n < max) {
    while (*at && std::isspace(static_cast<unsigned char>(*at))) ++at;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(at, &end, 10);
    if (end == at) break;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    out[n++] = int32_t(v);
    at = end;
  }
  return n;
}

// " ver %ld": blanks, "ver", blanks, a number.
bool ReadVersionLine(const char* line, int32_t* version) {
  const char* at = line;
  while (*at && std::isspace(static_cast<unsigned char>(*at))) ++at;
  if (std::strncmp(at, "ver", 3) != 0) return false;
  return ReadNumbers(at + 3, version, 1) == 1;
}

// The reader of the file's lines, one entry open at a time.
class CacheFileReader {
 public:
  // False once a version line below the current one ends the reading.
  bool Line(const char* line) {
    if (!*line) return true;
    int32_t version = 0;
    if (ReadVersionLine(line, &version)) return version >= MultiCache::kFileVersion;
    int32_t v[7] = {};
    if (!open_) {
      const int n = ReadNumbers(line, v, 7);
      if (n < 6 || v[2] <= 0) return true;
      open_ = std::make_unique<MultiCacheEntry>();
      open_->serial = v[0];
      open_->revision = v[1];
      wanted_ = v[2];
      open_->x = int16_t(v[3]);
      open_->y = int16_t(v[4]);
      open_->z = int16_t(v[5]);
      open_->useCount = n == 7 ? v[6] : 1;
      // Room as the file announces it, within reason: a count larger than
      // the file could hold grows as lines come.
      open_->components.reserve(size_t(std::min(wanted_, int32_t(4096))));
      return true;
    }
    if (ReadNumbers(line, v, 5) < 5) return true;
    open_->components.push_back(
        MultiDesignComponent{uint16_t(v[0]), uint16_t(v[1]), int16_t(v[2]), int16_t(v[3]), int16_t(v[4])});
    if (int32_t(open_->components.size()) == wanted_) {
      List().push_back(std::move(open_));
      MultiCache::trim();
    }
    return true;
  }

 private:
  std::unique_ptr<MultiCacheEntry> open_;
  int32_t wanted_ = 0;
};

void TrimLineEnd(char* line) {
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
}

void SendRequest(uint32_t serial) { NetServicesSlot::Get().SendPacket(BuildHouseDesignRequestPacket(serial)); }

}  // namespace

const std::vector<std::unique_ptr<MultiCacheEntry>>& MultiCache::entries() { return List(); }

void MultiCache::clear() { List().clear(); }

MultiCacheEntry* MultiCache::find(uint32_t serial) {
  const ptrdiff_t i = IndexOf(serial);
  if (i < 0) return nullptr;
  auto& list = List();
  MultiCacheEntry* entry = list[size_t(i)].get();
  if (entry->useCount < kMaxUseCount) ++entry->useCount;
  std::rotate(list.begin(), list.begin() + i, list.begin() + i + 1);
  return entry;
}

void MultiCache::insert(std::unique_ptr<MultiCacheEntry> entry) {
  if (!entry) return;
  List().insert(List().begin(), std::move(entry));
  trim();
}

void MultiCache::evict(int32_t serial) {
  auto& list = List();
  if (list.empty()) return;
  if (serial != -1) {
    const ptrdiff_t i = IndexOf(uint32_t(serial));
    if (i >= 0) list.erase(list.begin() + i);
    return;
  }
  // The most recent tenth stays; of the rest, the least used goes, the one
  // nearer the back on equal counts.
  const size_t keep = size_t(std::max(1, int32_t(CacheLimit(g_Config.houseCacheSize) * 0.1)));
  size_t victim = list.size() - 1;
  if (list.size() > keep) {
    victim = keep;
    for (size_t i = keep; i < list.size(); ++i)
      if (list[i]->useCount <= list[victim]->useCount) victim = i;
  }
  list.erase(list.begin() + ptrdiff_t(victim));
}

void MultiCache::trim() { trimTo(g_Config.houseCacheSize); }

void MultiCache::trimTo(int32_t size) {
  while (int32_t(List().size()) > CacheLimit(size)) evict(-1);
}

void MultiCache::apply(uint32_t serial) {
  CDynamicObj* house = FindObjectBySerial(serial);
  MultiCacheEntry* entry = find(serial);
  if (IsLivePointer(house) && entry) SetMultiComponents(house, entry->components.data(), entry->components.size());
}

bool MultiCache::addComponent(uint32_t serial, const MultiDesignComponent& component) {
  MultiCacheEntry* entry = find(serial);
  if (!entry) return false;
  ++entry->revision;
  entry->components.push_back(component);
  return true;
}

bool MultiCache::removeComponent(uint32_t serial, const MultiDesignComponent& component) {
  MultiCacheEntry* entry = find(serial);
  if (!entry) return false;
  auto it = std::find(entry->components.begin(), entry->components.end(), component);
  if (it == entry->components.end()) return false;
  ++entry->revision;
  entry->components.erase(it);
  return true;
}

void MultiCache::save() {
  std::string text;
  char line[128];
  auto put = [&text, &line](int n) { text.append(line, size_t(std::clamp(n, 0, int(sizeof line) - 1))); };
  put(std::snprintf(line, sizeof line, " ver %d\n", int(kFileVersion)));
  for (const auto& e : List()) {
    put(std::snprintf(line, sizeof line, "%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\n", long(e->serial), long(e->revision),
                      long(e->components.size()), long(e->x), long(e->y), long(e->z), long(Aged(e->useCount))));
    for (const MultiDesignComponent& c : e->components)
      put(std::snprintf(line, sizeof line, "%ld\t%ld\t%ld\t%ld\t%ld\n", long(c.graphic), long(c.hue), long(c.x),
                        long(c.y), long(c.z)));
  }
  // Written whole and put in place, not through the table of open files: a
  // file read at load from a folder the program may not write to (a
  // read-only installation) only loses the designs, where opening it again
  // for writing would end the program.
  DataServices& data = DataServicesSlot::Get();
  const std::string desktop = DesktopFilePath();
  std::string path = desktop.empty() ? std::string() : data.FindFileForWrite(desktop);
  bool saved = !path.empty() && ReplaceFileContents(path, text.data(), text.size());
  if (!saved) {
    path = FindFileToReplace(kFileName);
    saved = !path.empty() && ReplaceFileContents(path, text.data(), text.size());
  }
  if (!saved) {
    KOReport::warning("MultiCache::save: cannot write '%s'; the house designs are not kept.\n", kFileName);
    return;
  }
  for (const auto& e : List()) e->useCount = Aged(e->useCount);
}

void MultiCache::load() {
  clear();
  KOFile* f = OpenCacheFile("rt");
  if (!f) return;
  CacheFileReader reader;
  char line[kMaxLineLength + 1];
  while (std::fgets(line, sizeof line, f->stream())) {
    TrimLineEnd(line);
    if (!reader.Line(line)) break;
  }
  FileManager::close(f);
}

void MultiCache::loadText(const char* text, size_t size) {
  clear();
  CacheFileReader reader;
  char line[kMaxLineLength + 1];
  size_t at = 0;
  while (at < size) {
    // A line as fgets gives it: up to the newline or the buffer's room.
    size_t n = 0;
    while (at < size && n < sizeof line - 1) {
      const char c = text[at++];
      line[n++] = c;
      if (c == '\n') break;
    }
    line[n] = '\0';
    TrimLineEnd(line);
    if (!reader.Line(line)) break;
  }
}

void HandleHouseRevision(uint32_t serial, int32_t revision) {
  MultiCacheEntry* entry = MultiCache::find(serial);
  if (entry && entry->revision == revision) {
    MultiCache::apply(serial);
  } else {
    if (entry) MultiCache::evict(int32_t(serial));
    SendRequest(serial);
  }
  HouseDesignServicesSlot::Get().DesignChanged(serial);
}

bool HandleHouseRevisionPacket(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  const uint32_t serial = in.ReadU32BE();
  const int32_t revision = int32_t(in.ReadU32BE());
  if (in.failed()) {
    KOReport::warning("HandleHouseRevisionPacket: the house-revision notice needs 8 bytes (serial, revision), found "
                      "%zu; ignored.\n",
                      size);
    return false;
  }
  HandleHouseRevision(serial, revision);
  return true;
}

void StoreHouseDesign(uint32_t serial, int32_t revision, std::vector<MultiDesignComponent> components) {
  CDynamicObj* house = FindObjectBySerial(serial);
  // The entry is keyed by where the house stands: without the house there
  // is nothing to key it by, nor anything to build.
  if (!IsLivePointer(house)) return;
  auto entry = std::make_unique<MultiCacheEntry>();
  entry->serial = int32_t(serial);
  entry->revision = revision;
  entry->x = house->x;
  entry->y = house->y;
  entry->z = house->z;
  entry->components = std::move(components);
  MultiCache::evict(int32_t(serial));
  MultiCache::insert(std::move(entry));
  MultiCache::apply(serial);
}
