/*
 * Looks up the listed SDL functions by name and publishes them together in g_library; the define
 * keeps those names unredirected, since entries.name would not compile otherwise.
 */
#define KO_SDL_LIBRARY_LOADER
#include "platform/sdl_library.h"

#include "platform/shared_library.h"

namespace plat::sdl {

Library g_library;

bool LoadLibrary() {
  static bool loaded = false;
  if (loaded) return true;
  const std::string soname = "libSDL2-2.0.so.0";
  void* library = OpenSharedLibrary("SDL", soname);
  if (!library) return false;
  // A missing function returns with g_library still null and loaded false, so a later call tries
  // again.
  Library entries;
#define KO_SDL_LOAD(name)                                                                              \
  entries.name = reinterpret_cast<decltype(entries.name)>(SharedLibraryFunction(library, "SDL", soname, #name)); \
  if (!entries.name) return false;
  KO_SDL_FUNCTIONS(KO_SDL_LOAD)
#undef KO_SDL_LOAD
  // Kept loaded for the rest of the process.
  g_library = entries;
  loaded = true;
  return true;
}

}  // namespace plat::sdl
