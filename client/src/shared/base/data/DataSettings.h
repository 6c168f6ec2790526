// What the data layer needs from the configuration and the application
// object, gathered in one struct that they fill. The data-file table starts
// before the configuration file is read, so whatever is not set by then keeps
// the defaults below (every file on the hard disk, the patch file on, no
// block cache).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct DataSettings {
  // `UseVerData`: the patch file "verdata.mul" overrides items and records.
  bool useVerData = true;
  // `CApp::hdConfig == MaxHD` (`HdUsage` "max"): every data file is on the
  // hard disk and no block cache is built.
  bool maxHD = true;
  // `CacheSize`: the block cache file in millions of bytes.
  int32_t cacheSize = 0;
  // `CApp::get_HDpath` and `CApp::get_CDpath`. Unset, the folders of the
  // file manager are used, and a CD path is empty when no CD folder is known.
  std::function<std::string(const char* name)> hdPath;
  std::function<std::string(const char* name)> cdPath;
};

DataSettings& GetDataSettings();
// Back to the defaults above; for tests.
void ResetDataSettings();

// The path of a data file in the installation folder and on the CD.
std::string DataHDPath(const char* name);
std::string DataCDPath(const char* name);
// Ends the program as out of memory (the application's `OutOfMemoryExit`).
[[noreturn]] void DataOutOfMemoryExit();
