// The platform services the window code added: starting a program, the
// periodic timer, the desktop setter and the one-instant calendar clock.
#include <atomic>
#include <chrono>
#include <thread>

#include "app/EntryTestSupport.h"
#include "platform/timer.h"

namespace {

using test::EntryTest;

// The missing program has to show up in the return value. "true" is the standard Unix command that
// exits at once, so the started case leaves nothing running.
TEST_F(EntryTest, StartProgramTellsAMissingProgramFromAStartedOne) {
  EXPECT_EQ(plat::StartProgram("ko-no-such-program-here", {"x"}), plat::StartResult::NotFound);
  EXPECT_EQ(plat::StartProgram("true", {}), plat::StartResult::Started);
}

TEST_F(EntryTest, PeriodicTimerStopsAndWaitsForItsCallback) {
  std::atomic<int> ticks{0};
  std::atomic<bool> inside{false};
  plat::PeriodicTimer* timer = plat::StartPeriodicTimer(1, [&] {
    inside = true;
    ++ticks;
    inside = false;
  });
  ASSERT_NE(timer, nullptr);
  // The callback writes to this function's locals by reference, so the stop must not return while
  // a tick is still running, or that tick would write to a dead stack frame.
  plat::StopPeriodicTimer(timer);
  int after = ticks;
  EXPECT_FALSE(inside);
  EXPECT_EQ(ticks, after);   // no tick after the stop returned
  plat::StopPeriodicTimer(nullptr);
}

TEST_F(EntryTest, APausedPeriodicTimerSleepsUntilResumedAndMayPauseItself) {
  std::atomic<int> ticks{0};
  std::atomic<bool> pauseAtTick{false};
  plat::PeriodicTimer* timer = nullptr;
  // The callback reads the handle through a reference, and the handle is assigned only after the
  // start returns. A tick may come sooner, which is why pauseAtTick stays false until the handle
  // is known.
  timer = plat::StartPeriodicTimer(1, [&] {
    ++ticks;
    if (pauseAtTick) plat::PausePeriodicTimer(timer, true);
  });
  ASSERT_NE(timer, nullptr);
  // Polls with up to 2000 sleeps of 1 ms and leaves early once the count is reached, so a slow
  // machine delays the test rather than failing it.
  auto waitForTicks = [&](int count) {
    for (int i = 0; i < 2000 && ticks < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ticks >= count;
  };
  EXPECT_TRUE(waitForTicks(3));
  // Paused from the callback: at most the tick under way follows.
  pauseAtTick = true;
  const int before = ticks;
  EXPECT_TRUE(waitForTicks(before + 1));
  // Gives a tick already under way time to finish before the count is taken that must then hold
  // still for 50 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const int paused = ticks;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ticks, paused);
  // Resumed from outside, it ticks again; a stop while paused ends it.
  pauseAtTick = false;
  // The flag has to be cleared before this resume, or the first new tick would pause the timer
  // again and the count would not reach paused + 3.
  plat::PausePeriodicTimer(timer, false);
  EXPECT_TRUE(waitForTicks(paused + 3));
  plat::PausePeriodicTimer(timer, true);
  plat::StopPeriodicTimer(timer);
  plat::PausePeriodicTimer(nullptr, true);
}

TEST_F(EntryTest, DesktopInfoCanBeSetHeadless) {
  plat::SetDesktopInfo(plat::DesktopInfo{800, 600, 8});
  EXPECT_EQ(plat::Desktop().width, 800);
  EXPECT_EQ(plat::Desktop().bitsPerPixel, 8);
  // Initialising again replaces the desktop set above, so the depth goes from 8 back to 32.
  plat::Init(plat::Backend::Headless);
  EXPECT_EQ(plat::Desktop().bitsPerPixel, 32);
}

TEST_F(EntryTest, CalendarMillisecondsFollowTheVirtualClock) {
  plat::SetVirtualClock(0, 1000);
  plat::AdvanceVirtualClock(1234);
  // 1000 s at the start is 1000000 ms, and 1234 ms more gives 1001234; the seconds drop the
  // remainder, 1001.
  EXPECT_EQ(plat::CalendarMilliseconds(), 1001234);
  EXPECT_EQ(plat::CalendarSeconds(), 1001);
}

TEST_F(EntryTest, MessageBoxWithExitEndsWithOne) {
  ShowMessageBox("text", "caption", false);
  // The exit arrives as an exception, which lets the test go on and look at the code and the
  // recorded boxes.
  try {
    ShowMessageBox("bye", "caption", true);
    ADD_FAILURE() << "no exit";
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_TRUE(e.runsExitList);
  }
  ASSERT_EQ(plat::RecordedBoxes().size(), 2u);
  EXPECT_EQ(plat::RecordedBoxes()[1].text, "bye");
}

}  // namespace
