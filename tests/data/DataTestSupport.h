// Shared set-up of the data tests: an installation folder registered as the
// client's, the file manager and the data-file table started over it, and
// readers of the report log.
#pragma once

#include <string>
#include <vector>

#include "app/KOReport.h"
#include "app/ProductKey.h"
#include "data/CDHDCache.h"
#include "data/DataSettings.h"
#include "data/FileManager.h"
#include "support/TestSupport.h"
#include "tools/datakit/DataKit.h"

namespace datatest {

// Points the settings store at an installation folder (and a CD folder, or
// none when empty).
inline void RegisterFolders(const std::string& hd, const std::string& cd) {
  plat::RegistryDelete(kProductKey, "InstCDPath");
  plat::RegistrySetString(kProductKey, "ExePath", hd + "/client.exe");
  if (!cd.empty()) plat::RegistrySetString(kProductKey, "InstCDPath", cd + "/");
}

inline void ForgetFolders() {
  plat::RegistryDelete(kProductKey, "ExePath");
  plat::RegistryDelete(kProductKey, "InstCDPath");
}

// Everything the report log holds so far.
inline std::string LogText() {
  return test::ReadText("KOReport" + std::to_string(KOReport::getInstanceNumber()) + ".log");
}

inline bool LogContains(const std::string& text) { return LogText().find(text) != std::string::npos; }

inline std::vector<uint8_t> Bytes(const uint8_t* p, int32_t n) {
  return p && n > 0 ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}
inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A little-endian byte fixture written by hand.
struct Fixture {
  std::string bytes;
  Fixture& i32(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(char(uint8_t(uint32_t(v) >> (8 * i))));
    return *this;
  }
  Fixture& u16(uint16_t v) {
    bytes.push_back(char(uint8_t(v)));
    bytes.push_back(char(uint8_t(v >> 8)));
    return *this;
  }
  Fixture& u8(uint8_t v) {
    bytes.push_back(char(v));
    return *this;
  }
  Fixture& raw(const std::string& s) {
    bytes += s;
    return *this;
  }
  Fixture& fill(size_t n, uint8_t v) {
    bytes.append(n, char(v));
    return *this;
  }
};

// A kit installation in a temporary folder, registered as the client's, with
// the file manager and the data-file table started over it (every file on
// the hard disk unless a test says otherwise).
class DataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDataSettings();
    datakit::KitOptions options;
    options.seed = 11;
    options.smallWorld = true;
    kit = datakit::BuildInstallation(options);
    std::string error;
    ASSERT_TRUE(datakit::WriteInstallation(kit, hd(), &error)) << error;
    plat::ClearRecordedBoxes();
  }
  void TearDown() override {
    try {
      CDHDCache::shutdown();
      FileManager::shutdown();
    } catch (const test::ExitCalled&) {
    }
    ResetDataSettings();
    SetAnimFileSelector(0);
    ForgetFolders();
  }

  std::string hd() const { return folder.file("hd"); }
  std::string cd() const { return folder.file("cd"); }
  std::string hdFile(const std::string& name) const { return hd() + "/" + name; }

  // Starts the file manager and the table; false when start-up ended the
  // program (the exit code is then in exitCode).
  bool Start(bool withCd = false) {
    RegisterFolders(hd(), withCd ? cd() : std::string());
    try {
      FileManager::startup();
      CDHDCache::startup();
      CDHDCache::Init();
    } catch (const test::ExitCalled& e) {
      exitCode = e.code;
      return false;
    }
    return true;
  }

  void Stop() {
    CDHDCache::shutdown();
    FileManager::shutdown();
  }

  // Moves a file of the installation to the CD's data folder.
  void MoveToCd(const std::string& name) {
    plat::MakeFolders(cd() + "/client");
    ASSERT_TRUE(plat::RenamePath(hdFile(name), cd() + "/client/" + name)) << name;
  }

  void Write(const std::string& name, const std::string& bytes) {
    test::WriteText(hdFile(name), bytes);
  }

  test::TempFolder folder;
  datakit::KitInstallation kit;
  int exitCode = -1;
};

}  // namespace datatest
