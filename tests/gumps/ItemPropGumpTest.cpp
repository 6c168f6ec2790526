// The property window: the hover delay, the single-click lifetime, the mode
// cycle by double click, the collapse by right click, the placement beside
// the pointer, and nothing at all without the expansion flag.
#include <gtest/gtest.h>

#include "app/KOCfg.h"
#include "app/ServerFeatures.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "net/NetServices.h"
#include "platform/platform.h"
#include "support/GumpHarness.h"
#include "windows/ItemPropGump.h"
#include "windows/ItemPropManager.h"
#include "windows/ItemPropTooltip.h"
#include "net/GeneralInfoPackets.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "app/MemoryManager.h"

namespace {

constexpr uint32_t kSword = 0x40002301, kShield = 0x40002302;

// Each test starts with two known objects: the sword has four property lines and the shield one. A
// test asks for an object with ShowItemProperties, moves the clock with Advance, and calls
// ItemPropsTick, where the delays and lifetimes are acted on.
class ItemPropGumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
    desk.Begin();
    NetServicesSlot::Set(&net);
    ResetObjectManagerState();
    CItemPropManager::startup();
    // The fresh state starts in the follow-mouse mode, which the tests that set no mode rely on.
    g_ItemProps = ItemPropsState{};
    g_Config.itemPropsIcon = 1;
    // Without this flag the window stays hidden, as one test below checks by clearing it.
    SetCharacterListFlags(kCharListExpansionFeatures);
    for (uint32_t s : {kSword, kShield}) {
      CDynamicObj* o = NewObjectOfKind(s, 0x0F5E, 0);
      o->PlaceAt(100, 100, 0);
    }
    // This property shows its argument as the line itself, and as the first line it becomes the
    // title, with each word capitalised: "a shield" is shown as "A Shield".
    CItemPropManager::AddProperty(kSword, 1, 1042971, u"a fine sword");
    // The extra lines give the sword a body under its title; the shield has none. The tab
    // separates two arguments.
    for (uint32_t n : {1060658u, 1060659u, 1060639u}) CItemPropManager::AddProperty(kSword, 1, n, u"x\t1");
    CItemPropManager::AddProperty(kShield, 1, 1042971, u"a shield");
  }
  void TearDown() override {
    desk.End();
    CObjectManager::ClearWorld();
    CItemPropManager::shutdown();
    // The slot points into this fixture, which is destroyed after TearDown, so it is emptied here.
    // The flag and the global state are put back as well, because they outlive the test.
    NetServicesSlot::Set(nullptr);
    SetCharacterListFlags(0);
    ResetObjectManagerState();
    g_ItemProps = ItemPropsState{};
  }
  // A collapsed window still exists, so the pointer alone does not tell whether the properties are
  // showing.
  static bool Open() { return ItemPropWindow() && !ItemPropWindow()->Collapsed(); }

  gumptest::GumpHarness desk;
  struct : NetServices {
    bool SendPacket(const ClientPacket&) override { return true; }
  } net;
};

// The delay is counted for each object. The shield is asked for at 300 ms, so at 600 the window is
// still closed although 600 ms have passed since the sword, and at 700 the shield has had its 400.
TEST_F(ItemPropGumpTest, FollowMouseWaitsFourHundredMillisecondsPerObject) {
  desk.MoveTo(300, 200);
  ShowItemProperties(kSword, false, true);
  desk.Advance(300);
  ShowItemProperties(kShield, false, true);   // another object: the delay starts again
  desk.Advance(300);
  ItemPropsTick();
  EXPECT_FALSE(Open());
  desk.Advance(100);
  ItemPropsTick();
  ASSERT_TRUE(Open());
  EXPECT_EQ(g_ItemProps.shownSerial, kShield);
  EXPECT_NE(ItemPropWindow()->title.find(u"A Shield"), std::u16string::npos);
  // A single line: the body is left out in this mode.
  EXPECT_FALSE(ItemPropWindow()->hasBody);
  // Beside the pointer, to its left and below it.
  EXPECT_EQ(ItemPropWindow()->x, 300 - ItemPropWindow()->width - 10);
  EXPECT_EQ(ItemPropWindow()->y, 210);
  desk.Frame();
  gumptest::KeepPicture("property-window", 640, 480, gumptest::GumpHarness::Shown());
  CollapseItemProperties();
  EXPECT_FALSE(Open());
  // A shown serial of 0 means that no object is on display.
  EXPECT_EQ(g_ItemProps.shownSerial, 0u);
}

TEST_F(ItemPropGumpTest, NearTheLeftEdgeTheWindowOpensRightOfThePointer) {
  desk.MoveTo(20, 200);
  ShowItemProperties(kSword, false, true);
  desk.Advance(400);
  ItemPropsTick();
  ASSERT_TRUE(Open());
  // At 20 there is no room on the left, as 20 - width - 10 is below 0, so the window starts 10 to
  // the right of the pointer, at 30.
  EXPECT_EQ(ItemPropWindow()->x, 30);
  EXPECT_TRUE(ItemPropWindow()->hasBody);
  EXPECT_NE(ItemPropWindow()->body.find(u"<BR>"), std::u16string::npos);
}

TEST_F(ItemPropGumpTest, SingleClickShowsFourLinesForFiveSeconds) {
  SetItemPropsMode(kPropsSingleClick, false);
  ShowItemProperties(kSword, false, true);   // hovering does nothing here
  EXPECT_FALSE(Open());
  // The second argument marks a click, which opens the window at once in this mode, with no delay
  // to wait for.
  ShowItemProperties(kSword, true, true);
  ASSERT_TRUE(Open());
  // The limit is tested on both sides: the window is still open at 4999 ms and closed at 5000.
  desk.Advance(4999);
  ItemPropsTick();
  EXPECT_TRUE(Open());
  desk.Advance(1);
  ItemPropsTick();
  EXPECT_FALSE(Open());
}

TEST_F(ItemPropGumpTest, DoubleClicksCycleTheModesAndSaveThem) {
  OpenItemPropWindowIfNone();
  SetItemPropsMode(kPropsAtIcon, false);
  CNewItemPropGump* w = ItemPropWindow();
  ASSERT_NE(w, nullptr);
  // The cycle starts from kPropsAtIcon and comes back to it, so all four changes are covered.
  const int32_t expected[] = {kPropsAlwaysUp, kPropsFollowMouse, kPropsSingleClick, kPropsAtIcon};
  for (int32_t mode : expected) {
    // Two presses and releases with no time between them make one double click. The wait at the
    // end of the loop keeps the next pair from being joined to this one.
    w->OnLButtonDown(2, 2);
    w->OnLButtonUp(2, 2);
    w->OnLButtonDown(2, 2);
    w->OnLButtonUp(2, 2);
    EXPECT_EQ(g_ItemProps.mode, mode);
    EXPECT_STREQ(g_Config.itemPropsMode, kItemPropsModeNames[mode]);
    desk.Advance(1000);
  }
}

TEST_F(ItemPropGumpTest, RightClickInAlwaysUpCollapsesAndFollowsTheMouse) {
  SetItemPropsMode(kPropsAlwaysUp, false);
  ShowItemProperties(kSword, false, true);
  ASSERT_TRUE(Open());
  CNewItemPropGump* w = ItemPropWindow();
  EXPECT_EQ(w->width, 278);
  EXPECT_TRUE(w->minimise->visible);
  // The last argument makes this a right click. Besides collapsing the window it must change the
  // mode, or the next object asked for would open the window again at once.
  desk.Click(w->x + 20, w->y + 40, true);
  EXPECT_FALSE(Open());
  EXPECT_EQ(g_ItemProps.mode, kPropsFollowMouse);
}

TEST_F(ItemPropGumpTest, WithoutTheExpansionFlagNothingShows) {
  SetCharacterListFlags(0);
  OpenItemPropWindowIfNone();
  ShowItemProperties(kSword, false, true);
  desk.Advance(500);
  ItemPropsTick();
  EXPECT_FALSE(Open());
  // The window object itself exists, having been opened above, but it is kept invisible even after
  // the delay has run out.
  EXPECT_FALSE(ItemPropWindow()->visible);
}

TEST_F(ItemPropGumpTest, AListArrivingRefreshesTheShownObject) {
  SetItemPropsMode(kPropsAlwaysUp, false);
  ShowItemProperties(kShield, false, true);
  ASSERT_TRUE(Open());
  // The old entry is dropped first so that the new line replaces it. OnPropertyList then has to
  // refresh the open window by itself, as ShowItemProperties is not called again.
  CItemPropManager::DropEntry(kShield);
  CItemPropManager::AddProperty(kShield, 2, 1042971, u"a dented shield");
  CItemPropManager::OnPropertyList(kShield);
  EXPECT_NE(ItemPropWindow()->title.find(u"A Dented Shield"), std::u16string::npos);
}

// The older description: one label per object, the crafter's mark and the
// lines in brackets, or "Unidentified" for an object not yet known.
TEST_F(ItemPropGumpTest, TheOlderDescriptionIsOneLabelOverTheObject) {
  CDynamicObj* sword = CObjectManager::FindObjectBySerial(kSword);
  PropertyTooltip tip;
  tip.serial = kSword;
  tip.value = 1020000 + 3821;   // "gold coin"
  // The first pair becomes "Durability: 40". The second, with 0xFFFF in place of a count, becomes
  // its text alone. They are joined by a slash inside the brackets, after the crafter's name.
  tip.lines = {{1037009, 40}, {1038000, 0xFFFF}};
  tip.args = "Brenna";
  ShowPropertyTooltip(tip);
  auto* first = static_cast<CItemPropTooltipGump*>(sword->barks);
  // This reference turns null when the gump is deleted, so the test can see that the second label
  // removed the first without touching the old pointer.
  const LiveRef<CGump> firstLive = first;
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->IsItemPropTooltip());
  EXPECT_EQ(first->wide, u"gold coin");
  EXPECT_EQ(first->label, u"Durability Brenna [Durability: 40/Unidentified]");
  EXPECT_EQ(first->displayTime, uint32_t(g_Config.barkTimeModifier) * 40);
  EXPECT_EQ(first->height, CItemPropTooltipGump::kFrameHeight + 18);
  EXPECT_TRUE(first->visible);
  desk.Frame();
  gumptest::KeepPicture("property-label", 640, 480, gumptest::GumpHarness::Shown());
  tip.lines.clear();
  tip.args.clear();
  // With no lines and no name, this flag is what makes the label read "[Unidentified]".
  tip.fieldCleared = true;
  ShowPropertyTooltip(tip);
  EXPECT_EQ(firstLive.get(), nullptr);
  auto* second = static_cast<CItemPropTooltipGump*>(sword->barks);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->label, u"[Unidentified]");
  // An object keeps its labels in a chain, and a null here shows that the new description took the
  // old one's place instead of being stacked on it.
  EXPECT_EQ(second->older, nullptr);
}

TEST_F(ItemPropGumpTest, TheDesktopKeepsTheIconsPlaceWhileItStandsIn) {
  int32_t x = -1, y = -1;
  // Before any window is open, the default place of 0, 30 is given.
  CItemPropGump::GetSavedPlacement(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 30);
  desk.MoveTo(400, 300);
  ShowItemProperties(kSword, false, true);
  desk.Advance(400);
  ItemPropsTick();
  CNewItemPropGump* w = ItemPropWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->icon, nullptr);
  CItemPropGump::GetSavedPlacement(&x, &y);
  EXPECT_EQ(x, w->icon->x);
  EXPECT_EQ(y, w->icon->y);
  // Collapsing takes the icon's place and lets the icon go.
  const int32_t iconX = w->icon->x, iconY = w->icon->y;
  CollapseItemProperties();
  EXPECT_EQ(w->icon, nullptr);
  CItemPropGump::GetSavedPlacement(&x, &y);
  EXPECT_EQ(x, iconX);
  EXPECT_EQ(y, iconY);
}

}  // namespace
