#include "app/MainWindow.h"
#include "app/WalkKeys.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/Presentation.h"
#include "app/WideText.h"
#include "audio/MusicServices.h"
#include "audio/SoundServices.h"
#include "comm/CommServices.h"
#include "comm/ContextHelp.h"
#include "gumps/GumpServices.h"
#include "house/HouseServices.h"
#include "login/Logout.h"
#include "options/OptionServices.h"
#include "render/DrawManager.h"
#include "world/Spells.h"
#include "world/WorldServices.h"
#include "world/WorldSteps.h"

MainWindowState g_MainWindow;

namespace {

plat::NamedObject* g_windowClass = nullptr;

// The mouse timer's number while it stands (0: none).
uint32_t g_mouseTimerId = 0;
uint32_t g_nextTimerId = 1;

// The audio busy flag and its lock.
std::mutex g_audioLock;
std::condition_variable g_audioFree;
bool g_audioBusy = false;

constexpr int kPasteOneLine = 80;
constexpr int kPasteGump = 1000;
constexpr int kPasteSpeech = 240;
constexpr size_t kCaptionLimit = 500;

bool HasFocusedGump() { return WindowList().HasFocusedGump(); }

int RoundUp4(int v) { return (v + 3) & ~3; }

// The display switch names the game area's new size.
void AnnounceDisplayMode(const char* format) {
  char text[128];
  snprintf(text, sizeof text, format, g_Screen.gameAreaWidth, g_Screen.gameAreaHeight);
  SpeechOut().SystemMessage(text, 33, 3);
}

void ToggleFullScreen() {
  g_MainWindow.displaySwitch = true;
  if (g_Screen.fullScreen)
    LeaveFullScreen();
  else
    EnterFullScreen();
  g_MainWindow.displaySwitch = false;
}

bool GumpNavigationKey(uint16_t key) {
  return (key >= plat::kKeyPageUp && key <= plat::kKeyDown) || key == plat::kKeyInsert ||
         key == plat::kKeyDelete;
}

}  // namespace

int WalkKeyDirection(uint16_t key) {
  switch (key) {
    case plat::kKeyUp: return 0;
    case plat::kKeyPageUp: return 1;
    case plat::kKeyRight: return 2;
    case plat::kKeyPageDown: return 3;
    case plat::kKeyDown: return 4;
    case plat::kKeyEnd: return 5;
    case plat::kKeyLeft: return 6;
    case plat::kKeyHome: return 7;
    default: return -1;
  }
}

void WinAppStartup() {
  KOReport::message("CWinApp::startup(): begin.\n");
  g_mouseTimerId = 0;
  g_MainWindow.windowActive = true;
  g_MainWindow.displaySwitch = false;
}

bool MainWindowClassExists() {
  if (g_windowClass) return true;
  plat::NamedObject* other = plat::OpenNamedObject(kMainWindowClass);
  if (!other) return false;
  plat::CloseNamedObject(other);
  return true;
}

bool CreateMainWindow(void*, void*, const char*, int) {
  plat::DesktopInfo desktop = plat::Desktop();
  plat::WindowDesc desc;
  desc.title = kProductTitle;
  desc.width = std::min(640, desktop.width);
  desc.height = std::min(480, desktop.height);
  desc.resizable = g_Config.allowWindowResize != 0;
  desc.minWidth = GetGameWindowWidth();
  desc.minHeight = GetGameWindowHeight();
  if (!plat::CreateMainWindow(desc)) return false;
  bool existed = false;
  g_windowClass = plat::CreateNamedObject(kMainWindowClass, &existed);
  g_MainWindow.created = true;
  g_MainWindow.closing = false;
  OnCreate();
  OnSize(desc.width, desc.height);

  if (g_Config.acctID[0] && g_Config.acctLastName[0]) {
    std::string name = std::string(g_Config.acctID) + " " + g_Config.acctLastName;
    SetMainWindowCaption(name.c_str());
  } else {
    SetMainWindowCaption(nullptr);
  }
  if (g_Config.fullScreen) OnCommand(kCmdToggleFullScreen);
  return true;
}

bool IsMessengerWebChord(uint16_t key, uint8_t mods) {
  return key == plat::kKeyA + ('M' - 'A') &&
         (mods & (plat::kModShift | plat::kModCtrl | plat::kModAlt)) == (plat::kModCtrl | plat::kModShift);
}

int TranslateAccelerator(const plat::Event& e) {
  if (e.type != plat::EventType::KeyDown) return 0;
  uint8_t mods = e.mods & (plat::kModShift | plat::kModCtrl | plat::kModAlt);
  if (e.key == plat::kKeyA + ('F' - 'A') && mods == (plat::kModCtrl | plat::kModShift)) return kCmdFootsteps;
  if (e.key == plat::kKeyEnter && mods == plat::kModAlt) return kCmdToggleFullScreen;
  if (e.key == plat::kKeyA + ('Z' - 'A') && mods == plat::kModCtrl) return kCmdUndo;
  if (e.key == plat::kKeyA + ('Z' - 'A') && mods == plat::kModAlt) return kCmdAltZ;
  return 0;
}

bool OnCommand(int id) {
  switch (id) {
    case kCmdClose:
      OnClose();
      return true;
    case kCmdOptions:
    case kCmdOptionsToo:
      if (InGame()) DesktopWindowServicesSlot::Get().OpenGump(kOptionsGumpId);
      return true;
    case kCmdFullScreen:
    case kCmdToggleFullScreen:
      ToggleFullScreen();
      return true;
    case kCmdMusic:
      MusicLoopServicesSlot::Get().SetMusicEnabled(!MusicLoopServicesSlot::Get().MusicEnabled());
      return true;
    case kCmdSound:
      SoundLoopServicesSlot::Get().SetSoundEnabled(!SoundLoopServicesSlot::Get().SoundEnabled());
      return true;
    case kCmdWarMode:
      if (InGame()) Application().SetWarMode(-1);
      return true;
    case kCmdSpellbook:
      if (InGame()) SpellbookServicesSlot::Get().RequestOpenSpellbook(1);
      return true;
    case kCmdRadar:
      if (InGame()) DesktopWindowServicesSlot::Get().OpenGump(kRadarGumpId);
      return true;
    case kCmdObscenityFilter:
      g_Config.obscenityFilter = !g_Config.obscenityFilter;
      return true;
    case kCmdHelpRequest:
      SpeechLineServicesSlot::Get().SendHelpRequest();
      return true;
    case kCmdFootsteps:
      g_Config.footsteps = !g_Config.footsteps;
      return true;
    default:
      return false;
  }
}

void UpdateSystemCursor() {
  if (!g_MainWindow.created) return;
  int x = 0, y = 0;
  plat::GetMousePosition(&x, &y);
  bool inside = x >= 0 && y >= 0 && x < g_Screen.gameAreaWidth && y < g_Screen.gameAreaHeight;
  bool hide = (g_Screen.fullScreen || inside) && g_MainWindow.windowActive;
  if (hide == !g_MainWindow.systemCursorShown) return;
  g_MainWindow.systemCursorShown = !hide;
  plat::ShowSystemCursor(!hide);
}

void MainWndProc(const plat::Event& e) {
  UpdateSystemCursor();
  // The character an Alt+key macro made is taken off the queue unseen.
  bool swallow = g_MainWindow.swallowNextChar;
  g_MainWindow.swallowNextChar = false;
  switch (e.type) {
    case plat::EventType::KeyDown:
      OnKeyDown(e.key, e.mods, e.repeat);
      break;
    case plat::EventType::KeyUp:
      OnKeyUp(e.key);
      break;
    case plat::EventType::Text:
      // With Alt held a key makes a system character (the menu's), which
      // the game does not type.
      if (!swallow && !(e.mods & plat::kModAlt)) OnChar(e.unit);
      break;
    case plat::EventType::MouseDown:
    case plat::EventType::MouseDoubleClick:
    case plat::EventType::MouseUp:
      OnMouseButton(e);
      break;
    case plat::EventType::Activate:
      OnActivate(true);
      break;
    case plat::EventType::Deactivate:
      OnActivate(false);
      break;
    case plat::EventType::Close:
      OnClose();
      break;
    case plat::EventType::Resize: {
      // Full screen keeps the game area the surface took for it (the
      // chosen full-screen size), which the platform shows scaled to the
      // screen: the screen's size is not a size of the game's.
      if (g_Screen.fullScreen) break;
      int w = e.width, h = e.height;
      AdjustWindowSize(&w, &h);
      if (w != e.width || h != e.height) plat::SetWindowSize(w, h);
      OnSize(w, h);
      break;
    }
    default:
      break;
  }
}

void OnCreate() {
  if (g_Config.mouseThread) StartMouseTimer();
}

void OnSize(int width, int height) {
  if (width == 0 || height == 0) return;
  if (g_Config.allowWindowResize) {
    g_Screen.gameAreaWidth = RoundUp4(std::max(width, GetGameWindowWidth()));
    g_Screen.gameAreaHeight = RoundUp4(std::max(height, GetGameWindowHeight()));
    if (g_Screen.viewOffsetX < 0) g_Screen.viewOffsetX = 0;
    if (g_Screen.viewOffsetY < 0) g_Screen.viewOffsetY = 0;
  } else {
    g_Screen.viewOffsetX = 0;
    g_Screen.viewOffsetY = 0;
    g_Screen.gameAreaWidth = GetGameWindowWidth();
    g_Screen.gameAreaHeight = GetGameWindowHeight();
  }
  ResetDrawSurface();
}

void AdjustWindowSize(int* width, int* height) {
  if (!g_Config.allowWindowResize) {
    *width = GetGameWindowWidth();
    *height = GetGameWindowHeight();
    return;
  }
  plat::DesktopInfo desktop = plat::Desktop();
  *width = std::min(RoundUp4(std::max(*width, GetGameWindowWidth())), desktop.width);
  *height = std::min(RoundUp4(std::max(*height, GetGameWindowHeight())), desktop.height);
}

void OnActivate(bool active) {
  g_MainWindow.windowActive = active;
  if (active && Application().Targeting()) GumpServicesSlot::Get().SetCursorType(17);
}

void OnClose() {
  // A close that comes while the program ends (a second click on the title
  // bar's button) would quit again, and save the desktop the first quit had
  // emptied.
  if (g_MainWindow.closing) return;
  // In the game the close is a logout, which asks and saves first and ends
  // the program itself. A client without that logout closes as outside the
  // game: a window that refused every close would leave the player no way
  // out of the world.
  if (InGame() && QuitServicesSlot::Get().QuitGame()) return;
  if (!g_MainWindow.created) return;
  DestroyMainWindowObject();
  OnDestroy();
}

void DestroyMainWindowObject() {
  if (!g_MainWindow.created) return;
  plat::DestroyMainWindow();
  g_MainWindow.created = false;
  plat::CloseNamedObject(g_windowClass);
  g_windowClass = nullptr;
}

void OnDestroy() {
  if (g_MainWindow.displaySwitch) return;
  DesktopWindowServicesSlot::Get().SaveDesktop();
  g_MainWindow.closing = true;
  plat::PostQuit(0);
}

void OnKeyDown(uint16_t key, uint8_t mods, bool repeat) {
  uint32_t flags = (repeat ? kKeyFlagRepeat : 0) | ((mods & plat::kModAlt) ? kKeyFlagAltHeld : 0);

  // 1. Tab: war mode, then the key goes on.
  // With the hold rule, a press that cannot enter war mode toggles as
  // without it.
  if (key == plat::kKeyTab && InGame()) {
    int requested = Application().RequestedWarMode();
    bool enterWar = (requested == -1 && !PlayerInWarMode()) || requested == 0;
    if (g_Config.holdTabForCombat && enterWar)
      Application().SetWarMode(1);
    else if (!repeat)
      Application().SetWarMode(-1);
  }

  // Ctrl+Shift+M stands for the menu command this window lacks: the
  // messenger's web window. It comes before entry fields and macros so that
  // none of them takes the chord, and the control character the chord makes
  // (a carriage return) never reaches the speech line or a focused box.
  if (InGame() && IsMessengerWebChord(key, mods)) {
    if (!repeat) MessengerWebServicesSlot::Get().OpenMessengerWeb();
    g_MainWindow.swallowNextChar = true;
    return;
  }

  // 2. The entry field of a window that takes raw keys.
  g_MainWindow.lastKey = key;
  g_MainWindow.lastKeyFlags = flags;
  if (OptionsWindowServicesSlot::Get().RawKeyToFocusedEntry()) return;

  // 3. Macros: the first entry with this key and exactly these modifiers.
  g_MainWindow.ctrl = (mods & plat::kModCtrl) != 0;
  g_MainWindow.shift = (mods & plat::kModShift) != 0;
  g_MainWindow.alt = (mods & plat::kModAlt) != 0;
  int macro = MacroServicesSlot::Get().FindMacro(key, g_MainWindow.ctrl, g_MainWindow.shift, g_MainWindow.alt);
  if (macro >= 0) {
    MacroServicesSlot::Get().RunMacro(macro);
    if (g_MainWindow.alt) g_MainWindow.swallowNextChar = true;
    return;
  }

  // 4. F1 alone: context help; the key goes on.
  if (key == plat::kKeyF1 && mods == 0) ContextHelpServicesSlot::Get().ContextHelp();

  // 5. and 6. The focused gump's navigation keys, else the speech line.
  if (HasFocusedGump()) {
    if (GumpNavigationKey(key)) {
      WindowList().FocusedGumpKey(kGumpKeyBase + key);
      return;
    }
  } else if (SpeechLineServicesSlot::Get().HasSpeechLine()) {
    if (SpeechLineServicesSlot::Get().SpeechLineKeyDown(key, flags)) return;
  } else {
    // Without a speech line its navigation keys still walk, in the world
    // only: at the login screens a walk request would go to the login
    // server, and a player object may be left from an earlier session.
    int direction = WalkKeyDirection(key);
    if (direction >= 0 && InGame()) {
      WalkStepServicesSlot::Get().RequestWalk(direction, flags);
      return;
    }
  }

  // 7. Alt and F10 are swallowed so that no system menu opens; this window
  // has no menu and no default key handling, so nothing is left to do.
}

void OnKeyUp(uint16_t key) {
  if (key != plat::kKeyTab || !g_Config.holdTabForCombat || !InGame()) return;
  int requested = Application().RequestedWarMode();
  if ((requested == -1 && PlayerInWarMode()) || requested == 1) Application().SetWarMode(0);
}

void OnChar(char16_t c) {
  if (c == u'\t') {
    if (HasFocusedGump()) WindowList().FocusedGumpKey(uint32_t(c));
    return;
  }
  if (c == 0x1B) {
    if (SpeechLineServicesSlot::Get().PromptPending())
      SpeechLineServicesSlot::Get().SendPromptResponse();
    else if (Application().Targeting())
      Application().SendTargetCancel();
    else if (HasFocusedGump())
      WindowList().FocusedGumpKey(uint32_t(c));
    if (HouseDesignServicesSlot::Get().DesigningHouse()) HouseDesignServicesSlot::Get().EndHouseDesign();
    return;
  }
  if (!HasFocusedGump()) {
    SpeechLineServicesSlot::Get().SpeechLineChar(c);
  } else if (c >= 0x20) {
    // Text goes its own way, so that a character is never read as the
    // navigation key that shares its code.
    WindowList().FocusedGumpText(c);
  } else {
    WindowList().FocusedGumpKey(uint32_t(c));
  }
}

void OnMouseButton(const plat::Event& e) {
  MouseServices& mouse = MouseServicesSlot::Get();
  // The message carries signed 16-bit coordinates.
  int x = int16_t(e.x), y = int16_t(e.y);
  bool down = e.type != plat::EventType::MouseUp;
  if (e.button != plat::MouseButton::Left && e.button != plat::MouseButton::Right) return;
  bool left = e.button == plat::MouseButton::Left;
  if (down) {
    plat::CaptureMouse(true);
    if (left)
      mouse.LButtonDown(x, y, e.type == plat::EventType::MouseDoubleClick);
    else
      mouse.RButtonDown(x, y);
  } else {
    plat::CaptureMouse(false);
    if (left)
      mouse.LButtonUp(x, y);
    else
      mouse.RButtonUp(x, y);
  }
}

void SetMainWindowCaption(const char* text) {
  std::string caption = kProductTitle;
  // An empty text (the main menu's) leaves the title the program's name
  // alone, with no dash after it.
  if (text && *text) {
    std::string part(text);
    if (part.size() > kCaptionLimit) part.resize(kCaptionLimit);
    caption += " - " + part;
  }
  // The caption is 8-bit (Latin-1) text, the window system's title UTF-8.
  std::u16string wide(caption.size() + 1, u'\0');
  WideFromAnsi(wide.data(), caption.c_str());
  std::string title(caption.size() * 2 + 1, '\0');
  int written = WideToUtf8(title.data(), wide.data(), int(title.size()));
  title.resize(written > 0 ? size_t(written - 1) : 0);
  plat::SetWindowTitle(title);
}

void ShowMessageBox(const char* text, const char* caption, bool exitAfter) {
  plat::MessageBox(text ? text : "", caption ? caption : "", plat::BoxButtons::Ok);
  if (exitAfter) plat::Exit(1);
}

void SetCursorForKind(int kind) {
  bool arrow = (kind >= 1 && kind <= 8) || (kind >= 31 && kind <= 38);
  GumpServicesSlot::Get().SetCursorType(arrow ? 0 : 17);
}

void SetClientAreaSize(int x, int y, int width, int height) {
  plat::SetWindowPosition(x, y);
  plat::SetWindowSize(width, height);
}

void ResizeClientArea(int width, int height) { plat::SetWindowSize(width, height); }

void GetMainWindowPos(int* left, int* top) { plat::GetWindowPosition(left, top); }

void EnterFullScreen() {
  {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    g_MainWindow.rememberedWidth = g_Screen.gameAreaWidth;
    g_MainWindow.rememberedHeight = g_Screen.gameAreaHeight;
    CreatePrimarySurface(InGame());
  }
  g_Config.fullScreen = 1;
  OptionsWindowServicesSlot::Get().SaveOptions();
  if (g_Config.runtimeDebugMsg)
    AnnounceDisplayMode("Switching to Full Screen Mode %dx%d");
}

void LeaveFullScreen() {
  {
    std::lock_guard<std::recursive_mutex> lock(DisplayLock());
    ReleaseDirectDraw();
    plat::SetWindowSize(g_MainWindow.rememberedWidth, g_MainWindow.rememberedHeight);
    OnSize(g_MainWindow.rememberedWidth, g_MainWindow.rememberedHeight);
  }
  g_Config.fullScreen = 0;
  OptionsWindowServicesSlot::Get().SaveOptions();
  if (g_Config.runtimeDebugMsg)
    AnnounceDisplayMode("Switching to Windowed Mode %dx%d");
}

void SetFullScreen(bool on) {
  if (on == g_Screen.fullScreen) return;
  OnCommand(kCmdToggleFullScreen);
  g_Screen.viewOffsetX = 0;
  g_Screen.viewOffsetY = 0;
  DrawManager::RequestFullRedraw();
}

void LeaveFullScreenForExternal() {
  if (g_Screen.fullScreen) SetFullScreen(false);
}

int OpenWebPage(const char* address) {
  // The desktop's opener starts the browser the user chose for web pages.
  plat::StartResult r = plat::StartProgram("xdg-open", {address ? address : ""});
  if (r == plat::StartResult::Started) return 1;
  const char* text = "Web browser not found!";
  if (!WindowList().MessageWindow(text)) plat::MessageBox(text, "");
  return 0;
}

void PasteClipboardText() {
  std::u16string text = plat::ClipboardText();
  size_t limit = kPasteSpeech;
  bool oneLine = false;
  if (HasFocusedGump()) {
    oneLine = WindowList().FocusedGumpIsOneLineText();
    limit = oneLine ? kPasteOneLine : kPasteGump;
  }
  size_t n = std::min(limit, text.size());
  for (size_t i = 0; i < n; ++i) {
    // A one-line field takes the first line, whichever line end follows it.
    if (oneLine && (text[i] == u'\r' || text[i] == u'\n')) break;
    OnChar(text[i]);
  }
}

// A tick would only move the pointer, and the platform's pointer follows the
// mouse by itself: a thread woken forty times a second for nothing would keep
// a client at rest from resting, so the timer keeps its number and no thread
// runs.
void StartMouseTimer() {
  if (g_mouseTimerId != 0) return;
  g_mouseTimerId = g_nextTimerId++;
}

void KillMouseTimer() { g_mouseTimerId = 0; }

uint32_t MouseTimerId() { return g_mouseTimerId; }

void AudioLockAcquire() {
  std::unique_lock<std::mutex> lock(g_audioLock);
  g_audioFree.wait(lock, [] { return !g_audioBusy; });
  g_audioBusy = true;
}

void AudioLockRelease() {
  {
    std::lock_guard<std::mutex> lock(g_audioLock);
    g_audioBusy = false;
  }
  g_audioFree.notify_all();
}

bool AudioLockBusy() {
  std::lock_guard<std::mutex> lock(g_audioLock);
  return g_audioBusy;
}
