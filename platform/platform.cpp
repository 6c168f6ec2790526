// The backend-independent half of the platform layer: choosing the backend,
// the clock source, the event queue and its text synthesis, the window state,
// message boxes, the exit list and the random source.
#include "platform/platform_local.h"
#include "platform/audio.h"
#include "platform/debug_sink.h"
#include "platform/maximise.h"
#include "platform/present_areas.h"
#include "platform/present_seam.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace plat {

PlatformState& State() {
  static PlatformState state;
  return state;
}

// ---------------------------------------------------------------------------
// Backend

namespace {
bool g_virtualWhenHeadless = false;
// Set by the termination signals; read by the event calls of the main thread.
volatile sig_atomic_t g_quitSignal = 0;

void OnTerminationSignal(int) { g_quitSignal = 1; }
}  // namespace

void UseVirtualClockWhenHeadless(bool on) { g_virtualWhenHeadless = on; }

void QuitOnTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool Init(Backend backend) {
  PlatformState& s = State();
  // The SDL audio device goes with the library it came from.
  if (s.sdlStarted && CurrentAudioDevice() == AudioDeviceKind::Sdl) CloseAudioDevice();
  if (s.sdlStarted) sdl::Stop();
  s.sdlStarted = false;
  {
    std::lock_guard<std::mutex> lock(s.eventLock);
    s.events.clear();
  }
  s.window = WindowState{};
  s.frame = Frame{};
  s.backend = Backend::Headless;
  if (backend == Backend::Headless) {
    UseVirtualClock(g_virtualWhenHeadless);
    return true;
  }
  UseVirtualClock(false);
  if (!sdl::Start()) return false;
  s.sdlStarted = true;
  s.backend = Backend::Sdl;
  s.window.desktop = sdl::Desktop();
  return true;
}

void Shutdown() {
  PlatformState& s = State();
  if (s.window.exists) DestroyMainWindow();
  if (s.sdlStarted && CurrentAudioDevice() == AudioDeviceKind::Sdl) CloseAudioDevice();
  if (s.sdlStarted) sdl::Stop();
  s.sdlStarted = false;
  s.backend = Backend::Headless;
}

Backend CurrentBackend() { return State().backend; }

Backend BackendFromEnvironment() {
  const char* v = getenv("KO_BACKEND");
  if (v && strcmp(v, "headless") == 0) return Backend::Headless;
  return Backend::Sdl;
}

std::string LastError() { return State().lastError; }

std::string MessagesLocale() {
  // The order in which the C library itself picks the messages locale.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = getenv(name); v && *v) return v;
  return {};
}

static bool Sdl() { return State().backend == Backend::Sdl; }

// ---------------------------------------------------------------------------
// Clocks

namespace {
struct ClockState {
  bool isVirtual = true;
  // Read by worker threads that time themselves by it.
  std::atomic<uint32_t> ticks{0};
  int64_t seconds = 1000000000;   // 2001-09-09, a fixed calendar for tests
  uint32_t msOfSecond = 0;
};
ClockState g_clock;
}  // namespace

uint32_t Ticks() {
  if (g_clock.isVirtual) return g_clock.ticks;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
  return uint32_t(ms);
}

int64_t CalendarSeconds() {
  if (g_clock.isVirtual) return g_clock.seconds;
  return int64_t(time(nullptr));
}

int64_t CalendarMilliseconds() {
  if (g_clock.isVirtual) return g_clock.seconds * 1000 + int64_t(g_clock.msOfSecond);
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 1000 + int64_t(ts.tv_nsec / 1000000);
}

CalendarTime LocalCalendarTime() {
  time_t t;
  int ms;
  if (g_clock.isVirtual) {
    t = time_t(g_clock.seconds);
    ms = int(g_clock.msOfSecond);
  } else {
    timeval tv;
    gettimeofday(&tv, nullptr);
    t = tv.tv_sec;
    ms = int(tv.tv_usec / 1000);
  }
  tm parts{};
  if (g_clock.isVirtual)
    gmtime_r(&t, &parts);   // tests must not depend on the machine's zone
  else
    localtime_r(&t, &parts);
  return CalendarTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                      parts.tm_min, parts.tm_sec, ms, parts.tm_wday};
}

namespace {
std::optional<int32_t> g_timeZoneBias;
}  // namespace

int32_t TimeZoneBiasMinutes() {
  if (g_timeZoneBias) return *g_timeZoneBias;
  if (g_clock.isVirtual) return 0;
  const time_t t = time(nullptr);
  tm parts{};
  if (!localtime_r(&t, &parts)) return 0;
  return int32_t(-parts.tm_gmtoff / 60);
}

void SetTimeZoneBiasMinutes(std::optional<int32_t> minutes) { g_timeZoneBias = minutes; }

void UseVirtualClock(bool on) { g_clock.isVirtual = on; }
bool VirtualClockOn() { return g_clock.isVirtual; }

void SetVirtualClock(uint32_t ticks, int64_t calendarSeconds) {
  g_clock.ticks = ticks;
  g_clock.seconds = calendarSeconds;
  g_clock.msOfSecond = 0;
}

void AdvanceVirtualClock(uint32_t ms) {
  g_clock.ticks += ms;   // wraps like the real tick
  uint64_t total = uint64_t(g_clock.msOfSecond) + ms;
  g_clock.seconds += int64_t(total / 1000);
  g_clock.msOfSecond = uint32_t(total % 1000);
}

void Sleep(uint32_t ms) {
  if (g_clock.isVirtual) {
    AdvanceVirtualClock(ms);
    return;
  }
  SleepRealTime(ms);
}

void SleepRealTime(uint32_t ms) {
  timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

// ---------------------------------------------------------------------------
// Events

char16_t ControlCharacterForKey(uint16_t key, uint8_t mods) {
  switch (key) {
    case kKeyTab: return 0x09;
    case kKeyEnter: return 0x0D;
    case kKeyEscape: return 0x1B;
    case kKeyBackspace: return 0x08;
    default: break;
  }
  if ((mods & kModCtrl) && !(mods & kModAlt) && key >= kKeyA && key <= kKeyA + 25)
    return char16_t(key - kKeyA + 1);
  return 0;
}

void QueueEvent(const Event& e) {
  PlatformState& s = State();
  if (e.type == EventType::KeyDown || e.type == EventType::KeyUp)
    s.window.keys[e.key & 0xFF] = (e.type == EventType::KeyDown);
  if (e.type == EventType::Resize) SetClientSize(e.width, e.height);
  std::lock_guard<std::mutex> lock(s.eventLock);
  s.events.push_back(e);
}

void QueueKeyWithText(uint16_t key, uint8_t mods, bool down, bool repeat, bool textFollows) {
  Event e;
  e.type = down ? EventType::KeyDown : EventType::KeyUp;
  e.key = key;
  e.mods = mods;
  e.repeat = repeat;
  QueueEvent(e);
  if (!down || !textFollows) return;
  if (char16_t c = ControlCharacterForKey(key, mods)) {
    Event t;
    t.type = EventType::Text;
    t.unit = c;
    t.mods = mods;
    QueueEvent(t);
  }
}

static bool TakeEvent(Event* out) {
  PlatformState& s = State();
  if (g_quitSignal) {
    g_quitSignal = 0;
    PostQuit(0);
  }
  std::lock_guard<std::mutex> lock(s.eventLock);
  if (s.events.empty()) return false;
  *out = s.events.front();
  s.events.pop_front();
  return true;
}

bool PollEvent(Event* out) {
  // What is queued already goes first; SDL is asked only when it is gone.
  if (TakeEvent(out)) return true;
  if (Sdl()) sdl::Pump();
  return TakeEvent(out);
}

bool WaitEvent(Event* out, uint32_t timeoutMs, std::span<const SocketWatch> sockets) {
  // What an earlier wait saw is old news to the network step after this one.
  ForgetSocketsSeenByWait();
  if (TakeEvent(out)) return true;
  if (Sdl()) {
    // SDL's wait takes in what the window system sent before it sleeps, and
    // what it leaves in SDL's queue the next poll takes: the display is not
    // asked again here, as each round trip costs a client at rest.
    sdl::WaitForEvent(timeoutMs, sockets);
    return TakeEvent(out);
  }
  // Headless: no event can arrive while we wait, only socket data. Under the
  // virtual clock the sockets are looked at once: what a peer sends later
  // does not depend on the clock the test moves.
  if (VirtualClockOn()) {
    if (AnySocketReady(sockets, 0)) return false;
    Sleep(timeoutMs);
  } else if (sockets.empty()) {
    Sleep(timeoutMs);
  } else {
    AnySocketReady(sockets, timeoutMs);
  }
  return TakeEvent(out);
}

void InjectEvent(const Event& e) {
  if (e.type == EventType::KeyDown || e.type == EventType::KeyUp) {
    QueueKeyWithText(e.key, e.mods, e.type == EventType::KeyDown, e.repeat, true);
    return;
  }
  if (e.type == EventType::MouseDown || e.type == EventType::MouseUp ||
      e.type == EventType::MouseDoubleClick || e.type == EventType::MouseWheel) {
    std::lock_guard<std::mutex> lock(State().pointerLock);
    State().window.mouseX = e.x;
    State().window.mouseY = e.y;
  }
  QueueEvent(e);
}

void InjectKey(uint16_t key, uint8_t mods, bool down, bool repeat) {
  QueueKeyWithText(key, mods, down, repeat, true);
}

void InjectText(const std::u16string& text) {
  for (char16_t c : text) {
    Event t;
    t.type = EventType::Text;
    t.unit = c;
    QueueEvent(t);
  }
}

void PostQuit(int code) {
  Event e;
  e.type = EventType::Quit;
  e.quitCode = code;
  QueueEvent(e);
}

void GetMousePosition(int* x, int* y) {
  PlatformState& s = State();
  // Asked of SDL before the lock: scaling the position takes it too.
  int sdlX = 0, sdlY = 0;
  bool sdl = Sdl();
  if (sdl) sdl::GetMouse(&sdlX, &sdlY);
  std::lock_guard<std::mutex> lock(s.pointerLock);
  if (sdl) {
    s.window.mouseX = sdlX;
    s.window.mouseY = sdlY;
  }
  *x = s.window.mouseX;
  *y = s.window.mouseY;
}

void SetMousePosition(int x, int y) {
  {
    std::lock_guard<std::mutex> lock(State().pointerLock);
    State().window.mouseX = x;
    State().window.mouseY = y;
  }
  if (Sdl()) sdl::WarpMouse(x, y);
}

void SetClientSize(int width, int height) {
  std::lock_guard<std::mutex> lock(State().pointerLock);
  State().window.width = width;
  State().window.height = height;
}

void GetClientSize(int* width, int* height) {
  std::lock_guard<std::mutex> lock(State().pointerLock);
  *width = State().window.width;
  *height = State().window.height;
}

void CaptureMouse(bool on) {
  State().window.captured = on;
  if (Sdl()) sdl::Capture(on);
}
bool MouseCaptured() { return State().window.captured; }

void ShowSystemCursor(bool on) {
  State().window.cursorShown = on;
  if (Sdl()) sdl::ShowCursor(on);
}
bool SystemCursorShown() { return State().window.cursorShown; }

void SetWaitCursor(bool on) {
  State().window.waitCursor = on;
  if (Sdl()) sdl::SetWaitCursor(on);
}
bool WaitCursorShown() { return State().window.waitCursor; }

void SetColourCursor(const CursorImage& image) {
  CursorImage& kept = State().window.colourCursor;
  const uint32_t changes = kept.changes + 1;
  kept = image;
  kept.changes = changes;
  if (Sdl()) sdl::SetColourCursor(image);
}
const CursorImage& ColourCursor() { return State().window.colourCursor; }

bool KeyHeld(uint16_t key) { return State().window.keys[key & 0xFF]; }

namespace {
constexpr uint32_t kDefaultDoubleClickTime = 500;
std::atomic<uint32_t> g_doubleClickTime{0};
}  // namespace

uint32_t DoubleClickTime() {
  if (uint32_t set = g_doubleClickTime.load()) return set;
  if (Sdl())
    if (uint32_t system = sdl::DoubleClickTime()) return system;
  return kDefaultDoubleClickTime;
}

void SetDoubleClickTime(uint32_t ms) { g_doubleClickTime.store(ms); }

bool SetClipboardText(const std::u16string& text) {
  State().window.clipboard = text;
  return Sdl() ? sdl::SetClipboard(text) : true;
}

std::u16string ClipboardText() {
  if (Sdl()) return sdl::Clipboard();
  return State().window.clipboard;
}

// ---------------------------------------------------------------------------
// Window

bool CreateMainWindow(const WindowDesc& desc) {
  PlatformState& s = State();
  if (s.window.exists) DestroyMainWindow();
  if (Sdl() && !sdl::CreateWindow(desc)) return false;
  s.window.exists = true;
  s.window.desc = desc;
  SetClientSize(desc.width, desc.height);
  s.window.fullScreen = desc.fullScreen;
  return true;
}

void DestroyMainWindow() {
  PlatformState& s = State();
  if (!s.window.exists) return;
  if (Sdl()) sdl::DestroyWindow();
  s.window.exists = false;
}

bool MainWindowExists() { return State().window.exists; }

void SetWindowTitle(const std::string& utf8) {
  State().window.desc.title = utf8;
  if (Sdl() && State().window.exists) sdl::SetTitle(utf8);
}

std::string WindowTitle() { return State().window.desc.title; }

void SetWindowSize(int width, int height) {
  SetClientSize(width, height);
  if (Sdl() && State().window.exists) sdl::SetSize(width, height);
}

void GetWindowSize(int* width, int* height) { GetClientSize(width, height); }

void SetWindowPosition(int x, int y) {
  WindowState& w = State().window;
  w.x = x;
  w.y = y;
  if (Sdl() && w.exists) sdl::SetPosition(x, y);
}

void GetWindowPosition(int* x, int* y) {
  WindowState& w = State().window;
  if (Sdl() && w.exists) sdl::GetPosition(&w.x, &w.y);
  *x = w.x;
  *y = w.y;
}

void SetWindowResizable(bool on) {
  State().window.desc.resizable = on;
  if (Sdl() && State().window.exists) sdl::SetResizable(on);
}

void SetWindowMaximised(bool on) {
  State().window.maximised = on;
  if (Sdl() && State().window.exists) sdl::SetMaximised(on);
}

bool IsWindowMaximised() {
  WindowState& w = State().window;
  if (Sdl() && w.exists) w.maximised = sdl::IsMaximised();
  return w.maximised;
}

void SetWindowMinimumSize(int width, int height) {
  State().window.desc.minWidth = width;
  State().window.desc.minHeight = height;
  if (Sdl() && State().window.exists) sdl::SetMinimumSize(width, height);
}

void SetFullScreen(bool on) {
  State().window.fullScreen = on;
  if (Sdl() && State().window.exists) sdl::SetFullScreen(on);
}

bool IsFullScreen() { return State().window.fullScreen; }

void TakeKeyboardFocus() {
  ++State().window.focusRequests;
  if (Sdl() && State().window.exists) sdl::TakeFocus();
}

int KeyboardFocusRequests() { return State().window.focusRequests; }

DesktopInfo Desktop() { return State().window.desktop; }

void SetDesktopInfo(const DesktopInfo& info) {
  if (!Sdl()) State().window.desktop = info;
}

// ---------------------------------------------------------------------------
// Presentation

namespace {

// Where a frame's pixels lie: rows `pitch` apart from `pixels`, or, for a
// ring (`ringSize` pixels, rows of the frame's width), from index `start`
// on, going on at the ring's beginning once past its end.
struct FrameSource {
  const uint16_t* pixels = nullptr;
  int pitch = 0;
  size_t ringSize = 0;
  size_t start = 0;
};

// Calls piece(pointer, count, column) for the one or two straight pieces
// that hold `count` pixels of row `y` from column `left` on.
template <class Piece>
void ForRowPieces(const FrameSource& s, int y, int left, int count, Piece&& piece) {
  if (s.ringSize == 0) {
    piece(s.pixels + size_t(y) * size_t(s.pitch) + size_t(left), size_t(count), 0);
    return;
  }
  const size_t from = (s.start + size_t(y) * size_t(s.pitch) + size_t(left)) % s.ringSize;
  const size_t first = std::min(size_t(count), s.ringSize - from);
  piece(s.pixels + from, first, 0);
  if (first < size_t(count)) piece(s.pixels, size_t(count) - first, first);
}

bool RowDiffers(const Frame& f, const FrameSource& s, int y, int left, int count) {
  const uint16_t* shown = &f.pixels[size_t(y) * size_t(f.width) + size_t(left)];
  bool differs = false;
  ForRowPieces(s, y, left, count, [&](const uint16_t* p, size_t n, size_t at) {
    differs = differs || memcmp(shown + at, p, n * sizeof(uint16_t)) != 0;
  });
  return differs;
}

void TakeRow(Frame& f, const FrameSource& s, int y, int left, int count) {
  uint16_t* shown = &f.pixels[size_t(y) * size_t(f.width) + size_t(left)];
  ForRowPieces(s, y, left, count,
               [&](const uint16_t* p, size_t n, size_t at) { memcpy(shown + at, p, n * sizeof(uint16_t)); });
}

// Compares the new frame with the one shown, tile by tile, takes what
// changed into the shown copy and returns the changed tiles, those of one
// band that touch merged into one rectangle. Given `areas`, outside which
// the frame equals the one shown, only their pixels are compared and taken,
// so that a few small things moving cost what they cover rather than the
// tiles they touch.
std::vector<PresentRect> TakeChangedTiles(Frame& f, const FrameSource& source,
                                          const std::vector<PresentRect>* areas = nullptr) {
  std::vector<PresentRect> changed;
  f.taken.clear();
  const int w = f.width, h = f.height;
  const int across = (w + kPresentTileWidth - 1) / kPresentTileWidth;
  // The areas cut to the tiles, in the order the tiles are walked (and in
  // their own order within a tile), in a buffer kept from one present to
  // the next.
  struct Piece {
    size_t tile;
    size_t order;
    PresentRect rect;
  };
  static thread_local std::vector<Piece> pieces;
  pieces.clear();
  if (areas) {
    for (const PresentRect& a : *areas) {
      const int x0 = std::max(a.x, 0), y0 = std::max(a.y, 0);
      const int x1 = std::min(a.x + a.width, w), y1 = std::min(a.y + a.height, h);
      if (x1 <= x0 || y1 <= y0) continue;
      for (int ty = y0 / kPresentTileHeight; ty <= (y1 - 1) / kPresentTileHeight; ++ty)
        for (int tx = x0 / kPresentTileWidth; tx <= (x1 - 1) / kPresentTileWidth; ++tx) {
          const int left = std::max(x0, tx * kPresentTileWidth), top = std::max(y0, ty * kPresentTileHeight);
          const int right = std::min(x1, (tx + 1) * kPresentTileWidth);
          const int bottom = std::min(y1, (ty + 1) * kPresentTileHeight);
          pieces.push_back(Piece{size_t(ty) * size_t(across) + size_t(tx), pieces.size(),
                                 {left, top, right - left, bottom - top}});
        }
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.tile != b.tile ? a.tile < b.tile : a.order < b.order; });
  }
  auto piece = pieces.begin();
  for (int top = 0; top < h; top += kPresentTileHeight) {
    const int bandHeight = std::min(kPresentTileHeight, h - top);
    for (int left = 0; left < w; left += kPresentTileWidth) {
      const int tileWidth = std::min(kPresentTileWidth, w - left);
      bool differs = false;
      if (areas) {
        const size_t tile = size_t(top / kPresentTileHeight) * size_t(across) + size_t(left / kPresentTileWidth);
        auto last = piece;
        while (last != pieces.end() && last->tile == tile) ++last;
        for (auto p = piece; p != last && !differs; ++p)
          for (int y = p->rect.y; y < p->rect.y + p->rect.height && !differs; ++y)
            differs = RowDiffers(f, source, y, p->rect.x, p->rect.width);
        if (differs)
          for (auto p = piece; p != last; ++p) {
            for (int y = p->rect.y; y < p->rect.y + p->rect.height; ++y) TakeRow(f, source, y, p->rect.x, p->rect.width);
            f.taken.push_back(p->rect);
          }
        piece = last;
      } else {
        for (int y = top; y < top + bandHeight && !differs; ++y) differs = RowDiffers(f, source, y, left, tileWidth);
        if (differs)
          for (int y = top; y < top + bandHeight; ++y) TakeRow(f, source, y, left, tileWidth);
      }
      if (!differs) continue;
      if (!changed.empty() && changed.back().y == top && changed.back().x + changed.back().width == left)
        changed.back().width += tileWidth;
      else
        changed.push_back(PresentRect{left, top, tileWidth, bandHeight});
    }
  }
  return changed;
}

}  // namespace

namespace {

int g_failingPresents = 0;

// False when the frame did not reach the window (headless, it always does).
bool BackendPresent(const Frame& f) {
  if (g_failingPresents > 0) {
    --g_failingPresents;
    return false;
  }
  return !Sdl() || sdl::Present(f);
}

}  // namespace

namespace {

void PresentChangedTiles(const FrameSource& source, int width, int height, PixelFormat format,
                         const std::vector<PresentRect>* areas) {
  if (!source.pixels || width <= 0 || height <= 0 || source.pitch < width) return;
  Frame& f = State().frame;
  if (f.width != width || f.height != height || f.format != format) {
    f.width = width;
    f.height = height;
    f.format = format;
    // Copied row by row into reserved memory: the copy is whole, so the
    // memory is not cleared first.
    f.pixels.clear();
    f.pixels.reserve(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
      ForRowPieces(source, y, 0, width,
                   [&](const uint16_t* p, size_t n, size_t) { f.pixels.insert(f.pixels.end(), p, p + n); });
    f.shown.assign(1, PresentRect{0, 0, width, height});
    f.taken.clear();
  } else {
    std::vector<PresentRect> changed = TakeChangedTiles(f, source, areas);
    if (changed.empty() && !State().presentOwed) {
      f.unchanged++;
      return;
    }
    if (State().presentOwed) {
      f.shown.assign(1, PresentRect{0, 0, width, height});
      f.taken.clear();
    } else
      f.shown = std::move(changed);
  }
  State().presentOwed = !BackendPresent(f);
  if (!State().presentOwed) f.presents++;
}

FrameSource RingSource(const uint16_t* ring, int width, int height, int32_t start) {
  const size_t size = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
  return FrameSource{ring, width, size, size ? size_t(std::max(start, 0)) % size : 0};
}

}  // namespace

void PresentFrame(const uint16_t* pixels, int width, int height, int pitch, PixelFormat format) {
  PresentChangedTiles(FrameSource{pixels, pitch}, width, height, format, nullptr);
}

void PresentFrameAreas(const uint16_t* pixels, int width, int height, int pitch, PixelFormat format,
                       const std::vector<PresentRect>& areas) {
  PresentChangedTiles(FrameSource{pixels, pitch}, width, height, format, &areas);
}

void PresentRing(const uint16_t* ring, int width, int height, int32_t start, PixelFormat format,
                 const std::vector<PresentRect>* areas) {
  PresentChangedTiles(RingSource(ring, width, height, start), width, height, format, areas);
}

void FailPresentsForTests(int count) { g_failingPresents = std::max(count, 0); }

const Frame& LastFrame() { return State().frame; }

// ---------------------------------------------------------------------------
// Message boxes

BoxAnswer MessageBox(const std::string& text, const std::string& caption, BoxButtons buttons,
                     BoxIcon icon) {
  PlatformState& s = State();
  BoxLayout layout = LayOutBox(text, buttons, s.window.desktop);
  // What the box cannot hold is not lost: the whole text goes to the
  // debugger's output (the terminal under SDL).
  if (layout.linesLeftOut > 0) DebugOutput((caption.empty() ? "" : caption + ": ") + text + "\n");
  s.boxes.push_back(RecordedBox{text, caption, buttons, icon, layout});
  if (Sdl()) return sdl::ShowBox(text, s.boxes.back().layout, caption, buttons, icon);
  if (!s.boxAnswers.empty()) {
    BoxAnswer a = s.boxAnswers.front();
    s.boxAnswers.pop_front();
    return a;
  }
  return (buttons == BoxButtons::YesNo || buttons == BoxButtons::YesNoCancel) ? BoxAnswer::Yes
                                                                              : BoxAnswer::Ok;
}

const std::vector<RecordedBox>& RecordedBoxes() { return State().boxes; }
void ClearRecordedBoxes() { State().boxes.clear(); }
void QueueBoxAnswer(BoxAnswer answer) { State().boxAnswers.push_back(answer); }

int TrackMenu(const std::vector<MenuChoice>& items) {
  PlatformState& s = State();
  s.menus.push_back(items);
  int chosen = -1;
  if (Sdl()) {
    chosen = sdl::ShowMenu(items);
  } else if (!s.menuAnswers.empty()) {
    chosen = s.menuAnswers.front();
    s.menuAnswers.pop_front();
  }
  // What cannot be chosen was not chosen.
  if (chosen < 0 || size_t(chosen) >= items.size() || items[size_t(chosen)].greyed) return -1;
  return chosen;
}

const std::vector<std::vector<MenuChoice>>& RecordedMenus() { return State().menus; }
void ClearRecordedMenus() { State().menus.clear(); }
void QueueMenuAnswer(int index) { State().menuAnswers.push_back(index); }

// ---------------------------------------------------------------------------
// Exit

namespace {
struct ExitEntry {
  std::function<void()> handler;
  std::string name;
};
std::vector<ExitEntry>& ExitList() {
  static std::vector<ExitEntry> list;
  return list;
}
ExitHook& Hook() {
  static ExitHook hook;
  return hook;
}
}  // namespace

void AtExit(std::function<void()> handler, const char* name) {
  ExitList().push_back(ExitEntry{std::move(handler), name ? name : ""});
}

void RunExitList() {
  // A handler may register another or exit again; take each off the list
  // before running it so that none runs twice.
  std::vector<ExitEntry>& list = ExitList();
  while (!list.empty()) {
    ExitEntry e = std::move(list.back());
    list.pop_back();
    if (e.handler) e.handler();
  }
}

std::vector<std::string> ExitListNames() {
  std::vector<std::string> names;
  for (const ExitEntry& e : ExitList()) names.push_back(e.name);
  return names;
}

void ClearExitList() { ExitList().clear(); }

void SetExitHook(ExitHook hook) { Hook() = std::move(hook); }

void Exit(int code) {
  if (Hook()) {
    Hook()(code, true);
    throw std::logic_error("exit hook returned");
  }
  RunExitList();
  Shutdown();
  fflush(nullptr);
  std::exit(code);
}

void ExitProcess(int code) {
  if (Hook()) {
    Hook()(code, false);
    throw std::logic_error("exit hook returned");
  }
  fflush(nullptr);
  _exit(code);
}

// The program's log, where debug text goes; it outlives the backends.
static DebugSink& TheDebugSink() {
  static DebugSink sink;
  return sink;
}

void SetDebugSink(DebugSink sink) { TheDebugSink() = std::move(sink); }

void DebugOutput(const std::string& text) {
  if (const DebugSink& sink = TheDebugSink()) sink(text);
  // The terminal a user started the program from is not a debugger: with
  // the SDL backend the text goes nowhere else.
  if (!Sdl()) State().debugOutput.push_back(text);
}

const std::vector<std::string>& RecordedDebugOutput() { return State().debugOutput; }

// ---------------------------------------------------------------------------
// Random source

namespace {
uint32_t g_randomState = 1;   // the runtime's state before any seeding
}

void SeedRandom(uint32_t seed) { g_randomState = seed; }

int Random() {
  g_randomState = g_randomState * 214013u + 2531011u;
  return int((g_randomState >> 16) & 0x7FFF);
}

}  // namespace plat
