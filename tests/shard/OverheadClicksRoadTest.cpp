// Overhead texts and status bars under the player's hand, in the program a
// user runs, against the loopback shard, by injected input only: a harmful
// target picked through the villager's status bar or through her overhead
// text asks the criminal-action question, as a pick on her in the world
// does (the yes names her, the no cancels); a double click on the player's
// own text asks for his paperdoll, and one on the beast's growl at war
// attacks it. The shard checks what it receives. Pictures stay beside the
// test program (pictures/overhead-*.bmp).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/App.h"
#include "app/EntryTestSupport.h"
#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "login/ConfirmGumps.h"
#include "platform/platform.h"
#include "tools/shard/ShardCombat.h"
#include "tools/shard/ShardWorld.h"
#include "windows/BarkGump.h"
#include "windows/PaperdollGump.h"
#include "windows/StatusGump.h"
#include "world/WorldLists.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 30000;
// The use request of the player's own paperdoll carries this bit.
constexpr uint32_t kOwnPaperdollBit = 0x80000000u;
// The demo's player.
constexpr uint32_t kSelf = 0x00001001;

class OverheadClicksRoad : public RoadFixture {};

// What the object says, once it says it again after the step acted.
Step SaysAgainStep(const char* name, std::u16string words, uint32_t speaker) {
  auto saidAt = std::make_shared<uint32_t>(0);
  return {name,
          [saidAt, words] {
            *saidAt = plat::Ticks();
            Say(words);
            return true;
          },
          [saidAt, speaker] {
            CDynamicObj* o = FindObjectBySerial(speaker);
            return o && o->barks && o->barks->creationTime >= *saidAt;
          }};
}

Step HarmfulTargetStep() {
  return {"a harmful target",
          [] {
            Say(u"harm");
            return true;
          },
          [] { return g_App.targeting && g_App.targetCallback != nullptr && g_App.targetKind == 1; }};
}

// One click where `point` finds the villager, done once the question asks.
Step PickVillagerStep(const char* name, std::function<bool(int32_t*, int32_t*)> point) {
  return {name,
          [point] {
            int32_t x = 0, y = 0;
            if (!point(&x, &y)) return false;
            ClickAt(x, y);
            return true;
          },
          [] { return Question() != nullptr; }};
}

TEST_F(OverheadClicksRoad, AHarmfulPickThroughHerBarOrHerTextAsksFirst) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "overhead-target-");
  const int32_t query = g_Config.notorietyQuery;
  g_Config.notorietyQuery = 1;
  auto replies = [this] { return ReceivedOf(*shard_, 0x6C).size(); };
  std::vector<Step> steps = {
      SaysAgainStep("call the villager", u"villager", shard::kDemoVillager),
      PullStatusBarOutStep("pull her bar out", shard::kDemoVillager, 110, 380),
      HarmfulTargetStep(),
      PickVillagerStep("pick her bar",
                       [](int32_t* x, int32_t* y) {
                         CStatusGump* bar = FindStatusGumpBySerial(shard::kDemoVillager);
                         if (!bar) return false;
                         const ScreenRect r = bar->ScreenRectangle();
                         *x = (r.left + r.right) / 2;
                         *y = (r.top + r.bottom) / 2;
                         return true;
                       }),
      {"yes names her", [] { return ClickQuestionButton(CYesNoGump::kYesArts[0]); },
       [&] { return Question() == nullptr && replies() == 1; }},
      HarmfulTargetStep(),
      SaysAgainStep("she speaks", u"villager", shard::kDemoVillager),
      PickVillagerStep("pick her text",
                       [](int32_t* x, int32_t* y) { return BarkPointOf(shard::kDemoVillager, x, y); }),
      {"no cancels", [] { return ClickQuestionButton(CYesNoGump::kNoArts[0]); },
       [&] { return Question() == nullptr && replies() == 2; }},
  };
  StepRunner run(std::move(steps), "overhead-target-", {.pictureDelay = 10});
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  g_Config.notorietyQuery = query;
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());

  // The yes answered the cursor with her; the no with a cancel.
  const std::vector<shard::Packet> targets = ReceivedOf(*shard_, 0x6C);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(U32At(targets[0], 2), shard::kDemoHarmCursor);
  EXPECT_EQ(U32At(targets[0], 7), shard::kDemoVillager);
  EXPECT_EQ(U32At(targets[1], 7), 0u);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

TEST_F(OverheadClicksRoad, ADoubleClickOnATextActsOnItsSpeaker) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "overhead-double-");
  auto doubleClickText = [](uint32_t serial) {
    int32_t x = 0, y = 0;
    if (!BarkPointOf(serial, &x, &y)) return false;
    DoubleClickAt(x, y);
    return true;
  };
  auto used = [this](uint32_t serial) {
    const std::vector<shard::Packet> uses = ReceivedOf(*shard_, 0x06);
    return std::any_of(uses.begin(), uses.end(), [serial](const shard::Packet& p) { return U32At(p, 1) == serial; });
  };
  std::vector<Step> steps = {
      WarModeStep(true),
      SaysAgainStep("the beast growls", u"growl", shard::kDemoBeast),
      {"double click the growl", [&] { return doubleClickText(shard::kDemoBeast); },
       [&] { return !ReceivedOf(*shard_, 0x05).empty(); }},
      WarModeStep(false),
      SaysAgainStep("the player speaks", u"A quiet morning", kSelf),
      {"double click his text", [&] { return doubleClickText(kSelf); },
       [&] { return used(kSelf | kOwnPaperdollBit) && FindPaperdoll(WorldLists::player) != nullptr; }},
  };
  StepRunner run(std::move(steps), "overhead-double-", {.pictureDelay = 10});
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());

  // The texts were acted on as their speakers: no plain use of either.
  EXPECT_FALSE(used(kSelf));
  EXPECT_FALSE(used(shard::kDemoBeast));
  const std::vector<shard::Packet> attacks = ReceivedOf(*shard_, 0x05);
  ASSERT_EQ(attacks.size(), 1u);
  EXPECT_EQ(U32At(attacks[0], 1), shard::kDemoBeast);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

}  // namespace
