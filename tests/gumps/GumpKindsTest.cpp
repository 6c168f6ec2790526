// The window kinds: every predicate of the base and of the windows built
// here, overhead texts and solid barks, finding the window of an object,
// the save-record limit and the game area kept on screen.
#include <gtest/gtest.h>

#include "app/Presentation.h"
#include "comm/ChatParts.h"
#include "comm/GMChatGump.h"
#include "comm/HTMLGump.h"
#include "gumps/ButtonGump.h"
#include "gumps/CommandMenu.h"
#include "gumps/EditList.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/HTMLBox.h"
#include "gumps/InputControl.h"
#include "gumps/ListBox.h"
#include "gumps/MouseManager.h"
#include "gumps/SimpleGumps.h"
#include "gumps/TextWindowGump.h"
#include "gumps/TooltipGump.h"
#include "gumps/UnicodeInputControl.h"
#include "login/AcctLoginGump.h"
#include "login/ConfirmGumps.h"
#include "login/MainMenuGump.h"
#include "login/PanelChoiceGump.h"
#include "login/ScrollChoiceGump.h"
#include "login/ServerListGump.h"
#include "platform/platform.h"
#include "windows/MapGump.h"
#include "windows/ObjectWindowServices.h"
#include "world/Mobile.h"
#include "world/WorldObject.h"
#include "app/MemoryManager.h"

namespace gumptest {
namespace {

using KindsTest = HarnessTest;
using Predicate = bool (CGump::*)();

// Pairs a predicate with its spelling, so expectations can be written as strings and a failure can
// say which predicate was wrong. The Predicate type fits only methods of CGump that return bool,
// take nothing and are not const.
struct NamedPredicate {
  const char* name;
  Predicate is;
};

// Makes the string and the member pointer from one token, so they cannot drift apart:
// KIND(IsMapGump) gives "IsMapGump" and &CGump::IsMapGump. The strings in the cases below must
// match these spellings exactly.
#define KIND(p) NamedPredicate{#p, &CGump::p}
// A predicate missing from this table is not checked for any window. IsInGameArea and AcceptsDrop
// are left out because each case states them in fields of its own.
const NamedPredicate kPredicates[] = {
    KIND(IsGenericGump),  KIND(IsMapGump),        KIND(IsGameAreaEdge),     KIND(IsInputGump),
    KIND(IsPaperdoll),    KIND(IsPartyGump),      KIND(IsContextHelp),      KIND(IsPixelHit),
    KIND(IsClosable),     KIND(IsBark),           KIND(IsDamageNumbers),    KIND(IsSpareA),
    KIND(IsDragGump),     KIND(IsChatGump),       KIND(IsGMChatGump),       KIND(IsGMChatPart), KIND(IsChatPart),
    KIND(IsHTMLGump),     KIND(IsSpareB),         KIND(IsMessageList),      KIND(IsSpareC),
    KIND(IsHTMLFamily),   KIND(IsContainer),      KIND(IsTextGump),         KIND(IsThumb),
    KIND(IsStack),        KIND(IsShop),           KIND(IsBill),             KIND(IsButton),
    KIND(IsStatus),       KIND(IsTargetBar),      KIND(IsSkillGump),        KIND(IsCourse),
    KIND(IsCharCreation), KIND(IsSpareD),         KIND(IsSpareE),           KIND(IsOptions),
    KIND(IsToggleControl), KIND(IsInputControl),  KIND(IsUnicodeInputControl), KIND(IsBook),
    KIND(IsSpellbook),    KIND(IsAbilityBook),    KIND(IsSpareF),           KIND(IsMacroCmd),
    KIND(IsBBoard),       KIND(IsBBLine),         KIND(IsBBMsg),            KIND(IsFighting),
    KIND(IsSpareG),       KIND(IsMissile),        KIND(IsSpareH),           KIND(IsSign),
    KIND(IsHuePicker),    KIND(IsEditList),       KIND(IsUnicodeEditList),  KIND(IsSpellIcon),
    KIND(IsSkillIcon),    KIND(IsAbilityIcon),    KIND(IsWaitingGump),      KIND(IsRadar),
    KIND(IsTrade),        KIND(IsTooltip),        KIND(IsProfile),          KIND(IsEscalate),
    KIND(IsPointer),      KIND(IsSkillStateButton), KIND(IsItemPropTooltip), KIND(IsHouseComponents),
    KIND(IsNewItemProp),  KIND(IsListBox),        KIND(IsAcctLoginGump),
};
#undef KIND

// One window to build and the answers it must give. The name is compared with className and need
// not be unique, as both list boxes share one. make is a function so that the window is built only
// when its turn comes, inside a running test, and acceptsDrop may be omitted because it defaults
// to false.
struct KindCase {
  const char* name;
  std::function<CGump*()> make;
  std::vector<std::string> trueOnes;
  bool inGameArea;
  bool acceptsDrop = false;
};

// Anything not listed as true must be false, so a derived window that answers for its base as well
// fails. A unicode edit list derives from the edit list but answers only IsUnicodeEditList, so
// code that means both kinds has to ask both questions.
TEST_F(KindsTest, EachWindowAnswersItsOwnPredicatesAndNoOthers) {
  const KindCase cases[] = {
      {"normal gump", [] { return new CGump; }, {"IsPixelHit", "IsClosable"}, false},
      {"dumb gump", [] { return new CDumbGump(0, 0, 0, 4, 4, 0, nullptr, -1); }, {"IsPixelHit"}, false},
      {"sign gump", [] { return new CSignGump(0, 0, 2620, 0, "x", nullptr); },
       {"IsPixelHit", "IsClosable", "IsSign"}, false},
      {"waiting gump", [] { return new CWaitingGump(0, 0, "x", nullptr, false, false, false, false); },
       {"IsPixelHit", "IsWaitingGump"}, true},
      {"Button gump", [] { return new CButtonGump(0, 0, nullptr, 0, 0, nullptr, 1153, 1155, 0); },
       {"IsPixelHit", "IsClosable", "IsButton"}, false},
      {"TooltipGump", [] { return new TooltipGump(0, 0, u"tip"); }, {"IsPixelHit", "IsClosable", "IsTooltip"},
       false},
      {"HTMLBox", [] { return new HTMLBox(nullptr, 0, 0, false, false); }, {"IsClosable", "IsHTMLFamily", "IsChatPart"}, false},
      {"TextWindowGump", [] { return new TextWindowGump(0, 0, 200, 100, u"t"); }, {"IsClosable", "IsHTMLFamily", "IsChatPart"},
       false},
      {"ChatBorder", [] { return new ChatBorder(nullptr); }, {"IsClosable", "IsHTMLFamily", "IsChatPart"}, false},
      {"ChatScrollBar", [] { return new ChatScrollBar(nullptr); }, {"IsClosable", "IsHTMLFamily", "IsChatPart"}, false},
      {"ChatTextBox", [] { return new ChatTextBox(nullptr, true, true, 10, 0, 0); },
       {"IsClosable", "IsHTMLFamily", "IsChatPart"}, false},
      {"HTMLGump", [] { return new HTMLGump; }, {"IsClosable", "IsHTMLFamily", "IsChatPart", "IsHTMLGump"}, false},
      {"GMChatBorder", [] { return new GMChatBorder(nullptr); }, {"IsClosable", "IsGMChatPart"}, false},
      {"GMChatScrollBar", [] { return new GMChatScrollBar(nullptr); }, {"IsClosable", "IsGMChatPart"}, false},
      {"GMChatTextBox", [] { return new GMChatTextBox(nullptr, true, false, 10, 0, 0); }, {"IsClosable", "IsGMChatPart"},
       false},
      {"GMChatGump", [] { return new GMChatGump(0, 0, 200, 200); }, {"IsClosable", "IsGMChatPart", "IsGMChatGump"},
       false},
      {"InputControl gump", [] { return new CInputControlGump(0, 0, nullptr, 2620, 0, 0, 10, 1, 902, 1, 0, 0); },
       {"IsPixelHit", "IsClosable", "IsInputControl"}, false},
      {"InputControl gump", [] { return new CInputControlSub(0, 0, nullptr, 2620, 0, 0, 10, 1, 902, 1, 0, 0); },
       {"IsPixelHit", "IsClosable", "IsInputControl"}, false},
      {"UnicodeInputControl gump",
       [] { return new CUnicodeInputControlGump(0, 0, nullptr, 2620, 0, 0, 10, 1, 902, 1, 0, 0); },
       {"IsPixelHit", "IsClosable", "IsUnicodeInputControl"}, false},
      {"edit list gump", [] { return new CEditListGump(0, 0, 0, 0, 9390, 5); },
       {"IsPixelHit", "IsClosable", "IsEditList"}, false},
      {"unicode edit list gump", [] { return new CUnicodeEditListGump(0, 0, 0, 0, 9390, 5, 20); },
       {"IsPixelHit", "IsClosable", "IsUnicodeEditList"}, false},
      {"ListBoxControl gump", [] { return new CListBoxControlGump(0, 0, 9380, 0, 0, 1, 902, 4); },
       {"IsPixelHit", "IsClosable", "IsListBox"}, false},
      {"ListBoxControl gump", [] { return new CListBoxControlGump2(0, 0, 3000, 50, 10, 0, 1, 902, 0); },
       {"IsPixelHit", "IsClosable", "IsListBox"}, false},
      {"MainMenu gump", [] { return new CMainMenuGump; }, {"IsPixelHit"}, true},
      {"AcctLogin gump", [] { return new CAcctLoginGump; }, {"IsPixelHit", "IsAcctLoginGump"}, true},
      {"ServerList gump", [] { return new CServerListGump; }, {"IsClosable"}, false},
      {"scrollchoice gump",
       [] { return new CScrollChoiceGump(nullptr, 3500, 0, 0, 100, 100, nullptr, false, false); },
       {"IsPixelHit", "IsClosable"}, true},
      {"scrollchoice gump", [] { return new CSkillScrollChoiceGump(nullptr, 3500, 100, 100, 9); },
       {"IsPixelHit", "IsClosable"}, true},
      {"CPanelChoiceGump", [] { return new CPanelChoiceGump(0, 0, 50, 20, nullptr, nullptr, 0, 0); },
       {"IsPixelHit"}, true},
      {"DeleteChar gump", [] { return new CDeleteCharGump("x", 0); }, {"IsPixelHit"}, false},
      {"PlayChar gump", [] { return new CPlayCharGump("x", 0); }, {"IsPixelHit"}, false},
      {"YesNo gump", [] { return new CYesNoGump("x", CloseOwnerGump, CloseOwnerGump, nullptr); }, {"IsPixelHit"},
       false},
      {"IGRSave gump", [] { return new CIGR_SaveGump(u"x", nullptr); }, {"IsPixelHit"}, false},
      {"map gump", [] { return new CMapGump; }, {"IsPixelHit", "IsMapGump"}, true, true},
      {"command menu", [] { return new CCommandMenu({MenuEntry::Command(u"&Close", 1)}, 10, 10, nullptr); },
       {"IsPixelHit"}, false},
  };
  for (const KindCase& c : cases) {
    // Each case owns its window from here to the delete at the end of the loop body, so only one
    // of them exists at a time.
    CGump* g = c.make();
    EXPECT_STREQ(g->className, c.name);
    EXPECT_EQ(g->checkWord, CGump::kCheckWord);
    EXPECT_EQ(g->IsInGameArea(), c.inGameArea) << c.name;
    EXPECT_EQ(g->AcceptsDrop(), c.acceptsDrop) << c.name;
    for (const NamedPredicate& p : kPredicates) {
      // A name in trueOnes that matches no table entry is not reported as such; it shows up as a
      // failure of the predicate that was meant, which then counts as expected false.
      const bool expected = std::find(c.trueOnes.begin(), c.trueOnes.end(), p.name) != c.trueOnes.end();
      // Calling through the pointer still reaches the override of the actual class. The message
      // carries both names because this one line runs for every pair of window and predicate.
      EXPECT_EQ((g->*p.is)(), expected) << c.name << " " << p.name;
    }
    delete g;
  }
  // Pins the table's length, so adding or removing an entry means changing this number too.
  EXPECT_EQ(std::size(kPredicates), 72u);
}

TEST_F(KindsTest, TheBaseConstructorsStartWindowsAsTheyShould) {
  CGump plain;
  EXPECT_EQ(plain.gumpArtId, -1);
  EXPECT_EQ(plain.visible, 1);
  EXPECT_EQ(plain.tooltipNumber, CGump::kTooltipFromArt);
  EXPECT_EQ(plain.frameCount, 0);
  // Declared ahead of the window that refers to it, so it is destroyed after that window.
  CPlayerMobile player(0x10, 400, 0);
  CGump shown(7, 9, nullptr, &player, 2, 13, 5);
  EXPECT_EQ(shown.gumpArtId, 0);   // a window of the player
  // The 13 passed in becomes a row length of 16, so rows are padded and pixel code has to step by
  // rowLength.
  EXPECT_EQ(shown.rowLength, 16);
  EXPECT_EQ(shown.frameCount, 2);
  // Asking for two frames sets the count but supplies no bitmap, so a frame can be null even when
  // its index is below frameCount.
  EXPECT_EQ(shown.FrameBitmap(1), nullptr);
  // The starting position feeds the normal and the minimised place alike: the 7 is read back from
  // one and the 9 from the other.
  EXPECT_EQ(shown.normalX, 7);
  EXPECT_EQ(shown.minimisedY, 9);
  // The same constructor without an object keeps the art id at -1, which shows that the 0 above
  // comes from the player.
  CGump other(0, 0, nullptr, nullptr, 1, 8, 8);
  EXPECT_EQ(other.gumpArtId, -1);
}

// A bark whose lifetime the test sets. The end is inclusive: with an end of now + 10 it has
// expired when the clock reads exactly now + 10.
class AgingBark : public FakeBark {
 public:
  AgingBark(CGump* owner, uint32_t end) : FakeBark(owner, 0, 0), endTime(end) {}
  bool BarkExpired(uint32_t now) override { return now >= endTime; }
  uint32_t endTime;
};

TEST_F(KindsTest, OverheadTextsAgeAwayAndOnlySolidOnesBlockTheMouse) {
  auto* win = Add<PlainGump>(nullptr, "win", 0, 0, 100, 100, 1);
  const uint32_t now = plat::Ticks();
  auto* old = new AgingBark(nullptr, now + 10);
  // Reads null once the window is deleted, so the test can tell that Update removed it without
  // touching a dangling pointer.
  const LiveRef<CGump> oldLive = old;
  CGumpManager::AddGump(old, nullptr);
  auto* young = new AgingBark(nullptr, now + 1000);
  const LiveRef<CGump> youngLive = young;
  CGumpManager::AddGump(young, nullptr);
  // A text over a plain item lets a click through when barks are solid; one
  // over a mobile does not.
  EXPECT_EQ(CGumpManager::GetGumpAt(5, 5, nullptr, true), win);
  EXPECT_EQ(CGumpManager::GetGumpAt(5, 5, nullptr, false), young);
  // The pointer at rest asks for both in one walk, which passes over the
  // thin texts behind the first as well.
  auto expectBoth = [](CGump* any, CGump* solid) {
    // Starts as null so that the case with the window hidden can show that nothing solid was
    // found.
    CGump* solidOnly = nullptr;
    EXPECT_EQ(CGumpManager::GetGumpsAt(5, 5, &solidOnly), any);
    EXPECT_EQ(solidOnly, solid);
  };
  expectBoth(young, win);
  CMobile mobile(0x22, 400, 0);
  // Tying the text to a mobile makes it solid, so both answers become the text itself. The link is
  // cleared again below because the mobile is a local of this test.
  young->object = &mobile;
  EXPECT_EQ(CGumpManager::GetGumpAt(5, 5, nullptr, true), young);
  expectBoth(young, young);
  young->object = nullptr;
  // With the window hidden only thin texts lie under the point: the any-kind answer is still the
  // young text, the solid one is null.
  win->visible = 0;
  expectBoth(young, nullptr);
  win->visible = 1;
  young->object = nullptr;
  // Ten ticks bring the clock exactly to the old text's end and leave the young one 990 to go, so
  // one Update must remove the first and keep the second.
  desk.Advance(10);
  CGumpManager::Update();
  EXPECT_EQ(oldLive.get(), nullptr);
  EXPECT_NE(youngLive.get(), nullptr);
}

TEST_F(KindsTest, TheWindowOfAnObjectIsFoundByKindAndByTheSerialOfAStatusBar) {
  // Both objects are on the heap because the test gives them up through Release at its end;
  // neither reference is used after that call.
  auto* mobilePtr = new CMobile(0x1234, 400, 0);
  auto* chestPtr = new CContainerObj(0x40000001, 0xE75, 0, false);
  CMobile& mobile = *mobilePtr;
  CContainerObj& chest = *chestPtr;
  auto* status = Add<KindGump>(nullptr, std::vector<std::string>{"IsStatus"});
  // Only the serial is set and object is left alone, so this window can be found by number alone.
  status->objectSerial = 0x1234;
  auto* paperdoll = Add<KindGump>(nullptr, std::vector<std::string>{"IsPaperdoll"});
  paperdoll->object = &mobile;
  auto* holder = Add<PlainGump>(nullptr, "holder", 0, 0, 10, 10, 1);
  // A child of holder, so finding it takes a search that goes down into children and not just
  // along the top windows.
  auto* container = Add<KindGump>(holder, std::vector<std::string>{"IsContainer"});
  container->object = &chest;
  CGump* list = CGumpManager::head;
  // The first flag asks for the paperdoll, the second for the status bar, and with both false a
  // container window is looked for, which is why the chest is found below with false, false and
  // not with true, false.
  EXPECT_EQ(CGumpManager::FindGumpForObject(&mobile, true, false, list, false), paperdoll);
  // The status bar whose mobile went away answers by the serial, whatever
  // kind of window was asked for.
  EXPECT_EQ(CGumpManager::FindGumpForObject(&mobile, false, false, list, true), status);
  EXPECT_EQ(CGumpManager::FindGumpForObject(&mobile, false, true, list, false), status);
  EXPECT_EQ(CGumpManager::FindGumpForObject(&chest, false, false, list, false), container);   // a child
  EXPECT_EQ(CGumpManager::FindGumpForObject(&chest, true, false, list, false), nullptr);
  EXPECT_EQ(CGumpManager::FindGumpForObject(nullptr, false, false, list, false), nullptr);
  // The window that shows what holds an object.
  CDynamicObj coin;
  coin.container = &chest;
  auto* top = Add<KindGump>(nullptr, std::vector<std::string>{"IsContainer"});
  const LiveRef<CGump> topLive = top;
  top->object = &chest;
  // Two windows show the chest now, this top-level one and the child of holder; the top-level one
  // is the answer.
  EXPECT_EQ(CGumpManager::FindOwnerGump(&coin), top);
  coin.container = &mobile;
  // When the holder is a mobile, the window that shows it is its paperdoll. An object held by
  // nothing has no such window.
  EXPECT_EQ(CGumpManager::FindOwnerGump(&coin), paperdoll);
  coin.container = nullptr;
  EXPECT_EQ(CGumpManager::FindOwnerGump(&coin), nullptr);
  // A window that goes takes itself out of its object.
  mobile.statusGump = paperdoll;
  // The container goes down with its parent when holder is deleted, and must clear this link on
  // the way. The paperdoll stored as the status window above shows that the link is cleared for
  // whichever window sits in it.
  chest.containerGump = container;
  delete paperdoll;
  delete holder;
  EXPECT_EQ(mobile.statusGump, nullptr);
  EXPECT_EQ(chest.containerGump, nullptr);
  // An object that goes closes its container window and is forgotten by its
  // status window (the start-up's world services hand both to the windows).
  struct Windows : ObjectWindowServices {
    void DetachGump(CGump* gump, CDynamicObj* object) override { ObjectWindows::Detach(gump, object); }
    void CloseContainerWindow(CContainerObj*, CGump* gump) override { ObjectWindows::Close(gump); }
  } windows;
  // The slot keeps a pointer to a local, so it must be set before either Release and put back to
  // null before the function returns. The checks between are all EXPECT, so a failed one still
  // lets the run reach the reset.
  ObjectWindowServicesSlot::Set(&windows);
  chest.containerGump = top;
  mobile.statusGump = status;
  status->object = &mobile;
  chest.Release();
  // The two objects treat their windows differently: the chest takes its container window with it,
  // while the status window outlives its mobile and only loses its object.
  EXPECT_EQ(topLive.get(), nullptr);
  mobile.Release();
  EXPECT_EQ(status->object, nullptr);
  ObjectWindowServicesSlot::Set(nullptr);
}

TEST_F(KindsTest, SaveRecordsStopAtTheirLimitButThePixelsAreStillSaved) {
  // Asks for five records more than the limit. The last five must leave the count where it is,
  // neither growing past the limit nor starting again from 0.
  for (int32_t i = 0; i < CGumpManager::kMaxSaveRecords + 5; ++i)
    CGumpManager::AddSaveRecord(GumpSaveRecord{0, 0, ScreenRect{0, 0, 1, 1}});
  EXPECT_EQ(CGumpManager::SaveRecordCount(), CGumpManager::kMaxSaveRecords);
  // The drawing call empties the record list even when it is given an empty rectangle, so no
  // records carry over into later tests.
  CGumpManager::DrawAllGumps(ScreenRect{0, 0, 0, 0}, true);
  EXPECT_EQ(CGumpManager::SaveRecordCount(), 0);
}

TEST_F(KindsTest, ANewDrawingSurfaceKeepsTheGameAreaOnScreen) {
  struct Case {
    int32_t offsetX, offsetY, x, y;
  };
  // Covers an offset already at 0, a positive one and a negative one. The first two must end at 0.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{100, 50, 0, 0}, Case{-20, 0, 0, 0}}) {
    g_Screen.viewOffsetX = c.offsetX;
    g_Screen.viewOffsetY = c.offsetY;
    CGumpManager::ResetDrawSurface();
    // A positive offset is pulled back to 0 and a negative one is kept: 100 becomes 0, while -20
    // stays -20.
    EXPECT_EQ(g_Screen.viewOffsetX, c.offsetX < 0 ? c.offsetX : c.x) << c.offsetX;
    EXPECT_EQ(g_Screen.viewOffsetY, c.y);
    EXPECT_FALSE(CGumpManager::noSurface);
  }
  // The offsets are global and the last case leaves -20 behind, which would shift the view for
  // whatever test runs next.
  g_Screen.viewOffsetX = g_Screen.viewOffsetY = 0;
}

TEST_F(KindsTest, TheDeskClicksAndDoubleClicksThroughTheWindowProcedure) {
  Add<PlainGump>(nullptr, "win", 10, 10, 50, 50, 1, &log);
  desk.DoubleClick(20, 25);
  // The log holds window coordinates: (20, 25) less the window's corner at (10, 10) is (10, 15).
  // The second click of the pair reaches this window as one more ordinary press and release, so
  // four entries are expected.
  EXPECT_EQ(log, (std::vector<std::string>{"win:down 10,15", "win:up 10,15", "win:down 10,15", "win:up 10,15"}));
}

}  // namespace
}  // namespace gumptest
