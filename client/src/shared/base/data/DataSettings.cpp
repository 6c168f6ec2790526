#include "data/DataSettings.h"

#include "app/App.h"
#include "data/FileManager.h"
#include "platform/platform.h"

namespace {
DataSettings g_settings;

// The folder, with a separator added when it has none at its end.
std::string InFolder(const char* folder, const char* name) {
  std::string path = folder ? folder : "";
  if (path.empty()) return std::string("./") + name;
  char last = path.back();
  if (last != '\\' && last != '/') path += '\\';
  return path + name;
}
}  // namespace

DataSettings& GetDataSettings() { return g_settings; }

void ResetDataSettings() { g_settings = DataSettings{}; }

std::string DataHDPath(const char* name) {
  if (g_settings.hdPath) return g_settings.hdPath(name);
  return InFolder(FileManager::getHDPath(), name);
}

std::string DataCDPath(const char* name) {
  if (g_settings.cdPath) return g_settings.cdPath(name);
  const char* cd = FileManager::getCDPath();
  if (!cd || !*cd) return std::string();
  return InFolder(cd, name);
}

// The application's out-of-memory end: one box, one exit code.
void DataOutOfMemoryExit() { OutOfMemoryExit(); }
