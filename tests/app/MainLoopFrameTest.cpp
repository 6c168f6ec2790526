#include "app/EntryTestSupport.h"
#include "app/LoopRecorder.h"
#include "audio/MusicServices.h"
#include "audio/SoundServices.h"
#include "gumps/GumpServices.h"
#include "options/OptionServices.h"
#include "render/RenderServices.h"
#include "support/ScopedSlot.h"
#include "support/SpeechOutStandIn.h"
#include "support/FrameDriver.h"
#include "world/WorldSteps.h"

namespace {

using test::EntryTest;

// The last three cases start one twentieth before a carry: 19 rolls to 0 and adds a minute, minute
// 59 adds an hour, and hour 23 returns to 0. The first case has no carry.
TEST_F(EntryTest, GameClockRollsOverTwentiethsMinutesAndHours) {
  struct Case {
    GameClock before, after;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}},
      {{0, 0, 19}, {0, 1, 0}},
      {{5, 59, 19}, {6, 0, 0}},
      {{23, 59, 19}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    g_GameClock = c.before;
    AdvanceGameClock();
    EXPECT_EQ(g_GameClock.hour, c.after.hour);
    EXPECT_EQ(g_GameClock.minute, c.after.minute);
    EXPECT_EQ(g_GameClock.twentieth, c.after.twentieth);
  }
}

TEST_F(EntryTest, AGameMinuteLastsTwentySeconds) {
  std::vector<std::string> calls;
  test::LoopRecorder owners(calls);
  owners.Install<ObjectStepServices>();
  // 20 s of frames at the 50 ms rate.
  for (int i = 0; i < 400; ++i) {
    // The frame runs before the clock moves, so the 400 frames fall at offsets 0 to 19950 ms. That
    // gives one ageing to every 20 frames, 20 in all.
    CApp::FrameTick(0);
    plat::AdvanceVirtualClock(50);
  }
  EXPECT_EQ(g_GameClock.minute, 1u);
  EXPECT_EQ(g_GameClock.twentieth, 0u);
  EXPECT_EQ(owners.Count("ageing"), 20);
}

// Offsets from the first frame: at 0 both steps run, at 32 neither, at 33 the input step, at 75
// still no world step, at 76 the world step. The gump count reaches 2 at offset 33, so the gump
// update goes with the input step and does not wait for the world step.
TEST_F(EntryTest, InputEveryMoreThan32msWorldEvery76ms) {
  int inputs = 0, gumps = 0;
  test::DriveFrames([&] { ++inputs; });
  struct Windows : WindowListServices {
    void GumpUpdate() override { ++*gumps; }
    // A local class cannot use the function's automatic variables, so the counter is reached
    // through a pointer. It must be set before the first frame, as GumpUpdate dereferences it.
    int* gumps = nullptr;
  } windows;
  windows.gumps = &gumps;
  test::ScopedSlot<WindowListServices> windowList(&windows);
  std::vector<std::string> calls;
  test::LoopRecorder owners(calls);
  owners.Install<WalkStepServices>();
  auto worlds = [&] { return owners.Count("walk"); };
  CApp::FrameTick(0);   // the schedule starts at 0: everything runs
  EXPECT_EQ(inputs, 1);
  EXPECT_EQ(worlds(), 1);
  plat::AdvanceVirtualClock(32);
  CApp::FrameTick(0);
  EXPECT_EQ(inputs, 1);
  plat::AdvanceVirtualClock(1);   // 33 since the input step
  CApp::FrameTick(0);
  EXPECT_EQ(inputs, 2);
  EXPECT_EQ(gumps, 2);
  plat::AdvanceVirtualClock(42);  // 75 since the world step
  CApp::FrameTick(0);
  EXPECT_EQ(worlds(), 1);
  plat::AdvanceVirtualClock(1);
  CApp::FrameTick(0);
  EXPECT_EQ(worlds(), 2);
}

TEST_F(EntryTest, WorldStepRunsInItsOrder) {
  std::vector<std::string> calls;
  // Writes to the same list as the recorder, which places the queued line among the other steps.
  // The line queued below is what produces this entry.
  test::SpeechOutStandIn speech({}, [&](const char*, uint32_t, uint32_t) { calls.push_back("speech queue"); });
  speech.Install();
  test::LoopRecorder owners(calls);
  owners.Install<WalkStepServices, MusicLoopServices, SoundLoopServices, MovementStepServices, WeatherStepServices,
                 MacroServices, ObjectStepServices, PropertyCacheServices, FrameRenderServices, SocketServices>();
  // With a keep-alive wanted from the start, the very first frame sends one. The 61-second wait is
  // seen when earlier frames ran while none was wanted.
  owners.keepAliveWanted = true;
  owners.noteAgeing = false;
  struct Desktop : DesktopWindowServices {
    explicit Desktop(std::vector<std::string>* calls) : calls(calls) {}
    // Answering false keeps requests outstanding, so the frame goes on to ProcessStatusRequests.
    bool StatusRequestsDone() override { return false; }
    void ProcessStatusRequests() override { calls->push_back("status request"); }
    std::vector<std::string>* calls;
  } desktop(&calls);
  test::ScopedSlot<DesktopWindowServices> windows(&desktop);
  CApp::QueueSpeech("hello", 1, 2);
  CApp::FrameTick(0);
  // The whole list is compared, so an extra call fails as surely as a missing one. SocketServices
  // is installed, yet "sockets" is absent: a frame sends the keep-alive but does not poll the
  // sockets.
  std::vector<std::string> expected = {"speech queue", "path",      "music",       "sound",        "walk",
                                       "movement",     "weather",   "macro",       "update range", "abilities",
                                       "item props",   "macro delay", "render",    "keep-alive",   "status request"};
  EXPECT_EQ(calls, expected);
}

TEST_F(EntryTest, SkipDrawLeavesOutTheDrawingOnly) {
  std::vector<std::string> calls;
  test::LoopRecorder owners(calls);
  owners.Install<FrameRenderServices, WalkStepServices>();
  CApp::FrameTick(1);
  EXPECT_EQ(owners.Count("walk"), 1);
  EXPECT_EQ(owners.Count("render"), 0);
}

TEST_F(EntryTest, WithoutARendererTheFramePresentsTheBackBuffer) {
  CreateBackBuffer();
  // Settles the first frame before the count of presents is taken, so that the changed pixel
  // accounts for the next one.
  CApp::FrameTick(0);
  // A frame that changed a pixel is shown; one that changed nothing is not.
  uint32_t before = plat::LastFrame().presents;
  // An exclusive or with a nonzero mask changes the pixel whatever value it held.
  BackBufferPixels()[0] ^= 0x1F;
  // Puts the last world step 1000 ms further back, well past the 76 ms interval, so the next tick
  // runs one without moving the clock.
  g_FrameSchedule.lastWorld -= 1000;
  CApp::FrameTick(0);
  EXPECT_EQ(plat::LastFrame().presents, before + 1);
  g_FrameSchedule.lastWorld -= 1000;
  CApp::FrameTick(0);
  EXPECT_EQ(plat::LastFrame().presents, before + 1);
}

TEST_F(EntryTest, MovieDrawsOnlyTheGumpsBetweenWorldSteps) {
  std::vector<int> gumpDraws;
  std::vector<std::string> calls;
  test::LoopRecorder owners(calls);
  owners.Install<MovieServices>();
  bool& movie = owners.moviePlaying;
  struct Windows : WindowListServices {
    bool DrawAllGumps(int l, int t, int r, int b, int flag) override {
      // Each call appends five numbers, so comparing the vector checks the arguments and also that
      // there was a single call.
      draws->insert(draws->end(), {l, t, r, b, flag});
      return true;
    }
    std::vector<int>* draws = nullptr;
  } windows;
  windows.draws = &gumpDraws;
  test::ScopedSlot<WindowListServices> windowList(&windows);
  CApp::FrameTick(0);
  plat::AdvanceVirtualClock(50);
  CApp::FrameTick(0);   // world step not due, no movie
  EXPECT_TRUE(gumpDraws.empty());
  movie = true;
  // Now 60 ms after the world step, still short of 76, so the drawing seen comes from the movie
  // case and not from a world step.
  plat::AdvanceVirtualClock(10);
  CApp::FrameTick(0);
  EXPECT_EQ(gumpDraws, (std::vector<int>{0, 0, 640, 480, 1}));
}

// The 500 s spent before a keep-alive is wanted earn nothing. After the first frame that wants
// one, 60 s is too short and 61 s is enough. The second gap is exactly 61000 ms from the first
// send, so the limit itself counts as due.
TEST_F(EntryTest, KeepAliveGoesOut61SecondsAfterGameModeBeginsAndEvery61After) {
  std::vector<std::string> calls;
  test::LoopRecorder owners(calls);
  owners.Install<SocketServices>();
  // Long at the login screens: nothing goes out, and the wait does not count.
  for (int i = 0; i < 5; ++i) {
    plat::AdvanceVirtualClock(100000);
    CApp::FrameTick(0);
  }
  EXPECT_EQ(owners.Count("keep-alive"), 0);
  owners.keepAliveWanted = true;
  plat::AdvanceVirtualClock(100);
  CApp::FrameTick(0);
  EXPECT_EQ(owners.Count("keep-alive"), 0);
  plat::AdvanceVirtualClock(60000);
  CApp::FrameTick(0);
  EXPECT_EQ(owners.Count("keep-alive"), 0);
  plat::AdvanceVirtualClock(1000);
  CApp::FrameTick(0);
  EXPECT_EQ(owners.Count("keep-alive"), 1);
  plat::AdvanceVirtualClock(60000);
  CApp::FrameTick(0);
  EXPECT_EQ(owners.Count("keep-alive"), 1);
  plat::AdvanceVirtualClock(1000);
  CApp::FrameTick(0);
  EXPECT_EQ(owners.Count("keep-alive"), 2);
}

TEST_F(EntryTest, FrameClockIsFileTimeMillisecondsAndCalendarSeconds) {
  plat::SetVirtualClock(5000, 1000000000);
  plat::AdvanceVirtualClock(250);
  CApp::FrameTick(0);
  EXPECT_EQ(g_FrameSeconds, 1000000000);
  // Seconds from 1601 to 1970 are added to turn calendar time into file time. The sum,
  // 12644473600250, needs 64 bits; the frame clock keeps the low 32, here 89880826, and so wraps
  // about every 49.7 days.
  uint64_t fileMs = (uint64_t(1000000000) + 11644473600ull) * 1000ull + 250ull;
  EXPECT_EQ(g_FrameMilliseconds, uint32_t(fileMs));
}

// The communication code's speech call, as it uses the budget.
struct Speaker {
  std::vector<std::string> sent;
  std::vector<std::string> notices;
  // Both callbacks capture this, so a Speaker must stay where it was built. Lines drained from the
  // queue come back through Speak and are charged to the budget like new ones.
  test::SpeechOutStandIn speech{[this](const char* text, int hue, int font) {
                                  EXPECT_EQ(hue, 0);
                                  EXPECT_EQ(font, 3);
                                  notices.push_back(text);
                                },
                                [this](const char* text, uint32_t value, uint32_t type) { Speak(text, value, type); }};
  Speaker() { speech.Install(); }
  void Speak(const std::string& text, uint32_t value, uint32_t type) {
    // The budget is tested before the line is charged, so one line may overshoot: 40 characters go
    // out from an empty budget with a limit of 30.
    if (IsSpeechBudgetLeft()) {
      sent.push_back(text + "/" + std::to_string(value) + "/" + std::to_string(type));
      AddSpeechBudget(int(text.size()));
    } else {
      // Queue first, then notify: the notice's wait includes the queued characters. In the other
      // order the 20-character line below would be missing from the sum and give (0 + 40 - 30) /
      // 30 = 0 seconds.
      CApp::QueueSpeech(text.c_str(), value, type);
      CApp::ShowSpamNotice();
    }
  }
};

TEST_F(EntryTest, FloodBudgetSendsQueuesAndNotifies) {
  Speaker speaker;
  speaker.Speak(std::string(40, 'a'), 1, 0);
  EXPECT_EQ(SpeechBudget(), 40);
  speaker.Speak(std::string(20, 'b'), 2, 3);
  EXPECT_EQ(speaker.sent.size(), 1u);
  EXPECT_EQ(QueuedSpeechLines(), 1u);
  // (20 queued + 40 - 30) / 30
  EXPECT_EQ(speaker.notices, std::vector<std::string>{"[Spam detected, speech queued for 1 seconds]"});

  // After a second the budget is 10 and the queued line goes out.
  plat::AdvanceVirtualClock(1000);
  DecaySpeechBudget();
  EXPECT_EQ(SpeechBudget(), 10);
  DrainSpeechQueue();
  EXPECT_EQ(QueuedSpeechLines(), 0u);
  ASSERT_EQ(speaker.sent.size(), 2u);
  EXPECT_EQ(speaker.sent[1], std::string(20, 'b') + "/2/3");
  // The 10 left after the decay plus the 20 characters of the drained line.
  EXPECT_EQ(SpeechBudget(), 30);
}

// Even at one character a second, ten seconds would take 10 from a budget of 5, so the result must
// be held at zero.
TEST_F(EntryTest, FloodBudgetNeverGoesBelowZero) {
  AddSpeechBudget(5);
  plat::AdvanceVirtualClock(10000);
  DecaySpeechBudget();
  EXPECT_EQ(SpeechBudget(), 0);
}

// At limit 9 a 76 ms step is worth 0.684 characters. Rounding each step down would never lower the
// budget; carrying the remainder takes 68 of 68.4 over 100 steps. Limit 30 would take 228 and
// stops at 0, and one step at limit 7 is worth 0.532, so nothing goes yet.
TEST_F(EntryTest, FloodBudgetCarriesTheRemainderOfEachDecay) {
  struct Case {
    int spamLimit;
    int steps;
    int budgetAfter;
  };
  // 100 world steps of 76 ms: 7.6 s at the limit's rate, in whole characters.
  for (Case c : {Case{9, 100, 100 - 68}, Case{1, 100, 100 - 7}, Case{30, 100, 0}, Case{7, 1, 100}}) {
    // Budget and remainder outlive a case, so each one has to start from a reset state.
    test::ResetEntryState();
    g_Config.spamLimit = c.spamLimit;
    AddSpeechBudget(100);
    for (int i = 0; i < c.steps; ++i) {
      plat::AdvanceVirtualClock(76);
      DecaySpeechBudget();
    }
    EXPECT_EQ(SpeechBudget(), c.budgetAfter) << c.spamLimit;
  }
}

// The limit is a divisor in the notice, so zero must not reach it. "ab" leaves a budget of 2 and
// "cd" is queued, giving (2 + 2 - 1) / 1 = 3 seconds; one second later the budget is 1.
TEST_F(EntryTest, SpamLimitBelowOneCountsAsOne) {
  for (int limit : {0, -5}) {
    test::ResetEntryState();
    Speaker s;
    g_Config.spamLimit = limit;
    EXPECT_EQ(EffectiveSpamLimit(), 1);
    s.Speak("ab", 0, 0);
    s.Speak("cd", 0, 0);
    EXPECT_EQ(s.notices, std::vector<std::string>{"[Spam detected, speech queued for 3 seconds]"});
    plat::AdvanceVirtualClock(1000);
    DecaySpeechBudget();
    EXPECT_EQ(SpeechBudget(), 1);
  }
}

TEST_F(EntryTest, UnicodeLinesDrainThroughTheUnicodeCall) {
  std::vector<std::u16string> spoken;
  test::SpeechOutStandIn speech({}, {}, [&](const char16_t* text, uint32_t, uint32_t) {
    spoken.push_back(text);
    // The speech call does the charging, and the drain depends on it to stop: 5 after the first
    // line leaves room, 45 after the second does not.
    AddSpeechBudget(int(spoken.back().size()));
  });
  speech.Install();
  QueueUnicodeSpeech(u"first", 0, 0);
  QueueUnicodeSpeech(std::u16string(40, u'x').c_str(), 0, 0);
  QueueUnicodeSpeech(u"third", 0, 0);
  DrainSpeechQueue();
  // The second line used the budget up; the third waits.
  EXPECT_EQ(spoken.size(), 2u);
  EXPECT_EQ(QueuedSpeechLines(), 1u);
}

}  // namespace
