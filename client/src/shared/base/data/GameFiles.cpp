/*
 * Turns data file names into paths, and reads, maps or splits the files behind them. One shared
 * folder string steers both name lookups, so it must be set before them to count. Reading and
 * mapping take a path, not a name, and ignore that folder.
 */
#include "data/GameFiles.h"

#include "data/DataServices.h"
#include "data/DataSettings.h"
#include "data/FileManager.h"
#include "platform/platform.h"

namespace gamefiles {

namespace {
std::string g_folder;
}

void SetDataFolder(const std::string& folder) { g_folder = folder; }
const std::string& DataFolder() { return g_folder; }

// A folder set here wins (tests and tools read one folder); otherwise the
// file manager's search paths and installation folder serve.
std::optional<std::string> FindDataFile(const std::string& name) {
  if (g_folder.empty() && FileManager::isStarted()) {
    std::string found = DataServicesSlot::Get().FindFile(name);
    if (found.empty()) return std::nullopt;
    return found;
  }
  // Also reached with no folder set before the file manager starts; no search path is tried then.
  return plat::ResolvePath(InstallPath(name));
}

std::string InstallPath(const std::string& name) {
  if (!g_folder.empty()) return plat::JoinPath(g_folder, name);
  if (FileManager::isStarted() || GetDataSettings().hdPath) return DataHDPath(name.c_str());
  return name;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::optional<std::string> found = plat::ResolvePath(path);
  return found && plat::ReadWholeFile(*found, bytes);
}

MappedFile::MappedFile(const std::string& path) {
  std::optional<std::string> found = plat::ResolvePath(path);
  plat::MappedFile map;
  if (!found || !plat::MapFileReadOnly(*found, &map)) return;
  ok_ = true;
  data_ = map.data;
  size_ = map.size;
  handle_ = map.handle;
}

MappedFile::~MappedFile() {
  // A failed constructor mapped nothing, so there is nothing to unmap.
  if (!ok_) return;
  plat::MappedFile map;
  map.data = const_cast<uint8_t*>(data_);
  map.size = size_;
  map.handle = handle_;
  plat::UnmapFile(&map);
}

std::vector<std::string> SplitLines(const std::vector<uint8_t>& bytes, size_t maxChars) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t end = i;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    size_t len = end - i;
    // Text files written on the other platform end their lines with "\r\n".
    if (len > 0 && bytes[i + len - 1] == '\r') --len;
    // Cut after the '\r' is dropped, so "abc\r\n" at limit 3 stays "abc"; characters past the
    // limit are lost, not carried over.
    if (len > maxChars) len = maxChars;
    lines.emplace_back(reinterpret_cast<const char*>(bytes.data() + i), len);
    // Steps over the '\n': "a\n\nb\n" gives "a", "", "b", with no empty line at the end.
    i = end + 1;
  }
  return lines;
}

}  // namespace gamefiles
