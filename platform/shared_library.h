// Libraries opened when a feature first needs them rather than when the
// program starts: linking them into the program would make every start pay
// for mapping and relocating them and everything they bring along.
//
// A feature lists the functions it calls in a table of pointers (see
// sdl_library.h) and fills it through these calls; a missing library or
// function leaves the feature off with the reason in the last error.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// Opens the library named `soname` for the rest of the process (opening it
// again is cheap). Null, with the last error "<what>: <why>", when it cannot
// be loaded.
void* OpenSharedLibrary(const char* what, const std::string& soname);

// The address of `name` in `library`; null, with the last error
// "<what>: <soname> has no <name>", when the library lacks it.
void* SharedLibraryFunction(void* library, const char* what, const std::string& soname, const char* name);

template <typename Function>
bool ResolveFunction(Function*& slot, void* library, const char* what, const std::string& soname, const char* name) {
  slot = reinterpret_cast<Function*>(SharedLibraryFunction(library, what, soname, name));
  return slot != nullptr;
}

// The libraries of one feature, loaded together on its first use and kept
// (or let go by Unload, once nothing can call into them).
// A failed load is not tried again (the feature stays off and says why once
// asked) until the names change: tests name a missing library to see the
// failure, then the real ones again.
class LibrarySet {
 public:
  LibrarySet(const char* what, std::vector<std::string> sonames) : what_(what), builtIn_(sonames), names_(sonames) {}

  // Opens every library and hands their handles (in the order of the names)
  // to `resolve`, which fills the feature's table; true once that succeeded.
  bool Load(const std::function<bool(const std::vector<void*>& handles, const std::vector<std::string>& names,
                                     const char* what)>& resolve);
  // Why the last load failed; nothing while none was tried or it succeeded.
  std::optional<std::string> Missing();
  std::vector<std::string> Names();
  // Other names for the next load (empty: the built-in ones).
  void SetNames(std::vector<std::string> names);
  // Closes the libraries a load opened, so that their memory can go; the
  // next Load opens them again. The caller has cleared its table first.
  void Unload();
  bool Loaded();

 private:
  std::vector<void*> handles_;
  std::mutex lock_;
  const char* what_;
  const std::vector<std::string> builtIn_;
  std::vector<std::string> names_;
  bool tried_ = false;
  bool loaded_ = false;
  std::optional<std::string> missing_;
};

}  // namespace plat
