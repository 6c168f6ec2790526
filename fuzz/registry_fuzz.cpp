// The settings store's file: read, asked, and written back after a change.
#include "support/FuzzSupport.h"

// Points the settings store at a scratch copy of the input for lookups and changes, then back at
// its own file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  const std::string own = fuzz::folders().root + "/registry";
  const std::string file = fuzz::folders().root + "/registry.fuzz";
  plat::WriteWholeFile(file, data, size);
  plat::SetRegistryFile(file);
  std::string text;
  uint32_t number = 0;
  plat::RegistryGetString(kProductKey, "ExePath", &text);
  plat::RegistryGetNumber("a", "b", &number);
  plat::RegistryKeyExists("SOFTWARE");
  // Key, name and value hold backslashes, tabs and line breaks, to be looked up again after the
  // reload.
  plat::RegistrySetString("k\\e\ty", "n\na\\me", "v\r\nal\tue\\");
  plat::RegistryReload();
  plat::RegistryGetString("k\\e\ty", "n\na\\me", &text);
  plat::RegistryDelete("k\\e\ty", "n\na\\me");
  plat::SetRegistryFile(own);
  return 0;
}
