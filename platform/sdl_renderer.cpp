// The graphics renderer's name for the hardware survey. A hidden window with
// a GL context is made for the question and taken down at once; the entries
// come from the SDL library the backend loaded, found again without loading
// it a second time, so the window code's list of functions stays as it is.
#define KO_SDL_LIBRARY_LOADER
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>

#include "platform/machine.h"
#include "platform/platform_local.h"

namespace plat::sdl {

namespace {
constexpr unsigned kGlRenderer = 0x1F01;
constexpr unsigned kGlVersion = 0x1F02;
using GetString = const unsigned char* (*)(unsigned);

template <class F>
F Entry(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}
}  // namespace

std::optional<GraphicsRenderer> QueryRenderer() {
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (!library) return std::nullopt;
  auto createWindow = Entry<decltype(&::SDL_CreateWindow)>(library, "SDL_CreateWindow");
  auto destroyWindow = Entry<decltype(&::SDL_DestroyWindow)>(library, "SDL_DestroyWindow");
  auto createContext = Entry<decltype(&::SDL_GL_CreateContext)>(library, "SDL_GL_CreateContext");
  auto deleteContext = Entry<decltype(&::SDL_GL_DeleteContext)>(library, "SDL_GL_DeleteContext");
  auto procAddress = Entry<decltype(&::SDL_GL_GetProcAddress)>(library, "SDL_GL_GetProcAddress");
  std::optional<GraphicsRenderer> found;
  if (createWindow && destroyWindow && createContext && deleteContext && procAddress) {
    if (SDL_Window* window = createWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
      if (SDL_GLContext context = createContext(window)) {
        if (auto getString = reinterpret_cast<GetString>(procAddress("glGetString"))) {
          const unsigned char* name = getString(kGlRenderer);
          const unsigned char* version = getString(kGlVersion);
          if (name) {
            GraphicsRenderer r;
            r.name = reinterpret_cast<const char*>(name);
            if (version) std::sscanf(reinterpret_cast<const char*>(version), "%d.%d", &r.major, &r.minor);
            found = r;
          }
        }
        deleteContext(context);
      }
      destroyWindow(window);
    }
  }
  dlclose(library);
  return found;
}

}  // namespace plat::sdl
