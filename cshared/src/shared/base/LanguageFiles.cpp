/*
 * Reads a whole file by name, leaving out empty on every failure.
 */
#include "LanguageFiles.h"

#include "data/FileManager.h"

bool LoadLanguageFile(const char* name, std::vector<uint8_t>* out) {
  out->clear();
  if (!name || !*name) return false;
  if (FileManager::load(name, out) > 0) return true;
  out->clear();
  return false;
}
