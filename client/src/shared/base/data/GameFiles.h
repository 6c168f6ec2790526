// How the tile data, substitution tables, animation data, body conversion and
// regions find their files. They are plain installation files: opened by
// name on the search paths (tiledata.mul, animdata.mul, regions.mul) or by
// full path in the installation folder (the .def tables, bodyconv.def).
// Until the file manager serves these readers, both kinds resolve in one
// folder; the two calls below are the only places that know where.
#pragma once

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

// Splits text into lines the way the line readers see them: at most
// maxChars characters of each line (the rest of a longer line is dropped),
// without the line end.
std::vector<std::string> SplitLines(const std::vector<uint8_t>& bytes, size_t maxChars);

}  // namespace gamefiles
