// Shared state of the platform layer's own files. Nothing outside platform/
// includes this.
#pragma once

#include "platform/platform.h"

#include <deque>
#include <mutex>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace plat {

// The window as the program sees it. The headless backend keeps only this;
// the SDL backend keeps it in step with the real window.
struct WindowState {
  bool exists = false;
  WindowDesc desc;
  int width = 0, height = 0;
  int x = 0, y = 0;
  bool fullScreen = false;
  bool maximised = false;
  int focusRequests = 0;
  bool captured = false;
  bool cursorShown = true;
  bool waitCursor = false;
  CursorImage colourCursor;
  int mouseX = 0, mouseY = 0;
  bool keys[256] = {};
  std::u16string clipboard;
  DesktopInfo desktop{1024, 768, 32};
};

struct PlatformState {
  Backend backend = Backend::Headless;
  bool sdlStarted = false;
  std::string lastError;
  WindowState window;
  std::deque<Event> events;
  std::mutex eventLock;   // the SDL event watch may push from another thread
  // The pointer and the client size: the software cursor's timer reads the
  // pointer (and, with SDL, scales it by the client size) on its own thread.
  std::mutex pointerLock;
  Frame frame;
  // The last present did not reach the window: the next frame is shown
  // whole, changed or not, so a failed present is never left standing.
  bool presentOwed = false;
  std::vector<RecordedBox> boxes;
  std::deque<BoxAnswer> boxAnswers;
  std::vector<std::vector<MenuChoice>> menus;
  std::deque<int> menuAnswers;
  std::vector<std::string> debugOutput;
};

PlatformState& State();

// The client size, set and read under the pointer lock.
void SetClientSize(int width, int height);
void GetClientSize(int* width, int* height);

// Queues an event and, for key downs, the text the key makes.
void QueueEvent(const Event& e);
void QueueKeyWithText(uint16_t key, uint8_t mods, bool down, bool repeat, bool textFollows);
// The control character a key makes on its own (Tab, Enter, Escape,
// Backspace, Ctrl+letter), or 0.
char16_t ControlCharacterForKey(uint16_t key, uint8_t mods);

// Waits at most timeoutMs of real time (kWaitForever: no limit) until one of
// the sockets is ready; true when one is. A readable `stopHandle` (a pipe,
// say) ends the wait early with false.
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;
bool AnySocketReady(std::span<const SocketWatch> sockets, uint32_t timeoutMs, int stopHandle = -1);

// What the event wait's look at a watched socket found (poll's revents),
// for SocketReadyAfterWait; forgotten at the next wait and at the socket's
// close.
void NoteSocketSeenByWait(SocketHandle s, bool watchedWrite, short revents);
void ForgetSocketsSeenByWait();

namespace sdl {
bool Start();
void Stop();
bool CreateWindow(const WindowDesc& desc);
void DestroyWindow();
void SetTitle(const std::string& title);
void SetSize(int w, int h);
void SetPosition(int x, int y);
void GetPosition(int* x, int* y);
void SetResizable(bool on);
void SetMaximised(bool on);
bool IsMaximised();
void SetMinimumSize(int w, int h);
void SetFullScreen(bool on);
void TakeFocus();
void Pump();                               // moves SDL events into the queue
void WaitForEvent(uint32_t timeoutMs, std::span<const SocketWatch> sockets);
// Ends the watch on a socket about to be closed (see the socket watcher).
// Safe on any thread; the thread that waits on a socket is the one that
// closes it, so no new watch takes the socket up before its close.
void ReleaseSocket(SocketHandle s);
// Shows the frame's rectangles that `frame.shown` names, scaled where the
// window is of another size (all of it when the window surface was lost or
// the picture moved); false when the frame did not reach the window, which
// then counts as lost.
bool Present(const Frame& frame);
// The box as laid out (its lines); `text` as given, for the terminal when
// no box can be shown.
BoxAnswer ShowBox(const std::string& text, const BoxLayout& layout, const std::string& caption, BoxButtons buttons,
                  BoxIcon icon);
int ShowMenu(const std::vector<MenuChoice>& items);
void GetMouse(int* x, int* y);
void WarpMouse(int x, int y);
void Capture(bool on);
void ShowCursor(bool on);
void SetWaitCursor(bool on);
void SetColourCursor(const CursorImage& image);
bool SetClipboard(const std::u16string& text);
std::u16string Clipboard();
// The double-click time the window system was told, or 0 for none.
uint32_t DoubleClickTime();
DesktopInfo Desktop();

// The X server's connection behind the window (platform/sdl_x11.cpp), found
// once the window exists; none where SDL draws through another system.
void FindWindowSystemConnection(SDL_Window* window);
void ForgetWindowSystemConnection();
// Its socket, or -1 when there is none.
int WindowSystemSocket();
// Sends the server the requests made since the last call that Xlib may
// still hold (SDL sends most of its own); nothing when none was made.
void SendWindowSystemRequests();
// Whether Xlib holds events read from the socket already (asks the server
// nothing).
bool WindowSystemHoldsEvents();
// Sends the window surface's rectangles to the window and the server the
// requests, without waiting for its answer; false when there is no X server
// behind the window or its images do not take the surface as it is, and
// SDL must send them.
bool PutSurfaceRects(SDL_Surface* surface, const SDL_Rect* rects, int count);
// The same from the memory the surface shares with the server, a short
// request a rectangle whatever its size; false where the surface does not
// lie in such memory or the server cannot take it from there.
bool ShareSurfaceRects(SDL_Surface* surface, const SDL_Rect* rects, int count);
// The surface may be new though its size and place are the same: it is
// looked for again at the next send.
void ForgetSharedWindowSurface();
}  // namespace sdl

}  // namespace plat
