// The demo as a new player reads it, in the program a user runs, against the
// loopback shard, by injected input only: the item-properties icon in the
// world's corner (which says no number), a tooltip of the menu bar, the buttons of the server's
// layout window, text menu and hue picker, the property window of the chest
// and the spots of the merchant's bill are each read off the screen by the
// OCR program, which must find the words that say what they do. Pictures of
// the screens and of every part read stay beside the test program
// (pictures/reading-*.bmp, pictures/read-*.bmp).
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MessengerRoadFixture.h"
#include "OptionsSteps.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadReading.h"
#include "RoadSteps.h"
#include "RoadTooltipSweep.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "comm/BBGump.h"
#include "comm/BBMsgGump.h"
#include "comm/ChatGump.h"
#include "comm/ChatProtocol.h"
#include "comm/GMChatGump.h"
#include "comm/HTMLGump.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerListGump.h"
#include "comm/MessengerState.h"
#include "comm/MessengerWebGump.h"
#include "comm/TextManager.h"
#include "data/HueGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MenubarClearance.h"
#include "house/HouseComponentsGump.h"
#include "house/HouseDesignManager.h"
#include "login/ConfirmGumps.h"
#include "menus/BillGump.h"
#include "menus/GenericGump.h"
#include "menus/ServerPickers.h"
#include "menus/ShopGump.h"
#include "net/GMSSock.h"
#include "options/OptionsGump.h"
#include "tools/shard/ShardBooks.h"
#include "tools/shard/ShardHouse.h"
#include "tools/shard/ShardItems.h"
#include "windows/CourseGump.h"
#include "windows/ItemPropGump.h"
#include "windows/MenubarGump.h"
#include "windows/StackGump.h"
#include "world/ObjectManager.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 40000;
// The paperdoll's Log Out button.
constexpr int32_t kLogOutArt = 2009;

template <class G>
G* Open() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (auto* found = dynamic_cast<G*>(g)) return found;
  return nullptr;
}

// A click on a point of a window, given in the window's coordinates.
bool ClickIn(CGump* g, int32_t x, int32_t y) {
  if (!g) return false;
  g->GumpToScreenCoords(&x, &y);
  ClickAt(x, y);
  return true;
}

// The child of a window that draws an art.
CGump* ChildDrawing(CGump* g, int32_t art) {
  for (CGump* c = g ? g->firstChild : nullptr; c; c = c->next)
    if (c->gumpArtId == art) return c;
  return nullptr;
}

CBBMsgGump* BoardMessage() { return FrontWindow<CBBMsgGump>(&CGump::IsBBMsg); }
CCourseGump* CourseMap() { return FrontWindow<CCourseGump>(&CGump::IsCourse); }
CStackGump* AmountWindow() { return FrontWindow<CStackGump>(&CGump::IsStack); }

// A right click on the window's middle closes it.
bool CloseWindow(CGump* g) {
  if (!g) return false;
  RightClickAt(g->x + g->width / 2, g->y + g->height / 2);
  return true;
}

// A tooltip has been shown long enough to be drawn whole.
bool TooltipShown() {
  return CGumpManager::tooltipGump && !CGumpManager::tooltipText.empty() &&
         plat::Ticks() - CGumpManager::tooltipStart > uint32_t(g_Config.toolTipPreDelay) + 200;
}

// The pointer rests on a part, on its middle or on its foot, until its
// tooltip has been shown long enough to be drawn whole; where it rests is
// kept.
Step RestOnStep(const char* name, std::function<CGump*()> part, int32_t* x, int32_t* y, bool onFoot = false) {
  return {name,
          [=] {
            CGump* g = part();
            if (!g) return false;
            const ScreenRect r = g->ScreenRectangle();
            *x = (r.left + r.right) / 2;
            *y = onFoot ? r.bottom - 2 : (r.top + r.bottom) / 2;
            Hands().move(*x, *y);
            return true;
          },
          TooltipShown};
}

// A text the kit has no string for, or the language file's report of a
// missing one.
bool PlaceholderText(const std::u16string& text) {
  return text.find(u"Gump text") != std::u16string::npos || text.find(u"Error (") != std::u16string::npos;
}

bool PlaceholderText(const std::string& text) { return PlaceholderText(std::u16string(text.begin(), text.end())); }

// Every tooltip met by the sweeps that shows a placeholder text, named by
// its window and its control.
class PlaceholderTips {
 public:
  Step Sweep(const char* name) {
    return SweepTooltipsStep(name, [this](const TooltipAt& at) {
      if (!PlaceholderText(at.text)) return;
      found_.push_back(at.window + " / " + at.control + ": " + std::string(at.text.begin(), at.text.end()));
    });
  }
  void Expect() const {
    for (const std::string& f : found_) ADD_FAILURE() << f;
  }

 private:
  std::vector<std::string> found_;
};

class DemoReadingRoad : public RoadFixture {};


TEST_F(DemoReadingRoad, EveryButtonAndTooltipOnTheRoadSaysWhatItDoes) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "reading-");
  std::vector<Reading> readings;
  int32_t pointX = 0, pointY = 0;
  std::u16string tooltip;
  PlaceholderTips tips;
  auto read = [&readings](const std::string& name, const ScreenRect& r, const std::string& expected,
                          bool dithered = false) {
    readings.push_back({name, expected, CanRead() ? ReadScreen(r, name, dithered) : ""});
  };
  auto readStep = [](const char* name, std::function<void()> reads) -> Step {
    return {name, [reads] { reads(); return true; }, [] { return true; }};
  };
  const auto always = [] { return true; };
  std::vector<Step> steps = {
      // The property window stands collapsed to its icon in the corner.
      {"look at the corner", [] { return ItemPropWindow() && ItemPropWindow()->Collapsed(); }, always},
      readStep("read the icon", [&] { read("properties-icon", ItemPropWindow()->ScreenRectangle(), "info"); }),
      // The tooltip is drawn into the frame beside the pointer, below and to
      // the right of it at the top left of the screen: the pointer rests on
      // the button's foot, so that the tooltip lies over the world and not
      // over the bar's other labels.
      RestOnStep(
          "rest on the menu bar",
          [] {
            CMenubarGump* bar = Open<CMenubarGump>();
            return bar ? bar->buttons[0] : nullptr;
          },
          &pointX, &pointY, true),
      // Read whole: the tooltip stands below the bar, which is drawn in
      // front of every window.
      readStep("read the tooltip",
               [&] {
                 tooltip = CGumpManager::tooltipText;
                 read("menubar-tooltip", ScreenRect{pointX, MenubarBottom(), pointX + 130, MenubarBottom() + 48},
                      "click to open", true);
               }),
      tips.Sweep("rest on every control"),
      SayStep("ask for the layout", u"gump", [] { return Open<GenericGump>() != nullptr; }),
      readStep("read its buttons",
               [&] {
                 GenericGump* g = Open<GenericGump>();
                 read("layout-next", PartOf(g, 20, 262, 90, 286), "next");
                 read("layout-cancel", PartOf(g, 210, 262, 280, 286), "cancel");
                 read("layout-ok", PartOf(g, 290, 262, 360, 286), "ok");
               }),
      tips.Sweep("rest on every control of the layout"),
      {"answer it",
       [] { return ClickIn(Open<GenericGump>(), 300, 270); },
       [] { return Open<GenericGump>() == nullptr; }},
      SayStep("ask for the text menu", u"choose", [] { return Open<StringPickerGump>() != nullptr; }),
      readStep("read its buttons",
               [&] {
                 StringPickerGump* g = Open<StringPickerGump>();
                 read("text-menu-cancel", PartOf(g, 40, g->height - 44, 100, g->height - 22), "cancel");
                 read("text-menu-ok", PartOf(g, 160, g->height - 44, 220, g->height - 22), "ok");
               }),
      tips.Sweep("rest on every control of the text menu"),
      {"cancel it",
       [] {
         StringPickerGump* g = Open<StringPickerGump>();
         return ClickIn(g, 40 + 10, g->height - 44 + 8);
       },
       [] { return Open<StringPickerGump>() == nullptr; }},
      SayStep("ask for a dye", u"dye", [] { return Open<CHueGump>() != nullptr; }),
      readStep("read its button",
               [&] { read("hue-picker-ok", PartOf(Open<CHueGump>(), 208, 138, 248, 160), "ok"); }),
      tips.Sweep("rest on every control of the hue picker"),
      {"take the hue",
       [] { return ClickIn(Open<CHueGump>(), 208 + 12, 138 + 8); },
       [] { return Open<CHueGump>() == nullptr; }},
      {"rest on the chest",
       [] {
         int32_t x = 0, y = 0;
         CDynamicObj* chest = CObjectManager::FindObjectBySerial(shard::kDemoChest);
         if (!chest || !WorldPointOf(chest, &x, &y)) return false;
         Hands().move(x, y);
         return true;
       },
       [] {
         CNewItemPropGump* w = ItemPropWindow();
         return w && !w->Collapsed() && g_ItemProps.shownSerial == shard::kDemoChest;
       }},
      readStep("read its properties",
               [&] { read("chest-properties", ItemPropWindow()->ScreenRectangle(), "sturdy chest"); }),
      SayStep("ask the merchant for her goods", u"buy", [] { return Shop() && Shop()->bill; }),
      readStep("read the bill",
               [&] {
                 CGump* bill = Shop()->bill.get();
                 read("bill-accept", PartOf(bill, 30, 192, 120, 222), "buy");
                 read("bill-clear", PartOf(bill, 150, 194, 226, 220), "clear");
                 // The words before the totals the bill writes.
                 read("bill-total", PartOf(bill, 22, 166, 130, 188), "total");
                 read("bill-gold", PartOf(bill, 150, 166, 240, 188), "gold");
                 // The rows name the goods by their property lists, in capitals
                 // that the OCR program reads apart in "Iron Ingots": the
                 // second row is read.
                 read("shop-row", PartOf(Shop(), 80, 122, 230, 172), "wax candles");
               }),
      tips.Sweep("rest on every control of the shop"),
      {"close the shop", [] { RightClickAt(Shop()->x + 100, Shop()->y + 60); return true; }, [] { return !Shop(); }},
      OpenOwnPaperdollStep(),
      {"press log out",
       [] {
         CGump* button = ChildDrawing(FindPaperdoll(WorldLists::player), kLogOutArt);
         if (!button) return false;
         ClickOn(button);
         return true;
       },
       [] { return Open<CYesNoGump>() != nullptr; }},
      readStep("read the question",
               [&] {
                 CYesNoGump* box = Open<CYesNoGump>();
                 // The box's compact font (three lines in its 33 rows), the
                 // capitals too.
                 read("logout-question", PartOf(box, CYesNoGump::kTextClip.left, CYesNoGump::kTextClip.top,
                                                CYesNoGump::kTextClip.right, CYesNoGump::kTextClip.bottom),
                      "quit kestra online?");
                 read("logout-no", PartOf(box, CYesNoGump::kNoX, CYesNoGump::kButtonY, CYesNoGump::kNoX + 40,
                                          CYesNoGump::kButtonY + 20), "no");
               }),
      tips.Sweep("rest on every control of the paperdoll and the question"),
      {"stay", [] { return ClickIn(Open<CYesNoGump>(), CYesNoGump::kNoX + 20, CYesNoGump::kButtonY + 10); },
       [] { return Open<CYesNoGump>() == nullptr; }},
  };
  // The board's message: Reply under a read one, Post under the answer it
  // opens.
  for (Step& step : ReadFirstBoardMessageSteps([] { return BoardMessage() && BoardMessage()->action; }))
    steps.push_back(std::move(step));
  steps.insert(steps.end(), {
      readStep("read its reply button", [&] { read("board-reply", FaceOf(BoardMessage()->action), "reply"); }),
      tips.Sweep("rest on every control of the board"),
      {"reply", [] { ClickOn(BoardMessage()->action); return true; },
       [] { return BoardMessage() && BoardMessage()->compose && BoardMessage()->action; }},
      readStep("read the post button", [&] { read("board-post", FaceOf(BoardMessage()->action), "post"); }),
      tips.Sweep("rest on every control of the answer"),
      // Closed, so that what is said next goes to the world.
      {"close the answer and the message", [] { return CloseWindow(BoardMessage()); },
       [] { return BoardMessage() == nullptr || (CloseWindow(BoardMessage()) && false); }},
      {"close the board", [] { return CloseWindow(DemoBoard()); }, [] { return DemoBoard() == nullptr; }},
      // The course map's edit button, then Done and Clear while editing.
      SayStep("ask for the course map", u"course", [] { return CourseMap() && CourseMap()->editButton; }),
      readStep("read its edit button", [&] { read("course-edit", FaceOf(CourseMap()->editButton.get()), "edit"); }),
      {"edit the course", [] { ClickOn(CourseMap()->editButton.get()); return true; },
       [] { return CourseMap()->clearButton && CourseMap()->clearButton->visible &&
                   CourseMap()->editButton->gumpArtId == CCourseGump::kEditOnArt; }},
      readStep("read done and clear",
               [&] {
                 read("course-done", FaceOf(CourseMap()->editButton.get()), "done");
                 read("course-clear", FaceOf(CourseMap()->clearButton.get()), "clear");
               }),
      tips.Sweep("rest on every control of the course map"),
      {"close the course map", [] { return CloseWindow(CourseMap()); }, [] { return CourseMap() == nullptr; }},
      // The amount window over the coins pulled from the backpack.
      OpenOwnPaperdollStep(),
      OpenBackpackStep(shard::kDemoBackpack, shard::kDemoSpellbook),
      {"pull the coins",
       [&] {
         CContainerGump* w = WindowOf(shard::kDemoBackpack);
         CDynamicObj* coins = CObjectManager::FindObjectBySerial(shard::kDemoCoins);
         if (!w || !coins || !WindowPointOf(w, coins, &pointX, &pointY)) return false;
         Button(plat::EventType::MouseDown, pointX, pointY);
         return true;
       },
       [&] {
         Hands().move(pointX += 4, pointY);
         return AmountWindow() != nullptr;
       }},
      {"let go over it", [&] { Button(plat::EventType::MouseUp, pointX, pointY); return true; }, always},
      // Its OK button's tooltip would cover the label.
      {"move the pointer off it",
       [] {
         Hands().move(AmountWindow()->x + AmountWindow()->width / 2, AmountWindow()->y + AmountWindow()->height + 60);
         return true;
       },
       [] {
         const CGump* tip = CGumpManager::tooltipGump;
         return !tip || (tip != AmountWindow() && tip->parent != AmountWindow());
       }},
      readStep("read its button", [&] {
        read("amount-ok", FaceOf(ChildDrawing(AmountWindow(), CStackGump::kOkUp)), "ok");
      }),
      tips.Sweep("rest on every control of the backpack and the amount"),
  });
  StepRunner run(std::move(steps), "reading-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  EXPECT_EQ(tooltip, u"Click to open");
  tips.Expect();
  if (!CanRead()) GTEST_SKIP() << "the OCR program tesseract is not installed: the screens were not read";
  ExpectReadings(readings);
  // The icon shares its picture with an options tab: in the world it says
  // what it is, not the tab's number.
  for (const Reading& r : readings) {
    if (r.name != "properties-icon") continue;
    EXPECT_EQ(r.read.find_first_of("0123456789"), std::string::npos) << "the icon read \"" << r.read << "\"";
  }
}

// The windows of the demo a player meets beyond the everyday ones, each
// kept as a picture (pictures/windows-*.bmp): the mail list, the web window,
// the game-master chat and the conference chat, the options with their tabs
// read, the almanac and the house's design window, whose words are read. No
// tooltip met on the way shows a placeholder text or a missing string's
// report, none of the journal's lines does, nor the house window's words, and
// the options, the almanac, the house window, the mail list and the web
// window stand whole on the (640 x 480) screen below the menu bar.
class DemoWindowsRoad : public MessengerRoadFixture {};

// Whether the window stands whole on the screen, below the shown menu bar.
bool WholeBelowTheBar(CGump* g) {
  const ScreenRect r = g->ScreenRectangle();
  return r.left >= 0 && r.top >= MenubarBottom() && r.right <= CGumpManager::ScreenWidth() &&
         r.bottom <= CGumpManager::ScreenHeight();
}

std::string RectText(CGump* g) {
  const ScreenRect r = g->ScreenRectangle();
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ") below " + std::to_string(MenubarBottom());
}

TEST_F(DemoWindowsRoad, EveryWindowShowsWholeBelowTheBarAndNoPlaceholderText) {
  constexpr int32_t kPaperdollChatArt = 2018;
  StartShard(HouseDemoOptions());
  RoadPlayer player(shard_->loginPort(), "windows-");
  std::vector<std::string> placeholders, outside;
  std::string houseWords;
  std::u16string houseTip, replyTip, backTip, minimisedTip;
  std::vector<Reading> readings;
  int32_t pointX = 0, pointY = 0;
  std::optional<HeldWalk> walk;
  PlaceholderTips tips;
  auto whole = [&outside](const char* name, CGump* g) {
    if (!g) outside.push_back(std::string(name) + " not open");
    else if (!WholeBelowTheBar(g)) outside.push_back(std::string(name) + " " + RectText(g));
  };
  auto check = [](const char* name, std::function<void()> look) -> Step {
    return {name, [look] { look(); return true; }, [] { return true; }};
  };
  // What is said goes to the world while no chat window has the keyboard:
  // the chat windows come last.
  std::vector<Step> steps = {
      OpenOwnPaperdollStep(),
      OpenOptionsStep(),
      // The tabs' words are kept as pictures (read-options-tab-*): the long
      // ones stand on two lines, which the OCR program reads apart.
      check("read the tabs",
            [&] {
              OptionsGump* g = OpenOptions();
              whole("options", g);
              for (int32_t tab = 0; tab < kOptionsTabCount; ++tab) {
                const int32_t art = OptionsGump::kTabArts[tab][0];
                if (art == 0 || tab == g->currentTab || !CanRead()) continue;
                const int32_t left = g->TabX(tab), top = OptionsGump::kTabTops[tab % 5];
                ReadScreen(PartOf(g, left + 3, top + 3, left + GumpArtWidth(art) - 3, top + GumpArtHeight(art) - 3),
                           "options-tab-" + std::to_string(tab));
              }
            }),
      tips.Sweep("rest on every control of the options"),
  };
  // A chosen tab keeps its name: the Macros, Speech and Chat tabs' chosen
  // arts are the property icon's too (read-options-chosen-*).
  for (int32_t tab : {4, 5, 6}) {
    steps.push_back(OptionsTabStep("choose a tab the property icon shares", tab));
    steps.push_back(check("read the chosen tab", [&readings, tab] {
      OptionsGump* g = OpenOptions();
      const int32_t art = OptionsGump::kTabArts[tab][1], left = g->TabX(tab), top = OptionsGump::kTabTops[tab % 5];
      const std::string name = "options-chosen-" + std::to_string(tab);
      std::string expected(g->layout.names[size_t(tab)].begin(), g->layout.names[size_t(tab)].end());
      for (char& c : expected) c = char(std::tolower(uint8_t(c)));
      readings.push_back({name, expected,
                          CanRead() ? ReadScreen(PartOf(g, left + 3, top + 3, left + GumpArtWidth(art) - 3,
                                                        top + GumpArtHeight(art) - 3),
                                                 name)
                                    : ""});
    }));
  }
  steps.insert(steps.end(), {
      OptionsButtonStep("close the options", OptionsGump::kCancel, [] { return OpenOptions() == nullptr; }),
      // The paperdoll stands over the almanac.
      CloseOwnPaperdollStep(),
      OpenAlmanacStep(),
      check("look at the almanac", [&] { whole("almanac", BookOf(shard::kDemoAlmanac)); }),
      tips.Sweep("rest on every control of the almanac"),
      CloseAlmanacStep(),
      {"walk to the house",
       [&] {
         walk = ArrowWalk(plat::kKeyRight, 3);
         return true;
       },
       [&] {
         CDynamicObj* house = CObjectManager::FindObjectBySerial(shard::kDemoHouse);
         return walk->Frame(g_Walk.sequence) && house && house->multiComponents;
       }},
      SayStep("design the house", u"design", [] { return HouseComponentsWindow() != nullptr; }),
      check("read the house window",
            [&] {
              CHouseComponentsGump* w = HouseComponentsWindow();
              whole("house window", w);
              if (!CanRead()) return;
              houseWords = ReadScreen(w->ScreenRectangle(), "house-window");
              // The floor-view buttons, top floor first.
              const ScreenRect top = w->FloorViewButton(4)->ScreenRectangle();
              const ScreenRect first = w->FloorViewButton(1)->ScreenRectangle();
              readings.push_back({"house-views", "all",
                                  ReadScreen(ScreenRect{top.left, top.top, top.right, first.bottom}, "house-views")});
            }),
      tips.Sweep("rest on every control of the house window"),
      // The tabs are letters: the walls tab says its name as its tooltip.
      RestOnStep(
          "rest on the walls tab",
          [] { return HouseComponentsWindow()->TabButton(CHouseComponentsGump::kWallCategoriesTab); }, &pointX,
          &pointY),
      check("read the tab's tooltip",
            [&] {
              houseTip = CGumpManager::tooltipText;
              if (CanRead())
                readings.push_back({"house-tab-tooltip", "walls",
                                    ReadScreen(ScreenRect{pointX, pointY, pointX + 130, pointY + 60},
                                               "house-tab-tooltip", true)});
            }),
      SayStep("leave the design", u"done", [] { return HouseComponentsWindow() == nullptr; }),
      {"the mailbox", [] { return true; }, [] { return IsGMSockConnected() && MessengerListState == 2; }},
      {"open the mail list", [] { PressKey(plat::kKeyF1 + 2); return true; },
       [] { return TheMessengerList() && MessengerListState == 2; }},
      check("look at the mail list", [&] { whole("mail list", TheMessengerList()); }),
      tips.Sweep("rest on every control of the mail list"),
      // Reply draws the arrow the web window's Back draws: its tooltip says
      // which it is.
      RestOnStep("rest on reply", [] { return TheMessengerList()->buttons[kHtmlReply]; }, &pointX, &pointY),
      // Its picture is kept: the OCR program does not read the grey word
      // over the window's stripes that show through the tooltip's dither.
      check("read reply's tooltip", [&] { replyTip = CGumpManager::tooltipText; }),
      {"close the mail list",
       [] {
         MessengerListGump* list = TheMessengerList();
         if (!list) return false;
         if (list->buttons[kHtmlClose])
           ClickOn(list->buttons[kHtmlClose]);
         else
           CloseWindow(list);
         return true;
       },
       [] { return TheMessengerList() == nullptr; }},
      {"open the web window", [] { PressWebChord(); return true; }, [] { return TheMessengerWebWindow() != nullptr; }},
      check("look at the web window", [&] { whole("web window", TheMessengerWebWindow()); }),
      tips.Sweep("rest on every control of the web window"),
      RestOnStep("rest on back", [] { return TheMessengerWebWindow()->buttons[kHtmlBack]; }, &pointX, &pointY),
      check("read back's tooltip", [&] { backTip = CGumpManager::tooltipText; }),
      {"close the web window",
       [] {
         ClickOn(TheMessengerWebWindow()->buttons[kHtmlClose]);
         return true;
       },
       [] { return TheMessengerWebWindow() == nullptr; }},
      SayStep("ask for the game master", u"gm",
              [] { return MessengerRoadFixture::FindBox<YesNoBox>() != nullptr; }),
      {"open the game-master chat",
       [] {
         YesNoBox* box = MessengerRoadFixture::FindBox<YesNoBox>();
         if (!box || !box->buttons[kHtmlOk]) return false;
         ClickOn(box->buttons[kHtmlOk]);
         return true;
       },
       [] { return TheGMChatGump() != nullptr; }},
      tips.Sweep("rest on every control of the game-master chat"),
      {"minimise the game-master chat", [] { ClickOn(TheGMChatGump()->minimiseButton); return true; },
       [] { return TheGMChatGump()->altSize != 0; }},
      // Minimised, it says what it is.
      // On the foot of its picture, clear of the menu bar.
      {"rest on the minimised game-master chat",
       [] {
         GMChatGump* chat = TheGMChatGump();
         Hands().move(chat->x + chat->altWidth / 2, chat->y + chat->altHeight - 3);
         return true;
       },
       TooltipShown},
      check("read its tooltip", [&] { minimisedTip = CGumpManager::tooltipText; }),
      // The game-master chat stands over the player: the menu bar opens the
      // paperdoll.
      {"open the paperdoll again",
       [] {
         CMenubarGump* bar = Open<CMenubarGump>();
         if (!bar || !bar->buttons[1]) return false;
         ClickOn(bar->buttons[1]);
         return true;
       },
       [] { return FindPaperdoll(WorldLists::player) != nullptr; }},
      {"open the conference chat", [] { return ClickPaperdollButton(kPaperdollChatArt); },
       [] {
         if (TheChatGump()) return true;
         // The first time the chat asks for the name to take there.
         for (CGump* g = CGumpManager::head; g; g = g->next)
           if (dynamic_cast<ChatDialog*>(g) && g == CGumpManager::focus) {
             Type(u"Aldric");
             PressKey(plat::kKeyEnter);
             break;
           }
         return false;
       }},
      tips.Sweep("rest on every control of the conference chat"),
  });
  StepRunner run(std::move(steps), "windows-");
  PlaySteps(player, run, kFrameLimit, [&] {
    messenger.Serve(0);
    if (PlaceholderText(CGumpManager::tooltipText))
      placeholders.push_back(std::string(CGumpManager::tooltipText.begin(), CGumpManager::tooltipText.end()));
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  for (JournalEntry* e = TextManager::Oldest(); e; e = e->next)
    if (e->unicode ? PlaceholderText(e->wide) : PlaceholderText(e->text)) placeholders.push_back(e->text);
  EXPECT_TRUE(placeholders.empty()) << placeholders.front();
  EXPECT_TRUE(outside.empty()) << outside.front();
  tips.Expect();
  for (const plat::RecordedBox& box : plat::RecordedBoxes()) ADD_FAILURE() << box.caption << ": " << box.text;
  EXPECT_EQ(houseTip, u"Walls");
  EXPECT_EQ(replyTip, u"Reply");
  EXPECT_EQ(backTip, u"Back");
  EXPECT_EQ(minimisedTip, u"Chat (double-click to restore)");
  if (!CanRead()) GTEST_SKIP() << "the OCR program tesseract is not installed: the house window was not read";
  // The reader gives its words in lower case.
  for (const char* placeholder : {"gump text", "error ("})
    EXPECT_EQ(houseWords.find(placeholder), std::string::npos) << houseWords;
  ExpectReadings(readings);
}

}  // namespace
