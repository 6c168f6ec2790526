// A fight in the program a user runs, against the loopback shard, by
// injected input only: Tab asks for war mode and the shard confirms it (a
// foe steps up, and his name, asked as he comes into view, stands over him);
// the foe's status bar is dragged out of the world and fills
// from the shard's status answer; "target" typed as speech brings a target
// cursor, and a click on the foe answers it: damage numbers rise over both
// fighters, the last-target bar hangs under the foe, and the bars follow the
// hits the shard sends. The player's own bar, dragged out and double
// clicked, opens the full status window. The companion's bar, pulled out of
// the world, shows her name and health, and still does once she and the
// player are a party. Pictures stay beside the test program
// (pictures/combat-*.bmp, pictures/companion-*.bmp).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "RoadInput.h"
#include "RoadSteps.h"
#include "app/App.h"
#include "app/KOCfg.h"
#include "app/EntryTestSupport.h"
#include "app/Presentation.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/SimpleGumps.h"
#include "gumps/MouseManager.h"
#include "render/GumpArt.h"
#include "tools/shard/ShardCombat.h"
#include "tools/shard/ShardPaperdoll.h"
#include "tools/shard/ShardWorld.h"
#include "windows/BarkGump.h"
#include "windows/DamageNumbersGump.h"
#include "windows/PartyInfo.h"
#include "windows/StatusGump.h"
#include "windows/TargetGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

using namespace test::road;

// The sum of an RGB555 pixel's channels.
int32_t Brightness(uint16_t p) { return ((p >> 10) & 31) + ((p >> 5) & 31) + (p & 31); }

// What the foe's health bar showed: the brightness of its left rim, of the
// fill, of the well past the fill and of its right rim, and whether the left
// rim and the fill differ.
struct HealthBarLook {
  int32_t leftRim = 0, fill = 0, well = 0, rightRim = 0;
  bool rimApart = false;
};

constexpr int kFrameLimit = 30000;

class CombatRoad : public RoadFixture {};

TEST_F(CombatRoad, WarModeABarOutOfTheWorldATargetDamageAndTheFullStatus) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "combat-");
  int32_t px = 0, py = 0;
  int pull = 0;
  int32_t holdTab = g_Config.holdTabForCombat;
  HealthBarLook healthBar;
  // Press on a mobile of the world and pull it to (toX, toY) in steps.
  auto pressOnMobile = [&](uint32_t serial) {
    CDynamicObj* o = FindObjectBySerial(serial);
    if (!o || !WorldPointOf(o, &px, &py)) return false;
    Button(plat::EventType::MouseDown, px, py);
    pull = 0;
    return true;
  };
  auto pullTo = [&](int32_t toX, int32_t toY, uint32_t serial) {
    constexpr int kPulls = 12;
    if (pull < kPulls) {
      ++pull;
      plat::SetMousePosition(px + (toX - px) * pull / kPulls, py + (toY - py) * pull / kPulls);
      return false;
    }
    if (pull == kPulls) {
      ++pull;
      Button(plat::EventType::MouseUp, toX, toY);
      return false;
    }
    CStatusGump* bar = FindStatusGumpBySerial(serial);
    return bar && !bar->draggedFromWorld && MouseManager::GetCapture() != bar;
  };
  const int32_t left = 30, low = 380;
  std::vector<Step> steps = {
      {"war mode",
       [&] {
         // Tab toggles (the option that keeps war mode only while Tab is
         // held is off).
         holdTab = g_Config.holdTabForCombat;
         g_Config.holdTabForCombat = 0;
         PressKey(plat::kKeyTab);
         return true;
       },
       [&] {
         return WorldLists::player && WorldLists::player->warMode && FindObjectBySerial(shard::kDemoFoe) != nullptr;
       }},
      // The client asks his name as he comes into view; the shard's answer
      // stands over him as a label.
      {"his name over him",
       [] { return true; },
       [] {
         CDynamicObj* foe = FindObjectBySerial(shard::kDemoFoe);
         return foe && foe->barks && foe->barks->IsAsciiText() && foe->barks->text == shard::kDemoFoeName;
       }},
      {"press on the foe", [&] { return pressOnMobile(shard::kDemoFoe); }, [] { return true; }},
      {"drag its bar out of the world", [] { return true; },
       [&] { return pullTo(g_Screen.viewOffsetX + left + 80, g_Screen.viewOffsetY + low, shard::kDemoFoe); }},
      {"the bar fills",
       [] { return true; },
       [] {
         CStatusGump* bar = FindStatusGumpBySerial(shard::kDemoFoe);
         return bar && std::strcmp(bar->record.name, shard::kDemoFoeName) == 0 &&
                bar->record.maxHits == shard::kDemoFoeMaxHits;
       }},
      AskForTargetStep(),
      TargetTheFoeStep(*shard_),
      {"the bars follow the hits",
       [] { return true; },
       [] {
         CStatusGump* bar = FindStatusGumpBySerial(shard::kDemoFoe);
         CTargetGump* target = FindTargetGumpBySerial(shard::kDemoFoe);
         const int hits = shard::kDemoFoeMaxHits - shard::kDemoFoeDamage;
         return bar && target && bar->record.hits == hits && target->hits == hits;
       }},
      // The bar under the foe reads as its health: a rim at both ends, the
      // fill from the left as far as its hits reach, a dark well beyond.
      {"look at its health bar",
       [&] {
         CTargetGump* target = FindTargetGumpBySerial(shard::kDemoFoe);
         const Image16* f = target ? target->FrameBitmap(0) : nullptr;
         if (!f || f->width < 4) return false;
         const int32_t row = f->height / 2;
         const int32_t filled = CTargetGump::kFillWidth * target->hits / std::max(target->maxHits, 1);
         healthBar = {Brightness(f->at(0, row)), Brightness(f->at(1, row)), Brightness(f->at(std::min(filled + 1, f->width - 2), row)),
                      Brightness(f->at(f->width - 1, row)), f->at(0, row) != f->at(1, row)};
         return true;
       },
       [] { return true; }},
      {"press on the player", [&] { return pressOnMobile(WorldLists::player ? WorldLists::player->serial() : 0); },
       [] { return true; }},
      {"drag the own bar out", [] { return true; },
       [&] {
         return pullTo(g_Screen.viewOffsetX + left + 300, g_Screen.viewOffsetY + low,
                       WorldLists::player ? WorldLists::player->serial() : 0);
       }},
      {"open the full status",
       [] {
         CStatusGump* own = FindStatusGumpBySerial(WorldLists::player->serial());
         if (!own || !own->IsBarForm()) return false;
         DoubleClickAt(own->x + own->width / 2, own->y + own->height / 2);
         return true;
       },
       [] {
         CStatusGump* own = FindStatusGumpBySerial(WorldLists::player->serial());
         return own && !own->IsBarForm() && std::strcmp(own->record.name, "Aldric") == 0;
       }},
      WarModeStep(false),
  };

  StepRunner run(std::move(steps), "combat-", {.pictureDelay = 10});
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  g_Config.holdTabForCombat = holdTab;
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  if (run.reached().size() != run.size()) {
    std::string ids;
    for (const shard::ReceivedPacket& r : shard_->Received()) ids += shard::HexBytes(r.bytes) + "\n";
    ADD_FAILURE() << "received:\n" << ids << "pointer " << px << "," << py;
  }
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());

  // War mode went out with the fighting style's start bytes; the foe's
  // status was asked for when its bar came out; the target reply named the
  // foe with the shard's cursor.
  const std::vector<shard::Packet> war = ReceivedOf(*shard_, 0x72);
  ASSERT_EQ(war.size(), 2u);
  EXPECT_EQ(war[0], (shard::Packet{0x72, 1, 4, 0, 0}));
  EXPECT_EQ(war[1], (shard::Packet{0x72, 0, 4, 0, 0}));
  const std::vector<shard::Packet> asked = ReceivedOf(*shard_, 0x34);
  EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
                          [](const shard::Packet& p) { return p[5] == 4 && U32At(p, 6) == shard::kDemoFoe; }));
  const std::vector<shard::Packet> looks = ReceivedOf(*shard_, 0x09);
  EXPECT_EQ(std::count_if(looks.begin(), looks.end(), [](const shard::Packet& p) { return U32At(p, 1) == shard::kDemoFoe; }),
            1);
  const std::vector<shard::Packet> replies = ReceivedOf(*shard_, 0x6C);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0][1], 0);
  EXPECT_EQ(U32At(replies[0], 2), shard::kDemoTargetCursor);
  EXPECT_EQ(U32At(replies[0], 7), shard::kDemoFoe);
  // The rim is not the fill, and what the fill does not reach is darker than
  // it and than the rim.
  EXPECT_TRUE(healthBar.rimApart);
  EXPECT_LT(healthBar.well, healthBar.fill);
  EXPECT_LT(healthBar.well, healthBar.leftRim);
  EXPECT_LT(healthBar.well, healthBar.rightRim);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

// The companion's bar, pulled out of the world, takes her name and health
// from the shard's status answer; "party" and "/accept" make her a party
// member, and her bar, now drawn as a party member's, keeps both.
TEST_F(CombatRoad, TheCompanionsBarShowsHerNameAndHealthInAndOutOfTheParty) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "companion-");
  auto shown = [] {
    CStatusGump* bar = FindStatusGumpBySerial(shard::kDemoCompanion);
    return bar && bar->visible && std::strcmp(bar->record.name, shard::kDemoCompanionName) == 0 &&
           bar->record.maxHits == shard::kDemoCompanionMaxHits && bar->record.hits == shard::kDemoCompanionMaxHits;
  };
  auto say = [](const char16_t* words) {
    plat::InjectText(words);
    PressKey(plat::kKeyEnter);
    return true;
  };
  std::vector<Step> steps = {
      PullStatusBarOutStep("pull her bar out", shard::kDemoCompanion, 110, 380),
      {"her bar shows her name and health", [] { return true; }, shown},
      {"ask for a party", [say] { return say(u"party"); }, [] { return g_PartyInfo.invitationPending; }},
      {"accept the invitation", [say] { return say(u"/accept"); },
       [] { return g_PartyInfo.Find(shard::kDemoCompanion) >= 0; }},
      {"her party bar shows them still",
       [] { return true; },
       [shown] {
         CStatusGump* bar = FindStatusGumpBySerial(shard::kDemoCompanion);
         return shown() && bar->partyButtons[0] && bar->partyButtons[1];
       }},
  };
  StepRunner run(std::move(steps), "companion-", {.pictureDelay = 10});
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());
  const std::vector<shard::Packet> asked = ReceivedOf(*shard_, 0x34);
  EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const shard::Packet& p) {
    return p[5] == 4 && U32At(p, 6) == shard::kDemoCompanion;
  }));
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

// The open message box, or null.
CWaitingGump* MessageBox() { return FrontWindow<CWaitingGump>(&CGump::IsWaitingGump); }

// A pet its owner may rename: its bar, pulled out of the world, holds the
// name in an edit line. A name the rules refuse brings the message and
// sends nothing; an acceptable one goes out in the rename request.
TEST_F(CombatRoad, APetTakesOnlyANameTheRulesAccept) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "rename-");
  auto nameEdit = [] {
    CStatusGump* bar = FindStatusGumpBySerial(shard::kDemoPet);
    return bar ? bar->nameEdit.get() : nullptr;
  };
  auto typeName = [nameEdit](const std::u16string& name) {
    CInputControlGump* edit = nameEdit();
    if (!edit) return false;
    ClickOn(edit);
    for (int i = 0; i < 32; ++i) PressKey(plat::kKeyBackspace);
    Type(name);
    PressKey(plat::kKeyEnter);
    return true;
  };
  auto renames = [this] { return ReceivedOf(*shard_, 0x75).size(); };
  std::vector<Step> steps = {
      {"call the pet", [] { Say(u"pet"); return true; },
       [] { return FindObjectBySerial(shard::kDemoPet) != nullptr; }},
      PullStatusBarOutStep("pull its bar out", shard::kDemoPet, 110, 380),
      {"the bar offers its name", [] { return true; },
       [nameEdit] { return nameEdit() && std::string(nameEdit()->Text()) == shard::kDemoPetName; }},
      {"a reserved name", [typeName] { return typeName(u"Rex the Mage"); },
       [] { return MessageBox() && MessageBox()->text == "Unacceptable name."; }},
      {"dismiss the message",
       [] {
         ClickOn(MessageBox()->firstChild);
         return true;
       },
       [] { return MessageBox() == nullptr; }},
      {"an acceptable name", [typeName] { return typeName(u"Fluffy"); }, [&] { return renames() == 1; }},
  };
  StepRunner run(std::move(steps), "rename-", {.pictureDelay = 10});
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());

  // One request: the pet's serial and the new name in 30 bytes.
  const std::vector<shard::Packet> sent = ReceivedOf(*shard_, 0x75);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].size(), 35u);
  EXPECT_EQ(U32At(sent[0], 1), shard::kDemoPet);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].data() + 5)), "Fluffy");
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
