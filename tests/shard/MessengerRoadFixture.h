// The road tests of the game-master connection on the stand-in's road, with
// the program run and the boxes found as the messenger roads need.
#pragma once

#include "MessengerStandInRoad.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadState.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "gumps/GumpManager.h"
#include "net/GMSSock.h"
#include "tools/shard/ShardMessenger.h"

namespace test::road {

class MessengerRoadFixture : public MessengerStandInRoad {
 protected:
  static void CloseProgram() {
    plat::Event e;
    e.type = plat::EventType::Close;
    plat::InjectEvent(e);
  }

 public:
  // The front-most window of that kind on the screen, a window's own boxes
  // (its children) included, or null.
  template <class Box>
  static Box* FindBox(CGump* first = CGumpManager::head) {
    for (CGump* g = first; g; g = g->next) {
      if (auto* box = dynamic_cast<Box*>(g)) return box;
      if (Box* owned = FindBox<Box>(g->firstChild)) return owned;
    }
    return nullptr;
  }

 protected:
  // The real program run until it closes (the frame hook given before);
  // false when a step of the run was not reached.
  static bool RunProgram(const StepRunner& run) {
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    g_ManagerHooks.mouseUpdate = nullptr;
    EXPECT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());
    return run.reached().size() == run.size();
  }
};

}  // namespace test::road
