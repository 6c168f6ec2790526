// The demo world's life in the program a user runs, by injected input only:
// "night" typed as speech darkens the world and "snow" brings snow; Tab
// goes to war and double clicks on the winged beast fight it until it
// falls and leaves its body; a minute later (the keep-alive) the body is
// gone and the beast stands again, while the day has moved on; "day"
// brings the light back and a greeting to Brenna gets her answer. Pictures
// stay beside the test program (pictures/life-*.bmp).

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "RoadInput.h"
#include "RoadSteps.h"
#include "app/EntryTestSupport.h"
#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "comm/TextManager.h"
#include "render/Weather.h"
#include "tools/shard/ShardHunt.h"
#include "tools/shard/ShardSky.h"
#include "tools/shard/ShardTalk.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 40000;
constexpr uint32_t kKeepAliveMs = 61000;

bool JournalEndsWith(const std::u16string& tail) {
  for (JournalEntry* e = TextManager::Oldest(); e; e = e->next)
    if (e->unicode && e->wide.size() >= tail.size() &&
        e->wide.compare(e->wide.size() - tail.size(), tail.size(), tail) == 0)
      return true;
  return false;
}

// The beast as the world shows it: alive, not dying.
CMobile* StandingBeast(uint32_t serial) {
  auto* m = dynamic_cast<CMobile*>(FindObjectBySerial(serial));
  return m && !m->dying ? m : nullptr;
}

class LifeRoad : public RoadFixture {};

TEST_F(LifeRoad, TheSkyChangesTheBeastFallsAndRisesAndBrennaAnswers) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "life-");
  const uint32_t beast = shard::DemoBeast(shard::BuildDemoWorld()).serial;
  const int32_t holdTab = g_Config.holdTabForCombat;
  g_Config.holdTabForCombat = 0;
  int32_t lightBefore = -1;
  auto attack = [beast] {
    int32_t x = 0, y = 0;
    CMobile* m = StandingBeast(beast);
    if (!m || !WorldPointOf(m, &x, &y)) return false;
    DoubleClickAt(x, y);
    return true;
  };
  std::vector<Step> steps = {
      {"night",
       [&] {
         lightBefore = WorldLists::globalLightLevel;
         Say(u"night");
         return true;
       },
       [] { return WorldLists::globalLightLevel == shard::SkyLightAt(0); }},
      {"snow",
       [] {
         Say(u"snow");
         return true;
       },
       [] { return WeatherManager::State() == kWeatherSnow && WeatherManager::ParticleCount() > 0; }},
      {"war mode",
       [] {
         PressKey(plat::kKeyTab);
         return true;
       },
       [] { return WorldLists::player && WorldLists::player->warMode; }},
  };
  const int blows = (shard::kDemoBeastMaxHits + shard::kDemoBeastBlow - 1) / shard::kDemoBeastBlow;
  for (int b = 1; b <= blows; ++b)
    steps.push_back({b < blows ? "strike the beast" : "the last blow", attack,
                     // The next double click waits for the numbers over the
                     // beast to fade: a click on them does not reach it.
                     [this, b, beast] {
                       return ReceivedOf(*shard_, 0x05).size() >= size_t(b) && !DamageOver(beast);
                     }});
  steps.push_back({"the beast falls", [] { return true; },
                   [beast] { return !StandingBeast(beast) && FindObjectBySerial(shard::kDemoBeastCorpse); }});
  steps.push_back({"a minute passes",
                   [] {
                     plat::AdvanceVirtualClock(kKeepAliveMs);
                     return true;
                   },
                   [beast] { return StandingBeast(beast) && !FindObjectBySerial(shard::kDemoBeastCorpse); }});
  steps.push_back({"day",
                   [] {
                     PressKey(plat::kKeyTab);
                     Say(u"day");
                     return true;
                   },
                   [] { return WorldLists::globalLightLevel == 0 && !WorldLists::player->warMode; }});
  steps.push_back({"greet Brenna",
                   [] {
                     Say(u"Hail, Brenna");
                     return true;
                   },
                   [] { return JournalEndsWith(shard::BrennaAnswer(u"hail")); }});

  StepRunner run(std::move(steps), "life-", {.pictureDelay = 10});
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  g_Config.holdTabForCombat = holdTab;
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());
  EXPECT_EQ(lightBefore, 0) << "the demo starts in daylight";

  // Every attack named the beast; the keep-alive went out.
  const std::vector<shard::Packet> attacks = ReceivedOf(*shard_, 0x05);
  ASSERT_EQ(attacks.size(), size_t(blows));
  for (const shard::Packet& a : attacks) EXPECT_EQ(U32At(a, 1), beast);
  EXPECT_GE(ReceivedOf(*shard_, 0x73).size(), 1u);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

}  // namespace
