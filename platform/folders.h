// Who may change a file, where a path really leads, the environment and the
// folders a program here keeps its user's files in: what the client asks
// before it trusts a file it is told to load, and before it writes.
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

// The folders of the XDG base directories: the variable's value when it is
// an absolute path (a relative one is ignored, as the base directories are
// defined), else the default below the home folder.
std::string StateHome();   // $XDG_STATE_HOME, else ~/.local/state
std::string DataHome();    // $XDG_DATA_HOME, else ~/.local/share

// Whether the program may make and replace files in the folder: not on a
// read-only file system, nor where the permissions refuse it, nor under the
// tests' read-only folder.
bool FolderWritable(const std::string& path);

}  // namespace plat
