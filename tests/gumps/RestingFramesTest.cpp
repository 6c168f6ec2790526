// The loop leaves out a frame between world steps only while the mouse's
// and the windows' steps would change nothing at it. Each window that counts
// frames or waits for a time, and the pointer's hover, is run through the
// real loop on the virtual clock twice, with frames left out where the
// managers allow it and with every frame run: what it shows at each world
// step is the same both ways.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/MainLoop.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/GumpServices.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/MouseManager.h"
#include "login/MainMenuGump.h"
#include "platform/platform.h"
#include "render/GraphicManager.h"
#include "windows/ContainerGump.h"
#include "windows/MapGump.h"
#include "windows/PointerGump.h"
#include "support/FrameDriver.h"
#include "support/ScopedSlot.h"
#include "world/WorldSteps.h"

namespace gumptest {
namespace {

// An overhead text that ends a given time after it was made; the times
// from their making to their end, in the order they ended.
std::vector<uint32_t> g_barkLives;
class TimedBark : public PlainGump {
 public:
  TimedBark(uint32_t lifeMs) : PlainGump("bark", 300, 300, 10, 10, 0x1111), made(plat::Ticks()), life(lifeMs) {}
  ~TimedBark() override { g_barkLives.push_back(plat::Ticks() - made); }
  bool IsBark() override { return true; }
  bool BarkExpired(uint32_t now) override { return now - made > life; }
  uint32_t made, life;
};

// A window that steps its children, as the login screens do.
class SteppingScreen : public PlainGump {
 public:
  using PlainGump::PlainGump;
  void Update() override { StepLoginScreenChildren(this); }
  bool StepsOnItsOwn() override { return LoginScreenChildrenStepOnTheirOwn(this); }
};

// An object the pointer rests over that is none of the world's.
struct PickOutsideTheWorld : PointerPickServices {
  uint32_t ObjectSerialAt(int32_t, int32_t) override { return 0x4000'0001u; }
} g_pickOutsideTheWorld;

struct LoopRun {
  std::vector<std::string> shown;   // what the case shows, at each world step
  uint64_t leftOut = 0;
};

struct Case {
  const char* name;
  // Makes the window (or the state) and answers what it shows.
  std::function<std::function<std::string()>()> make;
  bool leavesOut;   // whether frames may be left out while it lives
};

class RestingFramesTest : public HarnessTest {
 protected:
  // A button that shows its flash art 3 steps of every 10.
  CButtonGump* AddFlashingButton(CGump* parent) {
    auto* b = Add<CButtonGump>(parent, 10, 10, nullptr, 0, 0, nullptr, 1153, 1155, 0);
    b->flashArt = 1155;
    b->flashOffPeriod = 6;
    b->flashOnPeriod = 3;
    return b;
  }

  // One run of the loop for `ms` on the virtual clock, the windows as the
  // case makes them; `everyFrame` runs every frame (the managers' rest
  // ignored).
  LoopRun RunCase(const Case& c, bool everyFrame, uint32_t ms) {
    desk.End();
    desk.Begin();
    plat::SeedRandom(7);
    gContainerAnimationPeriod = 10;
    g_FrameSchedule = FrameSchedule{};
    desk.MoveTo(600, 20);
    const std::function<std::string()> probe = c.make();
    LoopRun run;
    struct Probe : WalkStepServices {
      void WalkStep() override { run->shown.push_back((*probe)()); }
      LoopRun* run;
      const std::function<std::string()>* probe;
    } steps;
    steps.run = &run;
    steps.probe = &probe;
    test::ScopedSlot<WalkStepServices> walking(&steps);
    // The mouse's step run as a test's driver: the managers never rest then.
    if (everyFrame) test::DriveFrames(MouseManager::Update);
    const uint64_t before = FramesLeftOut();
    MainLoopState loop;
    loop.lastFrame = plat::Ticks();
    const uint32_t start = plat::Ticks();
    for (int passes = 0; plat::Ticks() - start < ms && passes < 10000; ++passes) MainLoopPass(&loop);
    run.leftOut = FramesLeftOut() - before;
    // The runs end at slightly different ticks.
    run.shown.resize(std::min<size_t>(run.shown.size(), ms / 100 - 2));
    return run;
  }
};

TEST_F(RestingFramesTest, WhatCountsFramesOrWaitsShowsTheSameAtEachWorldStepWithFramesLeftOut) {
  const Case cases[] = {
      {"nothing alive", [] { return [] { return std::to_string(MouseManager::HoverState()); }; }, true},
      // Its count goes on over the frames left out.
      {"a button of its own, counting for its flash",
       [this] {
         auto* b = Add<CButtonGump>(nullptr, 10, 10, nullptr, 0, 0, nullptr, 1153, 1155, 0);
         return std::function<std::string()>([b] { return std::to_string(b->flashCounter); });
       },
       true},
      {"a flashing button",
       [this] {
         auto* b = AddFlashingButton(nullptr);
         return std::function<std::string()>(
             [b] { return std::to_string(b->flashCounter) + " " + std::to_string(b->steppedFlashArt); });
       },
       false},
      // Hidden (the account window's arrow behind the server list), it shows
      // nothing of its flash, and its count goes on as when shown.
      {"a flashing button in a hidden window",
       [this] {
         auto* w = Add<SteppingScreen>(nullptr, "hidden", 200, 200, 40, 40, 0x2222);
         auto* b = AddFlashingButton(w);
         w->visible = 0;
         return std::function<std::string()>([b] { return std::to_string(b->flashCounter); });
       },
       true},
      {"a flashing text button",
       [this] {
         auto* b = Add<CTextButtonGump>(nullptr, 10, 10, nullptr, 0, 0, nullptr, 1153, 1155, 0);
         b->flashArt = 1155;
         b->flashOffPeriod = 3;
         b->flashOnPeriod = 2;
         return std::function<std::string()>([b] { return std::to_string(b->flashOn); });
       },
       false},
      {"an animated container",
       [this] {
         auto* g = Add<CContainerGump>(nullptr, 10, 10, nullptr, nullptr, 1, 60, 60, CContainerGump::kAnimatedArt);
         return std::function<std::string()>([g] { return std::to_string(g->animationFrame); });
       },
       false},
      {"a pointer to a place",
       [this] {
         auto* g = Add<CPointerGump>(nullptr, 5, 5, 0);
         return std::function<std::string()>([g] { return std::to_string(g->blinkCounter); });
       },
       false},
      // One of the two ends at a frame between world steps.
      {"overhead texts ending",
       [this] {
         g_barkLives.clear();
         Add<TimedBark>(nullptr, 1180u);
         Add<TimedBark>(nullptr, 1280u);
         return std::function<std::string()>([] {
           std::string lives;
           for (uint32_t t : g_barkLives) lives += std::to_string(t) + " ";
           return lives;
         });
       },
       true},
      // The object is none of the world's: the hover starts again and again.
      {"the pointer hovering over an object",
       [] {
         PointerPickServicesSlot::Set(&g_pickOutsideTheWorld);
         g_Config.popupHelpPreDelay = 730;
         return std::function<std::string()>([] { return std::to_string(MouseManager::HoverState()); });
       },
       false},
      // Nothing under the pointer changes: the world view's hover keeps
      // what it found.
      {"the pointer resting over the world view",
       [] {
         GumpServicesSlot::Get().CreateWorldViewGump();
         CMapGump* view = GraphicManager::pMapGump;
         view->Show(true);
         return std::function<std::string()>([view] {
           return std::to_string(view->lastX) + "," + std::to_string(view->lastY) + " " +
                  std::to_string(MouseManager::HoverState());
         });
       },
       true},
  };
  for (const Case& c : cases) {
    const LoopRun rest = RunCase(c, false, 5000);
    const LoopRun busy = RunCase(c, true, 5000);
    PointerPickServicesSlot::Set(nullptr);
    EXPECT_EQ(rest.shown, busy.shown) << c.name;
    EXPECT_EQ(busy.leftOut, 0u) << c.name;
    if (c.leavesOut)
      EXPECT_GT(rest.leftOut, 5u) << c.name;
    else
      EXPECT_EQ(rest.leftOut, 0u) << c.name;
  }
}

// The window list's start installs the mouse's own step only where no step
// stands in its place, and its shut-down takes back only its own.
TEST_F(RestingFramesTest, AStepInTheMousesPlaceOutlastsTheWindowListAndItsOwnGoesWithIt) {
  EXPECT_EQ(&MouseStepServicesSlot::Get(), &MouseManager::OwnFrameStep());
  CGumpManager::shutdown();
  EXPECT_FALSE(MouseStepServicesSlot::Installed());
  int driven = 0;
  test::DriveFrames([&] { ++driven; });
  CGumpManager::startup();
  EXPECT_EQ(&MouseStepServicesSlot::Get(), &test::FrameDriver::Instance());
  EXPECT_FALSE(WindowList().WindowsRestAt(plat::Ticks()));
  desk.Frame();
  EXPECT_EQ(driven, 1);
  CGumpManager::shutdown();
  EXPECT_EQ(&MouseStepServicesSlot::Get(), &test::FrameDriver::Instance());
  test::DriveFrames(nullptr);
  CGumpManager::startup();
  EXPECT_EQ(&MouseStepServicesSlot::Get(), &MouseManager::OwnFrameStep());
}

}  // namespace
}  // namespace gumptest
