#define KO_SDL_LIBRARY_LOADER
#include "platform/sdl_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/platform_local.h"

namespace plat::sdl {

Library g_library;

bool LoadLibrary() {
  static bool loaded = false;
  if (loaded) return true;
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    State().lastError = std::string("SDL: ") + (why ? why : "the library cannot be loaded");
    return false;
  }
  Library entries;
  std::string missing;
#define KO_SDL_LOAD(name)                                                           \
  entries.name = reinterpret_cast<decltype(entries.name)>(dlsym(library, #name)); \
  if (!entries.name && missing.empty()) missing = #name;
  KO_SDL_FUNCTIONS(KO_SDL_LOAD)
#undef KO_SDL_LOAD
  if (!missing.empty()) {
    State().lastError = "SDL: the library has no " + missing;
    dlclose(library);
    return false;
  }
  // Kept loaded for the rest of the process.
  g_library = entries;
  loaded = true;
  return true;
}

}  // namespace plat::sdl
