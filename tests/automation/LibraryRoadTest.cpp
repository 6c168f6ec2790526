// The test automation library loaded by the real start-up: asked for by the
// variable, in each of its variants, running its scenarios; looked for
// beside the installation only where the client works in it; refused where
// another user could have changed it. A library, once
// loaded, stays for the process (and the loader would hand back the first
// library for the same name), so every run is a child process of its own;
// the parent reads the child's exit code, the library's log and verdict,
// and the boxes the child recorded.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ReferenceBmp.h"
#include "app/EntryTestSupport.h"
#include "app/KOCfg.h"
#include "app/WinMain.h"
#include "automation/AutomationHost.h"
#include "automation/AutomationServices.h"
#include "gumps/Gump.h"
#include "gumps/GumpIntrospection.h"
#include "gumps/GumpManager.h"
#include "login/ConfirmGumps.h"
#include "menus/SpellbookGump.h"
#include "options/OptionTables.h"
#include "options/OptionsGump.h"
#include "render/BitmapCompare.h"
#include "render/GraphicManager.h"
#include "support/GumpHarness.h"
#include "support/FrameDriver.h"
#include "tools/datakit/WorldKit.h"
#include "windows/ItemWindows.h"
#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/WorldObject.h"

namespace {

namespace fs = std::filesystem;

std::string Module(const std::string& name) { return std::string(HIVE_MODULE_DIR) + "/" + name + ".so"; }

class LibraryRoad : public test::EntryTest {
 protected:
  void SetUp() override {
    test::EntryTest::SetUp();
    work = root.path() + "/run";
    fs::create_directories(work);
    log = root.file("automation.log");
    boxes = root.file("boxes.txt");
    verdict = root.file("verdict.txt");
  }

  void TearDown() override {
    unsetenv(automation::kLibraryVariable);
    test::EntryTest::TearDown();
  }

  // Asks for `variant` by the variable, as a player asks for his library.
  void Ask(const std::string& variant) {
    const std::string copy = test::PrivateCopy(Module(variant), root.path() + "/asked");
    const std::string path = root.path() + "/asked/hive_server.so";
    fs::rename(copy, path);
    setenv(automation::kLibraryVariable, path.c_str(), 1);
  }

  // Puts `variant` where the client looks first when it works in the
  // installation folder `work` (or, with `release`, where it looks second).
  void Place(const std::string& variant, bool release = false) {
    const std::string folder = release ? root.path() + "/Hive_Server/release" : work;
    const std::string copy = test::PrivateCopy(Module(variant), folder);
    fs::rename(copy, folder + "/hive_server.so");
  }

  // The client's log in the run folder.
  std::string ClientLog() const {
    std::string text;
    for (const fs::directory_entry& e : fs::directory_iterator(work))
      if (e.path().filename().string().starts_with("KOReport")) text += test::ReadText(e.path().string());
    return text;
  }

  // Runs `body` in a child working in the run folder with the scenario
  // named; a box shown and the code the child ends with are written down as
  // it ends, and the library's verdict once the body returns.
  int RunChild(const std::string& scenario, const std::function<void()>& body) {
    const std::string folder = work, logPath = log, boxPath = boxes, verdictPath = verdict;
    return test::RunInChild([&] {
      setenv("HIVE_SCENARIO", scenario.c_str(), 1);
      setenv("HIVE_LOG", logPath.c_str(), 1);
      if (chdir(folder.c_str()) != 0) return 90;
      static std::string s_boxPath;
      s_boxPath = boxPath;
      plat::SetExitHook([](int code, bool) {
        std::string text;
        for (const plat::RecordedBox& b : plat::RecordedBoxes()) text += b.caption + "|" + b.text + "\n";
        test::WriteText(s_boxPath, text);
        fflush(nullptr);
        _exit(code);
      });
      body();
      if (g_AutomationHost.module) {
        using Report = const char* (*)();
        if (auto report = reinterpret_cast<Report>(dlsym(g_AutomationHost.module, "hive_test_report")))
          test::WriteText(verdictPath, report());
      }
      return automation::UsingNullInterface() ? 20 : 0;
    });
  }

  test::TempFolder root;
  std::string work, log, boxes, verdict;
};

// WinMain from the main menu: the window is closed once `passes` passes of
// the loop have run. Each pass must begin with the library's turn.
struct LoopCount {
  int passes = 0;
  int updates = 0;
  bool updateFirst = true;
};

// The application object's answers passed on, each pass counted where the
// loop asks whether the server-kept files are in use.
class PassCounter : public ApplicationServices {
 public:
  ApplicationServices* inner = nullptr;
  LoopCount* count = nullptr;

  bool InGame() override { return inner->InGame(); }
  void RefreshPlayerSerial() override { inner->RefreshPlayerSerial(); }
  int RequestedWarMode() override { return inner->RequestedWarMode(); }
  void SetWarMode(int flag) override { inner->SetWarMode(flag); }
  bool Targeting() override { return inner->Targeting(); }
  void SendTargetCancel() override { inner->SendTargetCancel(); }
  bool ServerConfigInUse() override {
    if (count->updates != count->passes + 1) count->updateFirst = false;
    ++count->passes;
    return inner->ServerConfigInUse();
  }
  void ServerConfigPoll() override { inner->ServerConfigPoll(); }
};

// The library's turns passed on, each after the test's own step.
class LibraryTurns : public AutomationLoopServices {
 public:
  AutomationLoopServices* inner = nullptr;
  std::function<void()> before;

  void AutomationFrame() override {
    before();
    inner->AutomationFrame();
  }
  bool AutomationLoaded() override { return inner->AutomationLoaded(); }
};

void RunClientFor(int passes, LoopCount* count) {
  test::DriveFrames([passes, count] {
    if (count->passes == 0 && AutomationLoopServicesSlot::Installed() && ApplicationServicesSlot::Installed()) {
      // From here on every pass is counted, with the library's turns.
      static LibraryTurns turns;
      turns.inner = &AutomationLoopServicesSlot::Get();
      turns.before = [count] { ++count->updates; };
      AutomationLoopServicesSlot::Set(&turns);
      static PassCounter counter;
      counter.inner = &ApplicationServicesSlot::Get();
      counter.count = count;
      ApplicationServicesSlot::Set(&counter);
      count->passes = 0;
    }
    if (count->passes >= passes && plat::MainWindowExists() && !g_MainWindow.closing) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  if (WinMain(nullptr, nullptr, "", 1) != 0) std::fprintf(stderr, "WinMain did not end with 0\n");
}

TEST_F(LibraryRoad, LoadRegistersTheTableOnceAndTakesTheFirstTurnOfEveryPass) {
  Ask("hive_server");
  const int code = RunChild("load", [] {
    static LoopCount count;
    RunClientFor(30, &count);
    if (count.passes < 30 || count.updates != count.passes || !count.updateFirst) {
      std::fprintf(stderr, "passes %d updates %d first %d\n", count.passes, count.updates, count.updateFirst);
      _exit(30);
    }
  });
  ASSERT_EQ(code, 0);
  const std::string report = test::ReadText(verdict);
  EXPECT_EQ(report.rfind("PASS\n", 0), 0u) << report;
  EXPECT_NE(report.find("registrations 1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("table 157\n"), std::string::npos) << report;
}

// The client-state commands through the library, every mode, with the
// handler form's examples checked by the library byte for byte.
TEST_F(LibraryRoad, StateCommandsAnswerTheLibraryInEveryMode) {
  Ask("hive_server");
  ASSERT_EQ(RunChild("state", [] {
              static LoopCount count;
              RunClientFor(3, &count);
            }),
            0);
  const std::string report = test::ReadText(verdict);
  EXPECT_EQ(report.rfind("PASS\n", 0), 0u) << report;
  // At the main menu: not in the world, the window's 640 x 480, no song.
  EXPECT_NE(report.find("answer InWorld 00 00 00 00 00 00 00 00 : "
                        "00 00 00 01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("answer GameHeight 00 00 00 02 00 00 00 00 00 00 00 00 : 00 00 00 01 00 00 00 01 00 00 00 00 "
                        "00 00 00 02 00 00 00 04 e0 01 00 00"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("answer CurrentSong 00 00 00 00 00 00 00 00 : "
                        "00 00 00 01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 ff ff"),
            std::string::npos)
      << report;
}

TEST_F(LibraryRoad, BadRequestsAreRefusedAsRuled) {
  Ask("hive_server");
  ASSERT_EQ(RunChild("bad", [] {
              static LoopCount count;
              RunClientFor(2, &count);
            }),
            0);
  const std::string report = test::ReadText(verdict);
  EXPECT_EQ(report.rfind("PASS\n", 0), 0u) << report;
}

// Command 16 ends the process at once with the code given, after its answer.
TEST_F(LibraryRoad, ExitEndsTheProcessWithTheCodeGiven) {
  Ask("hive_server");
  setenv("HIVE_EXIT_CODE", "42", 1);
  const int code = RunChild("exit", [] {
    static LoopCount count;
    RunClientFor(5, &count);
  });
  unsetenv("HIVE_EXIT_CODE");
  EXPECT_EQ(code, 42);
  EXPECT_NE(test::ReadText(log).find("exit\n"), std::string::npos);
  EXPECT_EQ(test::ReadText(boxes), "");
}

// A text sent for a value that cannot hold one: the box, then the end with
// code 3; the command goes no further.
TEST_F(LibraryRoad, ATextForAValueShowsTheBoxAndEndsWithThree) {
  Ask("hive_server");
  const int code = RunChild("kind1", [] {
    static LoopCount count;
    RunClientFor(5, &count);
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(test::ReadText(boxes),
            "XDRType::Set|The operation failed because the HIVE attempted to pop a string into a non-string "
            "type.\nThe HIVE server will now be terminated.\n");
  const std::string written = test::ReadText(log);
  EXPECT_NE(written.find("kind1\n"), std::string::npos);
  EXPECT_EQ(written.find("kind1 returned"), std::string::npos);
}

// Each failure leaves the do-nothing interface; the library stays loaded.
TEST_F(LibraryRoad, VariantsThatFailLeaveTheDoNothingInterface) {
  for (const char* variant : {"hive_server_noexport", "hive_server_false", "hive_server_null"}) {
    SCOPED_TRACE(variant);
    Ask(variant);
    EXPECT_EQ(RunChild("load",
                       [] {
                         automation::Load();
                         if (!g_AutomationHost.module || !g_AutomationHost.interface) _exit(31);
                         // The do-nothing interface takes every call.
                         automation::Update();
                         const automation::EventArg value{1, nullptr};
                         automation::RaiseEvent(0, "i", {&value, 1});
                       }),
              20);
  }
}

// Working in the installation folder (here the run folder) with nothing
// asked, the client looks beside it, the working folder first.
TEST_F(LibraryRoad, InTheInstallationFolderTheWorkingFolderComesBeforeTheReleaseFolder) {
  Place("hive_server_mark_here");
  Place("hive_server_mark_release", true);
  const std::string installation = work;
  EXPECT_EQ(RunChild("load", [&] { automation::Load(installation); }), 20);
  EXPECT_EQ(test::ReadText(log), "mark here\n");
  fs::remove(work + "/hive_server.so");
  fs::remove(log);
  EXPECT_EQ(RunChild("load", [&] { automation::Load(installation); }), 20);
  EXPECT_EQ(test::ReadText(log), "mark release\n");
}

// A client started from another folder than its installation's (the demo
// installation) looks for no library in either place, and none is loaded
// by the start-up; asked for, the same library is.
TEST_F(LibraryRoad, AClientStartedElsewhereLoadsOnlyTheLibraryAskedFor) {
  Place("hive_server_mark_here");
  Place("hive_server_mark_release", true);
  const auto run = [] {
    static LoopCount count;
    RunClientFor(3, &count);
  };
  EXPECT_EQ(RunChild("load", run), 20);
  EXPECT_EQ(test::ReadText(log), "");
  EXPECT_EQ(ClientLog().find("automation:"), std::string::npos) << ClientLog();
  Ask("hive_server_mark_here");
  EXPECT_EQ(RunChild("load", run), 20);
  EXPECT_EQ(test::ReadText(log), "mark here\n");
  // The log names the library's file, not the folders it lies in.
  EXPECT_NE(ClientLog().find("automation: loaded the library 'hive_server.so'"), std::string::npos) << ClientLog();
  EXPECT_EQ(ClientLog().find("automation: loaded the library '" + root.path()), std::string::npos) << ClientLog();
}

// A library asked for that another user could have changed, or named by a
// relative path that leads out of the installation, is refused with its
// reason in the log; the client goes on without automation.
struct Refusal {
  const char* name;
  // Sets the library up below `root` and answers the path asked for.
  std::string (*prepare)(const std::string& root);
  const char* reason;   // empty: the library loads
};

std::string Library(const std::string& folder) {
  test::PrivateCopy(Module("hive_server_mark_here"), folder);
  fs::rename(folder + "/hive_server_mark_here.so", folder + "/hive_server.so");
  return folder + "/hive_server.so";
}

void Chmod(const std::string& path, fs::perms perms) { fs::permissions(path, perms); }

constexpr fs::perms kPrivateFile = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;

const Refusal kRefusals[] = {
    {"private", [](const std::string& r) { return Library(r + "/lib"); }, ""},
    {"file-group-writable",
     [](const std::string& r) {
       const std::string p = Library(r + "/lib");
       Chmod(p, kPrivateFile | fs::perms::group_write);
       return p;
     },
     "the file '@/lib/hive_server.so' can be written by its group"},
    {"file-others-writable",
     [](const std::string& r) {
       const std::string p = Library(r + "/lib");
       Chmod(p, kPrivateFile | fs::perms::others_write);
       return p;
     },
     "the file '@/lib/hive_server.so' can be written by every user"},
    {"folder-group-writable",
     [](const std::string& r) {
       const std::string p = Library(r + "/lib");
       Chmod(r + "/lib", fs::perms::owner_all | fs::perms::group_all);
       return p;
     },
     "its folder '@/lib' can be written by its group"},
    // As /tmp is: everyone writes, the sticky bit keeps others' files theirs.
    {"folder-like-tmp",
     [](const std::string& r) {
       const std::string p = Library(r + "/lib");
       Chmod(r + "/lib", fs::perms::all | fs::perms::sticky_bit);
       return p;
     },
     "its folder '@/lib' can be written by every user"},
    {"another-owner",
     [](const std::string& r) {
       const std::string p = Library(r + "/lib");
       if (chown(p.c_str(), 65534, 65534) != 0) return std::string();
       return p;
     },
     "the file '@/lib/hive_server.so' belongs to another user (65534)"},
    {"folder-of-another-owner",
     [](const std::string& r) {
       const std::string p = Library(r + "/lib");
       if (chown((r + "/lib").c_str(), 65534, 65534) != 0) return std::string();
       return p;
     },
     "its folder '@/lib' belongs to another user (65534)"},
    // A link in a private folder to a library others may change.
    {"link-to-a-writable-file",
     [](const std::string& r) {
       const std::string p = Library(r + "/lib");
       Chmod(p, kPrivateFile | fs::perms::others_write);
       fs::create_directories(r + "/links");
       fs::create_symlink(p, r + "/links/hive_server.so");
       return r + "/links/hive_server.so";
     },
     "the file '@/lib/hive_server.so' can be written by every user"},
    {"missing", [](const std::string& r) { return r + "/lib/hive_server.so"; }, "there is no such file"},
    // Relative paths are taken from the working folder (the run folder) and
    // must lead below the installation folder (the root here).
    {"relative-below-the-installation",
     [](const std::string& r) {
       Library(r + "/lib");
       return std::string("../lib/hive_server.so");
     },
     ""},
    {"relative-out-of-the-installation",
     [](const std::string& r) {
       Library(r + "/lib");
       return std::string("../../") + fs::path(r).filename().string() + "-outside/hive_server.so";
     },
     "a relative path must lead below the installation folder '@/run'"},
};

class LibraryRefusal : public LibraryRoad, public testing::WithParamInterface<Refusal> {};

TEST_P(LibraryRefusal, ALibraryOthersCouldChangeIsRefusedWithItsReason) {
  const Refusal& row = GetParam();
  std::string asked = row.prepare(root.path());
  if (asked.empty()) GTEST_SKIP() << "only the superuser gives a file to another user";
  std::string installation = root.path();
  if (std::string(row.name) == "relative-out-of-the-installation") {
    // The library lies beside the root, the installation is the run folder.
    Library(root.path() + "-outside");
    installation = work;
  }
  setenv(automation::kLibraryVariable, asked.c_str(), 1);
  const int code = RunChild("load", [&] { automation::Load(installation); });
  std::string reason = row.reason;
  if (size_t at = reason.find('@'); at != std::string::npos) reason.replace(at, 1, root.path());
  if (reason.empty()) {
    EXPECT_EQ(test::ReadText(log), "mark here\n");
  } else {
    EXPECT_EQ(code, 20);
    EXPECT_EQ(test::ReadText(log), "") << "the library ran";
    EXPECT_NE(ClientLog().find("automation: the library '" + asked + "' is not loaded: " + reason +
                               "; the client starts without automation.\n"),
              std::string::npos)
        << ClientLog();
  }
  std::error_code ignored;
  fs::remove_all(root.path() + "-outside", ignored);
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryRefusal, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Windows the library answers inside the event that reports them: the
// question's No pressed (its front-most child let go), the options window,
// a container's and a spellbook's closed by a right release. Each event
// comes once its window is filed, so the answer ends the window there and
// then: its opener hands back nothing and no window is left.
TEST_F(LibraryRoad, TheLibraryAnswersAndClosesWindowsInsideTheirEvents) {
  Ask("hive_server");
  const int code = RunChild("answer", [] {
    std::string error;
    if (!gumptest::StartWindowData(&error)) _exit(41);
    gumptest::GumpHarness desk;
    desk.Begin();
    ResetConfigForTests();
    ResetOptionTablesForTests();
    InstallOptions();
    InstallItemWindows();
    ResetObjectManagerState();
    SpellTable::startup();
    InstallAutomationHost();
    if (!automation::Load()) _exit(42);
    static int yes = 0;
    if (CYesNoGump::Open("Quit now?", [](CGump*) { ++yes; }, CloseOwnerGump, nullptr)) _exit(43);
    if (CGumpManager::modal || yes != 0) _exit(44);
    if (CGumpManager::OpenGump(nullptr, OptionsGump::kGumpId, nullptr, false, false)) _exit(45);
    CDynamicObj* chest = NewObjectOfKind(0x40003301, datakit::kKitChest, 0);
    if (CGumpManager::OpenGump(chest, 0x3C, nullptr, true, false)) _exit(46);
    CDynamicObj* book = NewObjectOfKind(0x40003302, datakit::kKitSpellbook, 0);
    if (OpenSpellbookWindow(book)) _exit(47);
    if (CGumpManager::head) _exit(48);
    CObjectManager::ClearWorld();
    desk.End();
  });
  EXPECT_EQ(code, 0);
  const std::string report = test::ReadText(verdict);
  EXPECT_EQ(report.rfind("PASS\n", 0), 0u) << report;
  for (const char* line : {"answered 26\n", "closed 7\n", "closed 11\n", "closed 23\n"})
    EXPECT_NE(report.find(line), std::string::npos) << line << report;
}

TEST_F(LibraryRoad, WithoutALibraryTheClientRunsOnTheDoNothingInterface) {
  EXPECT_EQ(RunChild("load",
                     [] {
                       static LoopCount count;
                       RunClientFor(5, &count);
                       if (g_AutomationHost.module) _exit(32);
                     }),
            20);
}

// The reference pictures of the comparison (ReferenceBmp.h), written from
// what the client holds within one pass, before the library's turn: the
// window's picture at its width rounded up to 4, all black, one pixel
// changed, at the picture's own width, cut short; and the whole screen.
using test::Widened;
using test::WriteBmp;

// The first window, top-level or child, with a current picture (one whose
// width is not a multiple of 4 first, so that the padding is tried).
CGump* WindowWithPicture(CGump* list, bool oddOnly) {
  for (CGump* g = list; g; g = g->next) {
    const Image16* picture = g->FrameBitmap(g->currentFrame);
    if (picture && !picture->pixels.empty() && (picture->width % 4 != 0 || !oddOnly)) return g;
    if (CGump* child = WindowWithPicture(g->firstChild, oddOnly)) return child;
  }
  return nullptr;
}

void WriteReferences(const std::string& dir) {
  CGump* window = WindowWithPicture(CGumpManager::head, true);
  if (!window) window = WindowWithPicture(CGumpManager::head, false);
  if (!window || !CGumpManager::tail) _exit(40);
  const Image16& p = *window->FrameBitmap(window->currentFrame);
  const int32_t padded = (p.width + 3) / 4 * 4;
  auto pixel = [&p](int32_t i, int32_t j) { return j < p.width ? Widened(p.at(j, i)) : 0x123456u; };
  WriteBmp(dir + "/window.bmp", padded, p.height, pixel);
  WriteBmp(dir + "/black.bmp", padded, p.height, [](int32_t, int32_t) { return 0u; });
  WriteBmp(dir + "/changed.bmp", padded, p.height, [&](int32_t i, int32_t j) {
    return i == 0 && j == 0 ? (pixel(i, j) ^ 0x080808u) | 0x080000u : pixel(i, j);
  });
  // The picture's own width, or where that is the padded one, 4 wider.
  WriteBmp(dir + "/narrow.bmp", p.width % 4 != 0 ? p.width : p.width + 4, p.height, pixel);
  WriteBmp(dir + "/short.bmp", padded, p.height, pixel, 3);
  int32_t w = 0, h = 0;
  const std::vector<uint16_t> screen = BackBufferPicture(&w, &h);
  WriteBmp(dir + "/screen.bmp", w, h, [&](int32_t i, int32_t j) { return Widened(screen[size_t(i) * size_t(w) + size_t(j)]); });
  setenv("HIVE_COMPARE_WINDOW", std::to_string(WindowHandle(window)).c_str(), 1);
  setenv("HIVE_COMPARE_CLASS", CGumpManager::tail->className, 1);
  // The search starts at the back-most window: it finds that one itself.
  setenv("HIVE_COMPARE_TOP", std::to_string(WindowHandle(CGumpManager::tail)).c_str(), 1);
  setenv("HIVE_COMPARE_READY", "1", 1);
}

// A window's picture and the screen against the references the test wrote
// from them, through the library: only the padded width matches, black
// matches anything, a changed pixel, a cut file or a missing one does not.
TEST_F(LibraryRoad, PicturesCompareWithTheReferencesWrittenFromThem) {
  Ask("hive_server");
  const std::string dir = root.path();
  setenv("HIVE_COMPARE_DIR", dir.c_str(), 1);
  static std::string where;
  where = dir;
  ASSERT_EQ(RunChild("compare",
                     [] {
                       static int frames = 0;
                       test::DriveFrames([] {
                         if (++frames == 30) {
                           static LibraryTurns turns;
                           turns.inner = &AutomationLoopServicesSlot::Get();
                           turns.before = [] {
                             if (!getenv("HIVE_COMPARE_READY")) WriteReferences(where);
                           };
                           AutomationLoopServicesSlot::Set(&turns);
                         }
                         if (frames >= 60 && plat::MainWindowExists() && !g_MainWindow.closing) {
                           plat::Event e;
                           e.type = plat::EventType::Close;
                           plat::InjectEvent(e);
                         }
                       });
                       WinMain(nullptr, nullptr, "", 1);
                     }),
            0);
  unsetenv("HIVE_COMPARE_DIR");
  const std::string report = test::ReadText(verdict);
  EXPECT_EQ(report.rfind("PASS\n", 0), 0u) << report;
  for (const char* line : {"compare window 1\n", "compare black 1\n", "compare changed 0\n", "compare narrow 0\n",
                           "compare short 0\n", "compare missing 0\n", "compare screen screen 1\n",
                           "compare screen black 0\n", "compare done\n"})
    EXPECT_NE(report.find(line), std::string::npos) << line << report;
}

}  // namespace
