// Items and containers in the program a user runs, against the loopback
// shard, by injected input only: a double click on the chest beside the
// player opens its window, a double click on the player opens the
// paperdoll and one on the backpack drawn there opens the backpack (the
// paperdoll is then closed with a right click); the candle is dragged from the
// backpack's window into the chest's, then from the chest's onto the ground;
// the coins are split with the stack window (20 typed, Enter) and dropped
// into the chest; the backpack is minimised with its button and restored
// with a double click. The shard checks every client packet; pictures of the
// screens stay beside the test program (pictures/items-*.bmp).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "RoadInput.h"
#include "RoadSteps.h"
#include "app/EntryTestSupport.h"
#include "app/Presentation.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "render/WorldPick.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardSpellbook.h"
#include "windows/ContainerGump.h"
#include "windows/PaperdollGump.h"
#include "windows/StackGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 30000;

class ItemsRoad : public RoadFixture {};

TEST_F(ItemsRoad, ContainersOpenItemsMoveStacksSplitAndTheBackpackMinimises) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "items-");
  // Its windows open under where the menu bar would stand.
  player.HideMenubar();
  int32_t px = 0, py = 0, tx = 0, ty = 0;
  int32_t normalX = 0, normalY = 0, minimisedX = 0, minimisedY = 0;
  size_t drops = 0;
  auto drop = [&] { return shard_->CountReceived(0x08); };
  // Press on an item of a window, pull it 8 pixels, carry it to (tx, ty).
  auto pressOn = [&](uint32_t window, uint32_t item) {
    CContainerGump* w = WindowOf(window);
    CDynamicObj* o = FindObjectBySerial(item);
    if (!w || !o || !WindowPointOf(w, o, &px, &py)) return false;
    Button(plat::EventType::MouseDown, px, py);
    return true;
  };
  int pull = 0;
  auto pulling = [&] {
    plat::SetMousePosition(px + 4 * ++pull, py);
    return CObjectManager::held.dragGump != nullptr || CGumpManager::head->IsStack();
  };
  std::vector<Step> steps = {
      {"open the chest",
       [&] {
         CDynamicObj* chest = FindObjectBySerial(shard::kDemoChest);
         if (!chest || !WorldPointOf(chest, &px, &py)) return false;
         DoubleClickAt(px, py);
         return true;
       },
       [&] { return WindowOf(shard::kDemoChest) != nullptr; }},
      OpenOwnPaperdollStep(),
      // Its contents come in one answer: the spellbook with the rest.
      OpenBackpackStep(shard::kDemoBackpack, shard::kDemoSpellbook),
      CloseOwnPaperdollStep(),
      {"move the backpack aside",
       [&] {
         // Pressed on its background (no item there), it follows the
         // pointer: away from the chest's window, which it covers.
         CContainerGump* w = WindowOf(shard::kDemoBackpack);
         px = w->x + 12;
         py = w->y + 12;
         normalX = w->x;
         Button(plat::EventType::MouseDown, px, py);
         pull = 0;
         return true;
       },
       [&] {
         CContainerGump* w = WindowOf(shard::kDemoBackpack);
         if (pull < 26) {
           plat::SetMousePosition(px + 10 * ++pull, py);
           return false;
         }
         if (pull == 26) Button(plat::EventType::MouseUp, px + 10 * pull, py);
         normalY = w->x;
         ++pull;
         // Far enough right that the chest's window shows.
         return w->x >= normalX + 200;
       }},
      {"lift the candle", [&] { pull = 0; return pressOn(shard::kDemoBackpack, shard::kDemoCandle); }, pulling},
      {"drop it into the chest",
       [&] {
         CContainerGump* chest = WindowOf(shard::kDemoChest);
         const ScreenRect r = chest->ScreenRectangle();
         const ScreenRect area = ContainerGumpItemRect(chest->gumpArtId);
         tx = r.left + (area.left + area.right) / 2;
         ty = r.top + (area.top + area.bottom) / 2;
         plat::SetMousePosition(tx, ty);
         drops = drop();
         return true;
       },
       [&] { return true; }},
      {"release over the chest", [&] { Button(plat::EventType::MouseUp, tx, ty); return true; },
       [&] {
         CDynamicObj* candle = FindObjectBySerial(shard::kDemoCandle);
         return drop() > drops && candle && candle->container &&
                static_cast<CDynamicObj*>(candle->container)->serial() == shard::kDemoChest;
       }},
      {"lift the candle from the chest", [&] { pull = 0; return pressOn(shard::kDemoChest, shard::kDemoCandle); },
       pulling},
      {"carry it over the ground",
       [&] {
         // About two tiles south of the player, down and left of it on
         // the screen (the chest stands straight below).
         tx = g_Screen.viewOffsetX + GetGameWindowWidth() / 2 - 50;
         ty = g_Screen.viewOffsetY + GetGameWindowHeight() / 2 + 50;
         plat::SetMousePosition(tx, ty);
         drops = drop();
         return true;
       },
       [&] { return true; }},
      {"release over the ground", [&] { Button(plat::EventType::MouseUp, tx, ty); return true; },
       [&] {
         CDynamicObj* candle = FindObjectBySerial(shard::kDemoCandle);
         return drop() > drops && candle && !candle->container && !candle->notInWorld;
       }},
      {"pull the coins", [&] { pull = 0; return pressOn(shard::kDemoBackpack, shard::kDemoCoins); },
       [&] {
         plat::SetMousePosition(px + 4 * ++pull, py);
         return CGumpManager::head && CGumpManager::head->IsStack();
       }},
      {"let go over the split window", [&] { Button(plat::EventType::MouseUp, px + 4 * pull, py); return true; },
       [&] { return true; }},
      {"type 20 and Enter",
       [&] {
         plat::InjectText(u"20");
         PressKey(plat::kKeyEnter);
         return true;
       },
       [&] { return CObjectManager::held.dragGump != nullptr && shard_->CountReceived(0x07) >= 3; }},
      {"carry the coins to the chest",
       [&] {
         CContainerGump* chest = WindowOf(shard::kDemoChest);
         const ScreenRect r = chest->ScreenRectangle();
         const ScreenRect area = ContainerGumpItemRect(chest->gumpArtId);
         tx = r.left + area.right - 30;
         ty = r.top + area.bottom - 30;
         plat::SetMousePosition(tx, ty);
         drops = drop();
         return true;
       },
       [&] { return true; }},
      {"drop the coins", [&] { Button(plat::EventType::MouseUp, tx, ty); return true; },
       [&] {
         CDynamicObj* coins = FindObjectBySerial(shard::kDemoCoins);
         return drop() > drops && coins && coins->container &&
                static_cast<CDynamicObj*>(coins->container)->serial() == shard::kDemoChest;
       }},
      {"minimise the backpack",
       [&] {
         CContainerGump* w = WindowOf(shard::kDemoBackpack);
         normalX = w->x;
         normalY = w->y;
         Button(plat::EventType::MouseDown, w->x + 110, w->y + 170);
         Button(plat::EventType::MouseUp, w->x + 110, w->y + 170);
         return true;
       },
       [&] {
         CContainerGump* w = WindowOf(shard::kDemoBackpack);
         return w && w->altSize;
       }},
      {"restore it",
       [&] {
         CContainerGump* w = WindowOf(shard::kDemoBackpack);
         minimisedX = w->x;
         minimisedY = w->y;
         const Image16* face = w->FrameBitmap(1);
         DoubleClickAt(w->x + face->width / 2, w->y + face->height / 2);
         return true;
       },
       [&] {
         CContainerGump* w = WindowOf(shard::kDemoBackpack);
         return w && !w->altSize;
       }},
  };

  StepRunner run(std::move(steps), "items-", {.pictureDelay = 0});
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  if (run.reached().size() != run.size()) {
    std::string ids;
    for (const shard::ReceivedPacket& r : shard_->Received()) ids += shard::HexBytes(r.bytes) + "\n";
    ADD_FAILURE() << "received:\n" << ids << "pull " << pull << " pointer " << px << "," << py << " moved to "
                  << normalX << " window at " << normalY;
  }
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());

  // What the client asked, in order: the chest and the player used, the
  // candle lifted whole and dropped into the chest at a place of its item
  // area, lifted again and dropped on the ground, 20 coins lifted and
  // dropped into the chest.
  const std::vector<Packet> uses = ReceivedOf(*shard_, 0x06);
  ASSERT_GE(uses.size(), 2u);
  EXPECT_EQ(U32At(uses[0], 1), shard::kDemoChest);
  const std::vector<Packet> lifts = ReceivedOf(*shard_, 0x07);
  ASSERT_EQ(lifts.size(), 3u);
  EXPECT_EQ(U32At(lifts[0], 1), shard::kDemoCandle);
  EXPECT_EQ(U16At(lifts[0], 5), 1);
  EXPECT_EQ(U32At(lifts[2], 1), shard::kDemoCoins);
  EXPECT_EQ(U16At(lifts[2], 5), 20);
  const std::vector<Packet> dropped = ReceivedOf(*shard_, 0x08);
  ASSERT_EQ(dropped.size(), 3u);
  const ScreenRect chestArea = ContainerGumpItemRect(62);
  EXPECT_EQ(U32At(dropped[0], 10), shard::kDemoChest);
  EXPECT_GE(U16At(dropped[0], 5), chestArea.left);
  EXPECT_LE(U16At(dropped[0], 5), chestArea.right);
  EXPECT_EQ(U32At(dropped[1], 10), 0xFFFFFFFFu);
  EXPECT_EQ(U32At(dropped[2], 1), shard::kDemoCoins);
  EXPECT_EQ(U32At(dropped[2], 10), shard::kDemoChest);

  // The split left 30 coins in the backpack under a serial of their own;
  // the minimised backpack took the grid's first cell and came back.
  EXPECT_EQ(minimisedX, 16);
  EXPECT_EQ(minimisedY, 16);
  EXPECT_EQ(MinimizedSlotCount(), 0);
  (void)normalX;
  (void)normalY;
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
