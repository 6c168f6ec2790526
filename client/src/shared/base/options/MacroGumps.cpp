/*
 * Turns a macro record into rows that can be edited, and back again. LoadRows makes one row gump
 * per action, and each row builds the argument control its action needs. A choice made in a row
 * arrives at the row's OnChildKey, which rebuilds that control or has the row removed; the list
 * then adds an empty row where one is due and reports to its own owner. Rows and list point at
 * each other with plain pointers, so a row must not be used after RemoveRow has deleted it.
 */
#include "options/MacroGumps.h"

#include <algorithm>
#include <cstdio>

#include "gumps/ButtonGump.h"
#include "gumps/EditList.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/ListBox.h"
#include "gumps/MouseManager.h"
#include "gumps/UnicodeInputControl.h"
#include "options/SkillNames.h"
#include "render/GumpArt.h"
#include "windows/SkillStore.h"
#include "world/Spells.h"

namespace {

constexpr int32_t kFont = 1;
constexpr uint16_t kHue = 0;
// The text field writes in a colour from its hue's ramp: hue 0 has none
// (the text would be drawn in the transparent colour), so the edit lists'
// ink is used.
constexpr uint16_t kTextHue = CEditListGump::kRowHue;
constexpr int32_t kListWidth = 170;
constexpr int32_t kListRows = 12;

std::string SkillName(int32_t skill) {
  // Both limits matter: the loaded count can be smaller than the arrays, and a larger count must
  // not index past kSkillCount.
  if (skill < 0 || skill >= std::min<int>(g_SkillNames.count, kSkillCount)) return {};
  const char* name = g_SkillNames.names[skill];
  // The name is a fixed field of kSkillNameBytes and may fill it without a closing zero, so its
  // length is bounded here.
  return std::string(name, strnlen(name, kSkillNameBytes));
}

bool SkillUsable(int32_t skill) {
  // Bit 0 of a skill's flags marks it as one the player can use; the other bits are ignored.
  return skill >= 0 && skill < std::min<int>(g_SkillNames.count, kSkillCount) && (g_SkillNames.flags[skill] & 1);
}

// The given skill when it can be used, else the next one that can.
int32_t UsableSkillFrom(int32_t skill) {
  const int count = std::min<int>(g_SkillNames.count, kSkillCount);
  // A negative skill starts the search at 0. With skills 0 and 1 unusable and 2 usable, a call
  // with 0 gives 2; -1 comes back when no usable skill is left.
  for (int32_t s = std::max(skill, 0); s < count; ++s)
    if (SkillUsable(s)) return s;
  return -1;
}

bool ChoosesArgument(int32_t action) {
  switch (MacroArgumentOf(action)) {
    case MacroArgument::Direction: case MacroArgument::Window: case MacroArgument::Skill:
    case MacroArgument::Spell: case MacroArgument::Hand: return true;
    default: return false;
  }
}

// The text actions of the editor: those that keep a text, and Command.
bool HasTextField(int32_t action) { return MacroArgumentOf(action) == MacroArgument::Text; }

std::string ArgumentName(int32_t action, int32_t argument) {
  switch (MacroArgumentOf(action)) {
    case MacroArgument::Direction: return MacroDirectionEditorName(argument);
    case MacroArgument::Window: return MacroWindowName(argument);
    case MacroArgument::Skill: return SkillName(argument);
    case MacroArgument::Spell: {
      // The id is looked up among the known spells first, so 0 or an id that is not listed shows
      // an empty label.
      for (int32_t n = 0; n < GetSpellCount(); ++n)
        if (GetSpellIdByIndex(n) == argument && argument) return GetSpellName(argument);
      return {};
    }
    case MacroArgument::Hand: return MacroHandEditorName(argument);
    default: return {};
  }
}

// Each item's number is the argument value itself, not its place in the list, so filtering or
// sorting the items does not change what a choice means.
void FillChoices(CListBoxControlGump* list, int32_t action) {
  switch (MacroArgumentOf(action)) {
    case MacroArgument::Direction:
      for (int32_t d = 0; d < kMacroDirectionCount; ++d) list->AddItem(d, MacroDirectionEditorName(d));
      break;
    case MacroArgument::Window:
      // Minimize and Maximize offer just the windows that can be minimized; Open and Close offer
      // every kind.
      for (int32_t k = 0; k < kMacroWindowCount; ++k)
        if ((action != kMacroMinimize && action != kMacroMaximize) || MacroWindowMinimizable(k))
          list->AddItem(k, MacroWindowName(k));
      break;
    case MacroArgument::Skill: {
      // The items follow the order table, but each one carries the skill's own number.
      const uint8_t* order = SkillNameOrder();
      const int count = std::min<int>(g_SkillNames.count, kSkillCount);
      for (int i = 0; i < count; ++i)
        if (SkillUsable(order[i])) list->AddItem(order[i], SkillName(order[i]).c_str());
      break;
    }
    case MacroArgument::Spell:
      for (int32_t n = 0; n < GetSpellCount(); ++n) {
        const int32_t id = GetSpellIdByIndex(n);
        if (id) list->AddItem(id, GetSpellName(id));
      }
      break;
    case MacroArgument::Hand:
      // Hands count from 1, since 0 stands for no hand chosen.
      list->AddItem(1, MacroHandEditorName(1));
      list->AddItem(2, MacroHandEditorName(2));
      break;
    default:
      break;
  }
}

}  // namespace

std::string MacroActionChooserName(int32_t action) {
  if (action == kMacroNoAction) return "(NONE)";
  if (const char* name = MacroActionName(action)) return name;
  char text[32];
  // The longest int takes 11 characters and the words 13, so 25 bytes with the closing zero fit
  // the buffer. A nameless action 60 reads "60 missing name".
  snprintf(text, sizeof text, "%d missing name", int(action));
  return text;
}

CMacroCmdGump::CMacroCmdGump(CMacroListGump* list, int32_t y0, int32_t w, int32_t h, int32_t action,
                             int32_t argument, const std::u16string& text)
    : owner(list) {
  className = "macro cmd gump";
  x = CMacroListGump::kRowX;
  y = y0;
  width = w;
  height = h;
  actionChooser = CInputControlGump::CInputControlGumpPlain(kChooserX, kChooserY, this, kActionWidth, kFieldHeight,
                                                            CInputControlGump::kModePicker, 0, kFont, kHue, 0, 0, 0);
  CGumpManager::AddGump(actionChooser, this);
  // The number has to be set before BuildArgument runs, because Action() reads it from this
  // chooser.
  actionChooser->number = action;
  // Action 0 is the empty row and shows a blank chooser, not a "missing name" text.
  actionChooser->SetText(action ? MacroActionChooserName(action).c_str() : "");
  actionChooser->Redraw();
  BuildArgument(argument, text, true);
}

// Builds at most one control, chosen by the current action. fromMacro tells a stored argument,
// which is kept, from a newly picked action, which starts at a default.
void CMacroCmdGump::BuildArgument(int32_t argument, const std::u16string& text, bool fromMacro) {
  if (argumentChooser) delete argumentChooser;
  if (textField) delete textField;
  // Both pointers are cleared because an action without an argument builds neither control, and
  // ReadAction decides by these pointers what the row holds.
  argumentChooser = nullptr;
  textField = nullptr;
  const int32_t action = Action();
  // This is 4 + 120 + 4 = 128; a control of width 138 then ends at 266, inside the row's 270.
  const int32_t at = kChooserX + kActionWidth + 4;
  if (ChoosesArgument(action)) {
    argumentChooser = CInputControlGump::CInputControlGumpPlain(
        at, kChooserY, this, kArgumentWidth, kFieldHeight, CInputControlGump::kModePicker, 0, kFont, kHue, 0, 0, 0);
    CGumpManager::AddGump(argumentChooser, this);
    int32_t value = 0;
    switch (MacroArgumentOf(action)) {
      // A stored skill that cannot be used moves on to the next usable one, and ReadActions will
      // then return that replacement.
      case MacroArgument::Skill: value = UsableSkillFrom(fromMacro ? argument : 0); break;
      case MacroArgument::Spell: value = fromMacro ? argument : 1; break;
      // A new Arm/Disarm row starts at 0, neither hand; MacroArmDisarm answers that with a notice
      // until a hand is picked.
      case MacroArgument::Hand: value = fromMacro ? argument : 0; break;
      default: value = fromMacro ? argument : 0; break;
    }
    argumentChooser->number = value;
    argumentChooser->SetText(ArgumentName(action, value).c_str());
    argumentChooser->Redraw();
  } else if (HasTextField(action)) {
    textField = CUnicodeInputControlGump::CUnicodeInputControlGumpPlain(
        at, kChooserY, this, kArgumentWidth, kFieldHeight, 0, kTextUnits, kFont, kTextHue, 1, 0, 0);
    CGumpManager::AddGump(textField, this);
    textField->SetText(text.c_str(), kTextUnits);
    textField->Redraw();
  }
}

int32_t CMacroCmdGump::Action() const { return actionChooser ? actionChooser->number : 0; }

MacroAction CMacroCmdGump::ReadAction() const {
  MacroAction a;
  a.action = Action();
  if (argumentChooser) a.argument = argumentChooser->number;
  if (textField) {
    // Set even when the field is empty, so an action that takes text stays marked as such.
    a.hasText = true;
    a.text = textField->Text();
  }
  return a;
}

void CMacroCmdGump::OnLButtonDown(int32_t, int32_t) {
  TopLevel()->BringToFront(true);
}

void CMacroCmdGump::OnRButtonUp(int32_t px, int32_t py) {
  // Adding the row's position turns row coordinates into list coordinates: a click at (5, 3) in a
  // row at (10, 14) is passed on as (15, 17).
  if (owner) owner->OnRButtonUp(px + x, py + y);
}

void CMacroCmdGump::OnChildKey(CGump* child) {
  if (child == actionChooser) {
    if (Action() == kMacroNoAction) {
      // The row goes: nothing of it is touched after.
      if (owner) owner->RemoveRow(this);
      // RemoveRow has already told the list's owner, so no second report is needed.
      return;
    }
    // The old argument means nothing to the new action, so it restarts at its default with an
    // empty text.
    BuildArgument(0, u"", false);
  }
  if (owner) owner->OnRowChanged(this);
}

void CMacroCmdGump::OnChildTargetRequest(CGump* child) {
  // The list is made before the asking child is known, so the last branch has to delete it again.
  auto* list = new CListBoxControlGump2(0, 0, CMacroListGump::kFrameArt, kListWidth, 30, 0, kFont, kHue, kListRows);
  if (child == actionChooser) {
    // Command is not offered, though a loaded row that holds it still shows its name.
    for (int32_t action = 1; action <= kMacroActionCount; ++action)
      if (action != kMacroCommand) list->AddItem(action, MacroActionChooserName(action).c_str());
    list->AddItem(kMacroNoAction, MacroActionChooserName(kMacroNoAction).c_str());
    list->target = actionChooser;
  } else if (child == argumentChooser) {
    FillChoices(list, Action());
    list->target = argumentChooser;
  } else {
    delete list;
    return;
  }
  int32_t px = 0, py = 0;
  MouseManager::GetHotspotPosition(&px, &py);
  list->x = px;
  list->y = py;
  CGumpManager::AddGump(list, nullptr);
  list->visible = 1;
  list->Redraw(-1);
  MouseManager::SetCapture(list);
  // The position is relative to the list, so it is (0, 0) unless adding or drawing the list has
  // moved it.
  list->OnMouseMove(px - list->x, py - list->y);
}

namespace {

void ScrollUp(CGump* button) {
  // The cast holds because the list's constructor makes itself the parent of both scroll buttons.
  if (auto* list = static_cast<CMacroListGump*>(button->parent)) list->Scroll(-1);
}

void ScrollDown(CGump* button) {
  if (auto* list = static_cast<CMacroListGump*>(button->parent)) list->Scroll(1);
}

}  // namespace

// Builds the frame and the buttons but no rows; the first empty row comes from LoadRows.
CMacroListGump::CMacroListGump(int32_t x0, int32_t y0, int32_t w, int32_t h, CGump* ownerGump) : owner(ownerGump) {
  className = "macro list gump";
  x = x0;
  y = y0;
  width = w;
  height = h;
  rowLength = w;
  // The rows' choosers and fields stand on the frame: an empty row shows
  // where to click.
  AllocateFrames(1);
  DrawResizePicInRect(0, kFrameTop, width, height - kFrameTop, kFrameArt, MakeFrameBitmap(0, width, height));
  upButton = new CButtonGump(0, kFrameTop, this, CButtonGump::kPush, 0, ScrollUp, kUpArts[0], kUpArts[1], 0);
  upButton->x = std::max(0, width - upButton->width);
  CGumpManager::AddGump(upButton, this);
  downButton = new CButtonGump(0, 0, this, CButtonGump::kPush, 0, ScrollDown, kDownArts[0], kDownArts[1], 0);
  downButton->x = std::max(0, width - downButton->width);
  downButton->y = std::max(0, height - downButton->height);
  downButton->visible = 0;
  CGumpManager::AddGump(downButton, this);
}

void CMacroListGump::PlaceRows() {
  for (size_t i = 0; i < rows.size(); ++i) {
    CMacroCmdGump* row = rows[i];
    row->y = kFirstRowY + int32_t(i) * kRowStep - scrollOffset_;
    // A row is shown whole or not at all. Scrolled by 26, row 0 sits at 14 - 26 = -12, above the
    // limit of 8, and is hidden, while row 1 takes its place at 14.
    row->visible = row->y >= kTopLimit && row->y + row->height <= height ? 1 : 0;
  }
  downButton->visible = rows.size() > 1 ? 1 : 0;
}

CMacroCmdGump* CMacroListGump::AddRow(int32_t action, int32_t argument, const std::u16string& text) {
  if (rows.size() >= size_t(kMacroMaxActions)) return nullptr;
  const int32_t at = rows.empty() ? kFirstRowY : rows.back()->y + kRowStep;
  auto* row = new CMacroCmdGump(this, at, CMacroCmdGump::kWidth, CMacroCmdGump::kHeight, action, argument, text);
  CGumpManager::AddGump(row, this);
  rows.push_back(row);
  PlaceRows();
  return row;
}

void CMacroListGump::RemoveRow(CMacroCmdGump* row) {
  auto it = std::find(rows.begin(), rows.end(), row);
  if (it == rows.end()) return;
  // Taken before the erase: ten filled rows leave no empty one, so removing any of them must bring
  // it back. With three filled rows and an empty one, removing the first needs no new row.
  const bool wasFull = rows.size() == size_t(kMacroMaxActions) && rows.back()->Action() != 0;
  const bool wasLowest = row == rows.back();
  rows.erase(it);
  delete row;
  PlaceRows();
  if (wasFull || wasLowest || rows.empty()) AddRow(0, 0, u"");
  if (owner) owner->OnChildKey(this);
}

void CMacroListGump::OnRowChanged(CMacroCmdGump* row) {
  // Filling the last row adds the next empty one, up to ten rows; the tenth row, once filled, gets
  // no successor.
  if (!rows.empty() && row == rows.back() && rows.size() <= size_t(kMacroMaxActions - 1) && row->Action() != 0)
    AddRow(0, 0, u"");
  if (owner) owner->OnChildKey(this);
}

void CMacroListGump::Scroll(int32_t direction) {
  // For a height of 140, (140 - 14) / 26 gives 4 rows shown; with 7 rows the offset then stops at
  // 3 * 26 = 78.
  const int32_t shown = std::max(1, (height - kFirstRowY) / kRowStep);
  const int32_t maxOffset = std::max(0, int32_t(rows.size()) - shown) * kRowStep;
  scrollOffset_ = std::clamp(scrollOffset_ + (direction > 0 ? kRowStep : -kRowStep), 0, maxOffset);
  PlaceRows();
}

void CMacroListGump::LoadRows(const MacroRecord& record) {
  for (CMacroCmdGump* row : rows) delete row;
  rows.clear();
  // Reset before the rows are added, because AddRow places them by this offset.
  scrollOffset_ = 0;
  const int count = std::clamp(record.actionCount, 0, kMacroMaxActions);
  for (int i = 0; i < count; ++i) {
    const MacroAction& a = record.actions[i];
    AddRow(a.action, a.argument, a.text);
  }
  if (rows.size() < size_t(kMacroMaxActions)) AddRow(0, 0, u"");
  PlaceRows();
}

void CMacroListGump::ReadActions(MacroRecord* record) const {
  record->actionCount = 0;
  for (CMacroCmdGump* row : rows) {
    // Rows without an action are skipped, so the actions written to the record have no gaps.
    if (row->Action() == 0 || row->Action() == kMacroNoAction) continue;
    if (record->actionCount >= kMacroMaxActions) break;
    record->actions[record->actionCount++] = row->ReadAction();
  }
}

void CMacroListGump::OnRButtonUp(int32_t px, int32_t py) {
  if (owner) owner->OnRButtonUp(px + x, py + y);
}
