#include "LanguageFiles.h"

#include <optional>
#include <string>

#include "platform/platform.h"

// Until the file layer with its search paths is in, names are resolved
// against the current folder (case-insensitively, as the data files' names
// differ in case from the names the code uses).
bool LoadLanguageFile(const char* name, std::vector<uint8_t>* out) {
  out->clear();
  if (!name || !*name) return false;
  std::optional<std::string> path = plat::ResolvePath(name);
  if (!path) return false;
  if (!plat::ReadWholeFile(*path, out)) {
    out->clear();
    return false;
  }
  return !out->empty();
}
