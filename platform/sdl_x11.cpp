// The X server's connection behind SDL's window, for the backend's own wait
// (WaitForEvent in sdl_backend.cpp). The entries come from the SDL and X
// libraries already loaded, found again without loading them a second time,
// so the window code's list of functions and its names stay free of X's.
// The platform's names come first: X's headers define some of them (None)
// as macros.
#include "platform/platform_local.h"

#define KO_SDL_LIBRARY_LOADER
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace plat::sdl {

namespace {
struct Connection {
  Display* display = nullptr;
  int socket = -1;
  int (*eventsQueued)(Display*, int) = nullptr;
  unsigned long (*nextRequest)(Display*) = nullptr;
  int (*flush)(Display*) = nullptr;
  // The number the next request was to take at the last flush: a request
  // made since then may still wait in Xlib's buffer.
  unsigned long flushedUpTo = 0;
};
Connection g_connection;

// Xlib's mode that counts the events it holds without reading the socket.
constexpr int kQueuedAlready = 0;

template <class F>
F Entry(void* library, const char* name) {
  return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}
}  // namespace

void FindWindowSystemConnection(SDL_Window* window) {
  g_connection = Connection{};
  void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  auto windowInfo = Entry<decltype(&::SDL_GetWindowWMInfo)>(sdl, "SDL_GetWindowWMInfo");
  auto socketOf = Entry<int (*)(Display*)>(x11, "XConnectionNumber");
  auto eventsQueued = Entry<int (*)(Display*, int)>(x11, "XEventsQueued");
  auto nextRequest = Entry<unsigned long (*)(Display*)>(x11, "XNextRequest");
  auto flush = Entry<int (*)(Display*)>(x11, "XFlush");
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && windowInfo && socketOf && eventsQueued && nextRequest && flush && windowInfo(window, &info) &&
      info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
    Display* display = info.info.x11.display;
    const int socket = socketOf(display);
    if (socket >= 0) g_connection = Connection{display, socket, eventsQueued, nextRequest, flush, 0};
  }
  // Both stay loaded with SDL; only the look-up's references go.
  if (x11) dlclose(x11);
  if (sdl) dlclose(sdl);
}

void ForgetWindowSystemConnection() { g_connection = Connection{}; }

int WindowSystemSocket() { return g_connection.socket; }

void SendWindowSystemRequests() {
  Connection& c = g_connection;
  if (!c.display || c.nextRequest(c.display) == c.flushedUpTo) return;
  c.flush(c.display);
  c.flushedUpTo = c.nextRequest(c.display);
}

bool WindowSystemHoldsEvents() {
  return g_connection.display && g_connection.eventsQueued(g_connection.display, kQueuedAlready) > 0;
}

}  // namespace plat::sdl
