// What the automation road tests share: the library asked for, the
// library's spelling of bytes, the log a session in a process of its own
// writes for its parent, and the values the test hands the library.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "automation/AutomationHost.h"
#include "support/TestSupport.h"

namespace test::road {

// The test library, kept where no other user may change it, asked for by
// the variable as a player asks for his; the start-up of the process loads
// it. Its path.
inline std::string AskForTestLibrary() {
  const std::string path =
      test::PrivateCopy(std::string(HIVE_MODULE_DIR) + "/hive_server.so", test::WorkFolder() + "/hive");
  setenv(automation::kLibraryVariable, path.c_str(), 1);
  return path;
}

// Two hex digits a byte, spaced.
inline std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(b, sizeof b, i ? " %02x" : "%02x", bytes[i]);
    out += b;
  }
  return out;
}

// Where a child process writes: the place the parent chose, inherited.
inline std::string ChildLog(const char* name) {
  const char* given = std::getenv("HIVE_LOG");
  const std::string log = given ? given : test::WorkFolder() + "/" + name;
  if (!given) std::filesystem::remove(log);
  setenv("HIVE_LOG", log.c_str(), 1);
  return log;
}

// Hands the library the start-up loaded a value no command answers.
inline void Give(const char* name, int32_t value) {
  void* module = g_AutomationHost.module;
  auto give = module ? reinterpret_cast<void (*)(const char*, int32_t)>(dlsym(module, "hive_give")) : nullptr;
  if (give) give(name, value);
}

}  // namespace test::road
