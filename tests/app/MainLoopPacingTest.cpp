/*
 * Checks how the main loop spaces its frames and what a pass does around them. PaceFrame decides
 * from the time since the last frame, RunDueFrames acts on that decision, and MainLoopPass adds
 * event handling, polls and the wait for the next frame. Tests that call MainLoopPass set
 * lastFrame to the current tick first, so that no frame is due in the first pass and the recorded
 * calls belong to the pass itself.
 */
#include "app/EntryTestSupport.h"
#include "app/LoopRecorder.h"
#include "audio/SoundServices.h"
#include "automation/AutomationServices.h"
#include "comm/CommServices.h"
#include "data/DataServices.h"
#include "options/OptionServices.h"
#include "render/RenderServices.h"
#include "support/ScopedSlot.h"
#include "support/FrameDriver.h"
#include "world/WorldSteps.h"

namespace {

using test::EntryTest;

struct PaceCase {
  uint32_t behind;
  PaceAction action;
  uint32_t scheduleBehindAfter;   // now minus the last-frame time afterwards
};

// Below 50 ms nothing runs and the schedule stays. From 50 to 99 one frame runs and the schedule
// moves on by exactly 50, so 70 behind leaves 20 and no time is lost. From 100 the schedule jumps
// to now, so 5000 behind does not cause a hundred frames.
TEST_F(EntryTest, PacingCatchesUpOneFrameAndDropsABacklog) {
  const PaceCase cases[] = {
      {0, PaceAction::None, 0},       {49, PaceAction::None, 49},      {50, PaceAction::OneFrame, 0},
      {70, PaceAction::OneFrame, 20}, {99, PaceAction::OneFrame, 49},  {100, PaceAction::CatchUp, 0},
      {120, PaceAction::CatchUp, 0},  {5000, PaceAction::CatchUp, 0},
  };
  for (const PaceCase& c : cases) {
    // Around the wrap of the tick as well as far from it.
    for (uint32_t now : {100000u, 10u}) {
      // With now at 10 and 70 behind, this wraps to 4294967236. Unsigned subtraction still gives
      // 70, so the expectations hold on both sides of the wrap.
      uint32_t last = now - c.behind;
      EXPECT_EQ(PaceFrame(now, &last), c.action) << c.behind;
      EXPECT_EQ(now - last, c.scheduleBehindAfter) << c.behind;
    }
  }
}

// Not a plain unsigned subtraction: from 0xFFFFFFFE to 3 that would give 5, while TickDiff gives
// 4. Without a wrap the two agree.
TEST_F(EntryTest, TickDiffCountsOneLessOverAWrap) {
  EXPECT_EQ(TickDiff(10, 5), 5u);
  EXPECT_EQ(TickDiff(5, 5), 0u);
  EXPECT_EQ(TickDiff(5, 10), 0xFFFFFFFAu);
  EXPECT_EQ(TickDiff(3, 0xFFFFFFFEu), 4u);
}

// Counts the world steps and the drawn frames.
struct FrameCounter {
  std::vector<std::string> calls;
  // Must follow calls, since members are constructed in order of declaration and the recorder
  // keeps a reference to the list.
  test::LoopRecorder owners{calls};
  FrameCounter() { owners.Install<WalkStepServices, FrameRenderServices>(); }
  int Worlds() const { return owners.Count("walk"); }
  int Draws() const { return owners.Count("render"); }
};

TEST_F(EntryTest, LateCatchUpRunsOneFrameOrASkipFrameFirst) {
  struct Case {
    bool frameSkipping;
    int worlds, draws;
  };
  // At 120 ms behind, the skipping case first runs a frame that advances the world without
  // drawing. That uses up the world step, which is why the draw count stays 0.
  for (Case c : {Case{false, 1, 1}, Case{true, 1, 0}}) {
    test::ResetEntryState();
    g_Config.frameSkipping = c.frameSkipping;
    FrameCounter counter;
    int inputs = 0;
    test::DriveFrames([&] { ++inputs; });
    uint32_t now = plat::Ticks();
    uint32_t last = now - 120;
    RunDueFrames(now, &last);
    // With skipping, the second frame finds the world step of the first
    // less than 76 ms ago and does not advance or draw again.
    EXPECT_EQ(counter.Worlds(), c.worlds);
    EXPECT_EQ(counter.Draws(), c.draws);
    EXPECT_EQ(inputs, 1);
    EXPECT_EQ(last, now);
  }
}

TEST_F(EntryTest, LoopWaitsForTheNextFrameInsteadOfSpinning) {
  FrameCounter counter;
  int frames = 0;
  test::DriveFrames([&] { ++frames; });
  MainLoopState loop;
  loop.lastFrame = plat::Ticks();
  uint32_t start = plat::Ticks();
  int passes = 0;
  // The cap on passes ends the test even if the loop never produces its frames.
  while (frames < 20 && passes < 1000) {
    MainLoopPass(&loop);
    ++passes;
  }
  EXPECT_EQ(frames, 20);
  // Every pass but the first waited out its interval and then ran a frame.
  EXPECT_EQ(passes, 21);
  // Each pass waits 50 ms, the first one included although it runs no frame: 21 passes take 1050
  // ms.
  EXPECT_EQ(plat::Ticks() - start, uint32_t(passes) * 50u);
}

// Events are taken in the order they were posted. The key before the quit is handled, the one
// after it is not, and the posted 7 becomes the loop's result.
TEST_F(EntryTest, QuitEndsTheLoopAtOnceWithItsCode) {
  struct Line : SpeechLineServices {
    bool HasSpeechLine() override { return true; }
    bool SpeechLineKeyDown(uint16_t, uint32_t) override {
      ++keys;
      return true;
    }
    int keys = 0;
  } line;
  test::ScopedSlot<SpeechLineServices> installed(&line);
  const int& keys = line.keys;
  plat::InjectKey(plat::kKeyA, 0, true);
  plat::PostQuit(7);
  plat::InjectKey(plat::kKeyA + 1, 0, true);
  MainLoopState loop;
  loop.lastFrame = plat::Ticks();
  EXPECT_EQ(RunMainLoop(&loop), 7);
  EXPECT_EQ(keys, 1);
}

TEST_F(EntryTest, EachEventIsFollowedBySoundAndTranslationPolls) {
  std::vector<std::string> calls;
  test::LoopRecorder owners(calls);
  owners.Install<AutomationLoopServices, SoundLoopServices, LanguageServices, SocketServices>();
  struct Line : SpeechLineServices {
    explicit Line(std::vector<std::string>* calls) : calls(calls) {}
    bool HasSpeechLine() override { return true; }
    void SpeechLineChar(char16_t) override { calls->push_back("char"); }
    std::vector<std::string>* calls;
  } line(&calls);
  test::ScopedSlot<SpeechLineServices> installed(&line);
  plat::InjectText(u"x");
  MainLoopState loop;
  loop.lastFrame = plat::Ticks();
  MainLoopPass(&loop);
  // The first "sound" and "translation" follow the character event. The second "sound" comes at
  // the end of the pass, after the sockets; no frame is due, so it is not the world step's.
  std::vector<std::string> expected = {"automation", "char", "sound", "translation", "sockets", "sound"};
  EXPECT_EQ(calls, expected);
}

// Without an event the translation poll comes after the sockets. With one it has already run after
// the event and is not repeated, as the list in the test above shows.
TEST_F(EntryTest, APassWithoutEventsStillPollsTheTranslationClientOnce) {
  std::vector<std::string> calls;
  test::LoopRecorder owners(calls);
  owners.Install<LanguageServices, SocketServices>();
  MainLoopState loop;
  loop.lastFrame = plat::Ticks();
  MainLoopPass(&loop);
  std::vector<std::string> expected = {"sockets", "translation"};
  EXPECT_EQ(calls, expected);
}

TEST_F(EntryTest, EachEventHandledNotesAFrameChangeAndAPassWithoutOneDoesNot) {
  MainLoopState loop;
  loop.lastFrame = plat::Ticks();
  const uint64_t before = FrameChangeCount();
  MainLoopPass(&loop);
  EXPECT_EQ(FrameChangeCount(), before);
  // Two characters arrive as two events, hence the rise by 2.
  plat::InjectText(u"xy");
  MainLoopPass(&loop);
  EXPECT_EQ(FrameChangeCount(), before + 2);
}

// Ctrl+Shift+F must do both things in one pass: switch the footsteps option off and still reach
// the macro lookup, once.
TEST_F(EntryTest, AcceleratorIsDispatchedAsWell) {
  struct Macros : MacroServices {
    int FindMacro(uint16_t key, bool ctrl, bool shift, bool alt) override {
      EXPECT_EQ(key, plat::kKeyA + ('F' - 'A'));
      EXPECT_TRUE(ctrl && shift && !alt);
      ++lookups;
      return -1;
    }
    int lookups = 0;
  } macros;
  MacroServicesSlot::Set(&macros);
  // The check after the pass means something only if the option starts switched on.
  ASSERT_TRUE(g_Config.footsteps);
  plat::InjectKey(plat::kKeyA + ('F' - 'A'), plat::kModCtrl | plat::kModShift, true);
  MainLoopState loop;
  loop.lastFrame = plat::Ticks();
  MainLoopPass(&loop);
  EXPECT_FALSE(g_Config.footsteps);
  EXPECT_EQ(macros.lookups, 1);
  MacroServicesSlot::Set(nullptr);
}

// The refresh is counted in passes, not in time: none after 99, the first on the 100th, the second
// on the 200th.
TEST_F(EntryTest, PlayerSerialIsRefreshedEveryHundredPasses) {
  std::vector<std::string> calls;
  test::LoopRecorder owners(calls);
  owners.Install<ApplicationServices>();
  MainLoopState loop;
  loop.lastFrame = plat::Ticks();
  for (int i = 0; i < 99; ++i) MainLoopPass(&loop);
  EXPECT_EQ(owners.Count("refresh serial"), 0);
  MainLoopPass(&loop);
  EXPECT_EQ(owners.Count("refresh serial"), 1);
  for (int i = 0; i < 100; ++i) MainLoopPass(&loop);
  EXPECT_EQ(owners.Count("refresh serial"), 2);
}

TEST_F(EntryTest, ServerConfigPollOnlyInGameWithTheFilesInUse) {
  struct Case {
    bool inUse, inGame;
    int polls;
  };
  for (Case c : {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 0}}) {
    std::vector<std::string> calls;
    // Built anew for each case, so counts start at zero and the slot is given back before the next
    // recorder takes it.
    test::LoopRecorder owners(calls);
    owners.Install<ApplicationServices>();
    owners.serverConfigInUse = c.inUse;
    owners.inGame = c.inGame;
    MainLoopState loop;
    loop.lastFrame = plat::Ticks();
    MainLoopPass(&loop);
    EXPECT_EQ(owners.Count("server config poll"), c.polls);
  }
}

}  // namespace
