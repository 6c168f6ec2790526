#include "data/DataServices.h"

#include "app/App.h"
#include "data/FileManager.h"
#include "data/LanguageTranslationServer.h"
#include "data/MultiCache.h"
#include "data/PlayerFiles.h"
#include "platform/platform.h"

// Once the file manager runs, it is the one that knows the folders; before
// that (and in tests of the application object alone) the folders the
// application object read from the settings store serve.

std::string DataServices::GetHDPath() {
  return FileManager::isStarted() ? FileManager::getHDPath() : g_App.installFolder;
}

std::string DataServices::GetCDPath() {
  return FileManager::isStarted() ? FileManager::getCDPath() : g_App.cdFolder;
}

void DataServices::AddSearchPath(const std::string& path) {
  if (FileManager::isStarted())
    FileManager::addSearchPath(path.c_str());
  else
    added_.push_back(path);
}

std::vector<std::string> DataServices::SearchPaths() {
  std::vector<std::string> paths;
  if (FileManager::isStarted()) {
    for (int i = 0; i < FileManager::getSearchPathCount(); ++i) paths.push_back(FileManager::getSearchPath(i));
    return paths;
  }
  std::string hd = GetHDPath(), cd = GetCDPath();
  // Without an installation folder the names are taken from the current
  // folder, as the path builders of the application object do.
  paths.push_back(hd.empty() ? "." : hd);
  if (!cd.empty()) paths.push_back(cd);
  paths.insert(paths.end(), added_.begin(), added_.end());
  return paths;
}

std::string DataServices::FindFile(const std::string& name) {
  for (const std::string& folder : SearchPaths()) {
    if (auto found = plat::ResolvePath(plat::JoinPath(folder, name))) {
      plat::FileInfo info;
      if (plat::StatPath(*found, &info) && !info.isFolder) return *found;
    }
  }
  return {};
}

std::string DataServices::FindFileForWrite(const std::string& name) {
  // With a folder of the player's own, the file goes there, its folders
  // made as they are on the search path that has them.
  const std::string player = PlayerFolder();
  const bool ownFolder = player != GetHDPath();
  for (const std::string& folder : SearchPaths()) {
    std::string path = plat::JoinPath(folder, name);
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return path;
    auto parent = plat::ResolvePath(path.substr(0, slash));
    plat::FileInfo info;
    if (!parent || !plat::StatPath(*parent, &info) || !info.isFolder) continue;
    if (!ownFolder) return plat::ResolveForCreate(path);
    const std::string mine = plat::JoinPath(player, name);
    if (!plat::MakeFolders(mine.substr(0, mine.find_last_of('/')))) return {};
    return plat::ResolveForCreate(mine);
  }
  return {};
}

std::string FindFileToReplace(const std::string& name) {
  DataServices& data = DataServicesSlot::Get();
  const std::string found = data.FindFile(name);
  std::string player = PlayerFolder();
  const bool ownFolder = player != data.GetHDPath();
  while (!player.empty() && (player.back() == '/' || player.back() == '\\')) player.pop_back();
  if (!found.empty() && (!ownFolder || found.starts_with(player + "/"))) return found;
  return data.FindFileForWrite(name);
}

std::string PlayerFilePath(const char* name) {
  const std::string folder = PlayerFolder();
  if (folder.empty()) return std::string("./") + name;
  const char last = folder.back();
  return folder + (last == '\\' || last == '/' ? "" : "/") + name;
}

void DataServices::TrimMultiCache(int size) { MultiCache::trimTo(size); }

void DataServices::SetTranslationAutomatic(bool automatic, bool manual) {
  LanguageTranslationServer::setAutomatic(automatic, manual);
}

void DataServices::SetTranslationServer(uint32_t address, uint16_t port) {
  LanguageTranslationServer::setAddress(address, port);
}

void DataServices::SetTranslatorName(const std::string& text) { LanguageTranslationServer::setTranslatorName(text); }

void DataServices::SetNFWMarker(const std::string& text) { LanguageTranslationServer::setMarker(text); }

void DataServices::SetTopicalGlossaries(const std::string& text) {
  LanguageTranslationServer::setTopicalGlossary(text);
}

void DataServices::SetDocumentType(const std::string& text) { LanguageTranslationServer::setDocumentType(text); }
