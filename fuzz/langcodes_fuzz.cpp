// The language list "langcode.iff": the languages the client knows.
#include "data/LanguageManager.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::StartFileManager();
  fuzz::WriteInstallFile("langcode.iff", data, size);
  fuzz::Run([] {
    // One process runs many inputs, so the manager is reset before each load.
    LanguageManager::resetForTests();
    LanguageManager::loadLanguageCodes();
    // The ids are ignored, since arbitrary file contents predict none; the lookups only have to
    // return.
    for (const char* code : {"enu", "DEU", "xx", ""}) LanguageManager::getLanguageId(code);
    LanguageManager::getLanguageId(nullptr);
  });
  return 0;
}
