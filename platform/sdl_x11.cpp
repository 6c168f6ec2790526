// The X server's connection behind SDL's window, for the backend's own wait
// (WaitForEvent in sdl_backend.cpp) and for presents that do not wait for
// the server (Present there). The entries come from the SDL and X
// libraries already loaded, found again without loading them a second time,
// so the window code's list of functions and its names stay free of X's.
// The platform's names come first: X's headers define some of them (None)
// as macros.
#include "platform/platform_local.h"

#define KO_SDL_LIBRARY_LOADER
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>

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

// What sending the window surface's rectangles without SDL takes: the
// window, its visual and depth, a context of our own, and an image
// description laid over the surface's pixels (made again when the surface
// changes). SDL's own update of rectangles waits for the server to answer
// at every present, as its shared-memory images need; an image sent in the
// request itself is the server's as soon as it is sent, and nothing waits.
struct SurfacePut {
  ::Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  decltype(&::XCreateGC) createGc = nullptr;
  decltype(&::XFreeGC) freeGc = nullptr;
  decltype(&::XCreateImage) createImage = nullptr;
  decltype(&::XPutImage) putImage = nullptr;
};
SurfacePut g_put;

// The image description only: the pixels stay the surface's.
void DestroyDescription(XImage* image) {
  image->data = nullptr;
  image->f.destroy_image(image);
}

void ForgetImage() {
  if (!g_put.image) return;
  DestroyDescription(g_put.image);
  g_put.image = nullptr;
}

void ForgetSurfacePut() {
  ForgetImage();
  if (g_put.gc && g_connection.display) g_put.freeGc(g_connection.display, g_put.gc);
  g_put = SurfacePut{};
}

// The image over `surface`, or null when the server's image of the window
// would lay its pixels out otherwise than the surface does.
XImage* ImageOver(SDL_Surface* surface) {
  XImage* image = g_put.image;
  if (image && image->data == static_cast<char*>(surface->pixels) && image->width == surface->w &&
      image->height == surface->h && image->bytes_per_line == surface->pitch)
    return image;
  ForgetImage();
  image = g_put.createImage(g_connection.display, g_put.visual, unsigned(g_put.depth), ZPixmap, 0,
                            static_cast<char*>(surface->pixels), unsigned(surface->w), unsigned(surface->h), 32,
                            surface->pitch);
  if (!image) return nullptr;
  // The surface holds its pixels in this machine's order, as SDL's own
  // image of it says too.
  image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
  if (image->bits_per_pixel != surface->format->BitsPerPixel || image->bytes_per_line != surface->pitch) {
    DestroyDescription(image);
    return nullptr;
  }
  g_put.image = image;
  return image;
}

// Xlib's mode that counts the events it holds without reading the socket.
constexpr int kQueuedAlready = 0;

template <class F>
F Entry(void* library, const char* name) {
  return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}

// The window's visual and depth are asked once, here: one round trip when
// the window is made instead of one at each present.
void FindSurfacePut(void* x11, ::Window window) {
  auto attributesOf = Entry<decltype(&::XGetWindowAttributes)>(x11, "XGetWindowAttributes");
  SurfacePut put;
  put.window = window;
  put.createGc = Entry<decltype(&::XCreateGC)>(x11, "XCreateGC");
  put.freeGc = Entry<decltype(&::XFreeGC)>(x11, "XFreeGC");
  put.createImage = Entry<decltype(&::XCreateImage)>(x11, "XCreateImage");
  put.putImage = Entry<decltype(&::XPutImage)>(x11, "XPutImage");
  Display* display = g_connection.display;
  XWindowAttributes attributes;
  if (!display || !window || !attributesOf || !put.createGc || !put.freeGc || !put.createImage || !put.putImage ||
      !attributesOf(display, window, &attributes))
    return;
  put.visual = attributes.visual;
  put.depth = attributes.depth;
  put.gc = put.createGc(display, window, 0, nullptr);
  if (put.gc) g_put = put;
}
}  // namespace

void FindWindowSystemConnection(SDL_Window* window) {
  ForgetSurfacePut();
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
    FindSurfacePut(x11, info.info.x11.window);
  }
  // Both stay loaded with SDL; only the look-up's references go.
  if (x11) dlclose(x11);
  if (sdl) dlclose(sdl);
}

void ForgetWindowSystemConnection() {
  ForgetSurfacePut();
  g_connection = Connection{};
}

bool PutSurfaceRects(SDL_Surface* surface, const SDL_Rect* rects, int count) {
  Connection& c = g_connection;
  if (!c.display || !g_put.gc || !surface || !surface->pixels) return false;
  XImage* image = ImageOver(surface);
  if (!image) return false;
  for (int i = 0; i < count; ++i) {
    // Cut to the surface: the server takes nothing from outside the image.
    const int left = std::max(rects[i].x, 0), top = std::max(rects[i].y, 0);
    const int right = std::min(rects[i].x + rects[i].w, surface->w);
    const int bottom = std::min(rects[i].y + rects[i].h, surface->h);
    if (right <= left || bottom <= top) continue;
    g_put.putImage(c.display, g_put.window, g_put.gc, image, left, top, left, top, unsigned(right - left),
                   unsigned(bottom - top));
  }
  // Sent now, as SDL's update would have; the answer to nothing is awaited.
  c.flush(c.display);
  c.flushedUpTo = c.nextRequest(c.display);
  return true;
}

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
