#include "platform/shared_library.h"

#include <dlfcn.h>

#include "platform/platform_local.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KO_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KO_LEAK_CHECKED 1
#endif
#ifdef KO_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace plat {

void* OpenSharedLibrary(const char* what, const std::string& soname) {
  // Lazy: what the library brings along binds its functions as they are
  // first called, as it would linked into the program, rather than all of
  // them here. The feature's own functions are looked up one by one right
  // after, so a missing one still shows when the feature starts. Local: the
  // names stay out of the program's own lookups.
#ifdef KO_LEAK_CHECKED
  // What a library's start-up code allocates is the library's for the
  // process's life; once a feature lets its libraries go, nothing points
  // there any more and the leak check would blame the program.
  __lsan::ScopedDisabler libraryOwned;
#endif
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

namespace {

void Close(std::vector<void*>* handles) {
  // The last opened first: each may lean on those named before it.
  for (auto h = handles->rbegin(); h != handles->rend(); ++h) dlclose(*h);
  handles->clear();
}

}  // namespace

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
      handles.pop_back();
      Close(&handles);
      return false;
    }
  }
  loaded_ = resolve(handles, names_, what_);
  if (!loaded_) {
    missing_ = State().lastError;
    Close(&handles);
  }
  // Loads after new names add to what an earlier load opened, which a
  // song may still be playing through.
  handles_.insert(handles_.end(), handles.begin(), handles.end());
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

void LibrarySet::Unload() {
  std::lock_guard<std::mutex> hold(lock_);
  Close(&handles_);
  tried_ = false;
  loaded_ = false;
  missing_.reset();
}

bool LibrarySet::Loaded() {
  std::lock_guard<std::mutex> hold(lock_);
  return loaded_;
}

}  // namespace plat
