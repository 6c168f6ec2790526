// The demo's effects through the real start-up against the loopback shard:
// into the world by injected input, where the shard casts a missile from the
// beast at the player, plays sparkles on the companion, strikes the beast
// with lightning and starts the rain. Pictures of the missile in flight, the
// lightning and the rain stay beside the test program
// (pictures/effects-*.bmp).
#include <chrono>
#include <thread>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/MainLoop.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "render/Effects.h"
#include "render/Weather.h"
#include "tools/datakit/EffectArtWriter.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

using namespace test::road;

class EffectsRoad : public RoadFixture {};

struct Seen {
  int missileFrames = 0, lightningFrames = 0, rainFrames = 0;
  bool explosion = false, sparkle = false;
  int32_t missileStartY = 0, missileLowestY = 0;
  int particles = 0;
};

void Look(Seen* seen) {
  bool missile = false, lightning = false;
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (!g->IsMissile()) continue;
    auto* e = static_cast<CMissileGump*>(g);
    if (e->IsMoving()) {
      missile = true;
      if (seen->missileFrames == 0) seen->missileStartY = e->y;
      seen->missileLowestY = std::max(seen->missileLowestY, e->y);
    } else if (e->IsLightning()) {
      lightning = true;
    } else if (e->currentGraphic >= datakit::kKitBigExplosionArt && e->currentGraphic < datakit::kKitBigExplosionArt + 9) {
      seen->explosion = true;
    } else if (e->targetMobile && !e->drawItem) {
      seen->sparkle = true;
    }
  }
  if (missile && ++seen->missileFrames == 4) KeepShownFrame("effects-missile");
  if (lightning && ++seen->lightningFrames == 3) KeepShownFrame("effects-lightning");
  if (WeatherManager::ParticleCount() > 0 && ++seen->rainFrames == 30) KeepShownFrame("effects-rain");
  seen->particles = std::max(seen->particles, WeatherManager::ParticleCount());
}

TEST_F(EffectsRoad, TheDemoCastsAMissileSparklesStrikesAndRains) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection, false, "", true));
  RoadPlayer player(shard_->loginPort(), "effects-");
  Seen seen;
  PlayUntil(&player, [&] { Look(&seen); }, [&] {
    return seen.missileFrames > 0 && seen.explosion && seen.rainFrames > 30 && seen.lightningFrames > 0 &&
           seen.particles == 40;
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  // The beast stands straight above the player on the screen: the missile
  // flies down and bursts at the player.
  EXPECT_GT(seen.missileFrames, 3);
  EXPECT_GT(seen.missileLowestY, seen.missileStartY);
  EXPECT_TRUE(seen.explosion);
  EXPECT_TRUE(seen.sparkle);
  EXPECT_GT(seen.lightningFrames, 0);
  EXPECT_EQ(seen.particles, 40);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

}  // namespace
