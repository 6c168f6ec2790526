// The character-creation windows on the headless desk with the kit's
// installation: the profession window's pages, descriptions, custom view,
// restricted professions and creation values; the appearance window's
// styles, gender and hues; the starting-city map's cities, descriptions and
// double click; and the creation request they end in.
#include <gtest/gtest.h>

#include <string>

#include "app/KOCfg.h"
#include "app/ServerFeatures.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/HTMLBox.h"
#include "gumps/InputControl.h"
#include "gumps/ListBox.h"
#include "gumps/MouseManager.h"
#include "gumps/SimpleGumps.h"
#include "login/CharCreationGump.h"
#include "login/CreationFlow.h"
#include "login/CreationText.h"
#include "login/ElanMapGump.h"
#include "login/HueControlGump.h"
#include "login/LoginState.h"
#include "login/PanelChoiceGump.h"
#include "login/ProfessionGump.h"
#include "net/LoginPackets.h"
#include "net/NetServices.h"
#include "options/SkillNames.h"

namespace gumptest {
namespace {

// Server features, character list flags and the creation choice are global, so they are reset
// before a test, and the two flag words again after it. A flag left set would change which
// professions and skills the next test is offered.
class CreationWindowsTest : public HarnessTest {
 protected:
  // The login flow is installed before the creation windows and removed after them. The choice is
  // replaced by a fresh one last, so the test starts with no values from an earlier character.
  void SetUp() override {
    HarnessTest::SetUp();
    ResetLoginValues();
    SetCharacterListFlags(0);
    SetServerFeatures(0);
    InstallLoginFlow();
    InstallCreationWindows();
    NetServicesSlot::Set(&net);
    CreationChoice() = NewCharacterChoice{};
  }
  // Windows are closed first, while the slot they are closed through is still filled and the
  // services they may use are still installed.
  void TearDown() override {
    CharacterCreationWindowsSlot::Get().CloseAll();
    RemoveCreationWindows();
    RemoveLoginFlow();
    NetServicesSlot::Set(nullptr);
    SetServerFeatures(0);
    SetCharacterListFlags(0);
    HarnessTest::TearDown();
  }
  // Opens through the slot, as the program does, and returns the global window pointer. The caller
  // checks it for null.
  ProfessionGump* Open() {
    CharacterCreationWindowsSlot::Get().OpenProfessionWindow();
    return GetProfessionGump();
  }
  static std::u16string DescriptionText(HTMLBox* box) { return box ? box->Text() : u"<none>"; }
  static std::string BoxText() {
    // The cast relies on the open message box being a waiting box, which holds for the notices
    // these tests raise.
    auto* box = static_cast<CWaitingGump*>(CGumpManager::openMessageBox);
    return box ? box->text : std::string();   // the manager clears it as the box goes
  }
  // The centre of button i of a page.
  static void ButtonPoint(int32_t i, int32_t* x, int32_t* y) {
    *x = (i % 2 == 0 ? ProfessionGump::kButtonLeftX : ProfessionGump::kButtonRightX) + 90;
    *y = ProfessionGump::kButtonTop + (i / 2) * ProfessionGump::kButtonStep + 30;
  }
  // Buttons fill two columns row by row: an even index is on the left, an odd one on the right,
  // and i / 2 is the row. Index 3 is the right button of the second row.
  void ClickButton(int32_t i) {
    int32_t x = 0, y = 0;
    ButtonPoint(i, &x, &y);
    desk.Click(x, y);
  }
  // The custom character with three distinct skills.
  ProfessionGump* CustomWithSkills(int32_t a, int32_t b, int32_t c) {
    // Drives the custom view by sending the codes its controls would send, not by clicking rows,
    // so it does not depend on where a skill stands in the list.
    ProfessionGump* g = Open();
    // The custom button comes last on the first page, whatever number of professions the file
    // lists.
    ClickButton(int32_t(g->buttons.size()) - 1);
    const int32_t skills[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
      // Opens the list for slot k. The list's own code further down then fills whichever slot was
      // opened last.
      g->Notify(ProfessionGump::kFirstChooserCode + k);
      // Clears the row of the round before. A skill that is not offered then leaves no row chosen
      // instead of repeating the previous skill.
      g->skillList->chosenRow = -1;
      // Rows are searched by skill id because unavailable skills are left out, so a row number
      // need not equal a skill number.
      for (int32_t r = 0; r < g->skillList->count; ++r)
        if (g->skillList->ids[size_t(r)] == skills[k]) g->skillList->chosenRow = r;
      g->Notify(ProfessionGump::kSkillListCode);
    }
    return g;
  }
  // Goes the way a player would, through the custom view and the forward button at (615, 450).
  // Three different skills are needed, or the step is refused and no appearance window is made. A
  // null name leaves the name field as it opened.
  CharCreationGump* Appearance(const char* name) {
    CustomWithSkills(0, 1, 2);
    desk.Click(615, 450);
    CharCreationGump* a = GetCharCreationGump();
    if (a && name) a->nameField->SetText(name);
    return a;
  }
  // Keeps outgoing packets in memory, so a test can read the creation request byte by byte.
  CapturingNet net;
};

TEST_F(CreationWindowsTest, TheFirstPageListsTheTopLevelProfessionsThenTheCustomButton) {
  ProfessionGump* g = Open();
  ASSERT_NE(g, nullptr);
  // Four professions from the file and the custom button.
  ASSERT_EQ(g->buttons.size(), 5u);
  const char* names[] = {"warrior", "mage", "crafts", "necromancer"};
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_NE(g->buttons[i]->record, nullptr);
    EXPECT_EQ(g->buttons[i]->record->name, names[i]);
  }
  // The missing record is what marks the custom button. Code that reads a button's record has to
  // allow for null.
  EXPECT_EQ(g->buttons[4]->record, nullptr);
  EXPECT_EQ(g->buttons[4]->x, 135);
  // Index 4 is the left button of the third row and index 3 the right one of the second, so rows
  // are 277 - 207 = 70 pixels apart.
  EXPECT_EQ(g->buttons[4]->y, 277);
  EXPECT_EQ(g->buttons[3]->x, 330);
  EXPECT_EQ(g->buttons[3]->y, 207);
  EXPECT_EQ(DescriptionText(g->description), ClilocText(ProfessionGump::kGeneralText));
  EXPECT_FALSE(IsCustomCharacter());
  desk.Frame();
  EXPECT_TRUE(KeepPicture("creation-1-professions", 640, 480, GumpHarness::Shown()));
}

TEST_F(CreationWindowsTest, HoveringAButtonShowsItsDescriptionAndLeavingShowsTheGeneralText) {
  ProfessionGump* g = Open();
  int32_t x = 0, y = 0;
  ButtonPoint(1, &x, &y);
  desk.MoveTo(x, y);
  EXPECT_EQ(DescriptionText(g->description), ClilocText(g->buttons[1]->record->descriptionTextNumber));
  ButtonPoint(4, &x, &y);
  desk.MoveTo(x, y);
  EXPECT_EQ(DescriptionText(g->description), ClilocText(ProfessionGump::kCustomText));
  // A point away from the buttons, which must bring the general text back.
  desk.MoveTo(600, 20);
  EXPECT_EQ(DescriptionText(g->description), ClilocText(ProfessionGump::kGeneralText));
}

TEST_F(CreationWindowsTest, ACategoryListsItsChildrenAndTheUpAreaGoesBack) {
  ProfessionGump* g = Open();
  ClickButton(2);
  // A category's page holds just its children, with no custom button, so indices and counts differ
  // from the first page.
  ASSERT_EQ(g->buttons.size(), 2u);
  EXPECT_EQ(g->buttons[0]->record->name, "smith");
  EXPECT_EQ(g->buttons[1]->record->name, "tailor");
  ASSERT_NE(g->buttons[0]->record->parent, nullptr);
  EXPECT_EQ(g->buttons[0]->record->parent->name, "crafts");
  EXPECT_EQ(GetCharCreationGump(), nullptr) << "a category does not go on";
  desk.Click(ProfessionGump::kUpX + 3, ProfessionGump::kUpY + 3);
  EXPECT_EQ(g->buttons.size(), 5u);
}

TEST_F(CreationWindowsTest, AProfessionTakesItsValuesFromTheFileAndGoesOnToTheAppearance) {
  ProfessionGump* g = Open();
  ClickButton(0);
  ASSERT_NE(GetCharCreationGump(), nullptr);
  // The window is hidden, not deleted, which is why g can still be read here.
  EXPECT_FALSE(g->visible);
  const NewCharacterChoice& c = CreationChoice();
  EXPECT_EQ(c.strength, 40);
  EXPECT_EQ(c.dexterity, 30);
  EXPECT_EQ(c.intelligence, 10);
  // Stats and skills are copied into the shared choice at the click, before the appearance window
  // is used.
  EXPECT_EQ(c.skillIds[0], 40);
  EXPECT_EQ(c.skillValues[0], 50);
  EXPECT_EQ(c.skillIds[1], 27);
  EXPECT_EQ(c.skillIds[2], 17);
  EXPECT_EQ(c.profession, 1);
}

TEST_F(CreationWindowsTest, ARestrictedProfessionNeedsTheFeatureAndTheExpansionFlag) {
  ProfessionGump* g = Open();
  ClickButton(3);
  EXPECT_EQ(GetCharCreationGump(), nullptr);
  EXPECT_NE(CGumpManager::openMessageBox, nullptr);
  // The refusal leaves the page as it was, so the same button index can be clicked again below.
  EXPECT_EQ(g->buttons.size(), 5u);
  // The notice is removed by hand so that it cannot stand in the way of the second click.
  delete CGumpManager::openMessageBox;
  // Both the server feature and the list flag are set before the retry. The first attempt had
  // neither.
  SetServerFeatures(ProfessionGump::kRestrictedFeature);
  SetCharacterListFlags(kCharListExpansionFeatures);
  ClickButton(3);
  EXPECT_NE(GetCharCreationGump(), nullptr);
  EXPECT_EQ(CreationChoice().profession, 4);
}

TEST_F(CreationWindowsTest, TheCustomViewAsksForThreeDifferentSkills) {
  ProfessionGump* g = Open();
  ClickButton(4);
  EXPECT_TRUE(IsCustomCharacter());
  EXPECT_TRUE(g->buttons.empty());
  EXPECT_EQ(g->description, nullptr);
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(g->choosers[k]->visible);
    EXPECT_STREQ(g->choosers[k]->Text(), "Click here");
    EXPECT_TRUE(g->statSliders[k]->visible);
  }
  // A chooser opens the skill list; a row fills that slot.
  desk.Click(g->choosers[1]->x + 20, g->choosers[1]->y + 10);
  EXPECT_TRUE(g->skillList->visible);
  // The slot opened is remembered, so the row chosen next goes into chooser 1.
  EXPECT_EQ(g->currentSlot, 1);
  desk.Frame();
  EXPECT_TRUE(KeepPicture("creation-2-custom", 640, 480, GumpHarness::Shown()));
  desk.Click(615, 450);
  // No row was chosen, so the forward button meets three empty slots. The view is hidden behind
  // the notice and no appearance window is made.
  EXPECT_EQ(BoxText(), "You must have three unique skills chosen!");
  EXPECT_FALSE(g->visible);
  EXPECT_EQ(GetCharCreationGump(), nullptr);
}

TEST_F(CreationWindowsTest, SkillsOfTheExpansionAreOfferedOnlyWithItsFlags) {
  // The names the rule reads, put into the table for the test.
  const std::u16string kept[3] = {GetSkillName(45), GetSkillName(49), GetSkillName(50)};
  // The rule goes by name, not by number, so the three names are placed at known numbers. The
  // table is global, which is why the old names are copied first and put back at the end.
  SetSkillName(45, u"Stealth");
  SetSkillName(49, u"Necromancy");
  SetSkillName(50, u"Focus");
  // Necromancy needs the feature bit and the flag together, Focus the flag alone. Stealth is
  // refused in all four rows and skill 0 is offered in all four.
  const struct {
    uint32_t features, flags;
    bool necromancy, focus;
  } cases[] = {
      {0, 0, false, false},
      {0, kCharListExpansionFeatures, false, true},
      {0x10, 0, false, false},
      {0x10, kCharListExpansionFeatures, true, true},
  };
  for (const auto& c : cases) {
    SetServerFeatures(c.features);
    SetCharacterListFlags(c.flags);
    EXPECT_FALSE(ProfessionGump::IsSkillAvailable(45));
    EXPECT_EQ(ProfessionGump::IsSkillAvailable(49), c.necromancy) << c.features << " " << c.flags;
    EXPECT_EQ(ProfessionGump::IsSkillAvailable(50), c.focus) << c.features << " " << c.flags;
    EXPECT_TRUE(ProfessionGump::IsSkillAvailable(0));
  }
  ProfessionGump* g = Open();
  // The window opens under the last row, with both values set, so Stealth is missing even where
  // the most is offered.
  for (int32_t r = 0; r < g->skillList->count; ++r) EXPECT_NE(g->skillList->ids[size_t(r)], 45);
  SetSkillName(45, kept[0].c_str());
  SetSkillName(49, kept[1].c_str());
  SetSkillName(50, kept[2].c_str());
}

TEST_F(CreationWindowsTest, AStatBelowTenIsSentAsTen) {
  ProfessionGump* g = CustomWithSkills(0, 1, 2);
  // Written straight into the slider, to get a value below the minimum past the control.
  g->statSliders[0]->value = 5;
  // The minimum is applied when the values are stored: 5 becomes 10 in the choice.
  g->StoreCreationValues();
  EXPECT_EQ(CreationChoice().strength, 10);
  EXPECT_EQ(CreationChoice().skillIds[1], 1);
}

TEST_F(CreationWindowsTest, TheAppearanceStartsMaleWithShortHairAndSwitchesStylesWithTheGender) {
  CharCreationGump* a = Appearance(nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gender, 0);
  EXPECT_EQ(a->hairItem, 8251);
  EXPECT_EQ(a->facialItem, 0);
  EXPECT_STREQ(a->hairField->Text(), "Short");
  desk.Frame();
  EXPECT_TRUE(KeepPicture("creation-3-appearance", 640, 480, GumpHarness::Shown()));

  auto listRows = [&](CGump* field) {
    // Asks for the field's list, counts the rows of the first list box found and deletes it, so
    // the next call cannot count an old one. The count is read before the delete. The result -1
    // means no list was opened.
    a->OnChildTargetRequest(field);
    for (CGump* w = CGumpManager::head; w; w = w->next)
      if (w->IsListBox()) {
        const int32_t n = static_cast<CListBoxControlGump*>(w)->itemCount;
        delete w;
        return n;
      }
    return -1;
  };
  EXPECT_EQ(listRows(a->hairField), 10);
  EXPECT_EQ(listRows(a->facialField), 8);
  // The gender button toggles: the window starts at 0 and this click makes it 1.
  desk.Click(a->maleButton->x + 5, a->maleButton->y + 5);
  EXPECT_EQ(a->gender, 1);
  EXPECT_FALSE(a->facialField->visible);
  EXPECT_FALSE(a->facialLabel->visible);
  EXPECT_TRUE(a->skirtLabel->visible);
  EXPECT_EQ(listRows(a->hairField), 11);
  // The facial field is hidden for this gender, so asking for its list must open nothing.
  EXPECT_EQ(listRows(a->facialField), -1);
  a->hairField->number = CharCreationGump::kBuns;
  // Setting the number and reporting the key stands in for picking a row, and the window then
  // looks up the matching hair item.
  a->OnChildKey(a->hairField);
  EXPECT_EQ(a->hairItem, 8262);
  a->facialField->number = 2;
  a->facialItem = 8254;
  desk.Frame();
  EXPECT_TRUE(KeepPicture("creation-4-appearance-female", 640, 480, GumpHarness::Shown()));
  a->ToggleGender();
  // Style numbers belong to one gender's list, so a switch drops the chosen style and its item
  // instead of carrying the number over.
  EXPECT_EQ(a->hairStyle, 0);
  EXPECT_EQ(a->hairItem, 0);
  // The second switch brings the gender back to 1, the value stored below.
  a->ToggleGender();
  a->StoreChoice();
  EXPECT_EQ(CreationChoice().gender, 1);
}

TEST_F(CreationWindowsTest, APointerOverAHueControlChangesThePreviewAndAClickKeepsIt) {
  CharCreationGump* a = Appearance(nullptr);
  desk.Click(a->skinLabel->x + 10, a->skinLabel->y + 10);
  // A frame is run between the click on the label and the check that the hue control is open.
  desk.Frame();
  ASSERT_TRUE(a->skinControl->visible);
  const int32_t x0 = a->skinControl->x, y0 = a->skinControl->y;
  desk.MoveTo(x0 + 20, y0 + 40);
  // Read before the click, so that the later check compares the kept hue with the one shown while
  // hovering.
  const int32_t hovered = a->skinHue;
  EXPECT_EQ(hovered, a->skinControl->CurrentHue());
  EXPECT_NE(hovered, 1000) << "the first cell's hue was the start";
  desk.Click(x0 + 20, y0 + 40);
  EXPECT_FALSE(a->skinControl->visible);
  EXPECT_EQ(a->skinHue, hovered);
  // The hue control must give up the mouse when it closes. Otherwise the click on the shirt label
  // below would not arrive.
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
  desk.Click(a->shirtLabel->x + 10, a->shirtLabel->y + 10);
  EXPECT_TRUE(a->shirtControl->visible) << "the next label is reached";
}

TEST_F(CreationWindowsTest, NamesAreCheckedAndEnterAndEscapeRunTheSteps) {
  // One letter is too few for a name, and Enter has to stop here.
  CharCreationGump* a = Appearance("Z");
  a->OnChildEnter();
  EXPECT_EQ(BoxText(), "Your character name is too short.");
  EXPECT_FALSE(a->visible);
  delete CGumpManager::openMessageBox;
  // The notice was deleted directly and the window had been hidden for it, so the test shows the
  // window again before trying Escape.
  a->visible = 1;
  a->OnChildEscape();
  EXPECT_FALSE(a->visible);
  ASSERT_NE(GetProfessionGump(), nullptr);
  EXPECT_TRUE(GetProfessionGump()->visible) << "the custom view comes back";
}

TEST_F(CreationWindowsTest, TheMapShowsNineCitiesForACustomCharacterAndADoubleClickCreates) {
  CharCreationGump* a = Appearance("Newcomer");
  a->OnChildEnter();
  CElanMapGump* map = GetElanMapGump();
  ASSERT_NE(map, nullptr);
  // City 2 is chosen from the start, so the map opens with a description.
  EXPECT_EQ(map->selectedCity, 2);
  EXPECT_FALSE(map->CityText(2).empty());
  ASSERT_NE(map->description, nullptr);
  EXPECT_EQ(map->description->Text().substr(0, 10), u"Harrowgate");
  for (int32_t c = 0; c < CElanMapGump::kCities; ++c) EXPECT_TRUE(CElanMapGump::Drawable(c));
  desk.Frame();
  EXPECT_TRUE(KeepPicture("creation-5-map", 640, 480, GumpHarness::Shown()));
  // City 6's label, double clicked.
  const StartingCity& city = CElanMapGump::kCityTable[6];
  // Labels are hit slightly above their stored y, hence the minus 2. A point on no label gives -1.
  EXPECT_EQ(map->CityAt(city.labelX + 2, city.labelY - 2), 6);
  EXPECT_EQ(map->CityAt(5, 5), -1);
  desk.Click(city.labelX + 2, city.labelY - 2);
  desk.Frame();
  desk.Click(city.labelX + 2, city.labelY - 2);
  // Two clicks, one packet: the request is sent for the double click, not once for each click.
  ASSERT_EQ(net.sent.size(), 1u);
  const ClientPacket& p = net.sent[0];
  ASSERT_EQ(p.size(), 104u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p[10])), "Newcomer");
  EXPECT_EQ(p[70], 0);
  EXPECT_EQ(p[74], 0);
  EXPECT_EQ(p[76], 1);
  EXPECT_EQ(p[78], 2);
  // The three stats share 80 points, and the three skill values below share 100, standing in turn
  // with the skill ids 0, 1 and 2.
  EXPECT_EQ(p[71] + p[72] + p[73], 80);
  EXPECT_EQ(p[75] + p[77] + p[79], 100);
  // Two bytes, high one first: 8251 is 32 * 256 + 59.
  EXPECT_EQ((p[82] << 8) | p[83], 8251);
  EXPECT_EQ(CreationChoice().lastSelectedCity, 6);
}

TEST_F(CreationWindowsTest, CityTextsAreTheBlocksAfterTheFirstAndAPredefinedCharacterSkipsTheMap) {
  EXPECT_EQ(CElanMapGump::CityText(0).substr(0, 7), u"Ashford");
  // A city's text may hold blank lines of its own, so a blank line does not end it.
  EXPECT_NE(CElanMapGump::CityText(8).find(u"\n\n"), std::u16string::npos);
  // Numbers outside 0 to 8 give an empty text, on both sides of the range.
  EXPECT_TRUE(CElanMapGump::CityText(9).empty());
  EXPECT_TRUE(CElanMapGump::CityText(-1).empty());

  ProfessionGump* g = Open();
  ClickButton(1);
  CharCreationGump* a = GetCharCreationGump();
  ASSERT_NE(a, nullptr);
  // A predefined character has just cities 1 to 4 of the nine, while a custom one has them all.
  for (int32_t c = 0; c < CElanMapGump::kCities; ++c) EXPECT_EQ(CElanMapGump::Drawable(c), c >= 1 && c <= 4);
  a->nameField->SetText("Mira");
  a->OnChildEnter();
  // Enter sends the request at once, without a map in between.
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0][54], 2) << "the mage's profession number";
  for (CGump* w = CGumpManager::head; w; w = w->next) EXPECT_STRNE(w->className, "map gump");
  EXPECT_FALSE(g->visible);
}

TEST_F(CreationWindowsTest, ASimpleButtonShowsItsThreeArtsAndReportsItsValue) {
  struct Listener : ChoiceListener {
    void OnChoiceNotify(int32_t code) override { codes.push_back(code); }
    std::vector<int32_t> codes;
  } listener;
  auto* b = new SimpleButton;
  b->x = 100, b->y = 100, b->width = 40, b->height = 30;
  b->normalArt = 5537, b->hoverArt = 5538, b->pressedArt = 5539;
  b->listener = &listener;
  b->commandValue = 42;
  CGumpManager::AddGump(b, nullptr);
  // Points are relative to the button, and x 0 is already outside while (1, 1) is inside.
  EXPECT_FALSE(b->HitTest(0, 5)) << "the edges are outside";
  EXPECT_TRUE(b->HitTest(1, 1));
  EXPECT_EQ(b->CurrentArt(), 5537);
  desk.MoveTo(110, 110);
  desk.Frame();
  EXPECT_EQ(b->CurrentArt(), 5538);
  desk.Press(110, 110);
  EXPECT_EQ(b->CurrentArt(), 5539);
  EXPECT_NE(GumpHarness::Probe(110, 110), 0);
  desk.Release(110, 110);
  // The value is reported once for a full press and release.
  EXPECT_EQ(listener.codes, std::vector<int32_t>{42});
  // The pointer still rests on the button, so it goes back to the hover art, not the normal one.
  EXPECT_EQ(b->CurrentArt(), 5538);
}

TEST_F(CreationWindowsTest, TheBackArrowsReturnOneStepKeepingWhatWasChosen) {
  // The map's Back: the appearance window again, with its name, and no map.
  CharCreationGump* a = Appearance("Rowan");
  a->OnChildEnter();
  ASSERT_NE(GetElanMapGump(), nullptr);
  // The same point serves as Back in all three windows, so the one in front decides which step is
  // undone.
  desk.Click(590, 450);
  EXPECT_EQ(GetElanMapGump(), nullptr);
  // The same object is shown again, not a new one, which is how the name survives.
  ASSERT_EQ(GetCharCreationGump(), a);
  EXPECT_TRUE(a->visible);
  EXPECT_STREQ(a->Name(), "Rowan");
  // The appearance's Back with a custom character: its profession view.
  desk.Click(590, 450);
  ProfessionGump* g = GetProfessionGump();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->visible);
  EXPECT_FALSE(a->visible);
  EXPECT_TRUE(IsCustomCharacter());
  // The profession's Back in the custom view: the first page, and it stays.
  desk.Click(590, 450);
  // Back in the custom view changes the page within the window and does not leave it.
  EXPECT_EQ(GetProfessionGump(), g);
  EXPECT_FALSE(IsCustomCharacter());
  EXPECT_EQ(g->buttons.size(), 5u);
  // A predefined profession's appearance goes back to a fresh first page.
  ClickButton(0);
  ASSERT_TRUE(GetCharCreationGump()->visible);
  desk.Click(590, 450);
  ASSERT_NE(GetProfessionGump(), nullptr);
  // The window is fetched again, as it may be a new one after this step.
  EXPECT_EQ(GetProfessionGump()->buttons.size(), 5u);
  EXPECT_TRUE(GetProfessionGump()->visible);
}

}  // namespace
}  // namespace gumptest
