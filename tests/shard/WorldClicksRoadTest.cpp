// The world view's left button in the program a user runs, against the
// loopback shard, by injected input only: a villager called up by speech is
// looked at with a single click; at war a double click on her asks first
// (she is of good name) and the yes attacks; two bodies on one spot open
// together with one double click; a harmful target cursor on her asks too,
// and the no cancels the target. The shard checks what it receives.
// Pictures stay beside the test program (pictures/world-*.bmp).
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "RoadInput.h"
#include "app/App.h"
#include "app/EntryTestSupport.h"
#include "app/KOCfg.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "login/ConfirmGumps.h"
#include "net/CombatPackets.h"
#include "tools/shard/ShardWorld.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 30000;

class WorldClicksRoad : public RoadFixture {};

TEST_F(WorldClicksRoad, LookAttackAfterTheQuestionOpenAPileAndCancelAHarmfulTarget) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "world-");
  int32_t px = 0, py = 0;
  const int32_t holdTab = g_Config.holdTabForCombat;
  const int32_t query = g_Config.notorietyQuery;
  g_Config.notorietyQuery = 1;
  auto onVillager = [&] {
    CDynamicObj* o = FindObjectBySerial(shard::kDemoVillager);
    return o && WorldPointOf(o, &px, &py);
  };
  std::vector<Step> steps = {
      {"call the villager",
       [] {
         Say(u"villager");
         return true;
       },
       [] { return FindObjectBySerial(shard::kDemoVillager) != nullptr; }},
      {"look at her",
       [&] {
         if (!onVillager()) return false;
         Button(plat::EventType::MouseDown, px, py);
         Button(plat::EventType::MouseUp, px, py);
         return true;
       },
       [&] { return !ReceivedOf(*shard_, 0x09).empty(); }},
      {"war mode",
       [] {
         g_Config.holdTabForCombat = 0;
         PressKey(plat::kKeyTab);
         return true;
       },
       [] { return WorldLists::player && WorldLists::player->warMode; }},
      {"double click her",
       [&] {
         if (!onVillager()) return false;
         DoubleClickAt(px, py);
         return true;
       },
       [] { return Question() != nullptr; }},
      {"yes attacks", [] { return ClickQuestionButton(CYesNoGump::kYesArts[0]); },
       [&] { return Question() == nullptr && !ReceivedOf(*shard_, 0x05).empty(); }},
      {"back to peace",
       [] {
         PressKey(plat::kKeyTab);
         return true;
       },
       [] { return WorldLists::player && !WorldLists::player->warMode; }},
      {"two bodies",
       [] {
         Say(u"corpses");
         return true;
       },
       [] { return FindObjectBySerial(shard::kDemoCorpses[0]) && FindObjectBySerial(shard::kDemoCorpses[1]); }},
      {"open the pile",
       [&] {
         CDynamicObj* o = FindObjectBySerial(shard::kDemoCorpses[1]);
         if (!o || !WorldPointOf(o, &px, &py)) return false;
         DoubleClickAt(px, py);
         return true;
       },
       [&] { return ReceivedOf(*shard_, 0x06).size() >= 2; }},
      {"a harmful target",
       [] {
         Say(u"harm");
         return true;
       },
       [] { return g_App.targeting && g_App.targetCallback != nullptr && g_App.targetKind == 1; }},
      {"pick her",
       [&] {
         if (!onVillager()) return false;
         Button(plat::EventType::MouseDown, px, py);
         Button(plat::EventType::MouseUp, px, py);
         return true;
       },
       [] { return Question() != nullptr; }},
      {"no cancels", [] { return ClickQuestionButton(CYesNoGump::kNoArts[0]); },
       [&] { return Question() == nullptr && !ReceivedOf(*shard_, 0x6C).empty(); }},
  };

  StepRunner run(std::move(steps), "world-", {.pictureDelay = 10});
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  g_Config.holdTabForCombat = holdTab;
  g_Config.notorietyQuery = query;
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  if (run.reached().size() != run.size()) {
    std::string ids;
    for (const shard::ReceivedPacket& r : shard_->Received()) ids += shard::HexBytes(r.bytes) + "\n";
    ADD_FAILURE() << "received:\n" << ids << "attack target " << g_CombatState.attackTarget;
  }
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());

  // The look asked for her name; the attack named her once, after the yes.
  const std::vector<shard::Packet> looks = ReceivedOf(*shard_, 0x09);
  EXPECT_TRUE(std::any_of(looks.begin(), looks.end(),
                          [](const shard::Packet& p) { return U32At(p, 1) == shard::kDemoVillager; }));
  const std::vector<shard::Packet> attacks = ReceivedOf(*shard_, 0x05);
  ASSERT_EQ(attacks.size(), 1u);
  EXPECT_EQ(U32At(attacks[0], 1), shard::kDemoVillager);
  // Both bodies of the pile were opened.
  std::vector<uint32_t> used;
  for (const shard::Packet& p : ReceivedOf(*shard_, 0x06)) used.push_back(U32At(p, 1));
  for (uint32_t corpse : shard::kDemoCorpses)
    EXPECT_NE(std::find(used.begin(), used.end(), corpse), used.end()) << std::hex << corpse;
  // The no answered the harmful target with a cancel: no object named.
  const std::vector<shard::Packet> targets = ReceivedOf(*shard_, 0x6C);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(U32At(targets[0], 7), 0u);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

}  // namespace
