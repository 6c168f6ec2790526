// The macro editor's rows and list: built from a macro, changed through the
// choosers, read back.
#include <gtest/gtest.h>

#include <cstdio>

#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/ListBox.h"
#include "gumps/UnicodeInputControl.h"
#include "options/MacroGumps.h"
#include "support/GumpHarness.h"
#include "windows/SkillStore.h"

namespace {

// The owner the list tells of its changes.
class OwnerGump : public CGump {
 public:
  // Counts the notices and ignores which child sent them; the tests need to know only that a
  // change was reported.
  void OnChildKey(CGump*) override { ++changes; }
  int changes = 0;
};

// A null text leaves hasText false, while an empty string would set it. Actions that take no text
// should therefore omit the argument.
MacroAction Action(int32_t number, int32_t argument = 0, const char16_t* text = nullptr) {
  MacroAction a;
  a.action = number;
  a.argument = argument;
  if (text) {
    a.hasText = true;
    a.text = text;
  }
  return a;
}

// What a pick from a chooser's list does: the value into the field, then
// the row is told.
void Choose(CMacroCmdGump* row, CInputControlGump* field, int32_t value) {
  // The value has to be in the field before the row is told, since the notice passes only the
  // field. Choosing kMacroNoAction can take the row out of the list, so tests read list->rows
  // again afterwards.
  field->number = value;
  row->OnChildKey(field);
}

class MacroGumpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
  }
  void SetUp() override {
    desk.Begin();
    // Three skills are enough: Alchemy keeps flag 0 and counts as not usable, while Hiding and
    // Stealth get 1. The first usable skill is therefore index 1, not 0, which a later test relies
    // on. TearDown resets the table because it is global.
    g_SkillNames = SkillNameTable();
    g_SkillNames.count = 3;
    snprintf(g_SkillNames.names[0], kSkillNameBytes, "%s", "Alchemy");
    snprintf(g_SkillNames.names[1], kSkillNameBytes, "%s", "Hiding");
    snprintf(g_SkillNames.names[2], kSkillNameBytes, "%s", "Stealth");
    g_SkillNames.flags[1] = 1;
    g_SkillNames.flags[2] = 1;
    owner = new OwnerGump();
    CGumpManager::AddGump(owner, nullptr);
    // The owner is given twice, to the list as the one to notify and to the manager as the parent.
    list = new CMacroListGump(20, 20, 300, 400, owner);
    CGumpManager::AddGump(list, owner);
  }
  void TearDown() override {
    g_SkillNames = SkillNameTable();
    desk.End();
  }
  gumptest::GumpHarness desk;
  OwnerGump* owner = nullptr;
  CMacroListGump* list = nullptr;
};

// Five actions give six rows, as an empty one is kept for the next entry. The argument is an index
// into the choices of its action: 2 is Stealth for a skill, 1 is Left Hand for arming. Reading
// back skips the empty row, so the count is 5 again.
TEST_F(MacroGumpsTest, RowsBuiltFromAMacroReadBackAsItsActions) {
  MacroRecord r;
  r.actions[0] = Action(kMacroSay, 0, u"Hello");
  r.actions[1] = Action(kMacroWalk, 3);
  r.actions[2] = Action(kMacroOpen, kMacroWindowJournal);
  r.actions[3] = Action(kMacroUseSkill, 2);
  r.actions[4] = Action(kMacroArmDisarm, 1);
  r.actionCount = 5;
  list->LoadRows(r);
  ASSERT_EQ(list->rows.size(), 6u);
  EXPECT_EQ(list->rows.back()->Action(), 0) << "one empty row follows";
  EXPECT_STREQ(list->rows[1]->argumentChooser->Text(), "E (bottomright)");
  EXPECT_STREQ(list->rows[2]->argumentChooser->Text(), "Journal");
  EXPECT_STREQ(list->rows[3]->argumentChooser->Text(), "Stealth");
  EXPECT_STREQ(list->rows[4]->argumentChooser->Text(), "Left Hand");
  MacroRecord back;
  list->ReadActions(&back);
  ASSERT_EQ(back.actionCount, 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(back.actions[i].action, r.actions[i].action);
    EXPECT_EQ(back.actions[i].argument, r.actions[i].argument);
    EXPECT_EQ(back.actions[i].text, r.actions[i].text);
  }
}

TEST_F(MacroGumpsTest, ChoosingNoneOnTheOnlyFilledRowLeavesOneEmptyRow) {
  MacroRecord r;
  r.actions[0] = Action(kMacroBow);
  r.actionCount = 1;
  list->LoadRows(r);
  ASSERT_EQ(list->rows.size(), 2u);
  // The filled row is removed and the empty one moves up to the first position. The list keeps
  // this one row, or there would be nothing left to choose an action in.
  Choose(list->rows[0], list->rows[0]->actionChooser, kMacroNoAction);
  ASSERT_EQ(list->rows.size(), 1u);
  EXPECT_EQ(list->rows[0]->Action(), 0);
  EXPECT_EQ(list->rows[0]->y, CMacroListGump::kFirstRowY);
  EXPECT_GT(owner->changes, 0);
}

// Each pass fills the last row, which makes the list grow by an empty one: two rows after the
// first pass, ten after the ninth. The tenth pass fills the last place and adds none, hence the
// min.
TEST_F(MacroGumpsTest, FillingTheLastRowAddsAnotherUpToTen) {
  list->LoadRows(MacroRecord{});
  for (int n = 1; n <= kMacroMaxActions; ++n) {
    // Fetched anew in each pass, because the row filled before is no longer the last.
    CMacroCmdGump* last = list->rows.back();
    Choose(last, last->actionChooser, kMacroBow);
    EXPECT_EQ(list->rows.size(), size_t(std::min(n + 1, kMacroMaxActions)));
  }
  EXPECT_EQ(list->rows.size(), size_t(kMacroMaxActions)) << "no eleventh row";
  // Removing a row of the full list brings the empty row back.
  Choose(list->rows[3], list->rows[3]->actionChooser, kMacroNoAction);
  ASSERT_EQ(list->rows.size(), size_t(kMacroMaxActions));
  EXPECT_EQ(list->rows.back()->Action(), 0);
  MacroRecord back;
  list->ReadActions(&back);
  // Ten rows are shown but one is empty, so nine actions are read back.
  EXPECT_EQ(back.actionCount, kMacroMaxActions - 1);
}

// One row goes through four actions, and each choice must remove the control of the action before
// it. Command has a text field, a skill or a walk a chooser, and Last Object neither. A new
// chooser starts at its first valid choice.
TEST_F(MacroGumpsTest, ARowShowsTheChooserOrFieldItsActionTakes) {
  MacroRecord r;
  r.actions[0] = Action(kMacroCommand, 0, u"x");
  r.actionCount = 1;
  list->LoadRows(r);
  CMacroCmdGump* row = list->rows[0];
  EXPECT_NE(row->textField, nullptr) << "a Command read from a file keeps its field";
  EXPECT_EQ(row->argumentChooser, nullptr);
  Choose(row, row->actionChooser, kMacroUseSkill);
  ASSERT_NE(row->argumentChooser, nullptr);
  EXPECT_EQ(row->textField, nullptr);
  EXPECT_EQ(row->argumentChooser->number, 1) << "the first usable skill";
  Choose(row, row->actionChooser, kMacroWalk);
  EXPECT_STREQ(row->argumentChooser->Text(), "NW (top)");
  Choose(row, row->actionChooser, kMacroLastObject);
  EXPECT_EQ(row->argumentChooser, nullptr);
  EXPECT_EQ(row->textField, nullptr);
}

TEST_F(MacroGumpsTest, TheActionChooserOffersEveryActionButCommand) {
  list->LoadRows(MacroRecord{});
  CMacroCmdGump* row = list->rows[0];
  // This request opens the list box. The row offers no pointer to it here, so the test searches
  // the manager's gumps for it.
  row->OnChildTargetRequest(row->actionChooser);
  CListBoxControlGump* chooser = nullptr;
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsListBox()) chooser = static_cast<CListBoxControlGump*>(g);
  ASSERT_NE(chooser, nullptr);
  ASSERT_EQ(chooser->itemCount, kMacroActionCount);
  for (int i = 0; i < chooser->itemCount; ++i) EXPECT_NE(chooser->values[i], kMacroCommand);
  // "(NONE)" is the last entry and is included in kMacroActionCount.
  EXPECT_EQ(chooser->values[chooser->itemCount - 1], kMacroNoAction);
  EXPECT_STREQ(chooser->names[chooser->itemCount - 1], "(NONE)");
  // The box was opened by the test and is not kept in the fixture, so it is deleted here.
  delete chooser;
}

// At a height of 80 two rows fit, so the third is hidden and the down button appears. Scrolling by
// 1 moves the view one row: the first is hidden and the third comes into sight. Hidden rows stay
// in the list.
TEST_F(MacroGumpsTest, RowsBelowTheListAreHidden) {
  auto* small = new CMacroListGump(0, 0, 300, 80, owner);
  CGumpManager::AddGump(small, owner);
  for (int i = 0; i < 4; ++i) small->AddRow(kMacroBow, 0, u"");
  EXPECT_EQ(small->rows[0]->visible, 1);
  EXPECT_EQ(small->rows[1]->visible, 1);
  EXPECT_EQ(small->rows[2]->visible, 0);
  EXPECT_EQ(small->downButton->visible, 1);
  small->Scroll(1);
  EXPECT_EQ(small->rows[0]->visible, 0);
  EXPECT_EQ(small->rows[2]->visible, 1);
}

}  // namespace
