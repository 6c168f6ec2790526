#include "platform/shared_library.h"

#include <dlfcn.h>

#include "platform/platform_local.h"

namespace plat {

void* OpenSharedLibrary(const char* what, const std::string& soname) {
  // Lazy: what the library brings along binds its functions as they are
  // first called, as it would linked into the program, rather than all of
  // them here. The feature's own functions are looked up one by one right
  // after, so a missing one still shows when the feature starts. Local: the
  // names stay out of the program's own lookups.
  void* library = soname.empty() ? nullptr : dlopen(soname.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!library) {
    const char* why = soname.empty() ? nullptr : dlerror();
    State().lastError = std::string(what) + ": " + (why ? why : "no library named");
  }
  return library;
}

void* SharedLibraryFunction(void* library, const char* what, const std::string& soname, const char* name) {
  void* address = library ? dlsym(library, name) : nullptr;
  if (!address) State().lastError = std::string(what) + ": " + soname + " has no " + name;
  return address;
}

bool LibrarySet::Load(const std::function<bool(const std::vector<void*>&, const std::vector<std::string>&,
                                               const char*)>& resolve) {
  std::lock_guard<std::mutex> hold(lock_);
  if (tried_) return loaded_;
  tried_ = true;
  std::vector<void*> handles;
  for (const std::string& name : names_) {
    handles.push_back(OpenSharedLibrary(what_, name));
    if (!handles.back()) {
      missing_ = State().lastError;
      return false;
    }
  }
  loaded_ = resolve(handles, names_, what_);
  if (!loaded_) missing_ = State().lastError;
  return loaded_;
}

std::optional<std::string> LibrarySet::Missing() {
  std::lock_guard<std::mutex> hold(lock_);
  return missing_;
}

std::vector<std::string> LibrarySet::Names() {
  std::lock_guard<std::mutex> hold(lock_);
  return names_;
}

void LibrarySet::SetNames(std::vector<std::string> names) {
  std::lock_guard<std::mutex> hold(lock_);
  names_ = names.empty() ? builtIn_ : std::move(names);
  tried_ = false;
  loaded_ = false;
  missing_.reset();
}

}  // namespace plat
