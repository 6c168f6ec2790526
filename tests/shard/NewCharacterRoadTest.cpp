// Character creation through the program a user runs, against the loopback
// shard's empty character list: the profession window (a custom character,
// three skills picked from the list, a stat and a skill slider dragged), the
// appearance window (a name typed, the gender switched, shirt and skirt
// colours picked), the starting-city map (a city clicked, Next) and the
// world. The shard checks every field of the creation request; a picture of
// every creation screen is kept.
#include "CreationRoad.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"

namespace {

using namespace test::road;

class NewCharacterRoad : public RoadFixture {};

TEST_F(NewCharacterRoad, ACustomCharacterIsMadeFromAnEmptyListAndEntersTheWorld) {
  shard::DemoOptions demo;
  demo.effects = false;
  demo.emptyCharacterList = true;
  demo.relayKey = kRelayKey;
  demo.creationChecks = shard::CreationRequestChecks(CustomCharacter());
  shard::ShardOptions options;
  options.script = shard::DemoScript(demo);
  options.relayPath = shard::RelayPath::NewConnection;
  StartShard(std::move(options));

  RoadPlayer player(shard_->loginPort(), "creation-road-login-");
  CreationPlay creation("creation-road-");
  PlayUntil(&player, [] {}, [&] { return creation.Tick(player); });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_TRUE(creation.Done()) << "stopped before step " << creation.step();
  EXPECT_TRUE(shard_->WaitForScript(test::kShardPatienceMs));
  EXPECT_EQ(shard_->CountReceived(0x00), 1u);
  EXPECT_EQ(shard_->CountReceived(0x5D), 0u);
}

}  // namespace
