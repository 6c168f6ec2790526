// What the pointer is told as a player rests it on the windows of the demo,
// in the program a user runs, against the loopback shard, by injected input
// only: the own paperdoll's pictures name what they open (the two scrolls,
// the weapon abilities' frame) and its medallion, which asks the server for
// a window of its own, claims nothing; over an item in the backpack and over
// a worn one the item's properties alone speak, no second box beside them;
// a menu-bar button's tooltip goes from the screen as soon as the pointer
// leaves it; the conference list's tooltip leaves the list's entries
// readable. Pictures of each step stay beside the test program
// (pictures/tips-*.bmp).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OptionsSteps.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "RoadWindowChecks.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "comm/ChatGump.h"
#include "comm/ChatProtocol.h"
#include "gumps/GumpManager.h"
#include "gumps/MenubarClearance.h"
#include "render/GumpArt.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardPaperdoll.h"
#include "windows/ItemPropGump.h"
#include "windows/MenubarGump.h"
#include "windows/PaperdollGump.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 60000;
constexpr int32_t kPaperdollChatArt = 2018;
constexpr int32_t kMenubarPaperdoll = 1;
// Where the own paperdoll draws the weapon abilities' frame.
constexpr int32_t kAbilitiesX = 156, kAbilitiesY = 198;
// The layer the demo's shirt is worn on.
constexpr int32_t kShirtLayer = 5;

CMenubarGump* Bar() {
  auto* bar = static_cast<CMenubarGump*>(CGumpManager::menubarGump);
  return bar && IsLiveGump(bar) && bar->visible ? bar : nullptr;
}

CPaperdollGump* Doll() { return FindPaperdoll(WorldLists::player); }

// The pointer rests on a point of the own paperdoll, in its coordinates.
bool PointAtDoll(int32_t x, int32_t y) {
  CPaperdollGump* doll = Doll();
  if (!doll) return false;
  MovePointer(doll->x + x, doll->y + y);
  return true;
}

// The tooltip timer has settled on the window under the pointer: its text
// is the one a tooltip would show (none when empty), and long enough ago
// for it to be drawn.
bool TipSettledOn(CGump* window, const std::u16string& text) {
  return window && CGumpManager::tooltipGump == window && CGumpManager::tooltipText == text &&
         plat::Ticks() - CGumpManager::tooltipStart > uint32_t(g_Config.toolTipPreDelay) + 200;
}

ChatDialog* NameDialog() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (auto* d = dynamic_cast<ChatDialog*>(g)) return d;
  return nullptr;
}

bool Meet(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class WindowTipsRoad : public RoadFixture {};

TEST_F(WindowTipsRoad, EachPictureAndItemSaysOneTruthAndTheTooltipsGoAndLeaveTheListsReadable) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "tips-");
  // The menu bar's tooltip: still on the screen a while after the pointer
  // left it.
  std::optional<bool> lingered;
  std::u16string coinsTitle;
  uint32_t leftAt = 0;
  // The conference list's tooltip met the list's first entry.
  std::optional<bool> coveredEntry;
  std::vector<Step> steps = {
      OpenOwnPaperdollStep(),
      {"the party scroll",
       [] { return PointAtDoll(CPaperdollGump::kPartyScrollX + 8, CPaperdollGump::kScrollY + 12); },
       [] { return TipSettledOn(Doll(), u"Party Manifest"); }},
      {"the profile scroll",
       [] { return PointAtDoll(CPaperdollGump::kProfileScrollX + 6, CPaperdollGump::kScrollY + 12); },
       [] { return TipSettledOn(Doll(), u"Character Profile"); }},
      {"the weapon abilities",
       [] {
         // Its left edge: the war and status buttons stand over its right.
         return PointAtDoll(kAbilitiesX + 6, kAbilitiesY + GumpArtHeight(CPaperdollGump::kExpansionArt) / 2);
       },
       [] { return TipSettledOn(Doll(), u"Weapon Abilities"); }},
      {"the medallion", [] { return PointAtDoll(96, 20); }, [] { return TipSettledOn(Doll(), u""); }},
      {"the worn shirt",
       [] {
         int32_t x = 0, y = 0;
         if (!Doll() || !PaperdollPointOf(Doll(), kShirtLayer, &x, &y)) return false;
         MovePointer(x, y);
         return true;
       },
       [] {
         CNewItemPropGump* w = ItemPropWindow();
         return TipSettledOn(Doll(), u"") && w && !w->Collapsed() && g_ItemProps.shownSerial == shard::kDemoShirt;
       }},
      OpenBackpackStep(shard::kDemoBackpack, shard::kDemoCoins),
      {"the coins",
       [] {
         int32_t x = 0, y = 0;
         CContainerGump* w = WindowOf(shard::kDemoBackpack);
         if (!w || !WindowPointOf(w, FindObjectBySerial(shard::kDemoCoins), &x, &y)) return false;
         MovePointer(x, y);
         return true;
       },
       [&coinsTitle] {
         CNewItemPropGump* w = ItemPropWindow();
         if (!TipSettledOn(WindowOf(shard::kDemoBackpack), u"") || !w || w->Collapsed() ||
             g_ItemProps.shownSerial != shard::kDemoCoins)
           return false;
         coinsTitle = w->title;
         return true;
       }},
      {"the backpacks own name",
       [] {
         CContainerGump* w = WindowOf(shard::kDemoBackpack);
         if (!w) return false;
         MovePointer(w->x + 8, w->y + 8);
         return true;
       },
       [] { return TipSettledOn(WindowOf(shard::kDemoBackpack), u"Backpack") && CGumpManager::TooltipShown(); }},
      {"the menu bars tooltip",
       [] {
         if (!Bar()) return false;
         const ScreenRect r = Bar()->buttons[kMenubarPaperdoll]->ScreenRectangle();
         MovePointer((r.left + r.right) / 2, r.bottom - 2);
         return true;
       },
       [] { return Bar() && CGumpManager::tooltipGump == Bar()->buttons[kMenubarPaperdoll] &&
                   CGumpManager::TooltipShown(); }},
      // Away over the world, where nothing has a tooltip.
      {"the pointer leaves the bar",
       [&leftAt] {
         MovePointer(g_Screen.viewOffsetX + 60, g_Screen.viewOffsetY + GetGameWindowHeight() / 2);
         leftAt = plat::Ticks();
         return true;
       },
       [&] {
         if (plat::Ticks() - leftAt < 400) return false;
         lingered = CGumpManager::TooltipShown();
         return true;
       }},
      {"the chats name dialog", [] { return ClickPaperdollButton(kPaperdollChatArt); },
       [] { return NameDialog() != nullptr; }},
      {"the chat",
       [] {
         Type(u"Aldric");
         PressKey(plat::kKeyEnter);
         return true;
       },
       [] { return TheChatGump() && TheChatGump()->conferenceLine->GetLastLineText() == u"General"; }},
      {"the conference list",
       [] {
         if (!TheChatGump()) return false;
         ClickOn(TheChatGump()->conferenceArrow);
         return true;
       },
       [&coveredEntry, openedAt = uint32_t(0)]() mutable {
         ChatGump* chat = TheChatGump();
         if (!chat || !chat->conferencePopup) return false;
         // The pointer rests on the arrow it clicked, past the tooltip's
         // delay.
         if (!openedAt) openedAt = plat::Ticks();
         if (plat::Ticks() - openedAt < uint32_t(g_Config.toolTipPreDelay) + 400) return false;
         const ScreenRect list = chat->conferencePopup->ScreenRectangle();
         const ChatTextBox* box = chat->conferencePopup->list;
         const int32_t entry = box && box->oldest ? box->oldest->height : 16;
         coveredEntry = CGumpManager::TooltipShown() &&
                        Meet(CGumpManager::ShownTooltipRect(), ScreenRect{list.left, list.top, list.right,
                                                                          list.top + entry});
         return true;
       }},
      {"close the list", [] { ClickOn(TheChatGump()->conferenceArrow); return true; },
       [] { return TheChatGump() && !TheChatGump()->conferencePopup; }},
  };
  StepRunner run(steps, "tips-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  // The pile says how many coins it holds.
  const std::string amount = std::to_string(shard::kDemoCoinsAmount);
  EXPECT_NE(coinsTitle.find(std::u16string(amount.begin(), amount.end())), std::u16string::npos) << std::string(coinsTitle.begin(), coinsTitle.end());
  ASSERT_TRUE(lingered.has_value());
  EXPECT_FALSE(*lingered) << "the menu bar's tooltip stayed after the pointer left";
  ASSERT_TRUE(coveredEntry.has_value());
  EXPECT_FALSE(*coveredEntry) << "the tooltip covers the conference list's first entry";
}

}  // namespace
