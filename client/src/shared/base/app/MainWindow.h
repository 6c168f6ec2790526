// The main window and its window procedure.
//
// The client has one top-level window; the game area fills its client area
// and the client draws everything in it. The window procedure turns the
// platform's events into calls on the mouse manager, the focused gump, the
// macro keys, context help and the speech line, switches between a window
// and full screen, and starts the 25 ms timer that moves the software cursor.
// Beside it live the small window services other code uses: the caption,
// message boxes, web pages, the window's place, pasting, and the audio busy
// lock the timer shares with the sound code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

constexpr const char* kProductTitle = "Kestra Online";
// The window class's name; a second client finds the first by it.
constexpr const char* kMainWindowClass = "Kestra Online";

// Command ids of the window procedure.
enum Command : int {
  kCmdClose = 40001,
  kCmdOptions = 40004,
  kCmdOptionsToo = 40125,
  kCmdFullScreen = 40043,
  kCmdToggleFullScreen = 40089,   // Alt+Enter
  kCmdMusic = 40073,
  kCmdSound = 40074,
  kCmdUndo = 40114,               // Ctrl+Z, no action
  kCmdWarMode = 40115,
  kCmdSpellbook = 40116,
  kCmdAltZ = 40117,               // Alt+Z, no action
  kCmdRadar = 40120,
  kCmdObscenityFilter = 40124,
  kCmdHelpRequest = 40140,
  kCmdFootsteps = 40143,          // Ctrl+Shift+F
};

constexpr int kOptionsGumpId = 5000;
constexpr int kRadarGumpId = 5010;

// Key flags handed on with a key, as the focused gump and the speech line
// read them.
constexpr uint32_t kKeyFlagAltHeld = 1u << 29;
constexpr uint32_t kKeyFlagRepeat = 1u << 30;
// Keys given to a focused gump carry this on their code.
constexpr uint32_t kGumpKeyBase = 0xE000;

struct MainWindowState {
  bool created = false;
  bool windowActive = true;
  bool displaySwitch = false;    // set while the window changes mode
  bool systemCursorShown = true;
  bool closing = false;
  int rememberedWidth = 640;     // the size to go back to from full screen
  int rememberedHeight = 480;
  // The last key message, for the focused gump's key handler.
  uint16_t lastKey = 0;
  uint32_t lastKeyFlags = 0;
  bool ctrl = false, shift = false, alt = false;
  bool swallowNextChar = false;  // the character of an Alt+key macro
};

extern MainWindowState g_MainWindow;

// The window state's start (the application's window start-up).
void WinAppStartup();

bool CreateMainWindow(void* instance, void* previousInstance, const char* commandLine, int showCommand);
// Whether a main window of this program already runs (this process or another).
bool MainWindowClassExists();
void MainWndProc(const plat::Event& e);

// The key that opens the messenger's web window in the world.
bool IsMessengerWebChord(uint16_t key, uint8_t mods);

// The accelerator table: the command a key event makes, or 0.
int TranslateAccelerator(const plat::Event& e);
// Answers a command id; false for ids it does not know.
bool OnCommand(int id);

void OnCreate();
void OnSize(int width, int height);
// The size a resize may give the window (the sizing rules).
void AdjustWindowSize(int* width, int* height);
void OnActivate(bool active);
void OnClose();
void OnDestroy();
// Takes the window away without the destroy handling (shut-down).
void DestroyMainWindowObject();
void OnKeyDown(uint16_t key, uint8_t mods, bool repeat);
void OnKeyUp(uint16_t key);
// The application's character handler.
void OnChar(char16_t c);
void OnMouseButton(const plat::Event& e);
// Before every event: hide the system cursor over the game area.
void UpdateSystemCursor();

void SetMainWindowCaption(const char* text);
void ShowMessageBox(const char* text, const char* caption, bool exitAfter);
void SetCursorForKind(int kind);
// The system's double-click time in ms, read at each use: the windows'
// click recognition compares the time between two presses with it.
inline uint32_t GetDoubleClickTime() { return plat::DoubleClickTime(); }
void SetClientAreaSize(int x, int y, int width, int height);
// The client area resized where the window stands (the main menu's size,
// after the world's): a window the user placed is not moved.
void ResizeClientArea(int width, int height);
void GetMainWindowPos(int* left, int* top);

void EnterFullScreen();
void LeaveFullScreen();
void SetFullScreen(bool on);
void LeaveFullScreenForExternal();

int OpenWebPage(const char* address);
void PasteClipboardText();

// The 25 ms mouse timer of the MouseThread option: its number, from the
// window's creation to its killing at exit. No thread ticks for it: the
// pointer is the platform's, which follows the mouse between frames.
void StartMouseTimer();
void KillMouseTimer();
uint32_t MouseTimerId();

// The audio busy lock: the sound code holds it around device work.
void AudioLockAcquire();
void AudioLockRelease();
bool AudioLockBusy();
