// The SDL backend: a real desktop window, its events, presentation, message
// boxes, cursor and clipboard.
//
// Presentation writes into the window's own surface and sends the changed
// rectangles alone to the screen; no renderer is made, so no graphics
// library is loaded and a client at rest costs nothing to show. A window of
// another size than the frame (full screen, or resized) shows it scaled by
// a whole factor, its shape kept, and its changed rectangles are scaled on
// their own, so that a full screen costs what its changes cost. (SDL's
// software renderer sends the whole window at every present: one figure
// stepping on a 1920 x 1080 screen took 10 ms a present. Its GL renderer
// took 0.9 ms on a software driver, and brings a graphics driver with its
// threads and memory into the process.) The surface is
// lost when the window changes size (full screen too) and must be filled
// again when the window is uncovered: both show the last frame whole.
#include "platform/platform_local.h"
#include "platform/sdl_library.h"
#include "platform/memory.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace plat::sdl {

namespace {
SDL_Window* g_window = nullptr;
SDL_Cursor* g_waitCursor = nullptr;
// The wait pointer is asked for but not made yet. Making it reads the
// pointer theme from disk, a few million instructions, and the start-up
// asks for it before its window exists and hides the system pointer as soon
// as the window is made, so that it would never be seen. A window takes
// SDL's pointer only when SDL reads the window system's events, so without
// a window showing the pointer it is made then, or when the system pointer
// is shown, whichever comes first while it is still wanted.
bool g_waitCursorPending = false;
// Whether SDL shows its pointer (it does from its start).
bool g_sdlCursorShown = true;
// The colour pointer shown now, one of those made so far.
SDL_Cursor* g_colourCursor = nullptr;
// Every colour pointer made, kept with its image: an animated pointer comes
// back to the same few images every few hundred milliseconds, and making a
// pointer costs the window system several requests that showing a made one
// does not.
struct MadeCursor {
  CursorImage image;   // `changes` left out of the comparison
  int factor = 1;      // each image pixel a square of this many pixels a side
  SDL_Cursor* cursor = nullptr;
};
std::vector<MadeCursor> g_madeCursors;
// Beyond this many, the oldest not shown is freed.
constexpr size_t kMadeCursorsKept = 64;
// The pointer is scaled as the picture is (by its whole factor), so that it
// looks on a full screen as it does in a window; the image last set is kept
// to be made again when the factor changes.
int g_cursorFactor = 1;
CursorImage g_cursorImage;

struct Placement;
void FitCursorTo(const Placement& place);

bool SameImage(const CursorImage& a, const CursorImage& b) {
  return a.width == b.width && a.height == b.height && a.hotX == b.hotX && a.hotY == b.hotY &&
         a.rgb565 == b.rgb565 && a.pixels == b.pixels;
}

void FreeMadeCursors() {
  for (MadeCursor& made : g_madeCursors) SDL_FreeCursor(made.cursor);
  g_madeCursors.clear();
  g_colourCursor = nullptr;
  g_cursorImage = CursorImage{};
  g_cursorFactor = 1;
}
// The surface must be filled whole at the next present.
bool g_surfaceLost = true;
// The frame's pixels as a surface, kept between presents.
SDL_Surface* g_frameSurface = nullptr;
PixelFormat g_frameSurfaceFormat = PixelFormat::RGB555;

void FreeFrameSurface() {
  SDL_FreeSurface(g_frameSurface);
  g_frameSurface = nullptr;
}

void ShowLastFrameWhole() {
  g_surfaceLost = true;
  const Frame& frame = State().frame;
  if (!frame.pixels.empty()) State().presentOwed = !Present(frame);
}

// The modifiers of the last key pressed. SDL's text events carry none, and
// the text of a key comes right after its key event, so this says which
// keys were held when the text was typed (the modifier state read later may
// already have changed).
uint16_t g_textKeyMods = 0;

// Ctrl+letter made its control character with the key; Alt+letter is a
// command and types nothing. AltGr (the mode key) still types.
bool KeyTypesText(uint16_t sdlMods) {
  if (sdlMods & KMOD_MODE) return true;
  return (sdlMods & (KMOD_CTRL | KMOD_ALT)) == 0;
}

void Fail(const char* what) {
  State().lastError = std::string(what) + ": " + SDL_GetError();
}

// UTF-8 from SDL into UTF-16 units; bad sequences become U+FFFD.
std::u16string FromUtf8(const char* s) {
  std::u16string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    uint32_t c = *p;
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
      out.push_back(0xFFFD);
      ++p;
      continue;
    }
    if (extra > 0) c &= (0x3F >> extra);
    ++p;
    bool bad = false;
    for (int i = 0; i < extra; ++i) {
      if ((*p & 0xC0) != 0x80) {
        bad = true;
        break;
      }
      c = (c << 6) | (*p++ & 0x3F);
    }
    if (bad || c > 0x10FFFF) {
      out.push_back(0xFFFD);
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(char16_t(0xD800 + (c >> 10)));
      out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

std::string ToUtf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

uint8_t Mods(uint16_t sdlMods) {
  uint8_t m = 0;
  if (sdlMods & KMOD_SHIFT) m |= kModShift;
  if (sdlMods & KMOD_CTRL) m |= kModCtrl;
  if (sdlMods & KMOD_ALT) m |= kModAlt;
  return m;
}

// SDL key to the virtual-key number; 0 for keys the game has no number for.
uint16_t VirtualKey(SDL_Keycode k) {
  if (k >= 'a' && k <= 'z') return uint16_t(kKeyA + (k - 'a'));
  if (k >= '0' && k <= '9') return uint16_t(kKey0 + (k - '0'));
  if (k >= SDLK_F1 && k <= SDLK_F12) return uint16_t(kKeyF1 + (k - SDLK_F1));
  if (k >= SDLK_F13 && k <= SDLK_F24) return uint16_t(kKeyF1 + 12 + (k - SDLK_F13));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return uint16_t(kKeyNumpad0 + 1 + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_BACKSPACE: return kKeyBackspace;
    case SDLK_TAB: return kKeyTab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return kKeyEnter;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return kKeyShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return kKeyControl;
    case SDLK_LALT: case SDLK_RALT: return kKeyAlt;
    case SDLK_PAUSE: return kKeyPause;
    case SDLK_CAPSLOCK: return kKeyCapsLock;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_SPACE: return kKeySpace;
    case SDLK_PAGEUP: return kKeyPageUp;
    case SDLK_PAGEDOWN: return kKeyPageDown;
    case SDLK_END: return kKeyEnd;
    case SDLK_HOME: return kKeyHome;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_UP: return kKeyUp;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_PRINTSCREEN: return kKeyPrintScreen;
    case SDLK_INSERT: return kKeyInsert;
    case SDLK_DELETE: return kKeyDelete;
    case SDLK_KP_0: return kKeyNumpad0;
    case SDLK_KP_MULTIPLY: return kKeyMultiply;
    case SDLK_KP_PLUS: return kKeyAdd;
    case SDLK_KP_MINUS: return kKeySubtract;
    case SDLK_KP_PERIOD: return kKeyDecimal;
    case SDLK_KP_DIVIDE: return kKeyDivide;
    case SDLK_NUMLOCKCLEAR: return kKeyNumLock;
    case SDLK_SCROLLLOCK: return kKeyScrollLock;
    case SDLK_SEMICOLON: return kKeySemicolon;
    case SDLK_EQUALS: return kKeyEquals;
    case SDLK_COMMA: return kKeyComma;
    case SDLK_MINUS: return kKeyMinus;
    case SDLK_PERIOD: return kKeyPeriod;
    case SDLK_SLASH: return kKeySlash;
    case SDLK_BACKQUOTE: return kKeyBackquote;
    case SDLK_LEFTBRACKET: return kKeyLeftBracket;
    case SDLK_BACKSLASH: return kKeyBackslash;
    case SDLK_RIGHTBRACKET: return kKeyRightBracket;
    case SDLK_QUOTE: return kKeyQuote;
    default: return 0;
  }
}

MouseButton Button(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_X1: return MouseButton::X1;
    case SDL_BUTTON_X2: return MouseButton::X2;
    default: return MouseButton::Left;
  }
}

// Where a frame shows in a window of another size (full screen, or a
// window the player resized): scaled by the largest whole factor that fits,
// so that every frame pixel is a square of window pixels, and centred, the
// rest of the window black. A window smaller than the frame takes the
// largest factor below one that fits. Either way the picture keeps the
// frame's shape: a 4:3 frame on a 16:9 screen is not stretched.
struct Placement {
  int frameWidth = 0, frameHeight = 0;
  int windowWidth = 0, windowHeight = 0;
  // The picture's rectangle in the window.
  int x = 0, y = 0, width = 0, height = 0;

  bool operator==(const Placement&) const = default;
  // Whether the window shows the frame otherwise than as it is (scaled, or
  // only centred in a window larger than it by less than twice).
  bool Scaled() const { return x != 0 || y != 0 || width != frameWidth || height != frameHeight; }
  // The whole factor of the picture; 1 for a picture not scaled or made
  // smaller than the frame.
  int Factor() const { return frameWidth > 0 ? std::max(width / frameWidth, 1) : 1; }
};

Placement PlaceFrame(int frameWidth, int frameHeight, int windowWidth, int windowHeight) {
  Placement p{frameWidth, frameHeight, windowWidth, windowHeight, 0, 0, frameWidth, frameHeight};
  if (frameWidth <= 0 || frameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return p;
  if (const int factor = std::min(windowWidth / frameWidth, windowHeight / frameHeight); factor >= 1) {
    p.width = frameWidth * factor;
    p.height = frameHeight * factor;
  } else if (int64_t(windowWidth) * frameHeight <= int64_t(windowHeight) * frameWidth) {
    p.width = windowWidth;
    p.height = std::max(int(int64_t(frameHeight) * windowWidth / frameWidth), 1);
  } else {
    p.height = windowHeight;
    p.width = std::max(int(int64_t(frameWidth) * windowHeight / frameHeight), 1);
  }
  p.x = (windowWidth - p.width) / 2;
  p.y = (windowHeight - p.height) / 2;
  return p;
}

// Division rounding down, also below zero (a pointer left of the picture).
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The window pixels [*from, *to) along one side of the picture that show
// the frame pixels [first, end): window pixel i of the picture shows frame
// pixel floor(i * frame / picture), as the pointer maps back.
void PictureSpan(int first, int end, int frame, int picture, int* from, int* to) {
  auto start = [&](int f) { return int(FloorDiv(int64_t(f) * picture + frame - 1, frame)); };
  *from = start(first);
  *to = start(end);
}

// The frame's rectangle in the window's pixels.
SDL_Rect InWindow(const Placement& p, const SDL_Rect& area) {
  int left, right, top, bottom;
  PictureSpan(area.x, area.x + area.w, p.frameWidth, p.width, &left, &right);
  PictureSpan(area.y, area.y + area.h, p.frameHeight, p.height, &top, &bottom);
  return SDL_Rect{p.x + left, p.y + top, right - left, bottom - top};
}

// The size of the frame the window shows, for the pointer (which the
// software cursor's timer reads on its own thread): the last frame
// presented, or the client size before the first.
std::atomic<int> g_shownWidth{0}, g_shownHeight{0};

Placement PointerPlacement() {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(g_window, &ww, &wh);
  int fw = g_shownWidth.load(), fh = g_shownHeight.load();
  if (fw <= 0 || fh <= 0) GetClientSize(&fw, &fh);
  return PlaceFrame(fw, fh, ww, wh);
}

// Window coordinates to the game's client coordinates, through the
// picture's placement: a point on the black bars maps outside the frame,
// as a point outside a window does.
void ToClient(int wx, int wy, int* cx, int* cy) {
  *cx = wx;
  *cy = wy;
  if (!g_window) return;
  const Placement p = PointerPlacement();
  if (!p.Scaled()) return;
  *cx = int(FloorDiv(int64_t(wx - p.x) * p.frameWidth, p.width));
  *cy = int(FloorDiv(int64_t(wy - p.y) * p.frameHeight, p.height));
}

// Whether a point of the window shows the frame (not a bar).
bool OnPicture(int wx, int wy) {
  if (!g_window) return true;
  const Placement p = PointerPlacement();
  return wx >= p.x && wx < p.x + p.width && wy >= p.y && wy < p.y + p.height;
}

// A client point to the window: the middle of the window pixels that show
// it.
void ToWindow(int cx, int cy, int* wx, int* wy) {
  *wx = cx;
  *wy = cy;
  if (!g_window) return;
  const Placement p = PointerPlacement();
  if (!p.Scaled()) return;
  const SDL_Rect r = InWindow(p, SDL_Rect{cx, cy, 1, 1});
  *wx = r.x + std::max(r.w - 1, 0) / 2;
  *wy = r.y + std::max(r.h - 1, 0) / 2;
}

// The buttons pressed on the bars: the press reached nothing, and so does
// its release.
uint32_t g_pressedOnBars = 0;

// SDL follows the close of its last window with a quit of its own: one close
// of the program's window is one close for the game, which saves the desktop
// as the player left it and would save an empty one on a second.
bool g_windowCloseTaken = false;

void Translate(const SDL_Event& ev) {
  Event e;
  const bool afterWindowClose = g_windowCloseTaken && ev.type != SDL_USEREVENT;
  if (ev.type != SDL_USEREVENT) g_windowCloseTaken = false;
  switch (ev.type) {
    case SDL_QUIT:
      if (afterWindowClose) break;
      e.type = EventType::Close;
      QueueEvent(e);
      break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          g_windowCloseTaken = true;
          e.type = EventType::Close;
          QueueEvent(e);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          e.type = EventType::Activate;
          QueueEvent(e);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          e.type = EventType::Deactivate;
          QueueEvent(e);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          e.type = EventType::Resize;
          e.width = ev.window.data1;
          e.height = ev.window.data2;
          QueueEvent(e);
          ShowLastFrameWhole();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          ShowLastFrameWhole();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (ev.type == SDL_KEYDOWN) g_textKeyMods = ev.key.keysym.mod;
      uint16_t vk = VirtualKey(ev.key.keysym.sym);
      if (vk == 0) break;
      // SDL sends no text for these keys, so their characters are made here.
      QueueKeyWithText(vk, Mods(ev.key.keysym.mod), ev.type == SDL_KEYDOWN, ev.key.repeat != 0,
                       true);
      break;
    }
    case SDL_TEXTINPUT: {
      if (!KeyTypesText(g_textKeyMods)) break;
      for (char16_t u : FromUtf8(ev.text.text)) {
        e.type = EventType::Text;
        e.unit = u;
        QueueEvent(e);
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const uint32_t bit = 1u << (ev.button.button & 31);
      if (ev.type == SDL_MOUSEBUTTONDOWN && !OnPicture(ev.button.x, ev.button.y)) {
        g_pressedOnBars |= bit;
        break;
      }
      if (ev.type == SDL_MOUSEBUTTONUP && (g_pressedOnBars & bit)) {
        g_pressedOnBars &= ~bit;
        break;
      }
      e.type = ev.type == SDL_MOUSEBUTTONUP ? EventType::MouseUp
               : ev.button.clicks >= 2      ? EventType::MouseDoubleClick
                                            : EventType::MouseDown;
      e.button = Button(ev.button.button);
      ToClient(ev.button.x, ev.button.y, &e.x, &e.y);
      QueueEvent(e);
      break;
    }
    case SDL_MOUSEWHEEL: {
      int wx = 0, wy = 0;
      SDL_GetMouseState(&wx, &wy);
      if (!OnPicture(wx, wy)) break;
      e.type = EventType::MouseWheel;
      e.wheel = ev.wheel.y;
      ToClient(wx, wy, &e.x, &e.y);
      QueueEvent(e);
      break;
    }
    default:
      break;
  }
}

uint32_t SdlFormat(PixelFormat f) {
  return f == PixelFormat::RGB565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
}
}  // namespace

// SDL cannot wait on sockets, so a watcher thread waits on them and wakes
// SDL's wait with an event of its own (which translates to nothing). The
// thread lives as long as the backend, and a watch it is handed goes on
// from one wait to the next while the sockets stay the same: a client in
// the world waits on its socket every frame, and neither a thread made for
// each wait nor a watch called off after each would let it rest. A byte in
// the pipe calls the watch off when the sockets change, and when a watched
// socket is closed: a thread asleep on a socket holds it open past its close,
// so the peer would hear no end of the connection while the watch lasted.
namespace {
struct SocketWatcher {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<SocketWatch> sockets;   // the watch handed over
  bool watching = false;              // until a socket is ready or the watch is called off
  bool quit = false;
  int stop[2] = {-1, -1};
  std::thread thread;
};
SocketWatcher* g_watcher = nullptr;
// Held while the watcher is made or ended, and by a closing socket's call on
// another thread, which must not find it half gone.
std::mutex g_watcherLife;

void WatchSockets(SocketWatcher* w) {
  std::unique_lock<std::mutex> hold(w->lock);
  for (;;) {
    w->changed.wait(hold, [w] { return w->watching || w->quit; });
    if (w->quit) return;
    std::vector<SocketWatch> sockets = w->sockets;
    hold.unlock();
    if (AnySocketReady(sockets, kWaitForever, w->stop[0])) {
      SDL_Event wake{};
      wake.type = SDL_USEREVENT;
      SDL_PushEvent(&wake);
    }
    hold.lock();
    w->watching = false;
    w->changed.notify_all();
  }
}

SocketWatcher* Watcher() {
  if (g_watcher) return g_watcher;
  auto* w = new SocketWatcher;
  if (pipe2(w->stop, O_CLOEXEC | O_NONBLOCK) != 0) {
    delete w;
    return nullptr;
  }
  w->thread = std::thread(WatchSockets, w);
  std::lock_guard<std::mutex> life(g_watcherLife);
  g_watcher = w;
  return w;
}

// Calls off the watch in progress, if any, and empties the pipe for the
// next one.
void CallOffWatch(SocketWatcher* w) {
  {
    std::lock_guard<std::mutex> hold(w->lock);
    if (!w->watching) return;
  }
  char byte = 1;
  while (write(w->stop[1], &byte, 1) < 0 && errno == EINTR) {
  }
  {
    std::unique_lock<std::mutex> hold(w->lock);
    w->changed.wait(hold, [w] { return !w->watching; });
  }
  char drain[16];
  while (read(w->stop[0], drain, sizeof drain) > 0 || errno == EINTR) {
  }
}

// A watched socket's close ends the watch (ReleaseSocket), so a number still
// watched names the same socket as when the watch began.
bool WatchesSameSockets(const SocketWatcher& w, std::span<const SocketWatch> sockets) {
  if (w.sockets.size() != sockets.size()) return false;
  for (size_t i = 0; i < sockets.size(); ++i)
    if (w.sockets[i].socket != sockets[i].socket || w.sockets[i].write != sockets[i].write) return false;
  return true;
}

void StopWatcher() {
  std::lock_guard<std::mutex> life(g_watcherLife);
  SocketWatcher* w = g_watcher;
  if (!w) return;
  CallOffWatch(w);
  {
    std::lock_guard<std::mutex> hold(w->lock);
    w->quit = true;
  }
  w->changed.notify_all();
  w->thread.join();
  close(w->stop[0]);
  close(w->stop[1]);
  delete w;
  g_watcher = nullptr;
}
}  // namespace

void ReleaseSocket(SocketHandle s) {
  std::lock_guard<std::mutex> life(g_watcherLife);
  SocketWatcher* w = g_watcher;
  if (!w) return;
  bool watched;
  {
    std::lock_guard<std::mutex> hold(w->lock);
    watched = w->watching && std::any_of(w->sockets.begin(), w->sockets.end(),
                                         [s](const SocketWatch& watch) { return watch.socket == s; });
  }
  if (watched) CallOffWatch(w);
}

namespace {

// Whether a program of this name is found on the search path.
bool ProgramOnPath(const char* name) {
  const char* path = getenv("PATH");
  if (!path) return false;
  for (const char* at = path;;) {
    const char* end = strchr(at, ':');
    std::string file(at, end ? size_t(end - at) : strlen(at));
    // An empty entry is the working folder.
    if (file.empty()) file.push_back('.');
    file.push_back('/');
    file.append(name);
    if (access(file.c_str(), X_OK) == 0) return true;
    if (!end) return false;
    at = end + 1;
  }
}

// SDL opens the desktop's session bus at its start. Given no address of one,
// the bus library starts its helper program to find one: a fork of this
// whole process, whose pages are then copied on their next write, the
// costliest part of the start on some systems. Where the helper is not
// installed that search can only fail; the bus is then named unreachable
// for the start, which fails the same way without the fork, and the
// environment is given back as it was, for the programs this one starts.
class SessionBusSearch {
 public:
  SessionBusSearch() {
    if (getenv(kAddress) || ProgramOnPath("dbus-launch")) return;
    named_ = setenv(kAddress, "unix:path=/nonexistent/ko-session-bus", 0) == 0;
  }
  ~SessionBusSearch() {
    if (named_) unsetenv(kAddress);
  }

 private:
  static constexpr const char* kAddress = "DBUS_SESSION_BUS_ADDRESS";
  bool named_ = false;
};

// SDL's video drivers that draw into memory only.
bool ShowsNothing(const char* driver) {
  return driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0);
}

constexpr int kDisplayAttempts = 10;
constexpr std::chrono::milliseconds kDisplayRetryPause{100};

}  // namespace

bool Start() {
  if (!LoadLibrary()) return false;
  SessionBusSearch busSearch;
  // When every display refuses it, SDL comes up on a driver that shows
  // nothing, without a word, and the player would face a program with no
  // window. A display may refuse a connection for a moment (a virtual one on
  // a busy machine), so SDL is started again for a while before the start is
  // given up. A driver named in SDL_VIDEODRIVER is taken as asked.
  const char* asked = getenv("SDL_VIDEODRIVER");
  const bool anyDriver = !asked || !*asked;
  const char* display = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  const int attempts = (display && *display) || (wayland && *wayland) ? kDisplayAttempts : 1;
  for (int attempt = 0;; ++attempt) {
    // The window surface is filled by this program, never through a
    // texture of a graphics library; and the termination signals are the
    // platform layer's (QuitOnTerminationSignals), not a window close. (SDL
    // forgets its hints when it stops.)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // No SDL timer is used: its subsystem would only add a thread.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      Fail("SDL_Init");
      return false;
    }
    if (!anyDriver || !ShowsNothing(SDL_GetCurrentVideoDriver())) return true;
    SDL_Quit();
    if (attempt + 1 == attempts) break;
    std::this_thread::sleep_for(kDisplayRetryPause);
  }
  State().lastError = std::string("no display would open a window (DISPLAY is ") +
                      (display ? std::string("\"") + display + "\"" : std::string("not set")) +
                      "): SDL offered only a video driver that shows nothing";
  return false;
}

void Stop() {
  StopWatcher();
  DestroyWindow();
  if (g_waitCursor) SDL_FreeCursor(g_waitCursor);
  g_waitCursor = nullptr;
  g_waitCursorPending = false;
  g_sdlCursorShown = true;
  FreeMadeCursors();
  FreeFrameSurface();
  SDL_Quit();
}

bool CreateWindow(const WindowDesc& desc) {
  uint32_t flags = SDL_WINDOW_SHOWN;
  if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (desc.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  g_window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              desc.width, desc.height, flags);
  if (!g_window) {
    Fail("SDL_CreateWindow");
    return false;
  }
  if (desc.minWidth > 0 || desc.minHeight > 0)
    SDL_SetWindowMinimumSize(g_window, desc.minWidth, desc.minHeight);
  if (!SDL_GetWindowSurface(g_window)) {
    Fail("SDL_GetWindowSurface");
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
    return false;
  }
  g_surfaceLost = true;
  SDL_StartTextInput();
  FindWindowSystemConnection(g_window);
  return true;
}

void DestroyWindow() {
  ForgetWindowSystemConnection();
  g_pressedOnBars = 0;
  g_shownWidth = 0;
  g_shownHeight = 0;
  FreeFrameSurface();
  if (g_window) SDL_DestroyWindow(g_window);
  g_window = nullptr;
}

void SetTitle(const std::string& title) {
  if (g_window) SDL_SetWindowTitle(g_window, title.c_str());
}

void SetSize(int w, int h) {
  if (g_window) SDL_SetWindowSize(g_window, w, h);
}

void SetPosition(int x, int y) {
  if (g_window) SDL_SetWindowPosition(g_window, x, y);
}

void GetPosition(int* x, int* y) {
  if (g_window) SDL_GetWindowPosition(g_window, x, y);
}

void SetResizable(bool on) {
  if (g_window) SDL_SetWindowResizable(g_window, on ? SDL_TRUE : SDL_FALSE);
}

void SetMaximised(bool on) {
  if (!g_window) return;
  if (on)
    SDL_MaximizeWindow(g_window);
  else
    SDL_RestoreWindow(g_window);
}

bool IsMaximised() { return g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_MAXIMIZED) != 0; }

void SetMinimumSize(int w, int h) {
  if (g_window) SDL_SetWindowMinimumSize(g_window, w, h);
}

void SetFullScreen(bool on) {
  if (!g_window) return;
  SDL_SetWindowFullscreen(g_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  ShowLastFrameWhole();
}

void TakeFocus() {
  if (!g_window) return;
  SDL_RaiseWindow(g_window);
  SDL_SetWindowInputFocus(g_window);
}

namespace {
// Makes and sets the wait pointer that was put off, if SDL shows its pointer
// now; before every read of the window system's events.
void MakeWaitCursorIfSeen() {
  if (!g_waitCursorPending || !g_sdlCursorShown) return;
  g_waitCursorPending = false;
  if (!g_waitCursor) g_waitCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  if (g_waitCursor) SDL_SetCursor(g_waitCursor);
}
}  // namespace

// SDL's wait asks the display for what it sent on entry and again each time
// it wakes, and leaves in SDL's queue all it took beyond the one event it
// returns. Asking again when the loop polls right after would cost a client
// at rest a round of calls to the display per pass for nothing: that poll
// takes what the wait left, and only a poll that follows no wait asks the
// display. What arrives in between is taken by the next wait, which returns
// at once.
namespace {
bool g_waitJustAsked = false;

void WaitAndTake(uint32_t timeoutMs) {
  MakeWaitCursorIfSeen();
  SDL_Event ev;
  if (SDL_WaitEventTimeout(&ev, int(timeoutMs))) Translate(ev);
  g_waitJustAsked = true;
}
}  // namespace

void Pump() {
  SDL_Event ev;
  if (g_waitJustAsked) {
    // Until a poll finds SDL's queue empty: the loop's last poll of a pass
    // then asks nothing either.
    bool took = false;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      Translate(ev);
      took = true;
    }
    g_waitJustAsked = took;
    return;
  }
  MakeWaitCursorIfSeen();
  while (SDL_PollEvent(&ev)) Translate(ev);
}

// With an X server behind the window, the wait sleeps on the server's
// socket and the game's sockets together, and SDL is asked to read the
// server only when it sent something. SDL's own wait asks the server a dozen
// times on entry and again when it wakes, whether or not anything came, and a
// client at rest waits twenty times a second: those calls were most of what
// it did at rest under SDL beyond what it does headless. SDL still reads the
// server at every wait for a second after the server last sent anything (it
// answers some events a little later, the keyboard focus for one), and once
// a second at rest (it keeps the screen saver off from there).
namespace {
constexpr uint32_t kReadAfterServerMs = 1000;
constexpr uint32_t kReadAtRestMs = 1000;
uint32_t g_serverHeard = 0;   // when the server's socket last had something
uint32_t g_serverRead = 0;    // when SDL last read it

// Moves what SDL holds into the program's queue; true when it held anything.
bool TakeSdlEvents() {
  SDL_Event ev;
  bool took = false;
  while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    Translate(ev);
    took = true;
  }
  return took;
}

void WaitOnServerSocket(int server, uint32_t timeoutMs, std::span<const SocketWatch> sockets) {
  MakeWaitCursorIfSeen();
  // The watcher serves SDL's own wait only.
  if (g_watcher) CallOffWatch(g_watcher);
  // A request still held would reach the server only at SDL's next read.
  SendWindowSystemRequests();
  // What SDL or Xlib took in already (pushed by a test or another thread, or
  // read by a call that talked to the server) ends the wait at once.
  bool heard = WindowSystemHoldsEvents();
  if (!heard && !TakeSdlEvents()) {
    std::vector<pollfd> fds;
    fds.reserve(sockets.size() + 1);
    fds.push_back(pollfd{server, POLLIN, 0});
    // As AnySocketReady watches them.
    for (const SocketWatch& s : sockets)
      if (s.socket >= 0) fds.push_back(pollfd{s.socket, short(POLLIN | POLLPRI | (s.write ? POLLOUT : 0)), 0});
    const int timeout = timeoutMs == kWaitForever ? -1 : int(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF));
    // A signal ends the wait early, as the termination signals must.
    const int ready = poll(fds.data(), fds.size(), timeout);
    if (ready > 0 && fds[0].revents != 0) heard = true;
    // The network step that follows takes what the wait saw of its sockets
    // rather than asking each again (SocketReadyAfterWait).
    if (ready >= 0)
      for (size_t i = 1; i < fds.size(); ++i)
        NoteSocketSeenByWait(fds[i].fd, (fds[i].events & POLLOUT) != 0, fds[i].revents);
  }
  const uint32_t now = Ticks();
  if (heard) g_serverHeard = now;
  if (heard || now - g_serverHeard < kReadAfterServerMs || now - g_serverRead >= kReadAtRestMs) {
    g_serverRead = now;
    SDL_PumpEvents();
    TakeSdlEvents();
  }
  // Whatever is left in SDL's queue the next poll takes without asking the
  // server again.
  g_waitJustAsked = true;
}
}  // namespace

void WaitForEvent(uint32_t timeoutMs, std::span<const SocketWatch> sockets) {
  if (const int server = WindowSystemSocket(); server >= 0) {
    WaitOnServerSocket(server, timeoutMs, sockets);
    return;
  }
  SocketWatcher* w = sockets.empty() ? nullptr : Watcher();
  if (!w) {
    if (g_watcher) CallOffWatch(g_watcher);
    WaitAndTake(timeoutMs);
    return;
  }
  if (AnySocketReady(sockets, 0)) return;
  bool handOver;
  {
    std::lock_guard<std::mutex> hold(w->lock);
    handOver = !w->watching || !WatchesSameSockets(*w, sockets);
  }
  if (handOver) {
    CallOffWatch(w);
    {
      std::lock_guard<std::mutex> hold(w->lock);
      w->sockets.assign(sockets.begin(), sockets.end());
      w->watching = true;
    }
    w->changed.notify_all();
  }
  WaitAndTake(timeoutMs);
}

// The frame's pixels as a surface, made again only when the frame's
// buffer, size or format changes (not once per present).
SDL_Surface* FrameSurface(const Frame& frame) {
  SDL_Surface*& surface = g_frameSurface;
  PixelFormat& format = g_frameSurfaceFormat;
  if (surface && (surface->pixels != frame.pixels.data() || surface->w != frame.width ||
                  surface->h != frame.height || format != frame.format)) {
    FreeFrameSurface();
  }
  if (!surface) {
    surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint16_t*>(frame.pixels.data()), frame.width,
                                                 frame.height, 16, frame.width * int(sizeof(uint16_t)),
                                                 SdlFormat(frame.format));
    format = frame.format;
  }
  return surface;
}

// The frame's colours as the window surface's pixels, each as SDL's own
// blit converts it. SDL converts 16-bit pixels to a 32-bit window by its
// general path, some sixty instructions a pixel: a whole 640x480 frame took
// more than the rest of the first frame's drawing. The table is made from
// that same blit, once per pair of formats, so a lookup gives the very bits
// the blit would have written whatever SDL's version rounds colours to.
namespace {
struct ColourTable {
  uint32_t from = 0;              // the frame's SDL format
  uint32_t to = 0;                // the window surface's
  std::vector<uint32_t> pixels;   // by 16-bit colour (RGB555 leaves its top bit out)
};
ColourTable g_colours;

// Blits `count` frame pixels of format `from` into as many of format `to`.
bool BlitColours(const uint16_t* colours, uint32_t* out, int count, uint32_t from, uint32_t to) {
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint16_t*>(colours), count, 1, 16,
                                                           count * 2, from);
  SDL_Surface* table = SDL_CreateRGBSurfaceWithFormatFrom(out, count, 1, 32, count * 4, to);
  const bool made = source && table && SDL_BlitSurface(source, nullptr, table, nullptr) == 0;
  SDL_FreeSurface(source);
  SDL_FreeSurface(table);
  return made;
}

// The blit converts each channel apart, into bits of its own: a colour's
// red decides the red bits of the result and nothing else. So the blit of
// one pixel per value of each channel (128 in all) gives every colour by
// joining three of them, where blitting every colour took some two million
// instructions of the start-up. Colours of all three channels at once are
// blitted too and must come out as joined; if one did not, every colour is
// blitted after all.
bool JoinChannels(PixelFormat format, uint32_t from, uint32_t to, std::vector<uint32_t>* pixels) {
  const int greenBits = format == PixelFormat::RGB565 ? 6 : 5;
  const int redShift = 5 + greenBits;
  const int reds = 32, greens = 1 << greenBits, blues = 32;
  std::vector<uint16_t> samples;
  for (int r = 0; r < reds; ++r) samples.push_back(uint16_t(r << redShift));
  for (int g = 0; g < greens; ++g) samples.push_back(uint16_t(g << 5));
  for (int b = 0; b < blues; ++b) samples.push_back(uint16_t(b));
  // Mixed colours: the greys, the ends, and a spread of the rest.
  const size_t channelSamples = samples.size();
  const uint32_t count = uint32_t(pixels->size());
  for (uint32_t c = 0; c < count; c += 331) samples.push_back(uint16_t(c));
  for (int v = 0; v < 32; ++v) samples.push_back(uint16_t((v << redShift) | ((v << (greenBits - 5)) << 5) | v));
  samples.push_back(uint16_t(count - 1));
  std::vector<uint32_t> blitted(samples.size());
  if (!BlitColours(samples.data(), blitted.data(), int(samples.size()), from, to)) return false;
  const uint32_t* red = blitted.data();
  const uint32_t* green = red + reds;
  const uint32_t* blue = green + greens;
  uint32_t* out = pixels->data();
  for (int r = 0; r < reds; ++r)
    for (int g = 0; g < greens; ++g) {
      const uint32_t redGreen = red[r] | green[g];
      uint32_t* row = out + ((r << redShift) | (g << 5));
      for (int b = 0; b < blues; ++b) row[b] = redGreen | blue[b];
    }
  for (size_t i = channelSamples; i < samples.size(); ++i)
    if (out[samples[i]] != blitted[i]) return false;
  return true;
}

// The table for a frame of `format` shown on `target`, or null where the
// window's pixels are not 32-bit or must be locked (SDL's blit then serves).
const ColourTable* ColoursFor(PixelFormat format, const SDL_Surface* target) {
  const uint32_t from = SdlFormat(format);
  const uint32_t to = target->format->format;
  if (target->format->BytesPerPixel != 4 || SDL_MUSTLOCK(target)) return nullptr;
  if (g_colours.from == from && g_colours.to == to && !g_colours.pixels.empty()) return &g_colours;
  g_colours = ColourTable{};
  const size_t count = format == PixelFormat::RGB565 ? 65536 : 32768;
  std::vector<uint32_t> pixels(count);
  if (!JoinChannels(format, from, to, &pixels)) {
    // Every colour once, as a frame 256 pixels wide, blitted into the table
    // laid out as a surface of the window's format.
    std::vector<uint16_t> every(count);
    for (size_t i = 0; i < count; ++i) every[i] = uint16_t(i);
    const int rows = int(count / 256);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(every.data(), 256, rows, 16, 256 * 2, from);
    SDL_Surface* table = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 256, rows, 32, 256 * 4, to);
    const bool made = source && table && SDL_BlitSurface(source, nullptr, table, nullptr) == 0;
    SDL_FreeSurface(source);
    SDL_FreeSurface(table);
    if (!made) return nullptr;
  }
  g_colours.from = from;
  g_colours.to = to;
  g_colours.pixels = std::move(pixels);
  return &g_colours;
}

// The frame's rectangle into the window surface of its size, through the
// table.
void ConvertArea(const Frame& frame, SDL_Surface* target, const ColourTable& colours, const SDL_Rect& area) {
  const uint32_t* table = colours.pixels.data();
  const uint32_t mask = uint32_t(colours.pixels.size() - 1);
  for (int y = area.y; y < area.y + area.h; ++y) {
    const uint16_t* from = frame.pixels.data() + size_t(y) * size_t(frame.width) + size_t(area.x);
    uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(y) * size_t(target->pitch)) +
                   area.x;
    for (int x = 0; x < area.w; ++x) to[x] = table[from[x] & mask];
  }
}

// One frame row scaled by a whole factor into a window row, through the
// table: each frame pixel looked up once and written `Factor` times (a
// factor known to the compiler lets it write the pixels together).
template <int Factor>
void ScaleRow(const uint16_t* from, int count, uint32_t* to, const uint32_t* table, uint32_t mask, int factor) {
  const int k = Factor > 0 ? Factor : factor;
  for (int x = 0; x < count; ++x) {
    const uint32_t value = table[from[x] & mask];
    for (int i = 0; i < k; ++i) to[i] = value;
    to += k;
  }
}

// The frame's rectangle scaled into the picture's place in the window,
// through the table. A row of the window is converted once and copied to
// the rows below it that show the same frame row; with a whole factor each
// frame pixel is looked up once for its square.
void ScaleArea(const Frame& frame, SDL_Surface* target, const ColourTable& colours, const Placement& p,
               const SDL_Rect& area, const SDL_Rect& to) {
  const uint32_t* table = colours.pixels.data();
  const uint32_t mask = uint32_t(colours.pixels.size() - 1);
  const int factor = p.Factor();
  const bool whole = p.width == p.frameWidth * factor;
  const uint32_t* converted = nullptr;
  int convertedRow = -1;
  for (int y = to.y; y < to.y + to.h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + size_t(y) * size_t(target->pitch)) +
                    to.x;
    const int frameRow = int(int64_t(y - p.y) * p.frameHeight / p.height);
    if (frameRow == convertedRow) {
      memcpy(row, converted, size_t(to.w) * sizeof(uint32_t));
      continue;
    }
    const uint16_t* from = frame.pixels.data() + size_t(frameRow) * size_t(frame.width);
    if (whole) {
      switch (factor) {
        case 1: ScaleRow<1>(from + area.x, area.w, row, table, mask, factor); break;
        case 2: ScaleRow<2>(from + area.x, area.w, row, table, mask, factor); break;
        case 3: ScaleRow<3>(from + area.x, area.w, row, table, mask, factor); break;
        case 4: ScaleRow<4>(from + area.x, area.w, row, table, mask, factor); break;
        default: ScaleRow<0>(from + area.x, area.w, row, table, mask, factor); break;
      }
    } else {
      for (int x = 0; x < to.w; ++x)
        row[x] = table[from[int64_t(to.x + x - p.x) * p.frameWidth / p.width] & mask];
    }
    converted = row;
    convertedRow = frameRow;
  }
}

// The window around the picture, black.
void FillBars(SDL_Surface* target, const Placement& p) {
  const SDL_Rect bars[] = {{0, 0, target->w, p.y},
                           {0, p.y + p.height, target->w, target->h - p.y - p.height},
                           {0, p.y, p.x, p.height},
                           {p.x + p.width, p.y, target->w - p.x - p.width, p.height}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(target, &bar, 0);
}

// The frame's rectangle into the window surface where the picture shows
// it; the window's rectangle written.
SDL_Rect ShowArea(const Frame& frame, SDL_Surface* source, SDL_Surface* target, const ColourTable* colours,
                  const Placement& p, const SDL_Rect& area) {
  if (!p.Scaled()) {
    if (colours) {
      ConvertArea(frame, target, *colours, area);
    } else {
      SDL_Rect from = area, to = area;
      SDL_BlitSurface(source, &from, target, &to);
    }
    return area;
  }
  const SDL_Rect to = InWindow(p, area);
  if (to.w <= 0 || to.h <= 0) return to;
  if (colours) {
    ScaleArea(frame, target, *colours, p, area, to);
  } else {
    SDL_Rect from = area, into = to;
    SDL_BlitScaled(source, &from, target, &into);
  }
  return to;
}

// Areas joined into the rectangle around two of them where that is at most
// `slack` pixels larger than the two apart, until none are left to join.
// With no slack only overlapping areas join (a figure's place before and
// after its step): scaled, each area costs the square of the factor a
// pixel, and the overlap would be scaled and sent twice. The areas are
// taken from the top down, and each is compared only with those that start
// near enough below its top for the rectangle around both to be small
// enough: a world at rest presents a hundred small areas at a time (the
// rain's drops), and each compared with every other was the scaled
// present's largest cost of its own.
void JoinNear(std::vector<SDL_Rect>* areas, int64_t slack) {
  std::vector<SDL_Rect>& a = *areas;
  std::sort(a.begin(), a.end(), [](const SDL_Rect& l, const SDL_Rect& r) { return l.y < r.y; });
  auto area = [](const SDL_Rect& r) { return int64_t(r.w) * r.h; };
  // The rectangle around both is at least as wide as the upper one and
  // reaches from its top to the lower one's bottom.
  auto reaches = [&](const SDL_Rect& upper, const SDL_Rect& lower) {
    return int64_t(lower.y - upper.y) * upper.w <= area(upper) + slack;
  };
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = i + 1; j < a.size() && reaches(a[i], a[j]); ++j) {
      const int left = std::min(a[i].x, a[j].x), top = a[i].y;
      const int right = std::max(a[i].x + a[i].w, a[j].x + a[j].w);
      const int bottom = std::max(a[i].y + a[i].h, a[j].y + a[j].h);
      const bool overlap = a[i].x < a[j].x + a[j].w && a[j].x < a[i].x + a[i].w && a[j].y < a[i].y + a[i].h;
      if ((slack == 0 && !overlap) || int64_t(right - left) * (bottom - top) > area(a[i]) + area(a[j]) + slack)
        continue;
      // The join keeps the top of the upper one: the areas stay in order.
      a[i] = SDL_Rect{left, top, right - left, bottom - top};
      a.erase(a.begin() + long(j));
      // The larger rectangle may now meet one passed over.
      j = i;
    }
}

// The pixels of the shared surface a rectangle sent to the window system
// may hold beyond those that changed: the surface holds the picture shown
// everywhere, so a larger rectangle shows the same, and each request costs
// the server (and the client that writes it into one writev with the
// others) more than copying this many pixels. A drop of the rain, shown
// at twice its size, is sent once for its place before and after its step
// instead of twice.
constexpr int64_t kRequestSlackPixels = 2048;

// Where the picture was placed by the last present shown whole.
Placement g_placed;

// The window surface's pixels last brought in. A new surface (the first,
// or one made again for a new size) is written whole by its first present:
// its pages (some 300 for a 640x480 window, in memory shared with the
// window system) are brought in by one call instead of a fault each.
void* g_surfaceBroughtIn = nullptr;

void BringInNewSurface(SDL_Surface* target) {
  if (target->pixels == g_surfaceBroughtIn) return;
  g_surfaceBroughtIn = target->pixels;
  BringInForWriting(target->pixels, size_t(target->h) * size_t(target->pitch));
}

// Where the surface's memory cannot be shared with the server from here,
// the most pixels a present sends in its requests rather than through
// SDL's update. Through shared memory the copy costs the client less from
// about 64 x 64 pixels on, but SDL's update then waits for the server's
// answer, a wake-up more: the small changes of a world at rest (the drops,
// a flame, a line of text) stay in the requests.
constexpr int64_t kPutPixels = 128 * 128;

// A rectangle of the frame cut to the frame (and so to the window of its
// size); empty when none of it is inside.
SDL_Rect Inside(const Frame& frame, const PresentRect& r) {
  const int left = std::max(r.x, 0), top = std::max(r.y, 0);
  const int right = std::min(r.x + r.width, frame.width), bottom = std::min(r.y + r.height, frame.height);
  if (right <= left || bottom <= top) return SDL_Rect{left, top, 0, 0};
  return SDL_Rect{left, top, right - left, bottom - top};
}
}  // namespace

bool Present(const Frame& frame) {
  // Nothing is owed to a window not made yet: it shows the last frame whole
  // when it comes.
  if (!g_window) return true;
  SDL_Surface* target = SDL_GetWindowSurface(g_window);
  SDL_Surface* source = FrameSurface(frame);
  if (!target || !source) {
    // Whatever the window shows now is not this frame: the next present
    // brings a new surface in and shows it whole.
    g_surfaceLost = true;
    Fail(target ? "SDL_CreateRGBSurfaceWithFormatFrom" : "SDL_GetWindowSurface");
    return false;
  }
  const Placement place = PlaceFrame(frame.width, frame.height, target->w, target->h);
  g_shownWidth = frame.width;
  g_shownHeight = frame.height;
  FitCursorTo(place);
  const bool complete = frame.pixels.size() >= size_t(frame.width) * size_t(frame.height);
  const ColourTable* colours = complete ? ColoursFor(frame.format, target) : nullptr;
  if (g_surfaceLost || place != g_placed) {
    // A new surface or a new place for the picture: shown whole, the bars
    // with it.
    BringInNewSurface(target);
    ForgetSharedWindowSurface();
    if (place.Scaled()) FillBars(target, place);
    ShowArea(frame, source, target, colours, place, SDL_Rect{0, 0, frame.width, frame.height});
    if (SDL_UpdateWindowSurface(g_window) != 0) return false;
    g_surfaceLost = false;
    g_placed = place;
    return true;
  }
  static std::vector<SDL_Rect> areas, rects;
  areas.clear();
  rects.clear();
  int64_t sent = 0;
  // The surface holds the frame before: only the places that changed are
  // converted (and scaled) and sent, not the whole tiles they touch (the
  // rain's drops would otherwise convert most of the window at every step).
  for (const PresentRect& r : frame.taken.empty() ? frame.shown : frame.taken)
    if (const SDL_Rect area = Inside(frame, r); area.w > 0) areas.push_back(area);
  if (place.Scaled()) JoinNear(&areas, 0);
  for (const SDL_Rect& area : areas) {
    const SDL_Rect shown = ShowArea(frame, source, target, colours, place, area);
    if (shown.w <= 0 || shown.h <= 0) continue;
    rects.push_back(shown);
    sent += int64_t(shown.w) * shown.h;
  }
  // Sent from the memory the surface shares with the server where it can
  // be: a short request a rectangle, whatever its size, and no wait. Else
  // small areas go in the requests, larger ones through SDL's update.
  static std::vector<SDL_Rect> requests;
  requests = rects;
  JoinNear(&requests, kRequestSlackPixels);
  const int count = int(rects.size());
  const bool sentHere = ShareSurfaceRects(target, requests.data(), int(requests.size())) ||
                        (sent <= kPutPixels && PutSurfaceRects(target, rects.data(), count));
  if (!sentHere && SDL_UpdateWindowSurfaceRects(g_window, rects.data(), count) != 0) {
    g_surfaceLost = true;
    return false;
  }
  return true;
}

BoxAnswer ShowBox(const std::string& text, const BoxLayout& layout, const std::string& caption, BoxButtons buttons,
                  BoxIcon icon) {
  uint32_t flags = icon == BoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                   : icon == BoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                              : SDL_MESSAGEBOX_INFORMATION;
  SDL_MessageBoxButtonData data[3];
  int count = 0;
  auto add = [&](BoxAnswer a, const char* label, uint32_t f) {
    data[count].flags = f;
    data[count].buttonid = int(a);
    data[count].text = label;
    ++count;
  };
  switch (buttons) {
    case BoxButtons::Ok:
      add(BoxAnswer::Ok, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case BoxButtons::OkCancel:
      add(BoxAnswer::Ok, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(BoxAnswer::Cancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case BoxButtons::YesNo:
      add(BoxAnswer::Yes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(BoxAnswer::No, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case BoxButtons::YesNoCancel:
      add(BoxAnswer::Yes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(BoxAnswer::No, "No", 0);
      add(BoxAnswer::Cancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
  }
  MakeWaitCursorIfSeen();
  std::string shown;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    if (i > 0) shown.push_back('\n');
    shown += layout.lines[i];
  }
  SDL_MessageBoxData box{flags, g_window, caption.c_str(), shown.c_str(), count, data, nullptr};
  int hit = -1;
  if (SDL_ShowMessageBox(&box, &hit) != 0 || hit < 0) {
    // No way to ask (no display): say it on the terminal and take the
    // default, as the user could not have answered anything else.
    fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    return BoxAnswer(data[0].buttonid);
  }
  return BoxAnswer(hit);
}

// The menu as a box with one button per item that can be chosen and a
// Cancel button.
int ShowMenu(const std::vector<MenuChoice>& items) {
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i].greyed) data.push_back({0, int(i), items[i].text.c_str()});
  data.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, -1, "Cancel"});
  MakeWaitCursorIfSeen();
  SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, g_window, "", "", int(data.size()), data.data(), nullptr};
  int hit = -1;
  if (SDL_ShowMessageBox(&box, &hit) != 0) return -1;
  return hit;
}

void GetMouse(int* x, int* y) {
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);
  ToClient(wx, wy, x, y);
}

void WarpMouse(int x, int y) {
  if (!g_window) return;
  int wx, wy;
  ToWindow(x, y, &wx, &wy);
  SDL_WarpMouseInWindow(g_window, wx, wy);
}

void Capture(bool on) { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

// A colour pointer of the program's own stays visible: hiding the system
// cursor hides only the arrow.
void ShowCursor(bool on) {
  g_sdlCursorShown = on || g_colourCursor;
  MakeWaitCursorIfSeen();
  SDL_ShowCursor(g_sdlCursorShown ? SDL_ENABLE : SDL_DISABLE);
}

void SetWaitCursor(bool on) {
  // A window that shows SDL's pointer may hold the pointer already: it
  // changes at once, as the wait is about to begin.
  g_waitCursorPending = on && !g_waitCursor && !(g_window && g_sdlCursorShown);
  if (g_waitCursorPending) return;
  if (on && !g_waitCursor) g_waitCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  SDL_Cursor* cursor = on ? g_waitCursor : g_colourCursor ? g_colourCursor : SDL_GetDefaultCursor();
  if (cursor) SDL_SetCursor(cursor);
}

// The pointer made from `image` with SDL, each pixel a square of `factor`
// pixels a side, or null.
SDL_Cursor* MakeColourCursor(const CursorImage& image, int factor) {
  // 16-bit pixels to 32-bit ARGB, colour 0 fully transparent.
  const int width = image.width * factor, height = image.height * factor;
  std::vector<uint32_t> argb(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint16_t p = image.pixels[size_t(y / factor) * size_t(image.width) + size_t(x / factor)];
      if (!p) continue;
      uint32_t r, g, b;
      if (image.rgb565) {
        r = (p >> 11) & 31;
        g = ((p >> 5) & 63) >> 1;
        b = p & 31;
      } else {
        r = (p >> 10) & 31;
        g = (p >> 5) & 31;
        b = p & 31;
      }
      argb[size_t(y) * size_t(width) + size_t(x)] =
          0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
    }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  // The hot spot in the middle of its pixel's square.
  SDL_Cursor* cursor =
      SDL_CreateColorCursor(surface, image.hotX * factor + (factor - 1) / 2, image.hotY * factor + (factor - 1) / 2);
  SDL_FreeSurface(surface);
  return cursor;
}

void SetColourCursor(const CursorImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < size_t(image.width) * size_t(image.height))
    return;
  const int factor = g_cursorFactor;
  auto made = std::find_if(g_madeCursors.begin(), g_madeCursors.end(), [&](const MadeCursor& m) {
    return m.factor == factor && SameImage(m.image, image);
  });
  if (made == g_madeCursors.end()) {
    SDL_Cursor* cursor = MakeColourCursor(image, factor);
    if (!cursor) return;
    if (g_madeCursors.size() >= kMadeCursorsKept) {
      auto oldest = g_madeCursors.begin();
      if (oldest->cursor == g_colourCursor) ++oldest;
      SDL_FreeCursor(oldest->cursor);
      g_madeCursors.erase(oldest);
    }
    g_madeCursors.push_back(MadeCursor{image, factor, cursor});
    made = g_madeCursors.end() - 1;
  }
  // The colour pointer takes the place of a wait pointer still to be made.
  g_waitCursorPending = false;
  SDL_SetCursor(made->cursor);
  SDL_ShowCursor(SDL_ENABLE);
  g_sdlCursorShown = true;
  g_colourCursor = made->cursor;
  g_cursorImage = image;
}

namespace {
void FitCursorTo(const Placement& place) {
  const int factor = place.Factor();
  if (factor == g_cursorFactor) return;
  g_cursorFactor = factor;
  if (g_colourCursor) sdl::SetColourCursor(CursorImage(g_cursorImage));
}
}  // namespace

bool SetClipboard(const std::u16string& text) {
  return SDL_SetClipboardText(ToUtf8(text).c_str()) == 0;
}

std::u16string Clipboard() {
  char* t = SDL_GetClipboardText();
  std::u16string out = t ? FromUtf8(t) : std::u16string();
  SDL_free(t);
  return out;
}

uint32_t DoubleClickTime() {
  const char* hint = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME);
  if (!hint) return 0;
  const long ms = strtol(hint, nullptr, 10);
  return ms > 0 ? uint32_t(ms) : 0;
}

DesktopInfo Desktop() {
  DesktopInfo d{1024, 768, 32};
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    d.width = mode.w;
    d.height = mode.h;
    d.bitsPerPixel = int(SDL_BITSPERPIXEL(mode.format));
    // A 24-bit desktop reports 24 through 32-bit pixels; both are true colour.
    if (d.bitsPerPixel == 24) d.bitsPerPixel = 32;
  }
  return d;
}

}  // namespace plat::sdl
