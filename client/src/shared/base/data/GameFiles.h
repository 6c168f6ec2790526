// How the tile data, substitution tables, animation data, body conversion and
// regions find their files. They are plain installation files: opened by
// name on the search paths (tiledata.mul, animdata.mul, regions.mul) or by
// full path in the installation folder (the .def tables, bodyconv.def).
// Until the file manager serves these readers, both kinds resolve in one
// folder; the two calls below are the only places that know where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gamefiles {

// The folder the data files are in (empty: the working folder).
void SetDataFolder(const std::string& folder);
const std::string& DataFolder();

// A file opened by plain name: its path when it exists (the name's case
// need not match), else nothing.
std::optional<std::string> FindDataFile(const std::string& name);

// A file named by full path in the installation folder, whether or not it
// exists (the readers report a missing one with this path).
std::string InstallPath(const std::string& name);

// Reads a whole file by full path; false when it cannot be opened or read.
bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes);

// A whole file by full path, mapped read-only for one reading: its pages come
// from the file cache instead of a copy. `ok` is false when it cannot be
// opened; an empty file is ok and holds no bytes.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  bool ok() const { return ok_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  bool ok_ = false;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  int handle_ = -1;
};

// Splits text into lines the way the line readers see them: at most
// maxChars characters of each line (the rest of a longer line is dropped),
// without the line end.
std::vector<std::string> SplitLines(const std::vector<uint8_t>& bytes, size_t maxChars);

}  // namespace gamefiles
