// The road tests of the game-master connection: the demo's configuration
// names the stand-in game-master chat and mail server (on a free port) for
// the test and is put back after it; the stand-in must report no fault.
#pragma once

#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadState.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "gumps/GumpManager.h"
#include "net/GMSSock.h"
#include "tools/shard/ShardMessenger.h"

namespace test::road {

inline void InjectClose() {
  plat::Event e;
  e.type = plat::EventType::Close;
  plat::InjectEvent(e);
}

// The front-most window of that kind on the screen, a window's own boxes
// (its children) included, or null.
template <class Box>
Box* FindBox(CGump* first = CGumpManager::head) {
  for (CGump* g = first; g; g = g->next) {
    if (auto* box = dynamic_cast<Box*>(g)) return box;
    if (Box* owned = FindBox<Box>(g->firstChild)) return owned;
  }
  return nullptr;
}

class MessengerRoadFixture : public RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    ASSERT_TRUE(messenger.Listen(0, nullptr));
    cfg = test::DemoInstallation() + "/ko.cfg";
    savedCfg = test::ReadText(cfg);
    std::string error;
    ASSERT_TRUE(shard::PointConfigAtMessenger(cfg, messenger.port(), &error)) << error;
  }
  void TearDown() override {
    test::WriteText(cfg, savedCfg);
    RoadFixture::TearDown();
    for (const std::string& f : messenger.faults()) ADD_FAILURE() << "messenger stand-in: " << f;
    gGMSockLastAttempt = 0;
  }

  // The real program run until it closes (the frame hook given before);
  // false when a step of the run was not reached.
  static bool RunProgram(const StepRunner& run) {
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    g_ManagerHooks.mouseUpdate = nullptr;
    EXPECT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());
    return run.reached().size() == run.size();
  }

  shard::MessengerStandIn messenger;
  std::string cfg, savedCfg;
};

}  // namespace test::road
