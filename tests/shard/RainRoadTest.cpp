// The rain's frames through the real start-up against the loopback shard:
// while it rains, a frame is composed only where something changed (the
// drops' old and new places, the world drawn under them, the windows that
// moved). Every frame shown over the demo's rainy session is held to the
// frame that composing every window over the whole screen shows.
#include <cstdio>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryLinks.h"
#include "app/MainLoop.h"
#include "gumps/GumpManager.h"
#include "platform/platform.h"
#include "render/Weather.h"

namespace {

using namespace test::road;

class RainRoad : public RoadFixture {};

TEST_F(RainRoad, FramesComposedInPlacesShowWhatTheWholeCompositionShows) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection, false, "", true));
  RoadPlayer player(shard_->loginPort(), "rain-");
  constexpr int kRainFrames = 240;
  int rainFrames = 0, differing = 0;
  const uint64_t inPlacesBefore = CGumpManager::areaCompositions;
  // Each frame the program composes is held, at once and on the same state,
  // to every window composed over the whole screen on the same world.
  auto compose = [&](bool worldDrawn) {
    CGumpManager::ComposeFrame(worldDrawn);
    if (WeatherManager::ParticleCount() == 0) return;
    ++rainFrames;
    const std::vector<uint16_t> shown = plat::LastFrame().pixels;
    CGumpManager::DrawAllGumps(ScreenRect{0, 0, CGumpManager::ScreenWidth(), CGumpManager::ScreenHeight()}, true);
    const std::vector<uint16_t>& whole = plat::LastFrame().pixels;
    if (whole == shown || differing++ > 0) return;
    size_t at = 0;
    while (at < shown.size() && at < whole.size() && shown[at] == whole[at]) ++at;
    const int width = plat::LastFrame().width;
    ADD_FAILURE() << "rain frame " << rainFrames << " first differs at (" << at % size_t(width) << ", "
                  << at / size_t(width) << ")";
    KeepShownFrame("rain-whole");
  };
  PlayUntil(&player, [&] {
    if (g_ManagerHooks.composeFrame) g_ManagerHooks.composeFrame = compose;
  }, [&] { return rainFrames >= kRainFrames; });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  EXPECT_GE(rainFrames, kRainFrames);
  EXPECT_EQ(differing, 0);
  // Most of the rain's frames were composed in places.
  EXPECT_GT(CGumpManager::areaCompositions - inPlacesBefore, uint64_t(kRainFrames / 3));
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
