/*
 * Builds the macro editor's controls and carries records between them and the window's working
 * list. The selected index ties both directions together: showing reads that record into the
 * controls, and a control's change goes back to the same record at once, so moving to another
 * macro loses nothing. The buttons change the list or the index and then refresh all the controls.
 * StartMacroEdit has to come first, because the other methods use the working copy without
 * checking that it exists.
 */
#include "options/OptionsMacroTab.h"

#include <algorithm>

#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/ToggleControl.h"
#include "app/App.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "options/MacroGumps.h"
#include "options/OptionsGump.h"
#include "platform/keynames.h"

namespace {

constexpr int32_t kMacroButtonsY = 111;
// The field keeps its art's size: it ends before the label beside it.
constexpr int32_t kKeyFieldArt = 2443;
constexpr int32_t kTab4Labels[][2] = {{147, 135}, {212, 163}, {294, 135}, {294, 163}, {294, 191}, {147, 215}};
// The action list: place, size (ten rows, the list scrolls).
constexpr int32_t kActionListX = 130, kActionListY = 220, kActionListWidth = 314, kActionListHeight = 70;

void SetToggle(CToggleControlGump* toggle, bool on) {
  // Compared as on or off, so any nonzero state counts as on and an unchanged toggle is not
  // redrawn.
  if (!toggle || (toggle->state != 0) == on) return;
  toggle->state = on ? 1 : 0;
  toggle->Redraw();
}

}  // namespace

void OptionsGump::BuildMacroTab() {
  // Comes before the controls because the action list's pointer is kept in the edit made here.
  StartMacroEdit();
  AddOptionsButton(this, 162, kMacroButtonsY, 2460, 2461, 2462, kNewMacro, kMacroGroup);
  AddOptionsButton(this, 215, kMacroButtonsY, 2463, 2464, 2465, kDeleteMacro, kMacroGroup);
  AddOptionsButton(this, 283, kMacroButtonsY, 2466, 2467, 2468, kPreviousMacro, kMacroGroup);
  AddOptionsButton(this, 367, kMacroButtonsY, 2469, 2470, 2471, kNextMacro, kMacroGroup);
  shiftToggle = AddOptionsToggle(this, 258, 130, false, kMacroGroup);
  altToggle = AddOptionsToggle(this, 258, 158, false, kMacroGroup);
  ctrlToggle = AddOptionsToggle(this, 258, 186, false, kMacroGroup);
  keyField = new CInputControlGump(143, 163, this, kKeyFieldArt, 0, CInputControlGump::kModeText, 32, 1, 0, 1, 0, 0);
  keyField->group = kMacroGroup;
  CGumpManager::AddGump(keyField, this);
  macros->actions = new CMacroListGump(kActionListX, kActionListY, kActionListWidth, kActionListHeight, this);
  macros->actions->group = kMacroGroup;
  CGumpManager::AddGump(macros->actions, this);
  AddLabelImages(4, kTab4Labels, 6);
  // Last, once every control exists: the toggles were made off and take their real state here.
  ShowMacro();
}

void OptionsGump::StartMacroEdit() {
  // A fresh edit also puts the selection back to record 0 and has no action list until
  // BuildMacroTab makes one.
  macros = std::make_unique<OptionsMacroEdit>();
  macros->list = g_Macros;
}

void OptionsGump::ShowMacro() {
  OptionsMacroEdit& m = *macros;
  static const MacroRecord kNoMacro{};
  // False for an empty list, where selected is 0 but there is no record 0; the blank record then
  // clears the controls.
  const bool any = m.selected >= 0 && m.selected < int32_t(m.list.size());
  const MacroRecord& record = any ? m.list[size_t(m.selected)] : kNoMacro;
  if (keyField) {
    keyField->SetText(plat::KeyNameOfScanCode(record.scanValue >> 16));
    keyField->Redraw();
  }
  SetToggle(ctrlToggle, record.ctrl != 0);
  SetToggle(altToggle, record.alt != 0);
  SetToggle(shiftToggle, record.shift != 0);
  if (m.actions) m.actions->LoadRows(record);
}

void OptionsGump::OnMacroControlChanged(CGump* control) {
  OptionsMacroEdit& m = *macros;
  // With no macro selected, a change to a control is not stored anywhere.
  if (!control || m.selected < 0 || m.selected >= int32_t(m.list.size())) return;
  MacroRecord& record = m.list[size_t(m.selected)];
  // The key comes from the main window's last key, not from the field's text, so lastKey must be
  // set before this call.
  if (control == keyField) {
    // The field shows the key's name, whatever was typed into it.
    const uint16_t key = g_MainWindow.lastKey;
    record.virtualKey = key;
    // The scan code sits in the upper half: 0x1E is kept as 0x1E0000, and shifting right by 16
    // gives 0x1E back for the name.
    record.scanValue = plat::ScanCodeOfVirtualKey(key) << 16;
    keyField->SetText(plat::KeyNameOfScanCode(record.scanValue >> 16));
    keyField->Redraw();
  } else if (control == ctrlToggle) {
    record.ctrl = ctrlToggle->state != 0;
  } else if (control == altToggle) {
    record.alt = altToggle->state != 0;
  } else if (control == shiftToggle) {
    record.shift = shiftToggle->state != 0;
  } else if (control == m.actions) {
    m.actions->ReadActions(&record);
  }
}

void OptionsGump::ApplyMacros() {
  // SaveMacros is handed no list, so the live macros have to be replaced before it runs.
  ReplaceMacros(macros->list);
  KOReport::print("OptionsGump::Apply: save macros.\n");
  CApp::SaveMacros();
}

void OptionsGump::HandleMacroButton(int32_t id) {
  OptionsMacroEdit& m = *macros;
  const int32_t count = int32_t(m.list.size());
  switch (id) {
    case kNewMacro:
      m.list.push_back(MacroRecord{});
      // The old count is the new record's index: with three macros before, the fourth is at 3.
      m.selected = count;
      break;
    case kDeleteMacro:
      if (count == 0) return;
      // The empty list has already returned, so selected names a real record. Deleting index 2 of
      // three selects 1, deleting index 0 keeps 0, and deleting the only one leaves 0.
      m.list.erase(m.list.begin() + m.selected);
      // The next one, or else the one before.
      m.selected = std::min(m.selected, std::max(count - 2, 0));
      break;
    case kPreviousMacro:
      if (m.selected > 0) --m.selected;
      break;
    case kNextMacro:
      if (m.selected + 1 < count) ++m.selected;
      break;
  }
  ShowMacro();
}

bool SendRawKeyToOptionsKeyField() {
  CGump* focus = CGumpManager::focus;
  // Without this, no focus would match a key field that is still null.
  if (!focus) return false;
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (!g->IsOptions()) continue;
    auto* options = static_cast<OptionsGump*>(g);
    // The first options window found decides; the search does not go on to another.
    if (options->keyField != focus) return false;
    options->OnMacroControlChanged(focus);
    return true;
  }
  return false;
}
