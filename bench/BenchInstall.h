// A benchmark's own folders: an installation folder found through a
// settings store of its own, a run folder, the headless platform; all
// removed when the program ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/KOReport.h"
#include "app/ProductKey.h"
#include "data/CDHDCache.h"
#include "data/FileManager.h"
#include "data/FontManager.h"
#include "data/HueManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "platform/platform.h"
#include "tools/datakit/DataKit.h"
#include "tools/datakit/FontWriter.h"
#include "tools/datakit/UniFontWriter.h"

namespace bench {

// The root folder ("<temp>/ko-<tag>-<pid>"), with "install" and "run" below.
inline std::string StartBenchFolders(const std::string& tag) {
  namespace fs = std::filesystem;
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

// The kit's small installation with its 8-bit and Unicode fonts in the
// folders of StartBenchFolders, the data caches, hues, fonts and the window
// list started: enough for windows to compose themselves on the kit's art.
inline void StartKitWindows(const std::string& tag) {
  const std::string root = StartBenchFolders(tag);
  datakit::KitOptions options;
  options.smallWorld = true;
  std::string error;
  if (!datakit::WriteInstallation(datakit::BuildInstallation(options), root + "/install", &error)) abort();
  // The installation holds no fonts; the kit's writers put them beside it.
  // The report log goes to the run folder.
  if (!datakit::WriteUniFonts(root + "/install", 1) || !datakit::WriteFonts(root + "/install", 11)) abort();
  std::filesystem::current_path(root + "/run");
  KOReport::start();
  FileManager::startup();
  CDHDCache::startup();
  CDHDCache::Init();
  HueManager::startup();
  FontManager::startup();
  LoadUnicodeFont();
  CGumpManager::startup();
}

}  // namespace bench
