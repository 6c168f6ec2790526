// A benchmark's own folders: an installation folder found through a
// settings store of its own, a run folder, the headless platform; all
// removed when the program ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace bench {

// The root folder ("<temp>/ko-<tag>-<pid>"), with "install" and "run" below.
inline std::string StartBenchFolders(const std::string& tag) {
  namespace fs = std::filesystem;
  static const char* kProductKey = "SOFTWARE\\Corvid\\Kestra Online\\1.0";
  static std::string root;
  root = (fs::temp_directory_path() / ("ko-" + tag + "-" + std::to_string(getpid()))).string();
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(root, ec);
  });
  fs::create_directories(root + "/install");
  fs::create_directories(root + "/run");
  plat::SetRuntimeFolder(root + "/run");
  plat::SetRegistryFile(root + "/registry");
  plat::Init(plat::Backend::Headless);
  plat::RegistrySetString(kProductKey, "ExePath", root + "/install/client.exe");
  return root;
}

}  // namespace bench
