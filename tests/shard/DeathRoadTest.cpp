// Death in the program a user runs, against the loopback shard, by injected
// input only: "die" typed as speech brings the death packet, which closes
// the closable windows and plays the death screen; the world view stays, so
// that once the screen ends the pointer moves over the world and a double
// click on the winged beast still reaches the shard. Pictures stay beside the
// test program (pictures/death-*.bmp).
#include <vector>

#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "render/GraphicManager.h"
#include "tools/shard/ShardHunt.h"
#include "windows/MapGump.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 30000;

bool DoubleClicked(const shard::Shard& s, uint32_t serial) {
  for (const Packet& p : ReceivedOf(s, 0x06))
    if (p.size() >= 5 && U32At(p, 1) == serial) return true;
  return false;
}

class DeathRoad : public RoadFixture {};

TEST_F(DeathRoad, TheWorldViewOutlivesDeathAndTakesTheNextDoubleClick) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "death-");
  const uint32_t beast = shard::DemoBeast(shard::BuildDemoWorld()).serial;
  std::vector<Step> steps = {
      {"die", [] { Say(u"die"); return true; }, [] { return GraphicManager::DeathScreenCounter != 0; }},
      // The death screen ends with the client's own 0x2C.
      {"the death screen ends", [] { return true; },
       [this] { return GraphicManager::DeathScreenCounter == 0 && !ReceivedOf(*shard_, 0x2C).empty(); }},
      {"the pointer crosses the world",
       [] {
         for (int32_t x = 40; x < GetGameWindowWidth(); x += 60) MovePointer(x + g_Screen.viewOffsetX, 200);
         return true;
       },
       [] { return true; }},
      {"double-click the beast", [beast] { return DoubleClickInWorld(FindObjectBySerial(beast)); },
       [this, beast] { return DoubleClicked(*shard_, beast); }},
  };
  StepRunner run(steps, "death-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
