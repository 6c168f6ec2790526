// What the automation road tests share: the library's spelling of bytes,
// the log a session in a process of its own writes for its parent, and the
// values the test hands the library.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace test::road {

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

// Hands the library loaded from the working folder a value no command
// answers.
inline void Give(const char* name, int32_t value) {
  void* module = dlopen("./hive_server.so", RTLD_NOW | RTLD_NOLOAD);
  auto give = module ? reinterpret_cast<void (*)(const char*, int32_t)>(dlsym(module, "hive_give")) : nullptr;
  if (give) give(name, value);
  if (module) dlclose(module);
}

}  // namespace test::road
