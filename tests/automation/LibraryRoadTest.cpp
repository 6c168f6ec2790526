// The test automation library loaded by the real start-up: from the working
// folder, in each of its variants, running its scenarios. A library, once
// loaded, stays for the process (and the loader would hand back the first
// library for the same name), so every run is a child process of its own;
// the parent reads the child's exit code, the library's log and verdict,
// and the boxes the child recorded.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/EntryTestSupport.h"
#include "app/WinMain.h"
#include "automation/AutomationHost.h"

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

  // Puts `variant` where the client looks first (or, with `release`, where
  // it looks second).
  void Place(const std::string& variant, bool release = false) {
    const std::string folder = release ? root.path() + "/Hive_Server/release" : work;
    fs::create_directories(folder);
    fs::copy_file(Module(variant), folder + "/hive_server.so", fs::copy_options::overwrite_existing);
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

void RunClientFor(int passes, LoopCount* count) {
  g_ManagerHooks.mouseUpdate = [passes, count] {
    ManagerHooks& h = g_ManagerHooks;
    if (count->passes == 0 && h.automationFrame && h.serverConfigInUse) {
      // From here on every pass is counted, with the library's turns.
      auto update = h.automationFrame;
      h.automationFrame = [update, count] {
        ++count->updates;
        update();
      };
      auto asked = h.serverConfigInUse;
      h.serverConfigInUse = [asked, count] {
        if (count->updates != count->passes + 1) count->updateFirst = false;
        ++count->passes;
        return asked();
      };
      count->passes = 0;
    }
    if (count->passes >= passes && plat::MainWindowExists() && !g_MainWindow.closing) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  };
  if (WinMain(nullptr, nullptr, "", 1) != 0) std::fprintf(stderr, "WinMain did not end with 0\n");
}

TEST_F(LibraryRoad, LoadRegistersTheTableOnceAndTakesTheFirstTurnOfEveryPass) {
  Place("hive_server");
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
  Place("hive_server");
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
  Place("hive_server");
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
  Place("hive_server");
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
  Place("hive_server");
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
    Place(variant);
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

TEST_F(LibraryRoad, TheWorkingFolderComesBeforeTheReleaseFolder) {
  Place("hive_server_mark_here");
  Place("hive_server_mark_release", true);
  EXPECT_EQ(RunChild("load", [] { automation::Load(); }), 20);
  EXPECT_EQ(test::ReadText(log), "mark here\n");
  fs::remove(work + "/hive_server.so");
  fs::remove(log);
  EXPECT_EQ(RunChild("load", [] { automation::Load(); }), 20);
  EXPECT_EQ(test::ReadText(log), "mark release\n");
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

}  // namespace
