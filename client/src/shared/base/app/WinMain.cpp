#include "app/WinMain.h"

#include <cstdio>
#include <memory>

#include "app/EntryLinks.h"
#include "app/KOReport.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "platform/platform.h"

bool g_ProgramExiting = false;

const char* const kAnotherCopyText = "Another copy of KO is already running!";
const char* const kAnotherInstanceMayText = "Another instance of KO may already be running.";
const char* const kAnotherInstanceText = "Another instance of KO is already running.";
const char* const kPatchRunningText = "An instance of KO Patch is already running.";
const char* const kColorModeText =
    "ERROR: Kestra Online requires that Windows be in 16-bit color mode in order to run.\n\n"
    "Please go to the Windows Display Settings in the Control Panel and change the color setting "
    "before attempting to run KO.";
const char* const kColorModeCaption = "Error: Color Mode";

namespace {

// The single-instance object of the running client and the patcher's.
constexpr const char* kClientAppObject = "KoClientApp";
constexpr const char* kPatchAppObject = "KoPatchApp";

std::vector<std::string>& Trace() {
  static std::vector<std::string> names;
  return names;
}

// WinMain's arguments, for the steps that pass them on.
struct EntryArguments {
  void* instance = nullptr;
  void* previousInstance = nullptr;
  const char* commandLine = "";
  int showCommand = 0;
};
EntryArguments g_args;

void StartLiveObjects() { g_LiveObjects = new LiveObjectHolder; }

void FreeLiveObjects() {
  if (!g_LiveObjects) return;
  FreeNodeList(g_LiveObjects);
  delete g_LiveObjects;
  g_LiveObjects = nullptr;
}

void ShowWaitCursor() { plat::SetWaitCursor(true); }

// On a 640x480 screen the game window cannot grow, and on an 800x600 screen
// an 800x600 game window cannot either; entering the world allows it again.
void ApplyWindowSizeRules() {
  plat::DesktopInfo screen = plat::Desktop();
  if (screen.width == 640 && screen.height == 480) g_EntrySettings.allowWindowResize = false;
  int w = 0, h = 0;
  if (sscanf(g_EntrySettings.gamePlayWindowSize.c_str(), "%dx%d", &w, &h) == 2 && screen.width == 800 &&
      screen.height == 600 && w == 800 && h == 600)
    g_EntrySettings.allowWindowResize = false;
}

void StartMainWindow() {
  if (!CreateMainWindow(g_args.instance, g_args.previousInstance, g_args.commandLine, g_args.showCommand))
    KOReport::fatal("CreateMainWindow: cannot create the window: %s\n", plat::LastError().c_str());
  // The client draws its own cursor over the game area.
  if (g_MainWindow.systemCursorShown) {
    plat::ShowSystemCursor(false);
    g_MainWindow.systemCursorShown = false;
  }
}

// The accelerators are a fixed table (TranslateAccelerator); what is left of
// this step is giving back the cursor of the start-up.
void RestoreCursor() { plat::SetWaitCursor(false); }

void SetProgramExiting() { g_ProgramExiting = true; }

// Each line starts a manager; its shut-down, when named, goes on the exit
// list at once, so that a start-up cut short still stops what had started.
// Managers not in this program yet join at their place in this order:
// FileManager, the spell table, MouseManager, GraphicManager, the draw-list
// table, DrawManager, TextManager, MapManager, SkipDrawHandler,
// CVersionManager, the session-list mutex, HueManager, FontManager,
// CDHDCache, CObjectManager, the body conversion, the .def tables,
// CGumpManager, PacketManager (all before the window state), then CApp,
// SoundManager, PathManager, MvizaRenager, regions, WeatherManager, the
// animation data, the light shapes, body types and context help.
const StartupStep kManagerSteps[] = {
    // The heap checks come first: every later manager allocates through them.
    {"MemoryManager::start", MemoryManager::start, "MemoryManager::shutdown", MemoryManager::shutdown},
    // The live-object registry, which the memory checks fill.
    {"live-object registry", StartLiveObjects, "FreeNodeList", FreeLiveObjects},
    // The window's state, before the application object reads the settings
    // that the window code answers to. The COM start that stood beside it has
    // no counterpart on this platform, so nothing goes on the exit list.
    {"CWinApp::startup", WinAppStartup, nullptr, nullptr},
};

// After the checks. Not in this program yet, at their places: the
// multi-placement preview (before the size rules), the obscene-word and
// ignore lists; the patch file, the cursor arts, the player file and the
// skill names (before the window); the cursor drawing, DirectSound and the
// music manager, CNetInfo, LanguageManager and the metrics report, the logo
// movie, the game-master chat socket (after the window); the world-view
// gumps, the speech line and the game socket (after the cursor returns).
const StartupStep kWindowSteps[] = {
    // The wait cursor shows while the rest loads; the cursor timer that the
    // window will start is killed at exit under the display lock.
    {"SetWaitCursor", ShowWaitCursor, "KillMouseTimer", KillMouseTimer},
    // The size rules decide whether the window is made resizable.
    {"window-size rules", ApplyWindowSizeRules, nullptr, nullptr},
    {"CreateMainWindow", StartMainWindow, nullptr, nullptr},
    {"LoadAccelerators", RestoreCursor, nullptr, nullptr},
};

void RunSteps(std::span<const StartupStep> steps) {
  for (const StartupStep& step : steps) {
    if (step.start) step.start();
    if (step.shutdown) RegisterShutdown(step.shutdownName, step.shutdown);
  }
}

struct NamedObjectCloser {
  void operator()(plat::NamedObject* o) const { plat::CloseNamedObject(o); }
};
using NamedObjectHandle = std::unique_ptr<plat::NamedObject, NamedObjectCloser>;

// The refusals end at once, without the exit list: nothing of this client
// may touch the files the running one uses.
[[noreturn]] void Refuse(const char* text, const char* caption) {
  plat::MessageBox(text, caption, plat::BoxButtons::Ok);
  plat::ExitProcess(1);
}

// After the loop: the objects bound to the window, before the exit list
// stops the managers.
void ShutDownWindowObjects() {
  ManagerHooks& h = g_ManagerHooks;
  CallHook(h.freeLanguageSections);
  KillMouseTimer();
  DestroyMainWindowObject();
  CallHook(h.deletePlayerAndSpeechLine);
  CallHook(h.destroySockets);
  CallHook(h.closeMovie);
  CallHook(h.closeJournal);
  CallHook(h.deletePreviewAndChatSocket);
}

}  // namespace

std::span<const StartupStep> ManagerStartupSteps() { return kManagerSteps; }
std::span<const StartupStep> WindowStartupSteps() { return kWindowSteps; }

void RegisterShutdown(const char* name, void (*handler)()) {
  plat::AtExit(
      [name, handler] {
        Trace().push_back(name);
        handler();
      },
      name);
}

const std::vector<std::string>& ShutdownsRun() { return Trace(); }
void ClearShutdownsRun() { Trace().clear(); }

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand) {
  g_args = EntryArguments{instance, previousInstance, commandLine ? commandLine : "", showCommand};

  KOReport::start();
  RegisterShutdown("KOReport::stop", KOReport::stop);
  KOReport::message("reached winmain!\n");

  if (MainWindowClassExists()) {
    plat::MessageBox(kAnotherCopyText, "", plat::BoxButtons::Ok, plat::BoxIcon::Information);
    plat::Exit(0);
  }

  RunSteps(ManagerStartupSteps());

  bool existed = false;
  NamedObjectHandle clientApp(plat::CreateNamedObject(kClientAppObject, &existed));
  if (!clientApp) Refuse(kAnotherInstanceMayText, "ERROR");
  if (existed) Refuse(kAnotherInstanceText, "ERROR");
  if (NamedObjectHandle patcher{plat::OpenNamedObject(kPatchAppObject)}) Refuse(kPatchRunningText, "ERROR");
  if (plat::Desktop().bitsPerPixel < 16) Refuse(kColorModeText, kColorModeCaption);

  RunSteps(WindowStartupSteps());

  MainLoopState loop;
  loop.lastFrame = plat::Ticks();
  RegisterShutdown("ProgramExiting", SetProgramExiting);

  KOReport::print("WinMain: just before main program loop.\n");
  int code = RunMainLoop(&loop);

  ShutDownWindowObjects();
  return code;
}
