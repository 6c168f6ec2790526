/*
 * Drives the report facility through start, reports, stop and fatal exit, and reads back the log
 * files it leaves in the current folder. The fixture gives each test a folder of its own and
 * resets the facility's static state before and after, since the expected file names and messages
 * depend on whether it has been started. Two tests bring in other clients, one through a named
 * object and one through real child processes, to check the instance number that ends up in the
 * log's name. The last tests cover debug traces and the text screen and cursor of the monochrome
 * monitor.
 */
#include <sys/wait.h>
#include <unistd.h>

#include "app/KOReport.h"
#include "support/TestSupport.h"

namespace {

// The facility opens its logs by bare name, so the current folder decides where they land.
// TearDown resets the facility before it leaves the folder; dir is a member and so outlives both
// steps.
class KOReportTest : public testing::Test {
 protected:
  void SetUp() override {
    KOReport::resetForTests();
    plat::ClearRecordedBoxes();
    plat::ChangeFolder(dir.path());
  }
  void TearDown() override {
    KOReport::resetForTests();
    plat::ChangeFolder(test::WorkFolder());
  }
  test::TempFolder dir;
};

TEST_F(KOReportTest, StartWritesTheLogAndEveryReportGoesIntoIt) {
  KOReport::start();
  KOReport::message("hello %d\n", 42);
  KOReport::warning("careful\n");
  KOReport::error("broken\n");
  KOReport::print("plain\n");
  // The log is read with the facility still running, so a report must have reached the file by the
  // time its call returns.
  std::string log = test::ReadText(dir.file("KOReport0.log"));
  EXPECT_EQ(log,
            "KOReport::message: KOReport: created file 'KOReport0.log' for writing.\n"
            "KOReport::message: KOReport: starting up...\n"
            "KOReport::message: KOReport: started.\n"
            "KOReport::message: hello 42\n"
            "KOReport::warning: careful\n"
            "KOReport::error: broken\n"
            "plain\n");
  // Only a fatal report reaches the user.
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

// Debug text is for whoever reads the log, as it came: the terminal the
// program was started from stays quiet.
TEST_F(KOReportTest, DebugTextGoesIntoTheLogAsItCame) {
  KOReport::start();
  DebugTrace("ItemPropManager.cpp", 281, "ItemProp Todo: 6 pending, 0 in list");
  plat::DebugOutput("ReDraw Paperdoll Gump\n");
  const std::string log = test::ReadText(dir.file("KOReport0.log"));
  // One unbroken string is searched for: it proves the order of the lines and that neither debug
  // text gets a level in front. DebugTrace adds the file, the line number and the line end;
  // DebugOutput's text goes in unchanged.
  EXPECT_NE(log.find("KOReport::message: KOReport: started.\n"
                     "ItemPropManager.cpp(281): ItemProp Todo: 6 pending, 0 in list\n"
                     "ReDraw Paperdoll Gump\n"),
            std::string::npos)
      << log;
}

TEST_F(KOReportTest, SecondStartOnlyWarns) {
  KOReport::start();
  KOReport::start();
  std::string log = test::ReadText(dir.file("KOReport0.log"));
  EXPECT_NE(log.find("KOReport::warning: KOReport::start: already started!\n"), std::string::npos);
}

TEST_F(KOReportTest, FatalShowsItsBoxAndExitsWithOne) {
  KOReport::start();
  try {
    KOReport::fatal("GetMapWidthByFacet: Unknown facet %d.\n", 4);
    // In the tests the exit arrives as an exception, so reaching this line means that fatal came
    // back to its caller.
    FAIL() << "fatal returned";
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_TRUE(e.runsExitList);
  }
  // An ASSERT, because the checks below index the first box.
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_EQ(plat::RecordedBoxes()[0].caption, "Kestra Online");
  EXPECT_EQ(plat::RecordedBoxes()[0].text, "GetMapWidthByFacet: Unknown facet 4.\n");
  // A plain box: the OK button and no icon.
  EXPECT_EQ(plat::RecordedBoxes()[0].buttons, plat::BoxButtons::Ok);
  EXPECT_EQ(plat::RecordedBoxes()[0].icon, plat::BoxIcon::None);
  EXPECT_NE(test::ReadText(dir.file("KOReport0.log")).find("KOReport::fatal: GetMapWidthByFacet"),
            std::string::npos);
}

TEST_F(KOReportTest, FatalTextIsCutTo2047Characters) {
  KOReport::start();
  std::string longText(5000, 'x');
  // The format is two characters long and its result 5000, so the limit is shown to hold for the
  // formatted text.
  EXPECT_THROW(KOReport::fatal("%s", longText.c_str()), test::ExitCalled);
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_EQ(plat::RecordedBoxes()[0].text, std::string(2047, 'x'));
}

// The first report finds no log, so start and its warning run nested inside it. Both use the same
// reporting path, and the outer text must survive them to be written and to remain the last text.
TEST_F(KOReportTest, ReportBeforeStartStartsTheFacilityAndSaysSo) {
  KOReport::error("early\n");
  std::string log = test::ReadText(dir.file("KOReport0.log"));
  EXPECT_NE(log.find("KOReport::warning: KOReport::outputText: had to call 'start'\n"), std::string::npos);
  // The report in progress keeps its own text and level after the nested ones.
  EXPECT_NE(log.find("KOReport::error: early\n"), std::string::npos);
  EXPECT_STREQ(KOReport::lastText(), "early\n");
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

TEST_F(KOReportTest, ReportsAfterStopGoToTheErrataFileOpenedOnce) {
  KOReport::start();
  KOReport::stop();
  KOReport::stop();   // already stopped: a warning, nowhere to write it
  KOReport::message("late one\n");
  KOReport::message("late two\n");
  std::string errata = test::ReadText(dir.file("KOErrata0.log"));
  EXPECT_NE(errata.find("late one\n"), std::string::npos);
  EXPECT_NE(errata.find("late two\n"), std::string::npos);
  // Equal first and last positions mean the line is not repeated: the second late report went into
  // the file the first had opened.
  EXPECT_EQ(errata.find("created file 'KOErrata0.log'"), errata.rfind("created file 'KOErrata0.log'"));
  std::string log = test::ReadText(dir.file("KOReport0.log"));
  EXPECT_NE(log.find("KOReport: stopping...\n"), std::string::npos);
  EXPECT_EQ(log.find("late one"), std::string::npos);
}

TEST_F(KOReportTest, StopBeforeStartWarns) {
  KOReport::stop();
  EXPECT_STREQ(KOReport::lastText(), "KOReport::stop: not started!\n");
}

// A second client, even one refused at once, writes its own log and leaves
// the running client's alone.
TEST_F(KOReportTest, ALaterClientLeavesTheFirstClientsLogAlone) {
  test::TempFolder run;
  plat::SetRuntimeFolder(run.path());
  // Starts out true, so that the ASSERT_FALSE below proves the call has written it.
  bool existed = true;
  // Holding this object open stands in for a first client that is still running; start then takes
  // number 1 and the log name that goes with it.
  plat::NamedObject* running = plat::CreateNamedObject("KOReport::startup", &existed);
  ASSERT_NE(running, nullptr);
  ASSERT_FALSE(existed);
  test::WriteText(dir.file("KOReport0.log"), "the running client's report\n");
  KOReport::start();
  EXPECT_EQ(KOReport::getInstanceNumber(), 1);
  EXPECT_EQ(test::ReadText(dir.file("KOReport0.log")), "the running client's report\n");
  // rfind with position 0 matches at the very beginning or not at all, so the new log must open
  // with this line.
  EXPECT_EQ(test::ReadText(dir.file("KOReport1.log")).rfind("KOReport::message: KOReport: created file 'KOReport1.log'", 0),
            0u);
  KOReport::resetForTests();
  plat::CloseNamedObject(running);
  plat::SetRuntimeFolder(test::WorkFolder() + "/run");
}

// Three clients on one machine: the first is 0, every later one 1.
TEST_F(KOReportTest, InstanceNumbersAcrossThreeProcesses) {
  test::TempFolder run;
  // Nothing is ever written to this pipe. The children block reading it, and so stay alive, until
  // the parent closes the write end.
  int release[2];
  ASSERT_EQ(pipe(release), 0);
  std::vector<pid_t> children;
  std::vector<int> numbers;
  for (int i = 0; i < 3; ++i) {
    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    // Output still buffered here would be copied into the child and could appear twice.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      // A child that kept its copy of the write end would hold the pipe open, and the reads
      // waiting for its end would never finish.
      close(release[1]);
      close(answer[0]);
      plat::SetRuntimeFolder(run.path());
      // Drops the facility state inherited from the parent, so that start runs as in a new
      // program.
      KOReport::resetForTests();
      KOReport::start();
      char n = char(KOReport::getInstanceNumber());
      if (write(answer[1], &n, 1) != 1) _exit(2);
      char c;
      while (read(release[0], &c, 1) > 0) {
      }
      // _exit leaves without running the parent's copied exit handlers or the rest of the test
      // program in the child.
      _exit(0);
    }
    // With the parent's copy closed, a child that dies without answering makes the read below
    // return 0 instead of hanging.
    close(answer[1]);
    char n = -1;
    // Waiting for the answer before the next fork makes the children start one after another, so
    // the order of the numbers is fixed.
    ASSERT_EQ(read(answer[0], &n, 1), 1);
    close(answer[0]);
    numbers.push_back(n);
    children.push_back(pid);
  }
  // The last write end goes, the blocked reads return 0 and the children exit; only then can
  // waitpid collect them.
  close(release[1]);
  close(release[0]);
  for (pid_t p : children) waitpid(p, nullptr, 0);
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 1}));
}

TEST(DebugTrace, FormatsFileLineAndText) {
  DebugTrace("net.cpp", 12, "lost");
  ASSERT_FALSE(plat::RecordedDebugOutput().empty());
  EXPECT_EQ(plat::RecordedDebugOutput().back(), "net.cpp(12): lost\n");
}

// The monitor's screen, cursor and its once-only clear are static, so without the reset a test
// would depend on those run before it.
class MonochromeMonitorTest : public testing::Test {
 protected:
  void SetUp() override { MonochromeMonitor::resetForTests(); }
  void TearDown() override { MonochromeMonitor::resetForTests(); }
};

TEST_F(MonochromeMonitorTest, ClearFillsSpacesOnceAndHomesTheCursor) {
  MonochromeMonitor::clear();
  EXPECT_EQ(MonochromeMonitor::segment(), 0xB0000u);
  const uint8_t* s = MonochromeMonitor::screen();
  // 25 rows of 80 cells make 2000, two bytes to a cell: the character, then its attribute.
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(s[2 * i], ' ');
    ASSERT_EQ(s[2 * i + 1], 7);
  }
  EXPECT_EQ(MonochromeMonitor::cursorRow(), 0);
  EXPECT_EQ(MonochromeMonitor::cursorColumn(), 0);
  MonochromeMonitor::putchar('A');
  MonochromeMonitor::clear();   // once per process: nothing happens
  EXPECT_EQ(MonochromeMonitor::screen()[0], 'A');
}

TEST_F(MonochromeMonitorTest, ScrollModeMovesTheScreenUpOneRow) {
  MonochromeMonitor::mode(2);
  MonochromeMonitor::putchar('T');   // row 0
  MonochromeMonitor::putchar('\n');
  MonochromeMonitor::putchar('U');   // row 1
  // 23 of the line feeds take the cursor from row 1 to row 24; the 24th finds it on the last row
  // and scrolls.
  for (int i = 0; i < 24; ++i) MonochromeMonitor::putchar('\n');
  EXPECT_EQ(MonochromeMonitor::cursorRow(), 24);
  // Row 1 is now row 0; the last row is cleared.
  EXPECT_EQ(MonochromeMonitor::screen()[0], 'U');
  // A row is 160 bytes, so this is the first cell of row 24. Scrolling clears with zero bytes,
  // where clear() fills with spaces.
  EXPECT_EQ(MonochromeMonitor::screen()[160 * 24], 0);
}

TEST_F(MonochromeMonitorTest, WithoutScrollTheCursorWrapsToTheTop) {
  MonochromeMonitor::mode(1);
  // 24 line feeds reach row 24 and the 25th returns to row 0.
  for (int i = 0; i < 25; ++i) MonochromeMonitor::putchar('\n');
  EXPECT_EQ(MonochromeMonitor::cursorRow(), 0);
  for (int i = 0; i < 80; ++i) MonochromeMonitor::putchar('x');
  // The 80th character fills the row and moves the cursor on at once, without waiting for an 81st.
  EXPECT_EQ(MonochromeMonitor::cursorRow(), 1);
  EXPECT_EQ(MonochromeMonitor::cursorColumn(), 0);
}

}  // namespace
