// The data kit's installation for a whole test suite: written once into a
// temporary folder, named as the installation folder, and opened through
// the file manager and the data-file table.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/ProductKey.h"
#include "data/CDHDCache.h"
#include "data/DataSettings.h"
#include "data/FileManager.h"
#include "platform/platform.h"
#include "support/TestSupport.h"
#include "tools/datakit/DataKit.h"
#include "tools/datakit/TileDataWriter.h"

namespace test {

// Writes and opens the installation; ADD_FAILURE on a write error.
inline TempFolder* OpenKitData(const datakit::KitOptions& options) {
  auto* folder = new TempFolder;
  ResetDataSettings();
  std::string error;
  if (!datakit::WriteInstallation(datakit::BuildInstallation(options), folder->path(), &error)) ADD_FAILURE() << error;
  if (!datakit::WriteTileData(folder->path(), options.seed)) ADD_FAILURE() << "tile data not written";
  plat::RegistryDelete(kProductKey, "InstCDPath");
  plat::RegistrySetString(kProductKey, "ExePath", folder->path() + "/client.exe");
  FileManager::startup();
  CDHDCache::startup();
  CDHDCache::Init();
  return folder;
}

inline void CloseKitData(TempFolder*& folder) {
  CDHDCache::shutdown();
  FileManager::shutdown();
  ResetDataSettings();
  plat::RegistryDelete(kProductKey, "ExePath");
  delete folder;
  folder = nullptr;
}

}  // namespace test
