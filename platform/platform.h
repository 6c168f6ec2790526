// The client's only door to the operating system.
//
// Everything the game needs from the machine (clocks, the window and its
// events, presenting the back buffer, message boxes, process exit, named
// single-instance objects, files and maps, the settings store, the random
// source) goes through this header. No system type crosses it: handles are
// opaque, records are plain structs.
//
// Two backends implement the window side: SDL (a real desktop window) and
// headless (an in-memory window and frame, injected input, recorded boxes and
// exits, a virtual clock). Tests always run headless; the client picks one at
// start from KO_BACKEND ("sdl" or "headless"), SDL by default. Files, maps,
// named objects and the settings store are POSIX and shared by both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plat {

// ---------------------------------------------------------------------------
// Backend

enum class Backend { Headless, Sdl };

// Starts the backend. Safe to call again: a second call shuts the first down.
// Returns false (and leaves the headless backend in place) when the SDL
// backend cannot start, for example without a display.
bool Init(Backend backend);
void Shutdown();
Backend CurrentBackend();
// KO_BACKEND=headless selects the headless backend; anything else SDL.
Backend BackendFromEnvironment();
// The last backend error in words, for reports.
std::string LastError();

// ---------------------------------------------------------------------------
// Clocks. One program-wide source: the real clocks, or a virtual clock that
// only moves when told to (the headless backend starts with it on).

// Milliseconds since an arbitrary start; wraps at 2^32.
uint32_t Ticks();

struct CalendarTime {
  int year, month, day;        // month 1-12, day 1-31
  int hour, minute, second;
  int millisecond;
  int weekday;                 // 0 Sunday
};
// Seconds since 1970-01-01 UTC.
int64_t CalendarSeconds();
// Milliseconds since 1970-01-01 UTC, read at one instant (seconds and the
// part of the second together).
int64_t CalendarMilliseconds();
CalendarTime LocalCalendarTime();
// The local time zone's bias: the minutes to add to local time to get UTC
// (west of Greenwich positive), daylight saving included. Under the virtual
// clock it is 0, as local time is UTC there, unless a test set one.
int32_t TimeZoneBiasMinutes();
void SetTimeZoneBiasMinutes(std::optional<int32_t> minutes);

void UseVirtualClock(bool on);
bool VirtualClockOn();
// Whether Init(Headless) turns the virtual clock on. Off by default: a
// headless client started by a user waits on the real clock; the test
// programs ask for the virtual one before they start the backend.
void UseVirtualClockWhenHeadless(bool on);
void SetVirtualClock(uint32_t ticks, int64_t calendarSeconds);
void AdvanceVirtualClock(uint32_t ms);

// Sleeps (real clock) or advances the clock (virtual clock).
void Sleep(uint32_t ms);
// Sleeps on the real clock whatever clock the program reads: the pause of
// a worker thread, which the virtual clock does not drive.
void SleepRealTime(uint32_t ms);

// ---------------------------------------------------------------------------
// Window and events

struct WindowDesc {
  std::string title;           // UTF-8
  int width = 640, height = 480;
  int minWidth = 0, minHeight = 0;
  bool resizable = false;
  bool fullScreen = false;
};

bool CreateMainWindow(const WindowDesc& desc);
void DestroyMainWindow();
bool MainWindowExists();
void SetWindowTitle(const std::string& utf8);
std::string WindowTitle();
void SetWindowSize(int width, int height);
void GetWindowSize(int* width, int* height);
// The window's top-left corner on the desktop.
void SetWindowPosition(int x, int y);
void GetWindowPosition(int* x, int* y);
void SetWindowResizable(bool on);
void SetWindowMinimumSize(int width, int height);
void SetFullScreen(bool on);
bool IsFullScreen();
// Raises the main window and gives it the keyboard focus (headless: counts
// the requests, so that a test sees the focus was asked for).
void TakeKeyboardFocus();
int KeyboardFocusRequests();

struct DesktopInfo {
  int width = 0, height = 0;
  int bitsPerPixel = 0;
};
DesktopInfo Desktop();
// Headless: what Desktop() reports from now on (the SDL backend asks the
// display instead). Init puts back 1024x768 at 32 bits.
void SetDesktopInfo(const DesktopInfo& info);

// Key numbers are the classic virtual-key numbers, because macros and the key
// routing store them in files.
enum Key : uint16_t {
  kKeyBackspace = 0x08, kKeyTab = 0x09, kKeyEnter = 0x0D, kKeyShift = 0x10,
  kKeyControl = 0x11, kKeyAlt = 0x12, kKeyPause = 0x13, kKeyCapsLock = 0x14,
  kKeyEscape = 0x1B, kKeySpace = 0x20, kKeyPageUp = 0x21, kKeyPageDown = 0x22,
  kKeyEnd = 0x23, kKeyHome = 0x24, kKeyLeft = 0x25, kKeyUp = 0x26,
  kKeyRight = 0x27, kKeyDown = 0x28, kKeyPrintScreen = 0x2C, kKeyInsert = 0x2D,
  kKeyDelete = 0x2E, kKey0 = 0x30, kKeyA = 0x41, kKeyNumpad0 = 0x60,
  kKeyMultiply = 0x6A, kKeyAdd = 0x6B, kKeySeparator = 0x6C,
  kKeySubtract = 0x6D, kKeyDecimal = 0x6E, kKeyDivide = 0x6F, kKeyF1 = 0x70,
  kKeyNumLock = 0x90, kKeyScrollLock = 0x91, kKeySemicolon = 0xBA,
  kKeyEquals = 0xBB, kKeyComma = 0xBC, kKeyMinus = 0xBD, kKeyPeriod = 0xBE,
  kKeySlash = 0xBF, kKeyBackquote = 0xC0, kKeyLeftBracket = 0xDB,
  kKeyBackslash = 0xDC, kKeyRightBracket = 0xDD, kKeyQuote = 0xDE,
};

enum Modifier : uint8_t { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

enum class MouseButton : uint8_t { Left, Right, Middle, X1, X2 };

enum class EventType : uint8_t {
  KeyDown, KeyUp,
  Text,          // one UTF-16 unit in `unit`
  MouseDown, MouseUp, MouseDoubleClick, MouseWheel,
  Activate, Deactivate,
  Close,         // the user asked to close the window
  Resize,        // new client size in width/height
  Quit,          // the program asked itself to stop (PostQuit)
};

struct Event {
  EventType type = EventType::Quit;
  uint16_t key = 0;          // virtual-key number (key events)
  bool repeat = false;       // auto-repeat (key down)
  uint8_t mods = 0;          // Modifier bits held
  char16_t unit = 0;         // Text
  MouseButton button = MouseButton::Left;
  int x = 0, y = 0;          // mouse events: client coordinates
  int wheel = 0;             // MouseWheel: +1 per notch away from the user
  int width = 0, height = 0; // Resize
  int quitCode = 0;          // Quit
};

// A socket the event wait also watches (see Sockets below): it ends the
// wait when the socket can be read (data, the peer's close or an error) or,
// with `write`, when it can take more bytes.
using SocketHandle = int32_t;
struct SocketWatch {
  SocketHandle socket = -1;
  bool write = false;
};

// Takes the next event, if any.
bool PollEvent(Event* out);
// Waits at most timeoutMs for an event or for one of the watched sockets to
// become ready, whichever comes first. Returns true when it took an event;
// false on time-out or socket readiness. Under the virtual clock a socket
// that is ready already ends the wait at once; otherwise the clock advances
// by the whole time-out (nothing else can happen meanwhile).
bool WaitEvent(Event* out, uint32_t timeoutMs, std::span<const SocketWatch> sockets = {});
// Queues an event as if the user had made it; key events made here go
// through the same text synthesis as real ones.
void InjectEvent(const Event& e);
// Key down as the backend sees it, then the text it produces: Tab, Enter,
// Escape, Backspace and Ctrl+letter give their control characters.
void InjectKey(uint16_t key, uint8_t mods, bool down, bool repeat = false);
void InjectText(const std::u16string& text);
// Asks the loop to stop: queues a Quit event with the code.
void PostQuit(int code);
// From now on SIGTERM and SIGINT ask the loop to stop as PostQuit(0) does,
// so that the program ends through its exit list (both backends). The
// signal is taken by the next PollEvent or WaitEvent, within one wait.
void QuitOnTerminationSignals();

void GetMousePosition(int* x, int* y);
void SetMousePosition(int x, int y);     // moves the pointer (headless: injects)
void CaptureMouse(bool on);
bool MouseCaptured();
void ShowSystemCursor(bool on);
bool SystemCursorShown();
// The busy (wait) cursor in place of the arrow, while the program starts.
void SetWaitCursor(bool on);
bool WaitCursorShown();
// A colour pointer from 16-bit pixels (row after row, colour 0 transparent)
// with its hotspot; it replaces the arrow until the next one and shows also
// while the system cursor is hidden (the program draws its own pointer that
// way). The headless backend keeps the last one given, for tests.
struct CursorImage {
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  bool rgb565 = false;            // else 555
  std::vector<uint16_t> pixels;   // width * height
  uint32_t changes = 0;           // how many pointers were set so far
};
void SetColourCursor(const CursorImage& image);
const CursorImage& ColourCursor();
bool KeyHeld(uint16_t key);              // state of a key right now
// The longest time between the two presses of a double click, in ms: the
// user's setting where the window system has one, else 500. Tests set their
// own (0 goes back to the system's).
uint32_t DoubleClickTime();
void SetDoubleClickTime(uint32_t ms);

bool SetClipboardText(const std::u16string& text);
std::u16string ClipboardText();

// ---------------------------------------------------------------------------
// Presentation: a 16-bit frame of the game-window size.

enum class PixelFormat : uint8_t { RGB555, RGB565 };

// A rectangle of the frame, in pixels.
struct PresentRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The tiles in which two frames are compared: a changed pixel shows its
// whole tile again, and the changed tiles of one band are shown as one
// rectangle.
constexpr int kPresentTileWidth = 64;
constexpr int kPresentTileHeight = 32;

// Shows `pixels` (width x height, `pitch` pixels per row) in the window. In
// a window of another size (full screen, or resized) the frame is scaled by
// the largest whole factor that fits (below one, the largest factor that
// fits), centred, with black bars: its shape is kept, and the pointer maps
// back through the same placement (a press on a bar reaches nothing). Only
// what differs from the frame shown last is shown: a frame equal to it is
// not presented at all (the window keeps it), and otherwise only its changed
// tiles go to the screen, scaled or not. A new size or format shows the
// whole frame.
void PresentFrame(const uint16_t* pixels, int width, int height, int pitch,
                  PixelFormat format);

struct Frame {
  int width = 0, height = 0;
  PixelFormat format = PixelFormat::RGB555;
  std::vector<uint16_t> pixels;   // width * height, as last shown
  uint32_t presents = 0;          // how many frames were shown so far
  uint32_t unchanged = 0;         // frames offered that changed nothing
  std::vector<PresentRect> shown; // the rectangles the last present showed
  // Within `shown`, the only places whose pixels the last present changed
  // (the given areas in the tiles that changed); empty when all of `shown`
  // may have. A window surface that keeps the frame before needs only these.
  std::vector<PresentRect> taken;
};
// The last frame shown (both backends keep it, to compare the next one with).
const Frame& LastFrame();

// ---------------------------------------------------------------------------
// Message boxes and process exit

enum class BoxButtons : uint8_t { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxIcon : uint8_t { None, Information, Warning, Error, Question };
enum class BoxAnswer : uint8_t { Ok, Cancel, Yes, No };

BoxAnswer MessageBox(const std::string& text, const std::string& caption,
                     BoxButtons buttons = BoxButtons::Ok,
                     BoxIcon icon = BoxIcon::None);

// A box laid out for the screen it shows on: its text broken into lines
// that fit the screen (at spaces, else after a path separator, else within
// a word), and the button row kept on the screen below them. Sizes are in
// pixels, measured with a cell a little wider than the window system's
// dialog font takes on average, so a box laid out to fit does fit.
struct BoxLayout {
  static constexpr int kCharWidth = 8;
  static constexpr int kLineHeight = 16;
  static constexpr int kPadding = 12;
  static constexpr int kButtonWidth = 72;
  static constexpr int kButtonHeight = 24;
  static constexpr int kMinWidth = 200, kMinHeight = 100;
  // Left free on each side of the screen for the window frame and panels.
  static constexpr int kScreenMargin = 32;

  int width = 0, height = 0;
  std::vector<std::string> lines;   // UTF-8, as shown
  // Lines of a text taller than the screen that the box leaves out at its
  // end, so that its button stays on the screen.
  int linesLeftOut = 0;
  // The button row: its top edge within the box, and its width.
  int buttonsTop = 0, buttonsWidth = 0;
};
BoxLayout LayOutBox(const std::string& text, BoxButtons buttons, const DesktopInfo& screen);

struct RecordedBox {
  std::string text, caption;
  BoxButtons buttons;
  BoxIcon icon;
  BoxLayout layout;   // for the desktop the box showed on
};
// Headless: every box shown, oldest first; the answers given come from a
// queue (empty queue: Ok, or Yes for yes/no boxes).
const std::vector<RecordedBox>& RecordedBoxes();
void ClearRecordedBoxes();
void QueueBoxAnswer(BoxAnswer answer);

// A menu of choices at the pointer that the program waits on: the index of
// the item chosen, or -1 for none. A greyed item cannot be chosen.
struct MenuChoice {
  std::string text;
  bool greyed = false;
};
int TrackMenu(const std::vector<MenuChoice>& items);
// Headless: every menu shown, oldest first; the answers given come from a
// queue (empty queue: none chosen).
const std::vector<std::vector<MenuChoice>>& RecordedMenus();
void ClearRecordedMenus();
void QueueMenuAnswer(int index);

// The exit list: handlers run last registered first, once, by Exit.
void AtExit(std::function<void()> handler, const char* name = "");
void RunExitList();
std::vector<std::string> ExitListNames();   // registration order
void ClearExitList();

// Normal end: runs the exit list, then ends the process.
[[noreturn]] void Exit(int code);
// Immediate end: the exit list does not run.
[[noreturn]] void ExitProcess(int code);

// Tests intercept the two calls above: the hook is called with the code and
// whether the exit list would run, and must not return (it throws).
using ExitHook = std::function<void(int code, bool runsExitList)>;
void SetExitHook(ExitHook hook);

// Text for a debugger: to the sink of debug_sink.h, and recorded when headless.
void DebugOutput(const std::string& text);
const std::vector<std::string>& RecordedDebugOutput();

// ---------------------------------------------------------------------------
// Periodic timers: the callback runs every `periodMs` of real time on a
// thread of its own (also under the virtual clock, which only the main
// thread's waits follow).

struct PeriodicTimer;   // opaque
PeriodicTimer* StartPeriodicTimer(uint32_t periodMs, std::function<void()> callback, bool paused = false);
// Stops the timer and waits for a callback in progress to end; call it
// without holding a lock that the callback takes.
void StopPeriodicTimer(PeriodicTimer* timer);
// Gives the calling thread the lowest scheduling priority there is (a
// background worker that must never slow the game down).
void LowerThreadPriority();
// Names the calling thread (at most 15 characters show), as tools that
// look at a process's threads see it.
void NameThisThread(const char* name);

// Runs `body` on a detached thread of its own at below-normal priority.
// False, and `body` never runs, when the thread cannot be made or its
// priority cannot be lowered.
bool StartWorkerThread(std::function<void()> body);
// Programs that must stay on one thread (the fuzz targets) refuse them all.
void RefuseWorkerThreads(bool refuse);

// ---------------------------------------------------------------------------
// The internet game room's accounting service, which takes the player's
// ping messages. No such service exists on this system: each message is
// recorded (both backends) and answered by the handler a test sets, or as
// delivered.

struct PingMessage {
  std::string first;    // handed over unchanged from the server
  uint32_t number = 0;  // likewise
  std::string second;   // likewise
  std::string message;  // "command=...&username=..."
};
// True when the message was delivered. Any thread may call it.
bool SendPingMessage(const PingMessage& message);
void SetPingHandler(std::function<bool(const PingMessage&)> handler);
std::vector<PingMessage> RecordedPingMessages();
void ClearRecordedPingMessages();

// ---------------------------------------------------------------------------
// Starting another program (the desktop's web browser, for example). The
// program is looked up in PATH and runs detached; the call does not wait.

enum class StartResult : uint8_t { Started, NotFound, Failed };
StartResult StartProgram(const std::string& program, const std::vector<std::string>& args);
// Tests intercept the call: the hook answers in place of starting anything.
using StartProgramHook =
    std::function<StartResult(const std::string& program, const std::vector<std::string>& args)>;
void SetStartProgramHook(StartProgramHook hook);

// ---------------------------------------------------------------------------
// Named single-instance objects. A name exists while any process holds it;
// they live as lock files in the runtime folder, so separate processes see
// each other.

struct NamedObject;   // opaque

// Creates (or joins) the object. *alreadyExisted tells whether another
// holder had it. Null only when the runtime folder cannot be used.
NamedObject* CreateNamedObject(const std::string& name, bool* alreadyExisted);
// Joins the object only when it exists already; null otherwise.
NamedObject* OpenNamedObject(const std::string& name);
void CloseNamedObject(NamedObject* object);
// The folder for lock files: KO_RUNTIME_DIR, else $XDG_RUNTIME_DIR/kestra,
// else /tmp/kestra-<uid>. Tests point it elsewhere.
void SetRuntimeFolder(const std::string& folder);
std::string RuntimeFolder();

// ---------------------------------------------------------------------------
// Files. Names may use '\' or '/'; each part is matched case-insensitively
// when no exact match exists, since the data files' names differ in case from
// the names the code uses.

// The path of an existing file or folder, or nothing.
std::optional<std::string> ResolvePath(const std::string& path);
// As ResolvePath for `name` inside `folder`; for a file still to be created,
// the existing folders are resolved and the last part kept as given.
std::string ResolveForCreate(const std::string& path);
// Joins with '/', turning '\' into '/'.
std::string JoinPath(const std::string& folder, const std::string& name);

struct FileInfo {
  uint64_t size = 0;
  bool isFolder = false;
  int64_t modified = 0;   // seconds since 1970
  bool readOnly = false;  // the owner's write permission is off
};
bool StatPath(const std::string& path, FileInfo* info);
bool MakeFolder(const std::string& path);          // one level; true if it exists
bool MakeFolders(const std::string& path);         // every level
bool RenamePath(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);
std::vector<std::string> ListFolder(const std::string& path);
std::string CurrentFolder();
bool ChangeFolder(const std::string& path);
// The folder of the running program.
std::string ProgramFolder();
// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes);
bool WriteWholeFile(const std::string& path, const void* data, size_t size);

// A C runtime stream on a path with either separator; null on failure (the
// reason is then in LastFileError). The whole-file reads and writes, the
// streams and the maps resolve their names as ResolveForCreate does.
std::FILE* OpenStream(const std::string& path, const char* mode);
// The same on exactly the name given: for a search of its own that tries
// names as given before it ignores case.
std::FILE* OpenStreamAsNamed(const std::string& path, const char* mode);

// The system's error number of the last OpenStream or map call that failed.
int LastFileError();

// Memory maps. A read-only map covers the whole file; a read-write map has a
// fixed size and makes or extends the file to it.
struct MappedFile {
  uint8_t* data = nullptr;
  size_t size = 0;
  bool writable = false;
  int handle = -1;   // owned by the platform layer
};
bool MapFileReadOnly(const std::string& path, MappedFile* out);
bool MapFileReadWrite(const std::string& path, size_t size, MappedFile* out);
bool FlushMappedFile(MappedFile* map);
void UnmapFile(MappedFile* map);

// The locale the user reads messages in, as POSIX names it ("de_DE.UTF-8"):
// LC_ALL, else LC_MESSAGES, else LANG; empty when none is set.
std::string MessagesLocale();

// ---------------------------------------------------------------------------
// The settings store: string and 32-bit values under key paths such as
// "SOFTWARE\Corvid\Kestra Online\1.0", kept in one text file.

// The store's file: KO_REGISTRY_FILE, else $XDG_CONFIG_HOME/kestra/registry,
// else ~/.config/kestra/registry.
void SetRegistryFile(const std::string& path);
std::string RegistryFile();
bool RegistryGetString(const std::string& key, const std::string& name, std::string* out);
// True when any value is stored under the key.
bool RegistryKeyExists(const std::string& key);
bool RegistryGetNumber(const std::string& key, const std::string& name, uint32_t* out);
bool RegistrySetString(const std::string& key, const std::string& name, const std::string& value);
bool RegistrySetNumber(const std::string& key, const std::string& name, uint32_t value);
bool RegistryDelete(const std::string& key, const std::string& name);
// Forgets what was read, so the next call reads the file again.
void RegistryReload();

// ---------------------------------------------------------------------------
// Host names. The IPv4 addresses of a host name (first octet in the most
// significant byte), in the order the system's resolver gives them; empty
// when the name is unknown. Tests put a resolver of their own in place.

std::vector<uint32_t> ResolveHostIPv4(const std::string& host);
using HostResolver = std::function<std::vector<uint32_t>(const std::string& host)>;
// A null resolver puts the system's back.
void SetHostResolver(HostResolver resolver);

// ---------------------------------------------------------------------------
// Sockets: IPv4 stream (TCP) and datagram (UDP) sockets behind handles of our
// own, a signed 32-bit number with -1 for none. Addresses and ports are in
// host order (first octet in the most significant byte). A call interrupted
// by a signal is carried on, and a send to a peer that has gone fails with
// an error instead of raising a signal. A failing call leaves its error for
// SocketLastError (per thread), numbered as the classic socket library
// numbers them, because the client's error reports and texts use those
// numbers.

constexpr SocketHandle kNoSocket = -1;

enum SocketError : int {
  kSockNoError = 0,
  kSockInterrupted = 10004,
  kSockAccessDenied = 10013,
  kSockBadAddress = 10014,
  kSockInvalid = 10022,
  kSockTooManyOpen = 10024,
  kSockWouldBlock = 10035,
  kSockInProgress = 10036,
  kSockAlready = 10037,
  kSockNotSocket = 10038,
  kSockMessageSize = 10040,
  kSockProtocolType = 10041,
  kSockNotSupported = 10045,
  kSockFamilyNotSupported = 10047,
  kSockAddressInUse = 10048,
  kSockAddressNotAvailable = 10049,
  kSockNetworkDown = 10050,
  kSockNetworkUnreachable = 10051,
  kSockNetworkReset = 10052,
  kSockConnectionAborted = 10053,
  kSockConnectionReset = 10054,
  kSockNoBuffers = 10055,
  kSockAlreadyConnected = 10056,
  kSockNotConnected = 10057,
  kSockShutDown = 10058,
  kSockTimedOut = 10060,
  kSockConnectionRefused = 10061,
  kSockHostUnreachable = 10065,
};
// The error number of a system error code; codes without a counterpart
// pass through unchanged (below 10000, so they never meet a listed one).
int SocketErrorFromSystem(int systemError);
// The error of the calling thread's last failed socket call.
int SocketLastError();

// A new socket, blocking; kNoSocket on failure.
SocketHandle OpenTcpSocket();
SocketHandle OpenUdpSocket();
void CloseSocket(SocketHandle s);
// Connects a stream socket; a blocking socket waits until the connection is
// made or refused.
bool ConnectSocket(SocketHandle s, uint32_t address, uint16_t port);
// On a non-blocking socket the connect goes on by itself: ConnectSocket fails
// with kSockInProgress, and once SelectSocket reports the socket writable (or
// in error) this gives the outcome: 0 when the connection was made, else its
// error number.
int SocketConnectResult(SocketHandle s);
// Tests: called after every connection made, before ConnectSocket returns, so
// that a peer can act between the connection and its first byte (accept and
// reset it, say). A null hook removes it.
using ConnectedHook = std::function<void(SocketHandle s)>;
void SetConnectedHook(ConnectedHook hook);
bool SetSocketNonBlocking(SocketHandle s, bool on);
// Bytes sent (possibly fewer than asked), or -1. A non-blocking socket with
// no room fails with kSockWouldBlock and sends nothing.
int SendOnSocket(SocketHandle s, const void* data, size_t size);
// Bytes received; 0 when the peer has closed its side; -1 on failure
// (kSockWouldBlock when nothing is waiting on a non-blocking socket).
int ReceiveOnSocket(SocketHandle s, void* buffer, size_t size);
int SendDatagram(SocketHandle s, const void* data, size_t size, uint32_t address, uint16_t port);
// The sender's address and port are stored when the pointers are not null.
int ReceiveDatagram(SocketHandle s, void* buffer, size_t size, uint32_t* address, uint16_t* port);
// Counts the socket events that can change what the program shows: bytes
// or an end received on a stream (not a datagram), a failure other than
// nothing waiting, a connection made or closed. A frame at rest is drawn again only after one of them.
uint64_t SocketTraffic();

// Servers (test peers, the loopback shard): bind (port 0 picks a free one),
// listen, accept; the bound port.
bool BindSocket(SocketHandle s, uint32_t address, uint16_t port);
bool ListenOnSocket(SocketHandle s, int backlog);
SocketHandle AcceptOnSocket(SocketHandle s, uint32_t* address, uint16_t* port);
uint16_t SocketLocalPort(SocketHandle s);
// Closes with a reset instead of an orderly close (the peer's receive fails
// with kSockConnectionReset): a peer that drops a connection abruptly.
void ResetAndCloseSocket(SocketHandle s);

// What a socket is ready for. `error` is an exceptional state (urgent data,
// a handle that is not open); a reset or a close shows as `read`, and the
// receive then tells which.
struct SocketReady {
  bool read = false;
  bool write = false;
  bool error = false;
};
// Looks at one socket, waiting at most timeoutMs of real time (0: does not
// wait); write readiness only when asked. Returns 1 when something is
// ready, 0 when nothing is, -1 when the call fails.
int SelectSocket(SocketHandle s, bool watchWrite, SocketReady* out, uint32_t timeoutMs);
// SelectSocket without a wait, for the network step after the event wait:
// where that wait looked at the socket for the same readiness (under SDL
// with an X server) its finding is the answer, without asking the socket
// again, once; a second look, or one after no such wait, asks the socket.
// What arrives after the wait looked is found by the next wait, which then
// ends at once.
int SocketReadyAfterWait(SocketHandle s, bool watchWrite, SocketReady* out);
// Waits at most timeoutMs of real time until one of the sockets is ready (as
// the event wait watches them); true when one is. With no open socket in the
// list it returns false at once.
bool WaitForSockets(std::span<const SocketWatch> sockets, uint32_t timeoutMs);

// This machine's first IPv4 address: its host name resolved (0 when the name
// does not resolve). The game server's hand-over compares addresses with it,
// so tests put a value of their own in place; nullopt puts the system's back.
uint32_t LocalIPv4();
void SetLocalIPv4(std::optional<uint32_t> address);

// ---------------------------------------------------------------------------
// The program-wide random source, with the classic runtime's rule:
// state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF.
// Several parts of the game depend on its exact sequence.

constexpr int kRandMax = 0x7FFF;
void SeedRandom(uint32_t seed);
int Random();

}  // namespace plat
