// The loop at rest leaves out the frames between world steps that would
// change nothing, and everything the frames time keeps its ticks.
#include <functional>
#include <vector>

#include "app/EntryTestSupport.h"
#include "gumps/GumpServices.h"
#include "support/FrameDriver.h"
#include "support/ScopedSlot.h"
#include "world/WorldSteps.h"

namespace {

using test::EntryTest;

// What the frames did over a run on the virtual clock: the ticks of the
// input steps, of the world steps and of the game clock's advances.
struct FrameRecord {
  std::vector<uint32_t> inputs, worlds, ageing;
  uint64_t leftOut = 0;
  int passes = 0;
};

// Runs the loop for `ms` with the windows at rest or not; `onWorld` runs at
// each world step (with its index).
template <typename OnWorld>
FrameRecord RunLoop(bool windowsRest, uint32_t ms, OnWorld onWorld) {
  test::ResetEntryState();
  FrameRecord r;
  struct Windows : WindowListServices {
    bool WindowsRestAt(uint32_t) override { return rest; }
    bool rest = false;
  } windows;
  windows.rest = windowsRest;
  test::ScopedSlot<WindowListServices> windowList(&windows);
  test::DriveFrames([&] { r.inputs.push_back(plat::Ticks()); });
  // The world steps and the game clock's advances, by their ticks.
  struct Steps : ObjectStepServices, WalkStepServices {
    void ObjectAgeing() override { record->ageing.push_back(plat::Ticks()); }
    void WalkStep() override {
      record->worlds.push_back(plat::Ticks());
      onWorld(record->worlds.size());
    }
    FrameRecord* record = nullptr;
    std::function<void(size_t)> onWorld;
  } steps;
  steps.record = &r;
  steps.onWorld = onWorld;
  ObjectStepServicesSlot::Set(&steps);
  WalkStepServicesSlot::Set(&steps);
  const uint64_t leftOutBefore = FramesLeftOut();
  MainLoopState loop;
  loop.lastFrame = plat::Ticks();
  const uint32_t start = plat::Ticks();
  while (plat::Ticks() - start < ms && r.passes < 10000) {
    MainLoopPass(&loop);
    ++r.passes;
  }
  r.leftOut = FramesLeftOut() - leftOutBefore;
  ObjectStepServicesSlot::Set(nullptr);
  WalkStepServicesSlot::Set(nullptr);
  return r;
}

// Times relative to the first world step, which both runs start from, up
// to `until` (the runs end at slightly different ticks).
std::vector<uint32_t> From(const std::vector<uint32_t>& ticks, uint32_t start, uint32_t until = 4000) {
  std::vector<uint32_t> out;
  for (uint32_t t : ticks)
    if (t - start < until) out.push_back(t - start);
  return out;
}

TEST_F(EntryTest, AtRestTheFramesBetweenWorldStepsAreLeftOutAndTheWorldAndClockKeepTheirTicks) {
  const FrameRecord busy = RunLoop(false, 5000, [](size_t) {});
  const FrameRecord rest = RunLoop(true, 5000, [](size_t) {});
  ASSERT_GT(busy.worlds.size(), 40u);
  ASSERT_GT(rest.worlds.size(), 40u);
  const uint32_t busyStart = busy.worlds.front(), restStart = rest.worlds.front();
  EXPECT_EQ(From(rest.worlds, restStart), From(busy.worlds, busyStart));
  EXPECT_EQ(From(rest.ageing, restStart), From(busy.ageing, busyStart));
  EXPECT_EQ(From(busy.ageing, busyStart).size(), 4u);
  EXPECT_EQ(busy.leftOut, 0u);
  EXPECT_GT(From(busy.inputs, busyStart).size(), From(busy.worlds, busyStart).size() * 19 / 10);
  // At rest only the frames with a world step run, and the loop wakes once
  // for each.
  EXPECT_EQ(From(rest.inputs, restStart), From(rest.worlds, restStart));
  EXPECT_GT(rest.leftOut, 40u);
  EXPECT_LE(rest.passes, busy.passes / 2 + 2);
}

TEST_F(EntryTest, InputBetweenWorldStepsBringsBackTheFrameDueNext) {
  // A key comes at the fifth world step: the frame after it is not left out.
  constexpr size_t kKeyAt = 5;
  const FrameRecord rest = RunLoop(true, 1000, [](size_t world) {
    if (world == kKeyAt) plat::InjectKey(plat::kKeyA, 0, true);
  });
  const FrameRecord busy = RunLoop(false, 1000, [](size_t) {});
  ASSERT_GT(rest.worlds.size(), kKeyAt + 2);
  const uint32_t start = rest.worlds.front();
  std::vector<uint32_t> expected = From(rest.worlds, start);
  expected.insert(expected.begin() + kKeyAt, rest.worlds[kKeyAt - 1] - start + 50);
  EXPECT_EQ(From(rest.inputs, start), expected);
  EXPECT_EQ(From(rest.worlds, start, 900), From(busy.worlds, busy.worlds.front(), 900));
}

}  // namespace
