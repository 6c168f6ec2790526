// Windows that remember a world object or another window, in the program a
// user runs against the loopback shard, by injected input only, while the
// shard takes objects away under them: the pointer leaving the world view
// for the property window's icon (which the leave folds away), a container
// window whose hovered item the shard deletes and whose freed place a new
// item takes, an item deleted from under another at the same place, a
// combatant's bar whose mobile is deleted and sent again in one pass. The
// shard sends its part
// when the player says a word (the test's own answers to speech).
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/Presentation.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardCombat.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardSpeech.h"
#include "windows/ContainerGump.h"
#include "windows/ItemPropGump.h"
#include "windows/ItemPropManager.h"
#include "windows/TargetGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 30000;
constexpr uint32_t kMerchant = 0x00001002;
constexpr uint32_t kNewGroundItem = 0x40000777, kUnderItem = 0x40000778, kOverItem = 0x40000779;
constexpr uint16_t kSharedX = 70, kSharedY = 70;

// The shard's answers to the words the tests say.
void AnswerWords(shard::Script& script) {
  const shard::DemoWorld world = shard::BuildDemoWorld();
  shard::Mobile merchant{};
  for (const shard::Mobile& m : world.mobiles)
    if (m.serial == kMerchant) merchant = m;
  const uint16_t px = world.player.x, py = world.player.y;
  shard::AddResponder(script, 0xAD, [merchant, px, py](const shard::Packet& request) {
    const std::u16string said = shard::ReadSpeechRequest(request).text;
    std::vector<shard::Packet> out;
    if (said == u"vanish") {
      // The hovered ingots go; a new item on the ground follows at once.
      out.push_back(shard::BuildDeleteObject(shard::kDemoChestIngots));
      shard::WorldItem item{kNewGroundItem, datakit::kKitIngots, 1, uint16_t(px + 2), uint16_t(py + 2), 0};
      out.push_back(shard::BuildWorldItem(item));
    } else if (said == u"pile") {
      out.push_back(shard::BuildAddToContainer(
          {kUnderItem, datakit::kKitIngots, 1, kSharedX, kSharedY, shard::kDemoChest}));
      out.push_back(shard::BuildAddToContainer(
          {kOverItem, datakit::kKitChest, 1, kSharedX, kSharedY, shard::kDemoChest}));
    } else if (said == u"unpile") {
      out.push_back(shard::BuildDeleteObject(kOverItem));
    } else if (said == u"fight") {
      out.push_back(shard::PacketWriter(0xAA, false).U32(kMerchant).Finish());
    } else if (said == u"again") {
      out.push_back(shard::BuildDeleteObject(kMerchant));
      out.push_back(shard::BuildMobile(merchant));
      out.push_back(shard::BuildHits(kMerchant, 10, 5));
    }
    return out;
  });
}

shard::ShardOptions Options() { return DemoOptionsAnswering(AnswerWords); }

class GoneObjectsRoad : public RoadFixture {};

// The pointer rests on the chest until its properties show, then moves
// onto the property window's icon in the game window's lower-right corner:
// leaving the world view folds the icon away, and the window that was under
// the pointer is not handed the hover after it closed.
TEST_F(GoneObjectsRoad, LeavingTheWorldForThePropertyIconFoldsItAwayAndTheProgramGoesOn) {
  StartShard(Options());
  RoadPlayer player(shard_->loginPort(), "");
  int32_t px = 0, py = 0;
  bool iconGone = false;
  std::vector<Step> steps = {
      {"lists arrive", [] { return true; }, [] { return CItemPropManager::GetLineCount(shard::kDemoChest) == 3; }},
      {"rest on the chest",
       [&] {
         CDynamicObj* chest = FindObjectBySerial(shard::kDemoChest);
         if (!chest || !WorldPointOf(chest, &px, &py)) return false;
         MovePointer(px, py);
         return true;
       },
       [] {
         CNewItemPropGump* w = ItemPropWindow();
         return w && !w->Collapsed() && g_ItemProps.shownSerial == shard::kDemoChest && w->icon;
       }},
      {"move onto the icon",
       [&] {
         CNewItemPropGump* w = ItemPropWindow();
         CGump* icon = w ? w->icon.get() : nullptr;
         if (!icon) return false;
         const ScreenRect r = icon->ScreenRectangle();
         for (int32_t y = r.top; y < r.bottom; ++y)
           for (int32_t x = r.left; x < r.right; ++x)
             if (CGumpManager::GetGumpAt(x, y, nullptr, false) == icon) {
               MovePointer(x, y);
               return true;
             }
         return false;
       },
       [&] {
         CNewItemPropGump* w = ItemPropWindow();
         iconGone = w && !w->icon && w->Collapsed();
         return iconGone;
       }},
      SayStep("say something after", u"well met", [] { return true; }),
  };
  StepRunner run(std::move(steps), "");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World);
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  EXPECT_TRUE(iconGone);
}

// The chest's window and items the shard takes away under it: the hovered
// ingots deleted and their freed place taken by a new item on the ground
// (the window neither moves that item nor lifts it); then a large item
// deleted from over a small one at the same place (the window shows the
// place as a fresh drawing would).
TEST_F(GoneObjectsRoad, AContainerWindowForgetsItsItemsWhenTheShardDeletesThem) {
  StartShard(Options());
  RoadPlayer player(shard_->loginPort(), "");
  player.HideMenubar();
  int32_t px = 0, py = 0;
  int32_t groundX = -1, groundY = -1;
  size_t lifts = 0;
  bool freshDrawing = false;
  const shard::DemoWorld world = shard::BuildDemoWorld();
  std::vector<Step> steps = {
      OpenChestStep(),
      {"rest on the ingots",
       [&] {
         CContainerGump* w = WindowOf(shard::kDemoChest);
         if (!w || !WindowPointOf(w, FindObjectBySerial(shard::kDemoChestIngots), &px, &py)) return false;
         MovePointer(px, py);
         return true;
       },
       [] {
         CContainerGump* w = WindowOf(shard::kDemoChest);
         CDynamicObj* ingots = FindObjectBySerial(shard::kDemoChestIngots);
         return w && ingots && w->hovered.get() == ingots;
       }},
      SayStep("the ingots vanish", u"vanish", [] { return FindObjectBySerial(kNewGroundItem) != nullptr; }),
      {"move in the window",
       [&] {
         CContainerGump* w = WindowOf(shard::kDemoChest);
         if (!w || !FreePointIn(w, 6, px, py, &px, &py)) return false;
         MovePointer(px, py);
         lifts = shard_->CountReceived(0x07);
         return true;
       },
       [] { return true; }},
      {"press and pull", [&] { Button(plat::EventType::MouseDown, px, py); return true; },
       [&] {
         MovePointer(px + 10, py + 10);
         return true;
       }},
      {"let go",
       [&] {
         Button(plat::EventType::MouseUp, px + 10, py + 10);
         if (CDynamicObj* item = FindObjectBySerial(kNewGroundItem)) {
           groundX = item->x;
           groundY = item->y;
         }
         return true;
       },
       [] { return true; }},
      SayStep("two items at one place", u"pile",
              [] { return FindObjectBySerial(kUnderItem) && FindObjectBySerial(kOverItem); }),
      SayStep("the upper one goes", u"unpile", [] { return !FindObjectBySerial(kOverItem); }),
      {"compare with a fresh drawing", [] { return true; },
       [&] {
         CContainerGump* w = WindowOf(shard::kDemoChest);
         if (!w || !w->FrameBitmap(0)) return false;
         const std::vector<uint16_t> shown = w->FrameBitmap(0)->pixels;
         w->DrawAllItems();
         freshDrawing = shown == w->FrameBitmap(0)->pixels;
         return true;
       }},
  };
  StepRunner run(std::move(steps), "");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World);
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  EXPECT_EQ(groundX, world.player.x + 2) << "the new item's place was rewritten";
  EXPECT_EQ(groundY, world.player.y + 2);
  EXPECT_EQ(shard_->CountReceived(0x07), lifts) << "a press on empty space lifted something";
  EXPECT_TRUE(freshDrawing) << "the deleted item left pixels behind";
}

// The combatant's bar: its mobile deleted, sent again and given new hits in
// one network pass; the bar shows the mobile now in the world.
TEST_F(GoneObjectsRoad, ACombatantBarFollowsItsMobileDeletedAndSentAgainInOnePass) {
  StartShard(Options());
  RoadPlayer player(shard_->loginPort(), "");
  bool sawHits = false, boundToLive = false;
  std::vector<Step> steps = {
      SayStep("a fight starts", u"fight", [] { return FindTargetGumpBySerial(kMerchant) != nullptr; }),
      SayStep("the mobile comes again", u"again", [&] { return sawHits; }),
  };
  StepRunner run(std::move(steps), "");
  PlaySteps(player, run, kFrameLimit, [&] {
    CTargetGump* bar = FindTargetGumpBySerial(kMerchant);
    if (sawHits || !bar || bar->hits != 5) return;
    sawHits = true;
    boundToLive = bar->mobile.get() == FindObjectBySerial(kMerchant);
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World);
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  EXPECT_TRUE(boundToLive) << "the bar still pointed at the deleted mobile";
}

}  // namespace
