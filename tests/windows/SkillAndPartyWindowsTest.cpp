// The skills window and the party manifest on the headless desk: the rows a
// new window lists, expanding, the value column's three modes and the total,
// a skill dragged onto a collapsed group, the lock button's cycle and its
// packet; the manifest before any party, an empty row kicked, the loot
// toggle out of a party, the leave button's tooltip, names cut to 30
// characters, the party chat window.
#include <gtest/gtest.h>

#include <cstring>

#include "gumps/ButtonGump.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/ResizeGump.h"
#include "gumps/ToggleControl.h"
#include "net/NetServices.h"
#include "support/GumpHarness.h"
#include "windows/WindowsTestSupport.h"
#include "windows/EditGroupGump.h"
#include "windows/PartyGump.h"
#include "windows/PartyInfo.h"
#include "windows/SkillGroups.h"
#include "windows/SkillGump.h"
#include "windows/SkillStore.h"
#include "windows/SkillValues.h"

namespace {

// Drives the skills window, its group editor, the lock buttons and the party manifest by calling
// their handlers directly or by moving the desk's pointer. Results are read from the window
// itself, from the global stores and from net.sent, where the base fixture's recorder keeps the
// packets in sending order. The stores g_SkillGroups, g_SkillValues and g_PartyInfo outlive a
// test, so the fixture resets them before and after it. It does not reset g_SkillNames or the
// desktop state, so a test that changes those puts them back itself. Windows that open by
// themselves are found by walking the list from CGumpManager::head.
class CharacterWindowsTest : public windowstest::DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    // A default store already holds group 0, "Miscellaneous", with every skill in it, so group
    // numbers given by AddSkillGroup in the tests start at 1.
    g_SkillGroups = SkillGroupStore{};
    g_SkillValues = SkillValues{};
    g_PartyInfo.Reset();
  }
  void TearDown() override {
    DeskTest::TearDown();
    g_SkillGroups = SkillGroupStore{};
    g_SkillValues = SkillValues{};
    g_PartyInfo.Reset();
  }
};

// Group 0 exists from the start, so two added groups make three headers. Skill 3 goes to group 1,
// which leaves group 2 without skills.
TEST_F(CharacterWindowsTest, ANewSkillsWindowListsOneCollapsedHeaderPerGroup) {
  AddSkillGroup("Crafts");
  AddSkillGroup("Empty");
  g_SkillGroups.group[3] = 1;
  CSkillGump* w = OpenSkillGump();
  ASSERT_EQ(w->AllRows().size(), 3u);
  for (const CSkillGump::Row& r : w->AllRows()) EXPECT_TRUE(r.header);
  // Expanding the group without skills changes nothing; the first lists
  // every skill but the one moved and the hidden ones.
  w->expanded[2] = true;
  // AllRows reads the expanded flags at once, with no layout needed for the count.
  EXPECT_EQ(w->AllRows().size(), 3u);
  w->expanded[0] = true;
  w->Layout();
  // The expected number comes from the window's own IsSkillListed, so the test holds for whatever
  // names the data marks as hidden.
  size_t listed = 0;
  for (int32_t s = 0; s < kSkillCount; ++s) listed += CSkillGump::IsSkillListed(s) && s != 3;
  EXPECT_EQ(w->AllRows().size(), 3u + listed);
  desk.Frame();
  gumptest::KeepPicture("skills-window", 640, 480, gumptest::GumpHarness::Shown());
  delete w;
}

// Value, base and cap get different numbers so that each mode can be told apart: 52 skills of 10
// give 520, of base 7 give 364, and caps would give 52000.
TEST_F(CharacterWindowsTest, TheTotalSumsValuesWhileTheCapsAreShown) {
  for (int32_t s = 0; s < kSkillCount; ++s) {
    g_SkillValues.value[s] = 10;
    g_SkillValues.base[s] = 7;
    g_SkillValues.cap[s] = 1000;
  }
  CSkillGump* w = OpenSkillGump();
  EXPECT_EQ(w->Total(), 520);
  EXPECT_EQ(w->ShownValue(5), 10);
  w->showCaps->state = 1;
  // Writing the toggle's state by hand tells the window nothing; OnChildKey is the call that makes
  // it take the new state over.
  w->OnChildKey(w->showCaps);
  EXPECT_EQ(w->ShownValue(5), 1000);
  // The column now shows caps, yet the total still adds the values: 520, not 52000.
  EXPECT_EQ(w->Total(), 520);
  // The two toggles exclude each other.
  w->showReal->state = 1;
  w->OnChildKey(w->showReal);
  EXPECT_EQ(w->showCaps->state, 0);
  EXPECT_EQ(w->ShownValue(5), 7);
  EXPECT_EQ(w->Total(), 7 * 52);
  delete w;
}

// The last constructor argument tells an own lock (false) from another character's (true).
TEST_F(CharacterWindowsTest, ALockButtonCyclesItsStateAndTellsTheServer) {
  SkillStateButton own(0, 0, 7, kSkillRaising, false);
  // Each pair is the state and art expected after one click. The button starts at raising, so the
  // third click brings it back there.
  const std::pair<uint8_t, int32_t> cycle[] = {{kSkillLowering, SkillStateButton::kLoweringArt},
                                               {kSkillLocked, SkillStateButton::kLockedArt},
                                               {kSkillRaising, SkillStateButton::kRaisingArt}};
  for (const auto& [state, art] : cycle) {
    own.OnLButtonUp(0, 0);
    EXPECT_EQ(own.state, state);
    EXPECT_EQ(own.gumpArtId, art);
    EXPECT_EQ(g_SkillValues.lock[7], state);
    // The id is followed by the length 6, the skill as 16 bits with the high byte first, and the
    // new state. The store must hold that state too.
    EXPECT_EQ(net.sent.back(), (ClientPacket{0x3A, 0x00, 0x06, 0x00, 0x07, state}));
  }
  // Another character's lock is sent as it is, unchanged.
  SkillStateButton other(0, 0, 9, kSkillLocked, true);
  other.OnLButtonUp(0, 0);
  EXPECT_EQ(other.state, kSkillLocked);
  EXPECT_EQ(net.sent.back(), (ClientPacket{0x3A, 0x00, 0x06, 0x00, 0x09, kSkillLocked}));
}

TEST_F(CharacterWindowsTest, TooManyGroupsAndDeletingGroupZeroAreRefused) {
  CSkillGump* w = OpenSkillGump();
  while (g_SkillGroups.count < kMaxSkillGroups) w->NewGroup();
  // The list is full here, so the next NewGroup must leave the count as it is.
  EXPECT_EQ(g_SkillGroups.count, kMaxSkillGroups);
  w->NewGroup();
  EXPECT_EQ(g_SkillGroups.count, kMaxSkillGroups);
  w->selectedGroup = 0;
  // Keys without a character arrive as 0xE000 plus the virtual key code; 0x2E is Delete. With
  // group 0 selected it removes nothing.
  w->OnKey(0xE000 + 0x2E);
  EXPECT_EQ(g_SkillGroups.count, kMaxSkillGroups);
  w->selectedGroup = 3;
  w->OnKey(0xE000 + 0x2E);
  EXPECT_EQ(g_SkillGroups.count, kMaxSkillGroups - 1);
  delete w;
}

// Opens an editor for the group and replaces the text in its field. The pointer is good until the
// editor closes itself, which a successful rename or delete does.
CEditGroupGump* OpenEditor(int32_t group, const char* name) {
  auto* editor = new CEditGroupGump(group);
  editor->field->SetText(name);
  return editor;
}

// Looks through the manager's list instead of at a pointer, so it also finds an editor the skills
// window opened and can be asked after one has closed.
bool EditorOpen() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (dynamic_cast<CEditGroupGump*>(g)) return true;
  return false;
}

TEST_F(CharacterWindowsTest, TheGroupEditorRenamesAndDeletesButNeverTheFirstGroup) {
  AddSkillGroup("Crafts");
  AddSkillGroup("Tools");
  // Skill 3 sits in the group that will be deleted and skill 5 in the one above it, so the
  // deletion has to treat them differently.
  g_SkillGroups.group[3] = 1;
  g_SkillGroups.group[5] = 2;
  CSkillGump* w = OpenSkillGump();
  w->expanded[2] = true;

  CEditGroupGump* editor = new CEditGroupGump(1);
  // The new editor takes the keyboard focus by itself, so the player can type at once.
  EXPECT_EQ(CGumpManager::focus, editor->field.get());
  EXPECT_EQ(editor->field->caret, editor->field->TextLength()) << "the caret after the name";
  editor->field->SetText("Smithing");
  desk.Frame();
  gumptest::KeepPicture("skills-group-editor", 640, 480, gumptest::GumpHarness::Shown());
  // Enter in the field renames the group and closes the editor.
  editor->OnChildEnter();
  EXPECT_STREQ(g_SkillGroups.names[1], "Smithing");
  EXPECT_FALSE(EditorOpen());

  // An empty name keeps the old one and the editor stays.
  editor = OpenEditor(1, "");
  editor->Rename();
  EXPECT_STREQ(g_SkillGroups.names[1], "Smithing");
  ASSERT_TRUE(EditorOpen());
  // Deleting moves its skills to the first group; the groups above move
  // down with their expanded flags.
  editor->DeleteGroup();
  EXPECT_FALSE(EditorOpen());
  EXPECT_EQ(g_SkillGroups.count, 2);
  EXPECT_STREQ(g_SkillGroups.names[1], "Tools");
  // Skill 3 lost its group and falls back to 0. Skill 5 stays with "Tools", whose number went from
  // 2 to 1, and the expanded flag set at 2 is now found at 1.
  EXPECT_EQ(g_SkillGroups.group[3], 0);
  EXPECT_EQ(g_SkillGroups.group[5], 1);
  EXPECT_TRUE(w->expanded[1]);

  editor = OpenEditor(0, "Other");
  editor->DeleteGroup();
  EXPECT_EQ(g_SkillGroups.count, 2);
  // The refused deletion does not apply the typed "Other" either.
  EXPECT_STREQ(g_SkillGroups.names[0], "Miscellaneous");
  EXPECT_TRUE(EditorOpen()) << "the refusal leaves the editor open";
  editor->OnChildEscape();
  EXPECT_FALSE(EditorOpen());
  delete w;
}

TEST_F(CharacterWindowsTest, ADoubleClickOnAMadeGroupsHeaderOpensTheEditor) {
  AddSkillGroup("Crafts");
  CSkillGump* w = OpenSkillGump();
  // Clicks a group's header twice, 30 pixels into the list and 4 below the row's top. The desk's
  // clock does not move between the clicks, so they count as a double click.
  auto pressTwice = [&](int32_t group) {
    for (const CSkillGump::Row& r : w->ShownRows())
      if (r.header && r.group == group) {
        for (int i = 0; i < 2; ++i) {
          w->OnLButtonDown(CSkillGump::kListLeft + 30, r.top + 4);
          w->OnLButtonUp(CSkillGump::kListLeft + 30, r.top + 4);
        }
        return;
      }
  };
  pressTwice(0);
  EXPECT_FALSE(EditorOpen()) << "the first group has no editor";
  // Lets the clock run on so that the next press cannot pair with the last one on the first group.
  desk.Advance(2000);
  pressTwice(1);
  ASSERT_TRUE(EditorOpen());
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (auto* e = dynamic_cast<CEditGroupGump*>(g)) {
      EXPECT_EQ(e->group, 1);
      EXPECT_STREQ(e->field->Text(), "Crafts");
      e->Close();
      // The walk has to stop here: after Close the loop must not read g->next from the closed
      // editor.
      break;
    }
  delete w;
}

TEST_F(CharacterWindowsTest, AUsableSkillsRowCarriesAUseButtonThatAsksTheServer) {
  // Bit 1 of a skill's flags makes it usable. The flags are global, so the test clears it again at
  // the end.
  g_SkillNames.flags[5] = 1;
  CSkillGump* w = OpenSkillGump();
  w->expanded[0] = true;
  w->Layout();
  std::vector<CButtonGump*> uses;
  for (CGump* c = w->firstChild; c; c = c->next)
    if (c->IsButton() && static_cast<CButtonGump*>(c)->gumpArtId == 2103) uses.push_back(static_cast<CButtonGump*>(c));
  ASSERT_EQ(uses.size(), 1u) << "only the usable skill's row";
  // The button carries its skill number as the command value, which is how one handler serves all
  // rows.
  EXPECT_EQ(uses[0]->commandValue, 5);
  uses[0]->OnLButtonDown(1, 1);
  uses[0]->OnLButtonUp(1, 1);
  // The skill travels as text: after the id, the length 8 and the byte 0x24 come "5 0" and a
  // closing zero.
  EXPECT_EQ(net.sent.back(), (ClientPacket{0x12, 0x00, 0x08, 0x24, '5', ' ', '0', 0x00}));
  // A second layout makes the buttons again without doubling them.
  w->Layout();
  size_t again = 0;
  for (CGump* c = w->firstChild; c; c = c->next)
    again += c->IsButton() && static_cast<CButtonGump*>(c)->gumpArtId == 2103;
  EXPECT_EQ(again, 1u);
  g_SkillNames.flags[5] = 0;
  delete w;
}

TEST_F(CharacterWindowsTest, TheGripResizesTheHeightOnlyWithinTheGameWindow) {
  CSkillGump* w = OpenSkillGump();
  // The top is put at 100 because the largest height depends on it.
  w->MoveTo(100, 100, true, nullptr, false);
  ResizeTallGump(w);
  // ResizeTallGump hands nothing back, so the band is looked up in the manager's list.
  ResizeGump* band = nullptr;
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (auto* r = dynamic_cast<ResizeGump*>(g)) band = r;
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->minHeight, 220);
  // The window may grow down to 20 pixels above the screen's bottom; a screen 480 high would allow
  // 480 - 100 - 20 = 360.
  EXPECT_EQ(band->maxHeight, CGumpManager::ScreenHeight() - 100 - 20);
  // Equal limits on both sides pin the width, so dragging the grip changes the height alone.
  EXPECT_EQ(band->minWidth, w->width);
  EXPECT_EQ(band->maxWidth, w->width);
  delete band;
  delete w;
}

TEST_F(CharacterWindowsTest, TheOwnSkillsWindowTakesItsRestoredPlace) {
  DesktopState& d = Desktop();
  d.pendingFlag = true;
  // The entry holds a height of 360 and the place 40, 30, which the window must take over when it
  // opens.
  d.pending = {DesktopPending{DSK_SKILLS, 0, false, 0, 320, 360, 40, 30}};
  CSkillGump* w = OpenSkillGump();
  EXPECT_EQ(w->x, 40);
  EXPECT_EQ(w->y, 30);
  EXPECT_EQ(w->height, 360);
  // Opening uses the entry up, so a second window would not take the same place, and the flag
  // falls once nothing is pending.
  EXPECT_TRUE(d.pending.empty());
  EXPECT_FALSE(d.pendingFlag);
  delete w;
  // The desktop state is global and outside the fixture's resets.
  ResetDesktopState();
}

TEST_F(CharacterWindowsTest, BeforeAnyPartyThePlayerLeadsAndEmptyRowsSendNothing) {
  PartyGump* m = OpenPartyGump();
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m->addButton, nullptr);
  // A leader gets a kick button on every row, even an empty one, so the command itself must check
  // that the row holds a member.
  for (const LiveRef<CButtonGump>& kick : m->kickButtons) EXPECT_NE(kick, nullptr);
  m->OnCommand(PartyGump::kKick + 3);
  m->OnCommand(PartyGump::kLeave);
  EXPECT_TRUE(net.sent.empty());
  // The loot toggle out of a party changes the flag and sends nothing.
  m->lootToggle->state = 0;
  // The window compares the toggle with the party's flag during a frame; no handler is called for
  // it here.
  desk.Frame();
  EXPECT_FALSE(g_PartyInfo.canLoot);
  EXPECT_TRUE(net.sent.empty());
  gumptest::KeepPicture("party-window", 640, 480, gumptest::GumpHarness::Shown());
  EXPECT_EQ(OpenPartyChatWindow(), nullptr);
  // In a party, the toggle's change goes to the server.
  g_PartyInfo.members[0].serial = 0x2200;
  m->lootToggle->state = 1;
  desk.Frame();
  // Stops the test before back() is called on an empty vector, which would be undefined.
  ASSERT_FALSE(net.sent.empty());
  EXPECT_EQ(net.sent.back()[0], 0xBF);
  m->OnCommand(PartyGump::kOk);
}

// The leave button draws the messenger's back arrow, whose text would be
// the messenger's: its tooltip says what it does here.
TEST_F(CharacterWindowsTest, TheLeaveButtonsTooltipSaysWhatItDoes) {
  PartyGump* m = OpenPartyGump();
  ASSERT_NE(m, nullptr);
  CButtonGump* leave = nullptr;
  // The button is picked by its command value, since its art is shared with another window.
  for (CGump* c = m->firstChild; c; c = c->next)
    if (auto* b = dynamic_cast<CButtonGump*>(c); b && b->commandValue == PartyGump::kLeave) leave = b;
  ASSERT_NE(leave, nullptr);
  std::u16string text;
  EXPECT_EQ(leave->GetTooltip(text, 2, 2), u"Leave or disband the party");
  m->OnCommand(PartyGump::kOk);
}

// Every control of the manifest draws a messenger's art: none gives the
// messenger's text as its tooltip, each says what it does here.
TEST_F(CharacterWindowsTest, EveryControlOfTheManifestHasATooltipOfItsOwn) {
  PartyGump* m = OpenPartyGump();
  ASSERT_NE(m, nullptr);
  struct Case {
    int32_t command;
    const char16_t* tooltip;
  };
  // Row commands are a base plus the row number, so the entries with + 0 and + 9 check the first
  // and the last of ten rows.
  const Case cases[] = {
      {PartyGump::kTell, u"Tell this member"},
      {PartyGump::kTell + 9, u"Tell this member"},
      {PartyGump::kKick, u"Remove this member from the party"},
      {PartyGump::kKick + 9, u"Remove this member from the party"},
      {PartyGump::kMessage, u"Send the party a message"},
      {PartyGump::kLeave, u"Leave or disband the party"},
      {PartyGump::kAdd, u"Add a new member"},
  };
  for (const Case& c : cases) {
    CButtonGump* button = nullptr;
    for (CGump* child = m->firstChild; child; child = child->next)
      if (auto* b = dynamic_cast<CButtonGump*>(child); b && b->commandValue == c.command) button = b;
    ASSERT_NE(button, nullptr) << c.command;
    std::u16string text;
    EXPECT_EQ(button->GetTooltip(text, 2, 2), c.tooltip) << c.command;
  }
  std::u16string text;
  // The loot toggle is reached through its own member and not by a command value, so it stands
  // outside the table.
  EXPECT_EQ(m->lootToggle->GetTooltip(text, 2, 2), u"Let the party loot your corpse");
  m->OnCommand(PartyGump::kOk);
}

TEST_F(CharacterWindowsTest, TheLeaderKicksAMemberOutOfEveryRowHoldingIt) {
  g_PartyInfo.members[0].serial = 0x1000;
  g_PartyInfo.members[1].serial = 0x2200;
  // The precision cuts the name to the field's size less one, which leaves room for the
  // terminator.
  snprintf(g_PartyInfo.members[1].name, sizeof g_PartyInfo.members[1].name, "%.*s",
           int(sizeof g_PartyInfo.members[1].name - 1), "A name of more than thirty characters in all");
  PartyGump* m = OpenPartyGump();
  m->OnCommand(PartyGump::kKick + 1);
  ASSERT_EQ(net.sent.size(), 1u);
  // Ten bytes: the id, the length 0x000A, 0x0006, 0x02 and the member's serial 0x00002200 with the
  // high byte first.
  EXPECT_EQ(net.sent[0], (ClientPacket{0xBF, 0x00, 0x0A, 0x00, 0x06, 0x02, 0x00, 0x00, 0x22, 0x00}));
  // The row is emptied as soon as the request is sent, without waiting for an answer.
  EXPECT_EQ(g_PartyInfo.members[1].serial, 0u);
  g_PartyInfo.leader = false;
  m->RefreshRows();
  EXPECT_EQ(m->addButton, nullptr);
  // Row 0 does hold a member, so it is the lost leadership that stops this kick, and the packet
  // count stays at one.
  m->OnCommand(PartyGump::kKick + 0);
  EXPECT_EQ(net.sent.size(), 1u);
  delete m;
}

}  // namespace

namespace {

// A usable skill carried more than 20 pixels beyond the window's side
// becomes a skill icon that follows the pointer; an unusable one stays a
// drag between groups.
TEST_F(CharacterWindowsTest, AUsableSkillDraggedOutSidewaysBecomesAnIcon) {
  // Runs the same drag twice, so that the skill's usable flag is the one thing that decides
  // between an icon and a plain drag.
  for (const bool usable : {false, true}) {
    CSkillGump* w = OpenSkillGump();
    w->expanded[0] = true;
    w->Layout();
    const CSkillGump::Row* row = nullptr;
    for (const CSkillGump::Row& r : w->ShownRows())
      if (!r.header) {
        row = &r;
        break;
      }
    ASSERT_NE(row, nullptr);
    const int32_t skill = row->skill;
    g_SkillNames.flags[skill] = usable ? 1 : 0;
    int32_t px = 0, py = row->top + 3;
    // Tries x positions from the left until RowAt finds the skill's row, then goes two pixels
    // further in. A px still 0 means not found.
    for (int32_t x = 0; x < w->width && px == 0; ++x)
      if (const CSkillGump::Row* hit = w->RowAt(x, py); hit && hit->skill == skill) px = x + 2;
    ASSERT_GT(px, 0);
    const int32_t sx = w->x + px, sy = w->y + py;
    desk.MoveTo(sx, sy);
    desk.Press(sx, sy);
    // A short move with the button held, followed by a frame, starts the window's own drag.
    desk.MoveTo(sx + 10, sy);
    desk.Frame();
    ASSERT_TRUE(w->dragging);
    // One pixel past the limit of 20: for a window at x 40 and 320 wide the pointer goes to 381.
    desk.MoveTo(w->x + w->width + 21, sy);
    desk.Frame();
    CGump* icon = nullptr;
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->IsSkillIcon()) icon = g;
    EXPECT_EQ(icon != nullptr, usable);
    if (icon) {
      // The window gives its drag up when the icon takes over, so the two never follow the pointer
      // together.
      EXPECT_FALSE(w->dragging);
      desk.MoveTo(500, 400);
      desk.Frame();
      desk.Release(500, 400);
      // The icon hangs centred under the pointer: one 44 wide would stand at 500 - 22 = 478.
      EXPECT_EQ(icon->x, 500 - icon->width / 2) << "the icon followed the pointer";
      delete icon;
    } else {
      // Lets the button go so that the next round does not begin with it held.
      desk.Release(w->x + w->width + 21, sy);
    }
    g_SkillNames.flags[skill] = 0;
    delete w;
    // Passes time so that the next round's press is not taken for the second half of a double
    // click.
    desk.Advance(1000);
  }
}

}  // namespace
