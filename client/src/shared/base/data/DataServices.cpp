#include "data/DataServices.h"

#include "app/App.h"
#include "platform/platform.h"

std::string DataServices::GetHDPath() { return g_App.installFolder; }

std::string DataServices::GetCDPath() { return g_App.cdFolder; }

void DataServices::AddSearchPath(const std::string& path) { added_.push_back(path); }

std::vector<std::string> DataServices::SearchPaths() {
  std::vector<std::string> paths;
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
  for (const std::string& folder : SearchPaths()) {
    std::string path = plat::JoinPath(folder, name);
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return path;
    auto parent = plat::ResolvePath(path.substr(0, slash));
    plat::FileInfo info;
    if (parent && plat::StatPath(*parent, &info) && info.isFolder) return plat::ResolveForCreate(path);
  }
  return {};
}
