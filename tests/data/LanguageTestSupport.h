// A fixture for the language tests: a private installation folder made the
// current folder, the language manager reset, and the log of reports made
// during the test.
#pragma once

#include <string>
#include <vector>

#include "app/KOReport.h"
#include "app/ProductKey.h"
#include "data/FileManager.h"
#include "data/LanguageManager.h"
#include "platform/platform.h"
#include "src/ByteReader.h"
#include "support/TestSupport.h"

namespace langtest {

inline std::string LogPath() {
  return test::WorkFolder() + "/KOReport" + std::to_string(KOReport::getInstanceNumber()) + ".log";
}

// IFF blocks written byte by byte from the layout (not with the kit's
// writer), so that reader and writer cannot share a mistake.
inline std::string Block(const char* tag, const std::string& body) {
  ByteWriter w;
  w.Bytes(tag, 4);
  w.U32BE(uint32_t(body.size()));
  w.Bytes(body.data(), body.size());
  if (body.size() & 1) w.U8(0);
  return w.bytes();
}
inline std::string Form(const char* type, const std::string& body) {
  return Block("FORM", std::string(type, 4) + body);
}
inline std::string Int(int32_t v) {
  ByteWriter w;
  w.U32LE(uint32_t(v));
  return w.bytes();
}
inline std::string Str(const std::string& s) { return s + std::string(1, '\0'); }
inline std::string Wide(const std::u16string& s) {
  ByteWriter w;
  for (char16_t u : s) w.U16LE(u);
  w.U16LE(0);
  return w.bytes();
}

class LanguageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first report opens the log in the program's work folder.
    KOReport::message("language test: start\n");
    home_ = plat::CurrentFolder();
    ASSERT_TRUE(plat::ChangeFolder(folder_.path()));
    // The folder is the installation the file manager searches.
    plat::RegistrySetString(kProductKey, "ExePath", folder_.path() + "/client.exe");
    plat::RegistryDelete(kProductKey, "InstCDPath");
    FileManager::shutdown();
    FileManager::startup();
    LanguageManager::resetForTests();
    LanguageManager::setSystemLocaleForTests("en_US.UTF-8");
    mark_ = test::ReadText(LogPath()).size();
  }
  void TearDown() override {
    LanguageManager::resetForTests();
    LanguageManager::setSystemLocaleForTests(nullptr);
    FileManager::shutdown();
    plat::RegistryDelete(kProductKey, "ExePath");
    plat::ChangeFolder(home_);
  }

  // The reports made since the test began.
  std::string NewLog() const { return test::ReadText(LogPath()).substr(mark_); }

  void Write(const std::string& name, const std::string& bytes) {
    const std::string path = plat::JoinPath(folder_.path(), name);
    const size_t slash = path.rfind('/');
    plat::MakeFolders(path.substr(0, slash));
    plat::WriteWholeFile(path, bytes.data(), bytes.size());
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    Write(name, std::string(bytes.begin(), bytes.end()));
  }

  test::TempFolder folder_;
  std::string home_;
  size_t mark_ = 0;
};

// A string table file written from the layout: 6-byte header, then
// {i32 number, u8 flag, u16 length, bytes}.
inline std::string ClilocBytes(const std::vector<std::pair<int32_t, std::string>>& records) {
  ByteWriter w;
  w.U32LE(2);
  w.U16LE(1);
  for (const auto& [n, text] : records) {
    w.U32LE(uint32_t(n));
    w.U8(0);
    w.U16LE(uint16_t(text.size()));
    w.Bytes(text.data(), text.size());
  }
  return w.bytes();
}

}  // namespace langtest
