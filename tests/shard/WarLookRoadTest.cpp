// War mode as a player sees it outside the paperdoll, in the program a user
// runs against the loopback shard: Tab in the world puts the player in war
// mode and the pointer turns red; Tab again gives the pale peace pointer
// back. Pictures of the screens stay beside the test program
// (pictures/warlook-*.bmp).
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 20000;

// The share of the shown pointer's pixels that are red: red well above
// green and blue.
double RedShare() {
  const plat::CursorImage& c = plat::ColourCursor();
  size_t red = 0, lit = 0;
  for (uint16_t p : c.pixels) {
    if (!p) continue;
    ++lit;
    const int32_t r = (p >> 10) & 31, g = c.rgb565 ? (p >> 6) & 31 : (p >> 5) & 31, b = p & 31;
    red += r >= 16 && r >= 2 * g && r >= 2 * b;
  }
  return lit ? double(red) / double(lit) : 0.0;
}

class WarLookRoad : public RoadFixture {};

TEST_F(WarLookRoad, ThePointerTurnsRedInWarModeAndPaleInPeace) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "warlook-");
  double peace = -1, war = -1, peaceAgain = -1;
  // Over the open world, a little further each time: the pointer takes its
  // kind when it moves.
  int32_t moves = 0;
  auto point = [&moves] {
    ++moves;
    MovePointer(g_Screen.viewOffsetX + 40 + 8 * moves, g_Screen.viewOffsetY + 40);
    return true;
  };
  // Once the pointer shows the stance's set (war kinds first, then peace).
  auto look = [](double* share, bool atWar) {
    return [share, atWar] {
      if ((MouseManager::DisplayedKind() < MouseManager::kPeaceOffset) != atWar) return false;
      *share = RedShare();
      return true;
    };
  };
  std::vector<Step> steps = {
      {"point at the world", point, look(&peace, false)},
      WarModeStep(true),
      {"point again", point, look(&war, true)},
      WarModeStep(false),
      {"point once more", point, look(&peaceAgain, false)},
  };
  StepRunner run(std::move(steps), "warlook-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  EXPECT_GT(war, 0.8);
  EXPECT_LT(peace, 0.2);
  EXPECT_LT(peaceAgain, 0.2);
}

}  // namespace
