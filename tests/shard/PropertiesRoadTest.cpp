// Object properties, context menus and context help in the program a user
// runs, against the loopback shard, by injected input only: the pointer
// rests on the chest and its property window opens 400 ms later with the
// list the shard sent; a click on the merchant asks for her menu and a
// click on its second row chooses "Buy", which the shard receives; F1 opens
// the help, the search button takes a word and Enter lists what matches.
// The objects the shard brings in after world entry (the almanac, the
// merchant's goods) have their lists shown too, not the "..." of a list
// never asked for.
// Pictures of the screens stay beside the test program
// (pictures/properties-*.bmp).
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "RoadInput.h"
#include "RoadSteps.h"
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
#include "tools/shard/ShardTrade.h"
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

  // Every list announced at world entry was asked for, and no list twice
  // (the objects brought in later, the merchant's goods among them, are
  // asked for as they come, as far as the road gets); the merchant's menu
  // was asked for and its second shown entry, tag 2, chosen.
  std::vector<uint32_t> asked;
  for (const Packet& p : InfoOf(*shard_, 0x10)) {
    EXPECT_EQ(p.size(), 9u);
    asked.push_back(U32At(p, 5));
  }
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(std::adjacent_find(asked.begin(), asked.end()), asked.end());
  for (uint32_t serial : {0x00001002u, 0x00001003u, 0x40000101u, 0x40000102u, 0x40000103u, shard::kDemoChest})
    EXPECT_TRUE(std::binary_search(asked.begin(), asked.end(), serial)) << std::hex << serial;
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

// The title of the property window while it shows `serial`, lower-cased
// (the window capitalises the words of a name); empty otherwise.
std::string ShownTitleOf(uint32_t serial) {
  CNewItemPropGump* w = ItemPropWindow();
  if (!w || w->Collapsed() || g_ItemProps.shownSerial != serial) return {};
  std::string title;
  for (char16_t c : w->title) title += char(std::tolower(c < 0x80 ? char(c) : '?'));
  return title;
}

// The pointer rests on an object of the world after its window was opened
// and closed by a double click, and on the first row of the merchant's shop:
// the property window names each, as its list came with the object.
TEST_F(PropertiesRoad, ObjectsBroughtInLaterShowTheirLists) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "properties-later-");
  struct Rest {
    const char* name;
    uint32_t serial;
    const char* words;   // what its title says
  };
  const Rest almanac{"the almanac", shard::kDemoAlmanac, "a loopback almanac"};
  const Rest ingots{"the shop's ingots", shard::kDemoGoods, "iron ingots"};
  std::map<uint32_t, std::string> titles;
  auto shows = [&titles](const Rest& r) {
    return [&titles, r] {
      titles[r.serial] = ShownTitleOf(r.serial);
      return titles[r.serial].find(r.words) != std::string::npos;
    };
  };
  std::vector<Step> steps = {
      {"lists arrive", [] { return true; },
       [] { return CItemPropManager::GetLineCount(shard::kDemoChest) == 3 && CItemPropManager::PendingCount() == 0; }},
      OpenAlmanacStep(),
      CloseAlmanacStep(),
      {"rest on the almanac",
       [] {
         int32_t x = 0, y = 0;
         if (!WorldPointOf(CObjectManager::FindObjectBySerial(shard::kDemoAlmanac), &x, &y)) return false;
         plat::SetMousePosition(x, y);
         return true;
       },
       shows(almanac)},
      SayStep("ask the merchant for her goods", u"buy", [] { return Shop() && Shop()->bill; }),
      {"rest on the shop's first row",
       [] {
         CShopGump* shop = Shop();
         plat::SetMousePosition(shop->x + 150, shop->y + 85);
         return true;
       },
       shows(ingots)},
      {"double-click the row",
       [] {
         CShopGump* shop = Shop();
         DoubleClickAt(shop->x + 150, shop->y + 85);
         return true;
       },
       shows(ingots)},
  };
  StepRunner run(std::move(steps), "properties-later-", {.pictureDelay = kShowFrames - 1, .patience = 3000});
  PlaySteps(player, run, kFrameLimit, [] {});
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  EXPECT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size()) << "; the almanac's title \""
                              << titles[almanac.serial] << "\", the ingots' \"" << titles[ingots.serial] << "\"";
  // The lists were asked for because the shard announced them.
  std::vector<uint32_t> asked;
  for (const Packet& p : InfoOf(*shard_, 0x10)) asked.push_back(U32At(p, 5));
  for (uint32_t serial : {almanac.serial, ingots.serial})
    EXPECT_TRUE(std::find(asked.begin(), asked.end(), serial) != asked.end()) << std::hex << serial;
}

}  // namespace
