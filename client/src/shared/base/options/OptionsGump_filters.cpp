// The options window's speech filters (tab 9): the ignore list, the
// obscenity filter and its profanity list, and the filter password that
// guards the page.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "app/App.h"
#include "app/KOCfg.h"
#include "data/FontManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/EditList.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/SimpleGumps.h"
#include "gumps/ToggleControl.h"
#include "gumps/UnicodeInputControl.h"
#include "options/OptionsGump.h"

namespace {

constexpr int32_t kPasswordArt = 2440, kIgnoreArt = 2433, kProfanityArt = 2431;
constexpr int32_t kLabelFont = 1, kLabelHue = 902, kLabelWrap = 152;
constexpr const char* kProfanityLabel = "Click to edit Profanity List";
constexpr int32_t kTab9Labels[][2] = {{162, 115}, {312, 115}, {162, 247}, {332, 247}};
// Between a button and the label beside it.
constexpr int32_t kLabelGap = 6;

// Makes one hidden-text field for the prompt and for both boxes of the new-password page. The
// group is set before the field joins the window, so it belongs to its page from the start.
CInputControlGump* AddPasswordField(OptionsGump* owner, int32_t x, int32_t y, uint8_t group) {
  auto* field = new CInputControlGump(x, y, owner, kPasswordArt, 0, CInputControlGump::kModeText,
                                      int32_t(kConfigNameSize - 1), 1, 0, 1, 0, 0);
  field->password = 1;
  field->group = group;
  CGumpManager::AddGump(field, owner);
  return field;
}

// The rows of an edit list but the last (the one to type into).
template <typename Visit>
void EachEntry(CEditListGump* list, Visit visit) {
  if (!list) return;
  // The visitor's return skips one row and does not end the walk. Of three rows the first two are
  // visited; a list with just its typing row gives none.
  for (EditListRow* r = list->firstRow; r && r != list->lastRow; r = r->next) visit(r->field);
}

}  // namespace

// The prompt's field and button exist only when the password was on as the window was built;
// otherwise passwordField stays null, which HandleFilterButton has to allow for.
void OptionsGump::BuildFilterTab() {
  if (g_Config.filterPWOn) {
    passwordField = AddPasswordField(this, 210, 171, kPromptGroup);
    passwordButton = AddOptionsButton(this, 272, 203, 2450, 2451, 2452, kCheckPassword, kPromptGroup);
  }
  // One row more than may be stored: 20 names and the row to type into make 21.
  ignoreList = new CEditListGump(291, 141, 0, 0, kIgnoreArt, kMaxIgnored + 1);
  ignoreList->group = kFilterGroup;
  CGumpManager::AddGump(ignoreList, this);
  // The serial travels with its name through the row, and ApplyFilters writes the two back
  // together.
  for (int i = 0; i < std::min(g_App.ignoreCount, kMaxIgnored); ++i)
    ignoreList->AddItem(g_App.ignore[i].name, int32_t(g_App.ignore[i].serial));
  ignoreList->AddItem("(new)", 0);

  obscenityToggle = AddOptionsToggle(this, 128, 110, g_Config.obscenityFilter != 0, kFilterGroup);
  filterPasswordToggle = AddOptionsToggle(this, 128, 242, g_Config.filterPWOn != 0, kFilterGroup);

  Image16 label(kLabelWrap, 60);
  FontManager::DrawstringBuf(0, 0, kLabelFont, kLabelHue, kProfanityLabel, kLabelWrap, label.data(), label.width,
                             ScreenRect{0, 0, label.width, label.height}, 0, 0, false);
  profanityLabel = new CDumbGump(132, 160, 0, label.width, label.height, 0, label.data(), -1);
  profanityLabel->group = kFilterGroup;
  CGumpManager::AddGump(profanityLabel, this);
  profanityButton = CButtonGump::CButtonGumpRect(122, 141, 210, 211, this, CButtonGump::kPush, 0,
                                                 nullptr, 0);
  profanityButton->callback = [](CGump* g) {
    if (g) g->SendCommand(g->commandId);
  };
  profanityButton->sendsCommand = 1;
  profanityButton->commandValue = kShowProfanity;
  profanityButton->group = kFilterGroup;
  CGumpManager::AddGump(profanityButton, this);

  CGump* newPasswordButton = AddOptionsButton(this, 300, 242, 2472, 2473, 2474, kNewPasswordPage, kFilterGroup);
  // The last label names that button and stands right of it, however wide
  // its art: at 332 it lay under the button.
  int32_t places[std::size(kTab9Labels)][2];
  // The table is constant, so the fourth place is moved in a copy.
  memcpy(places, kTab9Labels, sizeof places);
  // A button 60 wide puts the label at 300 + 60 + 6 = 366; at 26 or narrower the label stays at
  // 332.
  places[3][0] = std::max(places[3][0], newPasswordButton->x + newPasswordButton->width + kLabelGap);
  AddLabelImages(9, places, 4);

  // Starts hidden at the same corner as the button that opens it. ApplyFilters reads it even when
  // hidden, so the words must be loaded here or Apply would store an empty list.
  profanityList = new CUnicodeEditListGump(122, 141, 0, 0, kProfanityArt, kMaxProfanity + 1, kObsceneWordUnits);
  profanityList->group = kHiddenGroup;
  CGumpManager::AddGump(profanityList, this);
  for (int i = 0; i < std::min(g_App.obsceneCount, kMaxProfanity); ++i) {
    // A stored word may fill all its units without a zero. Copying the full width first gives the
    // string its own terminator, so the length count on the next line can't run past the entry.
    std::u16string word(g_App.obscene[i].data(), kObsceneWordUnits);
    word.resize(std::char_traits<char16_t>::length(word.c_str()));
    profanityList->AddItem(word.c_str(), 0);
  }
  profanityList->AddItem(u"", 0);

  newPassword[0] = AddPasswordField(this, 213, 145, kNewPasswordGroup);
  newPassword[1] = AddPasswordField(this, 212, 193, kNewPasswordGroup);
  AddOptionsButton(this, 234, 227, 2455, 2454, 2453, kBackToFilters, kNewPasswordGroup);
  AddOptionsButton(this, 305, 226, 2450, 2451, 2452, kSetPassword, kNewPasswordGroup);
}

void OptionsGump::HandleFilterButton(int32_t id) {
  switch (id) {
    case kCheckPassword:
      // A null field is refused before its text is read. The comparison is exact, so case counts.
      if (!passwordField || strcmp(passwordField->Text(), g_Config.filterPassword) != 0) {
        CGumpManager::OpenMessageBox("Password incorrect!", nullptr, false, false, false);
        return;
      }
      ShowGroup(kFilterGroup);
      break;
    case kShowProfanity:
      // The window's group stays as it is; the controls trade groups instead, and the list appears
      // where the label and button were.
      profanityLabel->group = kHiddenGroup;
      profanityButton->group = kHiddenGroup;
      profanityList->group = kFilterGroup;
      break;
    case kNewPasswordPage:
      for (CInputControlGump* field : newPassword) {
        field->SetText("");
        field->Redraw();
      }
      ShowGroup(kNewPasswordGroup);
      break;
    case kBackToFilters: ShowGroup(kFilterGroup); break;
    // Unlike the lists and toggles, a new password doesn't wait for Apply: it reaches the
    // configuration and its file here. Whether it is asked for is filterPWOn, which ApplyFilters
    // sets.
    case kSetPassword:
      // Texts that differ, even in case alone, leave the old password and the current page in
      // place.
      if (strcmp(newPassword[0]->Text(), newPassword[1]->Text()) != 0) {
        CGumpManager::OpenMessageBox("Passwords did not match!", nullptr, false, false, false);
        return;
      }
      // Cut to the field the configuration keeps.
      snprintf(g_Config.filterPassword, sizeof g_Config.filterPassword, "%.*s", int(sizeof g_Config.filterPassword - 1),
               newPassword[0]->Text());
      // Kept in the file the way the configuration reads it back, so that
      // the new password still guards the page after a restart.
      saveConfigDirective(kCfgFilterPassword, g_Config.filterPassword);
      ShowGroup(kFilterGroup);
      break;
  }
}

// Both lists are rebuilt from slot 0 in row order, closing the gaps left by emptied rows. Slots
// past the new count keep their old contents, so readers must go by the counts.
void OptionsGump::ApplyFilters() {
  if (filterPasswordToggle) g_Config.filterPWOn = filterPasswordToggle->state ? 1 : 0;
  int count = 0;
  EachEntry(ignoreList, [&](CInputFieldGump* field) {
    auto* entry = static_cast<CInputControlGump*>(field);
    // The limit is tested before count moves on, so the highest slot written is 19. The
    // placeholder is also known by its text, for when it is no longer the last row.
    if (count == kMaxIgnored || entry->TextLength() == 0 || strcmp(entry->Text(), "(new)") == 0) return;
    IgnoreEntry& e = g_App.ignore[count++];
    snprintf(e.name, sizeof e.name, "%.*s", int(sizeof e.name - 1), entry->Text());
    e.serial = uint32_t(entry->number);
  });
  g_App.ignoreCount = count;
  if (obscenityToggle) g_Config.obscenityFilter = obscenityToggle->state ? 1 : 0;
  count = 0;
  EachEntry(profanityList, [&](CInputFieldGump* field) {
    auto* entry = static_cast<CUnicodeInputControlGump*>(field);
    if (count == kMaxProfanity || entry->TextLength() == 0) return;
    ObsceneWord& word = g_App.obscene[count++];
    // Clearing first and copying at most kObsceneWordUnits - 1 units leaves a zero at the end: a
    // three-letter word is followed by zeros only, and a longer one is cut.
    word.fill(0);
    const char16_t* text = entry->Text();
    for (int i = 0; i < kObsceneWordUnits - 1 && text[i]; ++i) word[size_t(i)] = text[i];
  });
  g_App.obsceneCount = count;
}
