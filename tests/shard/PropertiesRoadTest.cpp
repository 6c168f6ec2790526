// Object properties, context menus and context help in the program a user
// runs, against the loopback shard, by injected input only: the pointer
// rests on the chest and its property window opens 400 ms later with the
// list the shard sent; a click on the merchant asks for her menu and a
// click on its second row chooses "Buy", which the shard receives; F1 opens
// the help, the search button takes a word and Enter lists what matches.
// Pictures of the screens stay beside the test program
// (pictures/properties-*.bmp).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "RoadInput.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "comm/ContextHelp.h"
#include "comm/ContextHelpGump.h"
#include "gumps/ButtonGump.h"
#include "gumps/UnicodeInputControl.h"
#include "gumps/MouseManager.h"
#include "gumps/PopupMenu.h"
#include "tools/datakit/PropertyHelpKit.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardProperties.h"
#include "windows/ItemPropGump.h"
#include "windows/ItemPropManager.h"
#include "world/ObjectManager.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 30000;
constexpr int kShowFrames = 4;
constexpr uint32_t kMerchant = 0x00001002;

// The 0xBF packets of one sub-command the shard received.
std::vector<Packet> InfoOf(const shard::Shard& s, uint16_t sub) {
  std::vector<Packet> out;
  for (const Packet& p : ReceivedOf(s, 0xBF))
    if (p.size() >= 5 && U16At(p, 3) == sub) out.push_back(p);
  return out;
}

class PropertiesRoad : public RoadFixture {};

TEST_F(PropertiesRoad, HoverShowsPropertiesAMenuChoiceReachesTheShardAndHelpSearches) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "properties-");
  int32_t px = 0, py = 0;
  std::vector<Step> steps = {
      {"lists arrive", [&] { return true; },
       [&] { return CItemPropManager::GetLineCount(shard::kDemoChest) == 3 && CItemPropManager::PendingCount() == 0; }},
      {"rest on the chest",
       [&] {
         CDynamicObj* chest = CObjectManager::FindObjectBySerial(shard::kDemoChest);
         if (!chest || !WorldPointOf(chest, &px, &py)) return false;
         plat::SetMousePosition(px, py);
         return true;
       },
       [&] {
         CNewItemPropGump* w = ItemPropWindow();
         return w && !w->Collapsed() && g_ItemProps.shownSerial == shard::kDemoChest;
       }},
      {"click the merchant",
       [&] {
         CDynamicObj* merchant = CObjectManager::FindObjectBySerial(kMerchant);
         if (!merchant || !WorldPointOf(merchant, &px, &py)) return false;
         ClickAt(px, py);
         return true;
       },
       [&] { return IsContextMenuOpen() && OpenContextMenuGump(); }},
      {"choose buy",
       [&] {
         CPopupMenuMgr* menu = OpenContextMenuGump();
         const ScreenRect r = menu->ScreenRectangle();
         // The second row of the short form: Talk, Buy, Sell.
         ClickAt(r.left + CPopupMenuMgr::kMargin + 2,
                 r.top + CPopupMenuMgr::kMargin + menu->LineHeight() + menu->LineHeight() / 2);
         return true;
       },
       [&] { return !IsContextMenuOpen() && !InfoOf(*shard_, 0x15).empty(); }},
      {"press F1", [&] { PressKey(plat::kKeyF1); return true; }, [&] { return g_ContextHelp.window != nullptr; }},
      {"press search",
       [&] {
         ClickOn(g_ContextHelp.window->buttons[ContextHelp::kSearch]);
         return true;
       },
       [&] { return g_ContextHelp.window && g_ContextHelp.window->search; }},
      {"type chest",
       [&] {
         plat::InjectText(u"chest");
         return true;
       },
       [&] { return g_ContextHelp.window && g_ContextHelp.window->search && g_ContextHelp.window->search->TextLength() == 5; }},
      {"press Enter", [&] { PressKey(plat::kKeyEnter); return true; },
       [&] { return g_ContextHelp.window && !g_ContextHelp.window->search; }},
  };

  std::u16string title, page;
  // The picture is kept once the change has been drawn.
  StepRunner run(std::move(steps), "properties-", {.pictureDelay = kShowFrames - 1, .patience = 3000});
  PlaySteps(player, run, kFrameLimit, [&] {
    if (CNewItemPropGump* w = ItemPropWindow(); w && g_ItemProps.shownSerial == shard::kDemoChest) title = w->title;
    if (g_ContextHelp.window) page = g_ContextHelp.window->shownPage;
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());

  // Every announced list was asked for once; the merchant's menu was asked
  // for and its second shown entry, tag 2, chosen.
  std::vector<uint32_t> asked;
  for (const Packet& p : InfoOf(*shard_, 0x10)) {
    EXPECT_EQ(p.size(), 9u);
    asked.push_back(U32At(p, 5));
  }
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<uint32_t>{0x00001002, 0x00001003, 0x40000101, 0x40000102, 0x40000103,
                                          shard::kDemoChest}));
  const std::vector<Packet> requests = InfoOf(*shard_, 0x13);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(U32At(requests.back(), 5), kMerchant);
  const std::vector<Packet> choices = InfoOf(*shard_, 0x15);
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].size(), 11u);
  EXPECT_EQ(U32At(choices[0], 5), kMerchant);
  EXPECT_EQ(U16At(choices[0], 9), 2);
  EXPECT_NE(title.find(u"A Sturdy Chest"), std::u16string::npos);
  // The search for "chest" found the one topic with that keyword.
  EXPECT_EQ(page, u"<A HREF=\"?11\">Items and properties</A><BR>");
}

}  // namespace
