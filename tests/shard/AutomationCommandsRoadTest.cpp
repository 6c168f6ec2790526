// The test automation library drives the client's packet and macro
// commands through the real start-up against the shard: the packets it
// builds and sends reach the shard as the client's own would (the shard
// checks each and answers the war-mode request), and the macros it reads
// one by one are the installation's. The library stays loaded for the rest
// of its process, so the session runs in a process of its own and its log
// comes back through a file.
#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "AutomationRoadSupport.h"
#include "ClientRoadPackets.h"
#include "OptionsSteps.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/EntryTestSupport.h"
#include "app/ServerConfigFiles.h"
#include "automation/CommandTargets.h"
#include "automation/AutomationServices.h"
#include "gumps/ListBox.h"
#include "gumps/MouseManager.h"
#include "login/AcctLoginGump.h"
#include "options/MacroGumps.h"
#include "options/Macros.h"
#include "options/OptionsMacroTab.h"
#include "tools/shard/ShardBooks.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 60000;

// The line the library writes for a macro, from the client's own record.
std::string MacroLine(const MacroRecord& m) {
  std::string line = "macro " + std::to_string(m.virtualKey) + " " + std::to_string(m.scanValue) + " " +
                     std::to_string(m.ctrl) + " " + std::to_string(m.alt) + " " + std::to_string(m.shift) + " " +
                     std::to_string(m.actionCount);
  for (int k = 0; k < m.actionCount; ++k) {
    const MacroAction& a = m.actions[k];
    line += " [" + std::to_string(a.action) + " " + std::to_string(a.argument) + " " + std::to_string(a.hasText) +
            " " + std::to_string(a.spare[0]) + " " + std::to_string(a.spare[1]) + "]";
  }
  return line;
}

// The drop-down list a macro row's chooser opened: a top-level list box.
CListBoxControlGump2* ChooserList() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (auto* list = dynamic_cast<CListBoxControlGump2*>(g)) return list;
  return nullptr;
}

class AutomationCommandsRoad : public RoadFixture {
 public:
  // In the world, tells the library to start, says "gump" once it has
  // walked the tree, and waits for it to have closed the windows.
  [[noreturn]] void RunWindows(const std::string& log) {
    AskForTestLibrary();
    StartShard(DemoOptions(shard::RelayPath::NewConnection));
    RoadPlayer player(shard_->loginPort(), "automation-windows-");
    auto logged = [log](const char* what) { return test::ReadText(log).find(what) != std::string::npos; };
    std::vector<Step> steps = {
        {"the library walks the tree", [] { Give("ready", 1); return true; },
         [logged] { return logged("windows walked "); }},
        {"gump", [] { Say(u"gump"); return true; }, [logged] { return logged("windows done\n"); }},
        OpenAlmanacStep(),
        {"the library turns the book's page",
         [] {
           Give("book", WindowHandle(BookOf(shard::kDemoAlmanac)));
           return true;
         },
         [logged] {
           CBookGump* b = BookOf(shard::kDemoAlmanac);
           return logged("book clicked\n") && b && b->pageNumber == 2;
         }},
        CloseAlmanacStep(),
        OpenOwnPaperdollStep(),
        OpenOptionsStep(),
        OptionsTabStep("macro tab", 4),
        OptionsButtonStep("new macro", OptionsGump::kNewMacro,
                          [] { return OpenOptions()->macros && !OpenOptions()->macros->actions->rows.empty(); }),
        {"the action chooser's list",
         [] {
           ClickOn(OpenOptions()->macros->actions->rows[0]->actionChooser);
           return true;
         },
         [] { return ChooserList() != nullptr; }},
        {"the library scrolls the list",
         [] {
           Give("list", WindowHandle(ChooserList()));
           return true;
         },
         [logged] { return logged("list scrolled\n") && ChooserList() && ChooserList()->firstShown == 1; }},
    };
    StepRunner run(std::move(steps), "automation-windows-");
    PlaySteps(player, run, kFrameLimit);
    const int code = WinMain(nullptr, nullptr, "", 1);
    FILE* f = std::fopen(log.c_str(), "a");
    if (f) {
      for (const shard::ReceivedPacket& p : shard_->Received())
        if (p.bytes[0] == 0xB1) std::fprintf(f, "shard got %s\n", Hex(p.bytes).c_str());
      for (const shard::ShardReport& r : shard_->Reports())
        std::fprintf(f, "shard report %s: %s [%s]\n", shard::ReportKindName(r.kind), r.text.c_str(),
                     Hex(r.bytes).c_str());
      std::fprintf(f, "finished %d\n", run.Finished() ? 1 : 0);
      std::fclose(f);
    }
    std::fflush(nullptr);
    _exit(code == 0 && run.Finished() ? 0 : 1);
  }

  // Nobody at the keys: the library logs in through the windows by itself
  // and ends the process with command 16 once in the world. What the shard
  // receives and reports is written as it comes, since the end is sudden.
  [[noreturn]] void RunLogin(const std::string& log) {
    AskForTestLibrary();
    StartShard(DemoOptions(shard::RelayPath::NewConnection));
    const uint16_t port = shard_->loginPort();
    size_t received = 0, reported = 0;
    bool pointed = false;
    int frames = 0;
    test::DriveFrames([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      MouseManager::Update();
      // The login file's shard is the loopback one, as the road player has it.
      if (!pointed && GetAccountLoginGump()) {
        g_LoginServers = LoginServerList();
        g_LoginServers.entries[0] = {shard::kLoopbackAddress, port, ""};
        g_LoginServers.count = 1;
        pointed = true;
      }
      FILE* f = std::fopen(log.c_str(), "a");
      if (!f) return;
      const std::vector<shard::ReceivedPacket> got = shard_->Received();
      for (; received < got.size(); ++received)
        if (got[received].bytes[0] == 0xA0) std::fprintf(f, "shard got %s\n", Hex(got[received].bytes).c_str());
      const std::vector<shard::ShardReport> reports = shard_->Reports();
      for (; reported < reports.size(); ++reported)
        std::fprintf(f, "shard report %s: %s\n", shard::ReportKindName(reports[reported].kind),
                     reports[reported].text.c_str());
      std::fclose(f);
      if (++frames > kFrameLimit) {
        plat::Event e;
        e.type = plat::EventType::Close;
        plat::InjectEvent(e);
      }
    });
    // The test's exit hook throws where the program would end: the code the
    // library asked for ends this process.
    int code = 7;
    try {
      WinMain(nullptr, nullptr, "", 1);
    } catch (const test::ExitCalled& exit) {
      code = exit.code;
    }
    std::fflush(nullptr);
    _exit(code);
  }

 protected:
  void TearDown() override {
    ServerConfigFiles::Reset();
    RoadFixture::TearDown();
  }

  // In the world, hands the library the first macro and the player's
  // serial, waits until it has done, then writes what the client and the
  // shard hold for the parent to compare.
  [[noreturn]] void PacketsSession(const std::string& log) {
    AskForTestLibrary();
    StartShard(DemoOptions(shard::RelayPath::NewConnection));
    RoadPlayer player(shard_->loginPort(), "automation-packets-");
    auto logged = [log](const char* what) { return test::ReadText(log).find(what) != std::string::npos; };
    std::vector<Step> steps = {
        {"the library's turn",
         [] {
           Give("serial", int32_t(g_App.playerSerial));
           Give("macro", int32_t(automation::MacroHandleAt(0)));
           return true;
         },
         [logged] { return logged("packets done\n") && logged("request 12 "); }},
        // The shard's answer to the war-mode request comes back as event 0.
        {"the answer", [] { return true; }, [log] {
           const std::string written = test::ReadText(log);
           return written.find("event 0 ", written.find("sent war mode")) != std::string::npos;
         }},
    };
    StepRunner run(std::move(steps), "automation-packets-");
    PlaySteps(player, run, kFrameLimit);
    const int code = WinMain(nullptr, nullptr, "", 1);
    FILE* f = std::fopen(log.c_str(), "a");
    if (f) {
      for (const MacroRecord& m : g_Macros) std::fprintf(f, "expected %s\n", MacroLine(m).c_str());
      std::fprintf(f, "expected export %s\n", Hex(EncodeMacroExport(g_Macros)).c_str());
      for (const shard::ReceivedPacket& p : shard_->Received())
        if (p.bytes[0] == 0x72 || p.bytes[0] == 0xD7) std::fprintf(f, "shard got %s\n", Hex(p.bytes).c_str());
      for (const shard::ShardReport& r : shard_->Reports())
        std::fprintf(f, "shard report %s: %s [%s]\n", shard::ReportKindName(r.kind), r.text.c_str(),
                     Hex(r.bytes).c_str());
      std::fprintf(f, "player %08x\nfinished %d\n", g_App.playerSerial, run.Finished() ? 1 : 0);
      std::fclose(f);
    }
    std::fflush(nullptr);
    _exit(code == 0 && run.Finished() ? 0 : 1);
  }
};

// Runs a scenario's session in a process of its own, which must end with
// the code 0, and answers the log it wrote, in which the library failed no
// check and the shard reported nothing.
template <class Session>
std::string RunScenario(const char* scenario, const char* logName, Session session) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string log = ChildLog(logName);
  setenv("HIVE_SCENARIO", scenario, 1);
  EXPECT_EXIT(session(log), testing::ExitedWithCode(0), "");
  unsetenv("HIVE_SCENARIO");
  unsetenv("HIVE_LOG");
  const std::string written = test::ReadText(log);
  EXPECT_EQ(written.find("FAIL"), std::string::npos) << written;
  EXPECT_EQ(written.find("shard report"), std::string::npos) << written;
  return written;
}

// The library's packets reach the shard byte for byte and pass its checks;
// the macros it reads are the client's; the export comes as request 12.
TEST_F(AutomationCommandsRoad, TheLibrarysPacketsReachTheShardAndItReadsTheMacros) {
  const std::string written =
      RunScenario("packets", "automation-packets.log", [this](const std::string& log) { PacketsSession(log); });
  ASSERT_NE(written.find("finished 1\n"), std::string::npos) << written;
  const size_t at = written.find("player ");
  ASSERT_NE(at, std::string::npos);
  const std::string serial = written.substr(at + 7, 8);
  const std::string s = serial.substr(0, 2) + " " + serial.substr(2, 2) + " " + serial.substr(4, 2) + " " +
                        serial.substr(6, 2);
  EXPECT_NE(written.find("shard got 72 00 00 32 00\n"), std::string::npos) << written;
  EXPECT_NE(written.find("shard got d7 00 0f " + s + " 00 19 00 00 00 00 05 07\n"), std::string::npos) << written;
  EXPECT_NE(written.find("shard got d7 00 0f " + s + " 00 19 00 00 00 00 06 07\n"), std::string::npos)
      << "the raw list\n" << written;
  // Each macro as the client holds it, in list order, then the export.
  size_t from = written.find("packets\n");
  for (size_t e = written.find("expected macro "); e != std::string::npos; e = written.find("expected macro ", e + 1)) {
    const std::string line = written.substr(e + 9, written.find('\n', e) - e - 9);
    from = written.find(line + "\n", from);
    EXPECT_NE(from, std::string::npos) << line << "\n" << written;
    if (from == std::string::npos) break;
  }
  const size_t exported = written.find("expected export ");
  ASSERT_NE(exported, std::string::npos);
  const std::string bytes = written.substr(exported + 16, written.find('\n', exported) - exported - 16);
  EXPECT_NE(written.find("request 12 1\n  value 2 " + bytes + "\n"), std::string::npos) << written;
}

// The library walks the window tree from the back-most window to the
// front, finds the shard's gump by its class name, walks its elements and
// presses its buttons: a page button does nothing, the reply button sends
// 0xB1 with its number and ends the gump; a window it opens by id takes a
// tab, refuses a list box's scroll, and goes with every closable window.
// Then a real book's corner clicked turns its page, and the options
// window's drop-down list scrolls two rows down and one up.
TEST_F(AutomationCommandsRoad, TheLibraryWalksAndPressesTheWindows) {
  const std::string written =
      RunScenario("windows", "automation-windows.log", [this](const std::string& log) { RunWindows(log); });
  ASSERT_NE(written.find("finished 1\n"), std::string::npos) << written;
  EXPECT_NE(written.find("generic gump found\n"), std::string::npos) << written;
  EXPECT_NE(written.find("pressed 1\n"), std::string::npos) << written;
  // The reply: the demo gump's serial and id, then button 1.
  const size_t reply = written.find("shard got b1 ");
  ASSERT_NE(reply, std::string::npos) << written;
  EXPECT_NE(written.substr(reply, written.find('\n', reply) - reply).find(" 00 00 00 01 "), std::string::npos)
      << written;
  EXPECT_EQ(written.find("shard got b1 ", reply + 1), std::string::npos) << "one reply only";
  EXPECT_NE(written.find("opened options gump\n"), std::string::npos) << written;
  const std::string after = written.substr(written.find("windows done") == std::string::npos ? 0 : written.find("opened "));
  EXPECT_EQ(after.find("left options gump"), std::string::npos) << written;
}

// The library logs in alone: the account window's fields filled and Enter
// told, the first shard picked by its id (the shard gets its 0xA0), the
// character list's next arrow pressed and released; in the world it ends
// the process with exit code 0.
TEST_F(AutomationCommandsRoad, TheLibraryLogsInThroughTheWindowsAndEndsTheClient) {
  const std::string written =
      RunScenario("login", "automation-login.log", [this](const std::string& log) { RunLogin(log); });
  EXPECT_NE(written.find("logged in\n"), std::string::npos) << written;
  EXPECT_NE(written.find("shard got a0 "), std::string::npos) << written;
}

}  // namespace
