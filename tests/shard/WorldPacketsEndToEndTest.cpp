// The world's packets in the program a user runs: the real start-up
// installs the dispatcher and every handler; the loopback shard plays the
// demo road into the world and then moves a mobile, grants a smaller update
// range, fills a spellbook, and builds a house from a design it is asked
// for. A second run of the program on the same installation builds the
// house from the saved cache without asking again. The test stands in only
// for the player's choices at the login windows and for one ability toggle.
#include <filesystem>

#include "StartupRoadFixture.h"
#include "data/MultiCache.h"
#include "tools/datakit/RecordWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/Abilities.h"
#include "world/Mobile.h"
#include "world/MultiComponents.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

using namespace test::road;
namespace fs = std::filesystem;

constexpr uint32_t kHouse = 0x40000500, kBook = 0x40000501, kFarCoins = 0x40000502;
constexpr uint32_t kWalker = 0x00001002;
constexpr uint16_t kSpellbookGraphic = 3834;

shard::WorldItem Item(uint32_t serial, uint16_t graphic, uint16_t x, uint16_t y) {
  shard::WorldItem i{};
  i.serial = serial;
  i.graphic = graphic;
  i.x = x;
  i.y = y;
  i.z = datakit::KitLandAt(x, y).z;
  return i;
}

const std::vector<shard::DesignPart> kDesign = {
    {datakit::kKitFloor, 0, 0, 0}, {datakit::kKitFloor, 1, 0, 0}, {datakit::kKitWall, 0, -1, 0}};

// The demo road, then the house (and, on the first run, its design asked
// for and sent).
shard::ShardOptions HouseRoad(bool designAsked, std::vector<shard::ScriptStep> more) {
  shard::ShardOptions o = DemoOptions(shard::RelayPath::NewConnection);
  // The client's requests for the announced property lists would come
  // between the packets this road expects in order.
  shard::DemoOptions demo;
  demo.effects = false;
  demo.relayKey = kRelayKey;
  demo.propertyRevisions = false;
  o.script = shard::DemoScript(demo);
  const shard::DemoWorld world = shard::BuildDemoWorld();
  const uint16_t x = world.player.x, y = world.player.y;
  auto& steps = o.script.steps;
  // What the client reports after the login confirmation comes first.
  for (uint16_t sub : {0x05, 0x0B, 0x0F}) steps.push_back(shard::Expect(0xBF, {shard::FieldEquals("sub-command", 3, 2, sub)}));
  steps.push_back(shard::Send(shard::BuildWorldItem(Item(kHouse, 0x4000 + datakit::kKitHouseMulti, x + 4, y))));
  steps.push_back(shard::Send(shard::BuildHouseRevision(kHouse, 4)));
  if (designAsked) {
    steps.push_back(shard::Expect(0xBF, {shard::FieldEquals("sub-command", 3, 2, 0x1E),
                                         shard::FieldEquals("house", 5, 4, kHouse)}));
    steps.push_back(shard::Send(shard::BuildHouseDesign(kHouse, 4, kDesign, true)));
    steps.push_back(shard::Expect(0xD7, {shard::FieldEquals("sub-command", 7, 2, 15)}));
  }
  steps.insert(steps.end(), more.begin(), more.end());
  return o;
}

class WorldPacketsEndToEnd : public test::road::StartupRoadTest {
 protected:
  // Runs the program against the shard; `step` is asked every frame once
  // the player is in the world.
  int RunInWorld(std::function<bool(int)> step) {
    return Run([this, step](int frame) {
      if (frame == 1) return LogIn();
      if (frame > 20000) return false;
      return !gInWorld || step(frame);
    });
  }

  // Every saved house-design cache of the test's folders (the installation
  // among them).
  static std::vector<fs::path> CacheFiles() {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(test::WorkFolder()))
      if (e.path().filename() == MultiCache::kFileName) out.push_back(e.path());
    return out;
  }

  static int32_t ComponentsOf(uint32_t serial) {
    CDynamicObj* house = FindObjectBySerial(serial);
    return house && house->multiComponents ? house->multiComponents->count() : -1;
  }
};

TEST_F(WorldPacketsEndToEnd, MovesRangeSpellbookAbilityAndAHouseDesignKeptAcrossARestart) {
  for (const fs::path& p : CacheFiles()) fs::remove(p);
  // A fresh program has no ability armed.
  g_Abilities = AbilityState{};
  const shard::DemoWorld world = shard::BuildDemoWorld();
  const uint16_t x = world.player.x, y = world.player.y;
  auto landZ = [](int32_t tx, int32_t ty) { return datakit::KitLandAt(tx, ty).z; };
  shard::Mobile walker = world.mobiles[1];
  ASSERT_EQ(walker.serial, kWalker);
  std::vector<shard::ScriptStep> more;
  for (int i = 1; i <= 2; ++i) {
    walker.x = uint16_t(world.mobiles[1].x + i);
    walker.z = landZ(walker.x, walker.y);
    walker.direction = 2;
    more.push_back(shard::Send(shard::BuildMobileMoving(walker)));
  }
  more.push_back(shard::Send(shard::BuildWorldItem(Item(kFarCoins, datakit::kKitCoins, x + 10, y))));
  more.push_back(shard::Send(shard::BuildWorldItem(Item(kBook, kSpellbookGraphic, x + 1, y + 1))));
  more.push_back(shard::Send(shard::BuildSpellbookContent(kBook, kSpellbookGraphic, 1, {1, 0x80, 0, 0, 0, 0, 0, 0x80})));
  more.push_back(shard::Wait(300));
  more.push_back(shard::Send(shard::BuildUpdateRange(5)));
  more.push_back(shard::Expect(0xD7, {shard::FieldEquals("sub-command", 7, 2, 25), shard::FieldEquals("ability", 10, 4, 1)}));
  StartShard(HouseRoad(true, more));

  bool farSeen = false, walked = false, toggled = false, bookKept = false;
  std::vector<int32_t> spells;
  int32_t houseParts = -1;
  int settledAt = 0;
  const int code = RunInWorld([&](int frame) {
    farSeen = farSeen || FindObjectBySerial(kFarCoins) != nullptr;
    CDynamicObj* m = FindObjectBySerial(kWalker);
    if (m && m->IsMobile()) {
      auto* mobile = static_cast<CMobile*>(m);
      walked = walked || (mobile->x == walker.x && mobile->stepCount == 0 && mobile->stepCountdown == 0);
    }
    if (CDynamicObj* b = FindObjectBySerial(kBook); b && b->IsSpellbook()) spells = static_cast<CSpellbookObj*>(b)->spells;
    // Kept in the frames: the quit at the end empties the world.
    bookKept = FindObjectBySerial(kBook) != nullptr;
    // Once the grant has dropped the far coins, the player arms an ability.
    if (!toggled && farSeen && !FindObjectBySerial(kFarCoins)) {
      ToggleAbility(1);
      toggled = true;
    }
    houseParts = ComponentsOf(kHouse);
    if (!shard_->ScriptDone()) return true;
    if (!settledAt) settledAt = frame;
    return frame < settledAt + 20;
  });
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(shard_->WaitForScript(test::kShardPatienceMs));
  EXPECT_TRUE(walked) << "the mobile's steps took it to the last position";
  EXPECT_EQ(spells, (std::vector<int32_t>{1, 16, 64}));
  EXPECT_TRUE(farSeen);
  EXPECT_EQ(FindObjectBySerial(kFarCoins), nullptr) << "the smaller grant dropped what lies beyond it";
  EXPECT_TRUE(bookKept);
  EXPECT_EQ(houseParts, int32_t(kDesign.size()));
  size_t requests = 0;
  for (const shard::ReceivedPacket& p : shard_->Received())
    requests += p.bytes[0] == 0xBF && p.bytes.size() > 4 && p.bytes[4] == 0x1E;
  EXPECT_EQ(requests, 1u);

  // The program ends in the world: the cache is saved on the way out.
  plat::RunExitList();
  ASSERT_EQ(CacheFiles().size(), 1u);
  // What the program held goes with it.
  MultiCache::clear();

  // A second run: the same house at the same place and revision is built
  // from the cache; nothing is asked.
  Restart();
  StartShard(HouseRoad(false, {shard::Wait(300)}));
  houseParts = -1;
  settledAt = 0;
  RunInWorld([&](int frame) {
    houseParts = ComponentsOf(kHouse);
    if (!shard_->ScriptDone()) return true;
    if (!settledAt) settledAt = frame;
    return frame < settledAt + 20;
  });
  ASSERT_TRUE(shard_->WaitForScript(test::kShardPatienceMs));
  EXPECT_EQ(houseParts, int32_t(kDesign.size()));
  for (const shard::ReceivedPacket& p : shard_->Received())
    EXPECT_FALSE(p.bytes[0] == 0xBF && p.bytes.size() > 4 && p.bytes[4] == 0x1E) << "a design was asked for";
}

}  // namespace
