// The options window: its layout grammar, the rows' click arithmetic, Apply,
// Defaults and Cancel, the restart notice and the filter password.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "gumps/EditList.h"
#include "gumps/GumpManager.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/InputControl.h"
#include "gumps/ToggleControl.h"
#include "options/OptionTables.h"
#include "options/OptionsGump.h"
#include "options/MacroGumps.h"
#include "options/OptionsMacroTab.h"
#include "platform/keynames.h"
#include "app/MainWindow.h"
#include "data/LanguageManager.h"
#include "tools/datakit/OptionsKit.h"

namespace gumptest {
namespace {

std::vector<std::u16string> Texts(std::initializer_list<const char16_t*> list) {
  std::vector<std::u16string> out;
  for (const char16_t* t : list) out.emplace_back(t);
  return out;
}

class OptionsWindow : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    ResetConfigForTests();
    ResetOptionTablesForTests();
    InstallOptions();
  }
  void TearDown() override {
    RemoveOptions();
    HarnessTest::TearDown();
    ResetConfigForTests();
    ResetOptionTablesForTests();
  }
  OptionsGump* Open() {
    return static_cast<OptionsGump*>(CGumpManager::OpenGump(nullptr, OptionsGump::kGumpId, nullptr, false, false));
  }
  // The row of the current tab with the key, and its top.
  static OptionItem* Row(OptionsGump* g, const std::u16string& key, int32_t* top = nullptr) {
    int32_t y = OptionsGump::kRowsTop;
    for (OptionItem* r : g->RowsOf(g->currentTab)) {
      if (r->key == key) {
        if (top) *top = y;
        return r;
      }
      y += r->GetHeight();
    }
    return nullptr;
  }
  static CGump* MessageBox() {
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->IsWaitingGump()) return g;
    return nullptr;
  }
};

TEST(OptionsLayoutGrammar, EndsWhereTheTextStopsMakingSense) {
  struct Case {
    const char* name;
    std::vector<std::u16string> texts;
    size_t rows;
    int32_t lastTab;
  } cases[] = {
      {"plain", Texts({u"notice", u"##", u"#TAB3", u"Name", u"Desc", u"Sound", u"#CHECKBOX%Sound", u"#END"}), 1, 3},
      {"row before a tab", Texts({u"n", u"Sound", u"#CHECKBOX%Sound", u"##", u"#TAB0", u"a", u"b"}), 0, -1},
      {"letter tab", Texts({u"n", u"##", u"#TABA", u"a", u"b", u"x", u"#DUMMY"}), 0, -1},
      {"short tab word", Texts({u"n", u"##", u"#TAB", u"a", u"b"}), 0, -1},
      {"unknown type", Texts({u"n", u"##", u"#TAB1", u"a", u"b", u"x", u"#DUMMY", u"y", u"#KNOB%Sound", u"z",
                              u"#DUMMY"}),
       1, 1},
      {"missing entries", Texts({u"n", u"##", u"#TAB2", u"a", u"b", u"x"}), 0, 2},
      {"tab without its texts", Texts({u"n", u"##", u"#TAB2", u"a"}), 0, -1},
      {"nothing", {}, 0, -1},
  };
  for (const Case& c : cases) {
    const OptionsLayout layout = ReadOptionsLayout(c.texts);
    EXPECT_EQ(layout.rows.size(), c.rows) << c.name;
    int32_t last = -1;
    for (int32_t t = 0; t < kOptionsTabCount; ++t)
      if (layout.present[size_t(t)]) last = t;
    EXPECT_EQ(last, c.lastTab) << c.name;
  }
}

// Each tab of the kit carries the name of its page, in both its forms (the
// selected tabs that are the property window's icon too carry none).
TEST(OptionsTabs, TheKitsTabsCarryTheNamesOfTheirPages) {
  const OptionsLayout layout = ReadOptionsLayout(datakit::KitOptionsLayout("enu"));
  std::vector<std::string> labels, names;
  for (int32_t tab = 0; tab < kOptionsTabCount; ++tab) {
    const int32_t shown = OptionsGump::kTabArts[tab][0], selected = OptionsGump::kTabArts[tab][1];
    if (shown == 0) continue;
    const char* label = datakit::KitOptionsArtLabel(shown);
    ASSERT_NE(label, nullptr) << tab;
    labels.push_back(label);
    names.emplace_back(layout.names[size_t(tab)].begin(), layout.names[size_t(tab)].end());
    if (const char* other = datakit::KitOptionsArtLabel(selected)) {
      EXPECT_STREQ(other, label) << tab;
    }
  }
  EXPECT_EQ(labels, names);
  EXPECT_EQ(labels.size(), 9u);
}

TEST(OptionSlider, PointsMapOntoTheRangeAndAnEmptyRangeDoesNotDivide) {
  struct Case {
    int32_t x, lo, hi, track, value;
  } cases[] = {
      {60, 0, 255, 100, 0},  {70, 0, 255, 100, 0},     {120, 0, 255, 100, 127}, {169, 0, 255, 100, 252},
      {170, 0, 255, 100, 255}, {500, 0, 255, 100, 255}, {120, 5, 5, 100, 5},     {120, 0, 255, 0, 255},
      {120, -10, 10, 100, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SliderValueAt(c.x, c.lo, c.hi, c.track), c.value) << c.x;
  EXPECT_EQ(SliderThumbX(5, 5, 5, 100, 10), 0);
  EXPECT_EQ(SliderThumbX(255, 0, 255, 100, 10), 90);
}

TEST_F(OptionsWindow, OpensOnceFromTheKitLayoutWithEveryRowKnown) {
  OptionsGump* g = Open();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Open(), g);
  EXPECT_EQ(g->currentTab, 0);
  EXPECT_FALSE(g->layout.restartNotice.empty());
  // Every row of the kit's layout names an option the tables know.
  for (const OptionsLayoutRow& r : g->layout.rows) {
    if (r.type.rfind(u"#DUMMY", 0) == 0) continue;
    bool made = false;
    for (const auto& item : g->rows) made = made || (item->tab == r.tab && item->label == OptionLabelText(r.label));
    EXPECT_TRUE(made) << std::string(r.type.begin(), r.type.end());
  }
  for (int32_t tab = 0; tab < kOptionsTabCount; ++tab) {
    g->SelectTab(tab);
    EXPECT_GE(g->scrollRange, 0);
  }
}

// The window holds its frame (drawn from x 50) and its scroll bar with the
// bar's arrows and thumb: a part reaching past its edge draws over a world
// the window never saved, and is left behind on it when the window closes.
TEST_F(OptionsWindow, HoldsItsFrameAndScrollBarWithinItsEdges) {
  OptionsGump* g = Open();
  ASSERT_NE(g, nullptr);
  ASSERT_NE(g->scrollBar, nullptr);
  EXPECT_GE(g->width, 50 + OptionsGump::kFrameWidth);
  const ScreenRect edges = g->ScreenRectangle();
  std::vector<CGump*> parts = {g->scrollBar};
  for (size_t i = 0; i < parts.size(); ++i) {
    for (CGump* c = parts[i]->firstChild; c; c = c->next) parts.push_back(c);
    const ScreenRect r = parts[i]->ScreenRectangle();
    EXPECT_TRUE(r.left >= edges.left && r.top >= edges.top && r.right <= edges.right && r.bottom <= edges.bottom)
        << parts[i]->className << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom
        << " outside " << edges.left << "," << edges.top << "-" << edges.right << "," << edges.bottom;
  }
}

TEST_F(OptionsWindow, EveryTabSaysItsPagesNameAsItsTooltipChosenOrNot) {
  OptionsGump* g = Open();
  ASSERT_NE(g, nullptr);
  for (int32_t chosen : {0, 6}) {
    g->SelectTab(chosen);
    for (int32_t tab = 0; tab < kOptionsTabCount; ++tab) {
      if (OptionsGump::kTabArts[tab][0] == 0) continue;
      SCOPED_TRACE(testing::Message() << "tab " << tab << ", chosen " << chosen);
      const int32_t px = g->TabX(tab) + 20, py = OptionsGump::kTabTops[tab % 5] + 30;
      ASSERT_EQ(g->TabAt(px, py), tab);
      std::u16string text;
      EXPECT_EQ(g->GetTooltip(text, px, py), g->layout.names[size_t(tab)]);
      EXPECT_FALSE(text.empty());
    }
  }
}

TEST_F(OptionsWindow, ACheckboxChangesOnlyAtApplyAndCancelKeepsTheOldValue) {
  OptionsGump* g = Open();
  int32_t top = 0;
  OptionItem* footsteps = Row(g, u"Footsteps", &top);
  ASSERT_NE(footsteps, nullptr);
  g->OnLButtonDown(OptionItem::kLeft + 2, top + 2);
  g->OnLButtonUp(0, 0);
  EXPECT_EQ(g_Config.footsteps, 1);
  g->HandleButtonPress(OptionsGump::kCancel);
  EXPECT_EQ(g_Config.footsteps, 1);

  g = Open();
  Row(g, u"Footsteps", &top);
  g->OnLButtonDown(OptionItem::kLeft + 2, top + 2);
  g->OnLButtonUp(0, 0);
  g->HandleButtonPress(OptionsGump::kApply);
  EXPECT_EQ(g_Config.footsteps, 0);
  EXPECT_EQ(MessageBox(), nullptr);
}

TEST_F(OptionsWindow, TheSliderFollowsTheHeldButton) {
  OptionsGump* g = Open();
  int32_t top = 0;
  OptionItem* volume = Row(g, u"SoundVol", &top);
  ASSERT_NE(volume, nullptr);
  const int32_t trackY = top + volume->GetHeight() - 10;
  g->OnLButtonDown(OptionItem::kLeft - 5, trackY);
  g->OnMouseMove(OptionItem::kLeft + 1000, trackY);
  g->OnLButtonUp(0, 0);
  g->HandleButtonPress(OptionsGump::kApply);
  EXPECT_EQ(g_Config.soundVol, 255);
  g->OnLButtonDown(OptionItem::kLeft - 5, trackY);
  g->OnLButtonUp(0, 0);
  g->HandleButtonPress(OptionsGump::kApply);
  EXPECT_EQ(g_Config.soundVol, 0);
}

TEST_F(OptionsWindow, ARadioWithAnUnofferedValueShowsAndSavesTheFirstChoice) {
  snprintf(g_Config.gamePlayWindowSize, sizeof g_Config.gamePlayWindowSize, "1024x768");
  OptionsGump* g = Open();
  g->SelectTab(1);
  ASSERT_NE(Row(g, u"GamePlayWindowSize"), nullptr);
  g->HandleButtonPress(OptionsGump::kApply);
  EXPECT_STREQ(g_Config.gamePlayWindowSize, "640x480");
}

TEST_F(OptionsWindow, DefaultsResetOnlyTheTabShown) {
  g_Config.footsteps = 0;
  g_Config.alwaysRun = 1;
  OptionsGump* g = Open();
  g->HandleButtonPress(OptionsGump::kDefaults);
  EXPECT_TRUE(g->changed);
  g->HandleButtonPress(OptionsGump::kApply);
  EXPECT_EQ(g_Config.footsteps, 1);
  EXPECT_EQ(g_Config.alwaysRun, 1);
}

TEST_F(OptionsWindow, ARestartPendingChangeShowsTheNotice) {
  OptionsGump* g = Open();
  int32_t top = 0;
  ASSERT_NE(Row(g, u"Sound8Bit$", &top), nullptr);
  g->OnLButtonDown(OptionItem::kLeft + 2, top + 2);
  g->OnLButtonUp(0, 0);
  g->HandleButtonPress(OptionsGump::kOkay);
  EXPECT_EQ(g_Config.sound8Bit, 0);
  EXPECT_TRUE(GetSavedBoolConfigOption(u"Sound8Bit$"));
  EXPECT_NE(MessageBox(), nullptr);
}

// The game page's language shows the language in use; another one picked
// is written for the next start (the configuration's
// UserLanguageCodeString, which the language start-up reads) with the
// restart notice; picking the one in use changes nothing and leaves the
// system's locale deciding.
TEST_F(OptionsWindow, TheLanguageChoiceShowsTheLanguageInUseAndTakesEffectAtTheNextStart) {
  constexpr int32_t kGameTab = 8;
  struct Case {
    const char* inUse;
    int32_t pick;   // the choice clicked (0 English, 1 Deutsch), -1 none
    const char* shown;
    const char* written;   // the UserLanguageCodeString line, or null
    bool notice;
  } cases[] = {
      {"deu", -1, "Deutsch", nullptr, false},
      {"enu", -1, "English", nullptr, false},
      {"deu", 1, "Deutsch", nullptr, false},
      {"deu", 0, "English", "UserLanguageCodeString=enu", true},
      {"enu", 1, "Deutsch", "UserLanguageCodeString=deu", true},
  };
  const std::string before = LanguageManager::getUserLanguageCodeString();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inUse) + " pick " + std::to_string(c.pick));
    LanguageManager::setUserLanguageCodeString(c.inUse);
    ResetOptionTablesForTests();
    OptionsGump* g = Open();
    g->SelectTab(kGameTab);
    int32_t top = 0;
    OptionItem* row = Row(g, u"Language", &top);
    ASSERT_NE(row, nullptr);
    if (c.pick >= 0) row->OnClick(OptionItem::kLeft + 2, top + row->GetHeight() - OptionItem::kChoiceStep * (2 - c.pick), top);
    g->HandleButtonPress(OptionsGump::kOkay);
    EXPECT_EQ(GetSavedRadioConfigOption(u"Language"), c.shown);
    EXPECT_EQ(MessageBox() != nullptr, c.notice);
    const std::vector<std::string> lines = ConfigOptionLines(false);
    bool written = false;
    for (const std::string& line : lines)
      if (line.rfind("UserLanguageCodeString", 0) == 0) {
        written = true;
        EXPECT_EQ(line, c.written ? c.written : "");
      }
    EXPECT_EQ(written, c.written != nullptr);
    // Opened again before the restart, the page shows the language picked,
    // and taking it as it stands asks for nothing more.
    if (CGump* box = MessageBox()) delete box;
    g = Open();
    g->SelectTab(kGameTab);
    g->HandleButtonPress(OptionsGump::kOkay);
    EXPECT_EQ(GetSavedRadioConfigOption(u"Language"), c.shown);
    EXPECT_EQ(MessageBox(), nullptr);
    EXPECT_EQ(ConfigOptionLines(false), lines);
    if (CGump* box = MessageBox()) delete box;
  }
  LanguageManager::setUserLanguageCodeString(before.c_str());
}

TEST_F(OptionsWindow, ThePickedHueReachesTheWaitingColourRow) {
  OptionsGump* g = Open();
  g->SelectTab(7);
  int32_t top = 0;
  ASSERT_NE(Row(g, u"HighlightColorEnemy", &top), nullptr);
  g->OnLButtonDown(OptionItem::kLeft + 2, top + 2);
  g->OnLButtonUp(0, 0);
  ASSERT_TRUE(g->HuePickerOpen());
  OptionsGump::OnHuePicked(77);
  g->HandleButtonPress(OptionsGump::kApply);
  EXPECT_EQ(g_Config.highlightColorEnemy, 77);
  // A second click while the picker stands only closes it.
  g->OnLButtonDown(OptionItem::kLeft + 2, top + 2);
  g->OnLButtonDown(OptionItem::kLeft + 2, top + 2);
  EXPECT_FALSE(g->HuePickerOpen());
}

TEST_F(OptionsWindow, TheFilterPasswordGuardsTheFilterPage) {
  g_Config.filterPWOn = 1;
  snprintf(g_Config.filterPassword, sizeof g_Config.filterPassword, "secret");
  OptionsGump* g = Open();
  g->SelectTab(9);
  EXPECT_EQ(g->group, OptionsGump::kPromptGroup);
  g->passwordField->SetText("wrong");
  g->HandleButtonPress(OptionsGump::kCheckPassword);
  EXPECT_EQ(g->group, OptionsGump::kPromptGroup);
  ASSERT_NE(MessageBox(), nullptr);
  g->passwordField->SetText("secret");
  g->HandleButtonPress(OptionsGump::kCheckPassword);
  EXPECT_EQ(g->group, OptionsGump::kFilterGroup);

  g->HandleButtonPress(OptionsGump::kNewPasswordPage);
  EXPECT_EQ(g->group, OptionsGump::kNewPasswordGroup);
  g->newPassword[0]->SetText("one");
  g->newPassword[1]->SetText("two");
  g->HandleButtonPress(OptionsGump::kSetPassword);
  EXPECT_STREQ(g_Config.filterPassword, "secret");
  g->newPassword[1]->SetText("one");
  g->HandleButtonPress(OptionsGump::kSetPassword);
  EXPECT_STREQ(g_Config.filterPassword, "one");
  EXPECT_EQ(g->group, OptionsGump::kFilterGroup);
  g->SelectTab(0);
  EXPECT_EQ(g->group, 0);
}

TEST_F(OptionsWindow, FiltersAreTakenOverAtApply) {
  g_App.ignoreCount = 1;
  snprintf(g_App.ignore[0].name, sizeof g_App.ignore[0].name, "Pest");
  g_App.ignore[0].serial = 0x1234;
  OptionsGump* g = Open();
  g->SelectTab(9);
  g->HandleButtonPress(OptionsGump::kShowProfanity);
  EXPECT_EQ(g->profanityList->group, OptionsGump::kFilterGroup);
  g->obscenityToggle->state = 0;
  g->HandleButtonPress(OptionsGump::kApply);
  EXPECT_EQ(g_Config.obscenityFilter, 0);
  ASSERT_EQ(g_App.ignoreCount, 1);
  EXPECT_STREQ(g_App.ignore[0].name, "Pest");
  EXPECT_EQ(g_App.ignore[0].serial, 0x1234u);
}

// The macro tab edits a copy of the live list: the buttons move the
// selection over it, the key field takes the key pressed in it, the toggles
// and the action list write back into the selected record, and the live
// list stays as it was until Apply.
TEST_F(OptionsWindow, TheMacroTabEditsACopyOfTheLiveList) {
  const MacroList live = g_Macros;
  MacroRecord f2;
  f2.virtualKey = plat::VirtualKeyOfScanCode(60);
  f2.scanValue = 60 << 16;
  f2.ctrl = 1;
  f2.actionCount = 1;
  f2.actions[0].action = kMacroSay;
  f2.actions[0].hasText = true;
  f2.actions[0].text = u"Hail";
  g_Macros = {f2};
  OptionsGump* g = Open();
  g->SelectTab(4);
  EXPECT_EQ(g->group, OptionsGump::kMacroGroup);
  ASSERT_EQ(g->macros->list.size(), 1u);
  EXPECT_STREQ(g->keyField->Text(), plat::KeyNameOfScanCode(60));
  EXPECT_EQ(g->ctrlToggle->state, 1);
  EXPECT_EQ(g->shiftToggle->state, 0);
  MacroRecord shown;
  g->macros->actions->ReadActions(&shown);
  ASSERT_EQ(shown.actionCount, 1);
  EXPECT_EQ(shown.actions[0].text, u"Hail");

  // A new macro is appended and selected; its key comes from the key
  // pressed in the focused key field, its modifiers from the toggles.
  g->HandleButtonPress(OptionsGump::kNewMacro);
  EXPECT_EQ(g->macros->selected, 1);
  EXPECT_STREQ(g->keyField->Text(), "");
  CGumpManager::focus = g->keyField;
  g_MainWindow.lastKey = plat::VirtualKeyOfScanCode(61);
  EXPECT_TRUE(SendRawKeyToOptionsKeyField());
  EXPECT_STREQ(g->keyField->Text(), plat::KeyNameOfScanCode(61));
  g->shiftToggle->state = 1;
  g->OnChildKey(g->shiftToggle);
  const MacroRecord& added = g->macros->list[1];
  EXPECT_EQ(added.scanValue, 61 << 16);
  EXPECT_EQ(added.virtualKey, plat::VirtualKeyOfScanCode(61));
  EXPECT_EQ(added.shift, 1);
  EXPECT_EQ(added.ctrl, 0);
  // Another field's key is not taken.
  CGumpManager::focus = nullptr;
  EXPECT_FALSE(SendRawKeyToOptionsKeyField());

  g->HandleButtonPress(OptionsGump::kNextMacro);
  EXPECT_EQ(g->macros->selected, 1);
  g->HandleButtonPress(OptionsGump::kPreviousMacro);
  g->HandleButtonPress(OptionsGump::kPreviousMacro);
  EXPECT_EQ(g->macros->selected, 0);
  EXPECT_STREQ(g->keyField->Text(), plat::KeyNameOfScanCode(60));
  // Deleting the first selects the next, which is now first; deleting
  // every one leaves an empty list.
  g->HandleButtonPress(OptionsGump::kDeleteMacro);
  ASSERT_EQ(g->macros->list.size(), 1u);
  EXPECT_EQ(g->macros->list[0].scanValue, 61 << 16);
  g->HandleButtonPress(OptionsGump::kDeleteMacro);
  g->HandleButtonPress(OptionsGump::kDeleteMacro);
  EXPECT_TRUE(g->macros->list.empty());
  EXPECT_EQ(g->macros->selected, 0);
  // Nothing reached the live list.
  ASSERT_EQ(g_Macros.size(), 1u);
  EXPECT_EQ(g_Macros[0].scanValue, 60 << 16);
  g_Macros = live;
}

}  // namespace
}  // namespace gumptest
