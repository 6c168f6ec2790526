// Who may change a file, where a path really leads, and the environment:
// what the client asks before it trusts a file it is told to load.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

// Who may change a file or folder (links followed).
struct FileOwner {
  uint32_t user = 0;             // the owner's user number
  bool groupWritable = false;    // the group's write permission is on
  bool othersWritable = false;   // everyone's write permission is on
};
bool StatOwner(const std::string& path, FileOwner* owner);
// The user number the program runs as.
uint32_t CurrentUser();
// The absolute path with every link followed and no "." or ".." left;
// nothing when it does not exist.
std::optional<std::string> CanonicalPath(const std::string& path);
// An environment variable's value; empty when it is not set.
std::string EnvironmentValue(const char* name);

}  // namespace plat
