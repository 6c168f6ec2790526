// The machine beside the game: the headless backend's pretend processes and
// what it records, the system's own process list under the SDL backend
// (looked at only: no real process is ended here), and the survey's sources.
#include <unistd.h>

#include "platform/machine.h"
#include "support/SdlEvents.h"
#include "support/TestSupport.h"

namespace {

// The pretend processes and the recorded actions outlive a test, so both are cleared before and
// after each one.
class HeadlessMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Init(plat::Backend::Headless);
    plat::ClearHeadlessProcesses();
    plat::ClearRecordedProcessActions();
  }
  void TearDown() override {
    plat::ClearHeadlessProcesses();
    plat::ClearRecordedProcessActions();
  }
};

TEST_F(HeadlessMachine, PretendProcessesEndAsToldAndEveryRequestIsRecorded) {
  plat::SetVirtualClock(1000, 0);
  // The values are the id, the executable, whether it obeys a request to end, the tick at which it
  // ends by itself, and whether this program may control it, which is true when left out.
  plat::AddHeadlessProcess({1, "/a/one", true, std::nullopt});
  plat::AddHeadlessProcess({2, "/a/two", false, std::nullopt});
  plat::AddHeadlessProcess({3, "/a/three", true, 1500});
  plat::AddHeadlessProcess({4, "/a/four", true, std::nullopt, false});
  std::vector<plat::ProcessEntry> list;
  ASSERT_TRUE(plat::ListProcesses(&list));
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1].executable, "/a/two");
  EXPECT_TRUE(plat::CanControlProcess(1));
  EXPECT_FALSE(plat::CanControlProcess(4));
  EXPECT_FALSE(plat::CanControlProcess(99));

  EXPECT_TRUE(plat::TerminateProcess(1));
  // True means the request was made, not that the process ended: process 2 still runs below.
  EXPECT_TRUE(plat::TerminateProcess(2));
  EXPECT_FALSE(plat::TerminateProcess(4)) << "not ours to end";
  EXPECT_FALSE(plat::ProcessRunning(1));
  EXPECT_TRUE(plat::ProcessRunning(2)) << "ignores the request";
  EXPECT_TRUE(plat::ProcessRunning(3));
  // The clock started at 1000, so this reaches tick 1500, where process 3 ends. Processes 2 and 4
  // remain.
  plat::AdvanceVirtualClock(500);
  EXPECT_FALSE(plat::ProcessRunning(3)) << "ended by itself at its tick";
  ASSERT_TRUE(plat::ListProcesses(&list));
  EXPECT_EQ(list.size(), 2u);

  // The headless backend replaces nothing and returns false, but it still records the request with
  // its arguments and the current folder.
  EXPECT_FALSE(plat::ReplaceProcess("/a/launcher", {"x"}));
  const std::vector<plat::ProcessAction> actions = plat::RecordedProcessActions();
  // The six are the first listing, three requests to end (the refused one included), the second
  // listing and the replacement. Questions about control and running are not recorded.
  ASSERT_EQ(actions.size(), 6u);
  EXPECT_EQ(actions[1].kind, plat::ProcessAction::Kind::Terminate);
  EXPECT_EQ(actions[1].id, 1u);
  EXPECT_EQ(actions[5].kind, plat::ProcessAction::Kind::Replace);
  EXPECT_EQ(actions[5].program, "/a/launcher");
  EXPECT_EQ(actions[5].args, std::vector<std::string>{"x"});
  EXPECT_EQ(actions[5].folder, plat::CurrentFolder());
}

TEST(MachineSources, SystemFilesKernelAndProcessors) {
  EXPECT_FALSE(plat::KernelRelease().empty());
  EXPECT_GE(plat::ProcessorCount(), 1u);
  EXPECT_NE(plat::ReadSystemFile("/proc/self/status", 4096).find("Name:"), std::string::npos);
  EXPECT_EQ(plat::ReadSystemFile("/proc/self/status", 5).size(), 5u) << "never more than asked";
  test::TempFolder root;
  plat::MakeFolders(root.file("proc"));
  test::WriteText(root.file("proc/cpuinfo"), "vendor_id : Pretend\n");
  // From here the system paths are looked up below this folder, so /proc/cpuinfo is the pretend
  // file. The setting outlives the test's folder and is put back below.
  plat::SetSystemFileRoot(root.path());
  EXPECT_EQ(plat::ReadSystemFile("/proc/cpuinfo", 4096), "vendor_id : Pretend\n");
  EXPECT_EQ(plat::ReadSystemFile("/proc/meminfo", 4096), "") << "a missing source is empty";
  plat::SetSystemFileRoot("");
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_GT(plat::MeasureProcessorClockMHz(20), 0u);
#endif
  EXPECT_FALSE(plat::QueryGraphicsRenderer()) << "no renderer without the window backend";
}

// A skip in SetUp keeps the test body from running, but TearDown still runs, so the stop is also
// called after a start that failed.
class SdlMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::StartSdlWithoutDisplay()) GTEST_SKIP() << "no SDL video: " << plat::LastError();
  }
  void TearDown() override { test::StopSdlWithoutDisplay(); }
};

TEST_F(SdlMachine, TheSystemsProcessListHoldsThisProgram) {
  std::vector<plat::ProcessEntry> list;
  ASSERT_TRUE(plat::ListProcesses(&list));
  const uint32_t self = uint32_t(getpid());
  bool found = false;
  // Only the entry with this process's own id sets the result, and its path must contain the test
  // program's name; renaming the program breaks this check.
  for (const plat::ProcessEntry& p : list)
    if (p.id == self) found = p.executable.find("test_platform") != std::string::npos;
  EXPECT_TRUE(found);
  EXPECT_TRUE(plat::ProcessRunning(self));
  EXPECT_TRUE(plat::CanControlProcess(self));
  // This id is far above the largest one Linux hands out, so no process can have it.
  EXPECT_FALSE(plat::ProcessRunning(0x7FFFFFF0u));
  // A renderer, where the display-less driver makes a GL context, is named.
  if (const std::optional<plat::GraphicsRenderer> r = plat::QueryGraphicsRenderer()) {
    EXPECT_FALSE(r->name.empty());
  }
}

}  // namespace
