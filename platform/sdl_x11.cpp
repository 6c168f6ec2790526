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
#include <X11/extensions/XShm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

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

void ForgetSharedSurface();

void ForgetSurfacePut() {
  ForgetSharedSurface();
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

// A rectangle cut to the surface (empty when none of it is inside): the
// server takes nothing from outside the image.
SDL_Rect CutToSurface(const SDL_Rect& r, const SDL_Surface* surface) {
  const int left = std::max(r.x, 0), top = std::max(r.y, 0);
  const int right = std::min(r.x + r.w, surface->w), bottom = std::min(r.y + r.h, surface->h);
  if (right <= left || bottom <= top) return SDL_Rect{left, top, 0, 0};
  return SDL_Rect{left, top, right - left, bottom - top};
}

// Xlib's mode that counts the events it holds without reading the socket.
constexpr int kQueuedAlready = 0;

template <class F>
F Entry(void* library, const char* name) {
  return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}

// The window surface sent from the memory it shares with the server. SDL
// lays the surface in a segment of memory it shares with the server, but
// its update of rectangles waits for the server to answer at every
// present: on a 3840x2160 screen that round trip, the server copying the
// rectangles meanwhile, cost a small change more than scaling it; and an
// image sent in the request is copied through the socket twice. The same
// segment is attached a second time under a name of our own, and each
// rectangle sent from it in a short request, without waiting: what the
// server takes is what the surface holds then, and the next present's send
// follows anything written since. Found once for each surface; none where
// the surface is not such a segment's (SDL's own choice, a server on
// another machine), and the sends take the other ways.
struct SharedSurface {
  bool tried = false;  // for the surface described by `pixels` .. `pitch`
  void* pixels = nullptr;
  int width = 0, height = 0, pitch = 0;
  XShmSegmentInfo segment{};  // attached when `image` is made
  XImage* image = nullptr;
  decltype(&::XShmQueryExtension) queryExtension = nullptr;
  decltype(&::XShmAttach) attach = nullptr;
  decltype(&::XShmDetach) detach = nullptr;
  decltype(&::XShmCreateImage) createImage = nullptr;
  decltype(&::XShmPutImage) putImage = nullptr;
  decltype(&::XSync) sync = nullptr;
  decltype(&::XSetErrorHandler) setErrorHandler = nullptr;
};
SharedSurface g_shared;

void ForgetSharedSurface() {
  SharedSurface& s = g_shared;
  if (s.image) {
    // The pixels are SDL's, and stay; the server lets go of its second
    // name for them.
    DestroyDescription(s.image);
    if (g_connection.display) s.detach(g_connection.display, &s.segment);
  }
  s = SharedSurface{};
}

// The identifier of the shared segment mapped at `address` for at least
// `bytes`, read from the process's map (a shared segment's line names it in
// its inode column), or -1.
int SegmentAt(const void* address, size_t bytes) {
  FILE* maps = fopen("/proc/self/maps", "re");
  if (!maps) return -1;
  int id = -1;
  char line[512];
  while (id < 0 && fgets(line, sizeof line, maps)) {
    uintmax_t start = 0, end = 0, inode = 0;
    char permissions[5] = {};
    int name = 0;
    if (sscanf(line, "%jx-%jx %4s %*s %*s %ju %n", &start, &end, permissions, &inode, &name) < 4) continue;
    if (start != uintmax_t(reinterpret_cast<uintptr_t>(address))) continue;
    if (permissions[3] == 's' && end - start >= bytes && strncmp(line + name, "/SYSV", 5) == 0 && inode <= INT32_MAX)
      id = int(inode);
    break;
  }
  fclose(maps);
  return id;
}

bool g_attachRefused = false;
int NoteAttachRefused(Display*, XErrorEvent*) {
  g_attachRefused = true;
  return 0;
}

// Whether the display is this machine's: only its server can map the
// segment (SDL asks the same).
bool LocalDisplay(Display* display) {
  const char* name = DisplayString(display);
  return name && (name[0] == ':' || strncmp(name, "unix:", 5) == 0);
}

// The image over `surface` in the segment it lies in, attached under our
// own name; null when there is none.
XImage* SharedImageOver(SDL_Surface* surface) {
  SharedSurface& s = g_shared;
  if (s.pixels != surface->pixels || s.width != surface->w || s.height != surface->h || s.pitch != surface->pitch)
    ForgetSharedSurface();
  if (s.image || s.tried) return s.image;
  s.tried = true;
  s.pixels = surface->pixels;
  s.width = surface->w;
  s.height = surface->h;
  s.pitch = surface->pitch;
  Display* display = g_connection.display;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  void* xext = dlopen("libXext.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  s.queryExtension = Entry<decltype(s.queryExtension)>(xext, "XShmQueryExtension");
  s.attach = Entry<decltype(s.attach)>(xext, "XShmAttach");
  s.detach = Entry<decltype(s.detach)>(xext, "XShmDetach");
  s.createImage = Entry<decltype(s.createImage)>(xext, "XShmCreateImage");
  s.putImage = Entry<decltype(s.putImage)>(xext, "XShmPutImage");
  s.sync = Entry<decltype(s.sync)>(x11, "XSync");
  s.setErrorHandler = Entry<decltype(s.setErrorHandler)>(x11, "XSetErrorHandler");
  // Both stay loaded with SDL; only the look-up's references go.
  if (xext) dlclose(xext);
  if (x11) dlclose(x11);
  if (!display || !g_put.gc || !s.queryExtension || !s.attach || !s.detach || !s.createImage || !s.putImage ||
      !s.sync || !s.setErrorHandler || !LocalDisplay(display) || !s.queryExtension(display))
    return nullptr;
  const int id = SegmentAt(surface->pixels, size_t(surface->h) * size_t(surface->pitch));
  if (id < 0) return nullptr;
  XShmSegmentInfo segment{};
  segment.shmid = id;
  segment.shmaddr = static_cast<char*>(surface->pixels);
  segment.readOnly = True;
  // A server that refuses the segment says so in an error, which Xlib's
  // own handler would answer by ending the program.
  s.sync(display, False);
  g_attachRefused = false;
  auto* before = s.setErrorHandler(NoteAttachRefused);
  const bool attached = s.attach(display, &segment) != 0;
  s.sync(display, False);
  s.setErrorHandler(before);
  if (!attached) return nullptr;
  if (g_attachRefused) {
    s.detach(display, &segment);
    return nullptr;
  }
  XImage* image = s.createImage(display, g_put.visual, unsigned(g_put.depth), ZPixmap, segment.shmaddr, &segment,
                                unsigned(surface->w), unsigned(surface->h));
  if (!image || image->bits_per_pixel != surface->format->BitsPerPixel || image->bytes_per_line != surface->pitch) {
    if (image) DestroyDescription(image);
    s.detach(display, &segment);
    return nullptr;
  }
  s.segment = segment;
  // The image keeps the address of the segment's description it was made
  // with.
  image->obdata = reinterpret_cast<char*>(&s.segment);
  s.image = image;
  return image;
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

namespace {
// Each rectangle, cut to the surface, handed to `put` with the image over
// the surface that `imageOver` finds, and the requests sent now, as SDL's
// update would have; the answer to nothing is awaited. False when there is
// no connection or no image.
template <class ImageOver, class Put>
bool SendRects(SDL_Surface* surface, const SDL_Rect* rects, int count, ImageOver imageOver, Put put) {
  Connection& c = g_connection;
  if (!c.display || !g_put.gc || !surface || !surface->pixels) return false;
  XImage* image = imageOver(surface);
  if (!image) return false;
  for (int i = 0; i < count; ++i)
    if (const SDL_Rect r = CutToSurface(rects[i], surface); r.w > 0) put(c.display, image, r);
  c.flush(c.display);
  c.flushedUpTo = c.nextRequest(c.display);
  return true;
}
}  // namespace

bool PutSurfaceRects(SDL_Surface* surface, const SDL_Rect* rects, int count) {
  return SendRects(surface, rects, count, ImageOver, [](Display* display, XImage* image, const SDL_Rect& r) {
    g_put.putImage(display, g_put.window, g_put.gc, image, r.x, r.y, r.x, r.y, unsigned(r.w), unsigned(r.h));
  });
}

bool ShareSurfaceRects(SDL_Surface* surface, const SDL_Rect* rects, int count) {
  return SendRects(surface, rects, count, SharedImageOver, [](Display* display, XImage* image, const SDL_Rect& r) {
    g_shared.putImage(display, g_put.window, g_put.gc, image, r.x, r.y, r.x, r.y, unsigned(r.w), unsigned(r.h), False);
  });
}

void ForgetSharedWindowSurface() { ForgetSharedSurface(); }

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
