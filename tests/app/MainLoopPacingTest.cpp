#include "app/EntryTestSupport.h"

namespace {

using test::EntryTest;

struct PaceCase {
  uint32_t behind;
  PaceAction action;
  uint32_t scheduleBehindAfter;   // now minus the last-frame time afterwards
};

TEST_F(EntryTest, PacingCatchesUpOneFrameAndDropsABacklog) {
  const PaceCase cases[] = {
      {0, PaceAction::None, 0},       {49, PaceAction::None, 49},      {50, PaceAction::OneFrame, 0},
      {70, PaceAction::OneFrame, 20}, {99, PaceAction::OneFrame, 49},  {100, PaceAction::CatchUp, 0},
      {120, PaceAction::CatchUp, 0},  {5000, PaceAction::CatchUp, 0},
  };
  for (const PaceCase& c : cases) {
    // Around the wrap of the tick as well as far from it.
    for (uint32_t now : {100000u, 10u}) {
      uint32_t last = now - c.behind;
      EXPECT_EQ(PaceFrame(now, &last), c.action) << c.behind;
      EXPECT_EQ(now - last, c.scheduleBehindAfter) << c.behind;
    }
  }
}

TEST_F(EntryTest, TickDiffCountsOneLessOverAWrap) {
  EXPECT_EQ(TickDiff(10, 5), 5u);
  EXPECT_EQ(TickDiff(5, 5), 0u);
  EXPECT_EQ(TickDiff(5, 10), 0xFFFFFFFAu);
  EXPECT_EQ(TickDiff(3, 0xFFFFFFFEu), 4u);
}

// Counts the world steps and the drawn frames.
struct FrameCounter {
  int worlds = 0, draws = 0;
  FrameCounter() {
    g_ManagerHooks.walkStep = [this] { ++worlds; };
    g_ManagerHooks.renderFrame = [this] { ++draws; };
  }
};

TEST_F(EntryTest, LateCatchUpRunsOneFrameOrASkipFrameFirst) {
  struct Case {
    bool frameSkipping;
    int worlds, draws;
  };
  for (Case c : {Case{false, 1, 1}, Case{true, 1, 0}}) {
    test::ResetEntryState();
    g_Config.frameSkipping = c.frameSkipping;
    FrameCounter counter;
    int inputs = 0;
    g_ManagerHooks.mouseUpdate = [&] { ++inputs; };
    uint32_t now = plat::Ticks();
    uint32_t last = now - 120;
    RunDueFrames(now, &last);
    // With skipping, the second frame finds the world step of the first
    // less than 76 ms ago and does not advance or draw again.
    EXPECT_EQ(counter.worlds, c.worlds);
    EXPECT_EQ(counter.draws, c.draws);
    EXPECT_EQ(inputs, 1);
    EXPECT_EQ(last, now);
  }
}

TEST_F(EntryTest, LoopWaitsForTheNextFrameInsteadOfSpinning) {
  FrameCounter counter;
  int frames = 0;
  g_ManagerHooks.mouseUpdate = [&] { ++frames; };
  MainLoopState loop;
  loop.lastFrame = plat::Ticks();
  uint32_t start = plat::Ticks();
  int passes = 0;
  while (frames < 20 && passes < 1000) {
    MainLoopPass(&loop);
    ++passes;
  }
  EXPECT_EQ(frames, 20);
  // Every pass but the first waited out its interval and then ran a frame.
  EXPECT_EQ(passes, 21);
  EXPECT_EQ(plat::Ticks() - start, uint32_t(passes) * 50u);
}

TEST_F(EntryTest, QuitEndsTheLoopAtOnceWithItsCode) {
  int keys = 0;
  g_ManagerHooks.speechLineKeyDown = [&](uint16_t, uint32_t) {
    ++keys;
    return true;
  };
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
  g_ManagerHooks.automationFrame = [&] { calls.push_back("automation"); };
  g_ManagerHooks.soundUpdate = [&] { calls.push_back("sound"); };
  g_ManagerHooks.translationUpdate = [&] { calls.push_back("translation"); };
  g_ManagerHooks.speechLineChar = [&](char16_t) { calls.push_back("char"); };
  g_ManagerHooks.pollSockets = [&] { calls.push_back("sockets"); };
  plat::InjectText(u"x");
  MainLoopState loop;
  loop.lastFrame = plat::Ticks();
  MainLoopPass(&loop);
  std::vector<std::string> expected = {"automation", "char", "sound", "translation", "sockets", "sound"};
  EXPECT_EQ(calls, expected);
}

TEST_F(EntryTest, APassWithoutEventsStillPollsTheTranslationClientOnce) {
  std::vector<std::string> calls;
  g_ManagerHooks.translationUpdate = [&] { calls.push_back("translation"); };
  g_ManagerHooks.pollSockets = [&] { calls.push_back("sockets"); };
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
  plat::InjectText(u"xy");
  MainLoopPass(&loop);
  EXPECT_EQ(FrameChangeCount(), before + 2);
}

TEST_F(EntryTest, AcceleratorIsDispatchedAsWell) {
  int macroLookups = 0;
  g_ManagerHooks.findMacro = [&](uint16_t key, bool ctrl, bool shift, bool alt) {
    EXPECT_EQ(key, plat::kKeyA + ('F' - 'A'));
    EXPECT_TRUE(ctrl && shift && !alt);
    ++macroLookups;
    return -1;
  };
  ASSERT_TRUE(g_Config.footsteps);
  plat::InjectKey(plat::kKeyA + ('F' - 'A'), plat::kModCtrl | plat::kModShift, true);
  MainLoopState loop;
  loop.lastFrame = plat::Ticks();
  MainLoopPass(&loop);
  EXPECT_FALSE(g_Config.footsteps);
  EXPECT_EQ(macroLookups, 1);
}

TEST_F(EntryTest, PlayerSerialIsRefreshedEveryHundredPasses) {
  int refreshes = 0;
  g_ManagerHooks.refreshPlayerSerial = [&] { ++refreshes; };
  MainLoopState loop;
  loop.lastFrame = plat::Ticks();
  for (int i = 0; i < 99; ++i) MainLoopPass(&loop);
  EXPECT_EQ(refreshes, 0);
  MainLoopPass(&loop);
  EXPECT_EQ(refreshes, 1);
  for (int i = 0; i < 100; ++i) MainLoopPass(&loop);
  EXPECT_EQ(refreshes, 2);
}

TEST_F(EntryTest, ServerConfigPollOnlyInGameWithTheFilesInUse) {
  struct Case {
    bool inUse, inGame;
    int polls;
  };
  for (Case c : {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 0}}) {
    int polls = 0;
    g_ManagerHooks.serverConfigInUse = [&] { return c.inUse; };
    g_ManagerHooks.inGame = [&] { return c.inGame; };
    g_ManagerHooks.serverConfigPoll = [&] { ++polls; };
    MainLoopState loop;
    loop.lastFrame = plat::Ticks();
    MainLoopPass(&loop);
    EXPECT_EQ(polls, c.polls);
  }
}

}  // namespace
