// The windows of the demo open clear of the menu bar, in the program a user
// runs with the bar shown, against the loopback shard, by injected input
// only: the almanac (whose turning corner then takes the click that turns
// to pages two and three), the notice board's message, the peddler's trade
// window, the course map, the own paperdoll, its options window and the
// journal from the bar. Each window's top edge is below the bar when it
// first shows; pictures of the screens stay beside the test program
// (pictures/clear-*.bmp). The radar from the bar and the help queue's page
// open below it too, and so do the windows put down to their faces (the
// spellbook by a cast, the paperdoll, the chat), each face naming its
// window when the pointer rests on it (pictures/clear-faces-*.bmp).
#include <string>
#include <vector>

#include "OptionsSteps.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "RoadWindowChecks.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "comm/BBGump.h"
#include "comm/BBMsgGump.h"
#include "comm/ChatGump.h"
#include "comm/ChatProtocol.h"
#include "comm/GMTools.h"
#include "gumps/GumpManager.h"
#include "menus/BookGump.h"
#include "menus/TradeGump.h"
#include "tools/shard/ShardBooks.h"
#include "tools/shard/ShardItems.h"
#include "windows/MenubarGump.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 40000;
constexpr int kMenubarJournal = 3;

CMenubarGump* Bar() {
  auto* bar = static_cast<CMenubarGump*>(CGumpManager::menubarGump);
  return bar && IsLiveGump(bar) && bar->visible ? bar : nullptr;
}

CGump* FrontOf(bool (CGump::*is)()) { return FrontWindow<CGump>(is); }

// A right click on the window's middle closes it.
bool CloseWindow(CGump* g) {
  if (!g) return false;
  RightClickAt(g->x + g->width / 2, g->y + g->height / 2);
  return true;
}

class MenubarClearRoad : public RoadFixture {};

TEST_F(MenubarClearRoad, EveryWindowOfTheDemoOpensBelowTheShownMenuBar) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "clear-");
  // The top edge of each window as it first showed, and the bar's bottom.
  struct Seen {
    const char* window;
    int32_t top;
  };
  std::vector<Seen> seen;
  int32_t barBottom = 0;
  // The window is seen once, when it first shows.
  auto see = [&](const char* window, CGump* g) {
    if (!g) return false;
    for (const Seen& s : seen)
      if (std::string(s.window) == window) return true;
    seen.push_back({window, g->y});
    return true;
  };
  std::vector<Step> steps = {
      {"see the menu bar", [] { return true; },
       [&] {
         if (!Bar()) return false;
         barBottom = Bar()->y + Bar()->height;
         return true;
       }},
      {"open the almanac", [] { return DoubleClickInWorld(FindObjectBySerial(shard::kDemoAlmanac)); },
       [&] { return see("book", BookOf(shard::kDemoAlmanac)); }},
      // Its corner, with the bar in front of every window.
      TurnAlmanacPageStep(),
      CloseAlmanacStep(),
  };
  for (Step& step : ReadFirstBoardMessageSteps([&] { return see("board message", FrontOf(&CGump::IsBBMsg)); }))
    steps.push_back(std::move(step));
  steps.insert(steps.end(), {
      {"close the message", [] { return CloseWindow(FrontOf(&CGump::IsBBMsg)); },
       [] { return FrontOf(&CGump::IsBBMsg) == nullptr; }},
      {"close the board", [] { return CloseWindow(DemoBoard()); }, [] { return DemoBoard() == nullptr; }},
      {"ask the peddler to trade", [] { Say(u"trade"); return true; },
       [&] { return see("trade", FrontOf(&CGump::IsTrade)); }},
      {"close the trade", [] { return CloseWindow(FrontOf(&CGump::IsTrade)); },
       [] { return FrontOf(&CGump::IsTrade) == nullptr; }},
      {"ask for the course map", [] { Say(u"course"); return true; },
       [&] { return see("course map", FrontOf(&CGump::IsCourse)); }},
      {"close the course map", [] { return CloseWindow(FrontOf(&CGump::IsCourse)); },
       [] { return FrontOf(&CGump::IsCourse) == nullptr; }},
      {"open the paperdoll", [] { return DoubleClickInWorld(WorldLists::player); },
       [&] { return see("paperdoll", FindPaperdoll(WorldLists::player)); }},
      {"open the options", [] { return ClickPaperdollButton(kPaperdollOptionsArt); },
       [&] { return see("options", OpenOptions()); }},
      {"open the journal",
       [] {
         if (!Bar()) return false;
         ClickOn(Bar()->buttons[kMenubarJournal]);
         return true;
       },
       [&] { return see("journal", FrontOf(&CGump::IsTextGump)); }},
  });
  StepRunner run(steps, "clear-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());

  EXPECT_EQ(barBottom, CMenubarGump::kHeight);
  ASSERT_EQ(seen.size(), 7u);
  for (const Seen& s : seen) EXPECT_GE(s.top, barBottom) << s.window;
}

// The face a window is put down to, on the screen.
ScreenRect FaceOf(CGump* g) { return ScreenRect{g->x, g->y, g->x + g->altWidth, g->y + g->altHeight}; }

// The pointer rests on the middle of a window's face.
bool PointAtFace(CGump* g) {
  if (!g || !IsLiveGump(g) || !g->altSize) return false;
  const ScreenRect r = FaceOf(g);
  MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return true;
}

// The paperdoll's invisible minimise spot, at its foot.
constexpr int32_t kPaperdollMinimiseX = 234, kPaperdollMinimiseY = 269;
constexpr int32_t kPaperdollChatArt = 2018;

class MenubarClearFacesRoad : public RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    g_HelpQueue.Reset();
  }
  void TearDown() override {
    g_HelpQueue.Reset();
    RoadFixture::TearDown();
  }
};

TEST_F(MenubarClearFacesRoad, TheRadarThePageAndEveryFaceStandBelowTheBarAndNameTheirWindows) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "clear-faces-");
  struct Seen {
    std::string window;
    ScreenRect rect;
  };
  std::vector<Seen> seen;
  auto see = [&seen](const char* window, CGump* g, bool face) {
    if (!g || !IsLiveGump(g)) return false;
    seen.push_back({window, face ? FaceOf(g) : g->ScreenRectangle()});
    return true;
  };
  std::vector<Step> steps = {
      {"open the radar",
       [] {
         if (!Bar()) return false;
         ClickOn(Bar()->buttons[0]);
         return true;
       },
       [&] { return see("radar", FrontOf(&CGump::IsRadar), false); }},
      {"close the radar", [] { return CloseWindow(FrontOf(&CGump::IsRadar)); },
       [] { return FrontOf(&CGump::IsRadar) == nullptr; }},
      {"ask for the queue", [] { Say(u"queue"); return true; },
       [&] { return HelpQueuePage() && see("help queue page", HelpQueuePage(), false); }},
      OpenOwnPaperdollStep(),
      OpenBackpackStep(shard::kDemoBackpack, shard::kDemoSpellbook),
      OpenSpellbookStep(shard::kDemoBackpack),
      TurnToThirdCircleStep(),
      TurnToSpellStep(),
      CastByDoubleClickStep(*shard_),
      {"the book put down", [&] { return see("spellbook face", Spellbook(), true) && PointAtFace(Spellbook()); },
       [] { return TipIs(u"A Spellbook"); }},
      {"put the paperdoll down",
       [] {
         CPaperdollGump* doll = FindPaperdoll(WorldLists::player);
         if (!doll) return false;
         ClickAt(doll->x + kPaperdollMinimiseX, doll->y + kPaperdollMinimiseY);
         return true;
       },
       [&] {
         CPaperdollGump* doll = FindPaperdoll(WorldLists::player);
         return doll && doll->altSize && see("paperdoll face", doll, true) && PointAtFace(doll);
       }},
      {"the paperdolls face", [] { return true; }, [] { return TipIs(u"Paperdoll"); }},
      {"restore the paperdoll",
       [] {
         CPaperdollGump* doll = FindPaperdoll(WorldLists::player);
         if (!doll) return false;
         const ScreenRect r = FaceOf(doll);
         DoubleClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
         return true;
       },
       [] { return FindPaperdoll(WorldLists::player) && !FindPaperdoll(WorldLists::player)->altSize; }},
      {"the chats name dialog", [] { return ClickPaperdollButton(kPaperdollChatArt); },
       [] {
         for (CGump* g = CGumpManager::head; g; g = g->next)
           if (dynamic_cast<ChatDialog*>(g)) return true;
         return false;
       }},
      {"the chat",
       [] {
         Type(u"Aldric");
         PressKey(plat::kKeyEnter);
         return true;
       },
       [] { return TheChatGump() != nullptr; }},
      {"put the chat down", [] { ClickOn(TheChatGump()->minimiseButton); return true; },
       [&] {
         ChatGump* chat = TheChatGump();
         return chat && chat->altSize && see("chat face", chat, true) && PointAtFace(chat);
       }},
      {"the chats face", [] { return true; }, [] { return TipIs(u"Chat (double-click to restore)"); }},
  };
  StepRunner run(steps, "clear-faces-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());

  ASSERT_EQ(seen.size(), 5u);
  for (const Seen& s : seen) {
    EXPECT_GE(s.rect.top, CMenubarGump::kHeight) << s.window;
    EXPECT_LE(s.rect.bottom, CGumpManager::ScreenHeight()) << s.window;
    EXPECT_GE(s.rect.left, 0) << s.window;
  }
}

}  // namespace
