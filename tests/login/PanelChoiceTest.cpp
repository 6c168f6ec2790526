// The panel-choice list and the drop-down use of the scroll-choice list: a
// press tells the owner at once and again when the row is chosen one update
// later; the pointer lights the whole panel; a right click keeps it; a
// picked row lands in the target field.
#include <gtest/gtest.h>

#include <functional>

#include "gumps/GumpTestSupport.h"
#include "gumps/InputControl.h"
#include "login/PanelChoiceGump.h"
#include "login/ScrollChoiceGump.h"
#include "app/MemoryManager.h"

namespace gumptest {
namespace {

// Stands in for the window that receives the choice. A notification is noted in the shared log
// before the hook runs, so the entry is there even when the hook deletes the list that is telling
// it. A null child is noted as "none".
class Owner : public PlainGump {
 public:
  explicit Owner(std::vector<std::string>* log) : PlainGump("owner", 0, 0, 400, 300, 1, log) {}
  void Update() override {}
  void OnChildKey(CGump* child) override {
    Note(std::string(":childkey ") + (child ? child->className : "none"));
    if (onChildKey) onChildKey(child);
  }
  std::function<void(CGump*)> onChildKey;
};

class PanelChoiceTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    owner = Add<Owner>(nullptr, &log);
  }
  // The panel starts at 40,50 and measures 150 by 20, so the presses at 45,55 in the tests land
  // five pixels inside it. It gets a row and no target field.
  CPanelChoiceGump* Label(const char* text) {
    auto* panel = Add<CPanelChoiceGump>(owner, 40, 50, 150, 20, owner, nullptr, 0, 0);
    panel->AddRow(1, text, 1153);
    panel->Redraw();
    return panel;
  }
  // The colours of the panel's drawn text pixels.
  static std::vector<uint16_t> TextColours(CPanelChoiceGump* panel) {
    // Zero pixels are skipped as background, and a colour is kept at its first appearance. Two
    // results are therefore equal when the same colours turn up in the same order, wherever the
    // pixels lie.
    std::vector<uint16_t> colours;
    for (uint16_t p : panel->FrameBitmap(0)->pixels)
      if (p && std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
    return colours;
  }
  Owner* owner = nullptr;
};

TEST_F(PanelChoiceTest, APressTellsTheOwnerAtOnceAndAgainWhenTheRowIsChosen) {
  CPanelChoiceGump* panel = Label("Skin Tone");
  // The reference reads null once the gump is deleted, so the test can ask whether the panel
  // survived without touching freed memory.
  const LiveRef<CGump> panelLive = panel;
  log.clear();
  desk.Press(45, 55);
  EXPECT_EQ(log, (std::vector<std::string>{"owner:childkey CPanelChoiceGump"}));
  // The button is still down here: the second notification comes from the update, not from the
  // release.
  desk.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"owner:childkey CPanelChoiceGump", "owner:childkey CPanelChoiceGump"}));
  desk.Release(45, 55);
  EXPECT_NE(panelLive.get(), nullptr);
}

TEST_F(PanelChoiceTest, ThePointerLightsTheWholePanelAndLeavingRestoresTheRowHue) {
  CPanelChoiceGump* panel = Label("Shirt Color");
  const std::vector<uint16_t> normal = TextColours(panel);
  // Without this guard a panel that drew no text would pass the final comparison with two empty
  // lists.
  ASSERT_FALSE(normal.empty());
  panel->OnMouseOver(140, 18);   // past the text, still on the panel
  EXPECT_EQ(panel->panelHover, 1);
  const std::vector<uint16_t> lit = TextColours(panel);
  EXPECT_NE(lit, normal);
  panel->OnMouseLeave();
  EXPECT_EQ(panel->panelHover, 0);
  EXPECT_EQ(panel->highlighted, -1);
  EXPECT_EQ(TextColours(panel), normal);
}

TEST_F(PanelChoiceTest, ARightClickKeepsThePanel) {
  CPanelChoiceGump* panel = Label("Hair Color");
  const LiveRef<CGump> panelLive = panel;
  desk.Click(45, 55, true);
  EXPECT_NE(panelLive.get(), nullptr);
  // The click is still recorded on the panel, so this flag alone does not mean that the gump is
  // gone.
  EXPECT_EQ(panel->closedByUser, 1);
}

TEST_F(PanelChoiceTest, ADropDownWritesThePickedRowIntoItsFieldAndCloses) {
  auto* field = CInputControlGump::CInputControlGumpPlain(10, 10, owner, 120, 20, CInputFieldGump::kModePicker, 30, 1,
                                                          902, 0, 0, 0);
  CGumpManager::AddGump(field, owner);
  // The list has no parent gump and gets the owner as a separate argument, so its x and y already
  // are desk coordinates and the press below adds nothing for the owner.
  auto* list = Add<CScrollChoiceGump>(nullptr, owner, 3500, 100, 100, 200, 150, field, false, false);
  const LiveRef<CGump> listLive = list;
  list->AddRow(7, "Harrowby", 0);
  list->AddRow(9, "Fenmoor", 0);
  log.clear();
  // One row height plus one pixel below the top of the rows is the first pixel line inside row 1,
  // "Fenmoor".
  desk.Press(list->x + list->listLeft + 3, list->y + list->listTop + list->RowHeight() + 1);
  desk.Frame();
  EXPECT_EQ(listLive.get(), nullptr);
  EXPECT_STREQ(field->Text(), "Fenmoor");
  // The field takes the id given to AddRow, 9, and not the row's index, 1.
  EXPECT_EQ(field->number, 9);
  // The one notification names the field as the child, not the list.
  EXPECT_EQ(log, (std::vector<std::string>{"owner:childkey InputControl gump"}));
}

// An owner may close the list from the notification of the pick; the list
// touches nothing of itself after telling it.
TEST_F(PanelChoiceTest, AnOwnerClosingTheListWhenToldOfThePickLeavesItClosedOnce) {
  auto* field = CInputControlGump::CInputControlGumpPlain(10, 10, owner, 120, 20, CInputFieldGump::kModePicker, 30, 1,
                                                          902, 0, 0, 0);
  CGumpManager::AddGump(field, owner);
  // Both kinds of list go through the same steps by way of their shared base class, with the same
  // field as target.
  for (bool panel : {false, true}) {
    CChoiceListGump* list = nullptr;
    if (panel) {
      list = Add<CPanelChoiceGump>(nullptr, 100, 100, 150, 40, owner, field, 0, 0);
    } else {
      list = Add<CScrollChoiceGump>(nullptr, owner, 3500, 100, 100, 200, 150, field, false, false);
    }
    list->AddRow(7, "Harrowby", 0);
    list->AddRow(9, "Fenmoor", 0);
    list->Redraw();
    const LiveRef<CGump> listLive = list;
    // The hook holds its own copy of the live reference. It acts when the child is an input
    // control, which is how the pick is reported, so a panel's earlier notice of the press does
    // not delete it too soon.
    owner->onChildKey = [listLive](CGump* child) {
      if (child && child->IsInputControl()) delete listLive.get();
    };
    log.clear();
    desk.Press(list->x + list->listLeft + 3, list->y + list->listTop + list->RowHeight() + 1);
    // A panel has already told the owner of the press by now. Dropping that entry lets one
    // expected log serve both kinds.
    log.clear();
    desk.Frame();
    EXPECT_EQ(listLive.get(), nullptr) << panel;
    EXPECT_STREQ(field->Text(), "Fenmoor") << panel;
    EXPECT_EQ(log, (std::vector<std::string>{"owner:childkey InputControl gump"})) << panel;
    // Ends the press whose list is gone, so that the next round does not begin with the button
    // held.
    desk.Release(105, 105);
    // Emptied so that "Fenmoor" in the second round must have been written by the panel.
    field->SetText("");
  }
}

}  // namespace
}  // namespace gumptest
