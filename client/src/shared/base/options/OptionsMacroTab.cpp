#include "options/OptionsMacroTab.h"

#include <algorithm>

#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/ToggleControl.h"
#include "options/OptionsGump.h"

namespace {

constexpr int32_t kMacroButtonsY = 111;
constexpr int32_t kKeyFieldArt = 2443;
constexpr int32_t kKeyFieldWidth = 100;
constexpr int32_t kTab4Labels[][2] = {{147, 135}, {212, 163}, {294, 135}, {294, 163}, {294, 191}, {147, 215}};

}  // namespace

void OptionsGump::BuildMacroTab() {
  StartMacroEdit();
  AddOptionsButton(this, 162, kMacroButtonsY, 2460, 2461, 2462, kNewMacro, kMacroGroup);
  AddOptionsButton(this, 215, kMacroButtonsY, 2463, 2464, 2465, kDeleteMacro, kMacroGroup);
  AddOptionsButton(this, 283, kMacroButtonsY, 2466, 2467, 2468, kPreviousMacro, kMacroGroup);
  AddOptionsButton(this, 367, kMacroButtonsY, 2469, 2470, 2471, kNextMacro, kMacroGroup);
  shiftToggle = AddOptionsToggle(this, 258, 130, false, kMacroGroup);
  altToggle = AddOptionsToggle(this, 258, 158, false, kMacroGroup);
  ctrlToggle = AddOptionsToggle(this, 258, 186, false, kMacroGroup);
  keyField = new CInputControlGump(143, 163, this, kKeyFieldArt, 0, CInputControlGump::kModeText, 32, 1, 0, 1, 0,
                                   kKeyFieldWidth);
  keyField->group = kMacroGroup;
  CGumpManager::AddGump(keyField, this);
  AddLabelImages(4, kTab4Labels, 6);
}

void OptionsGump::StartMacroEdit() { macros = std::make_unique<OptionsMacroEdit>(); }

void OptionsGump::ShowMacro() {}

void OptionsGump::OnMacroControlChanged(CGump*) {}

void OptionsGump::ApplyMacros() {}

void OptionsGump::HandleMacroButton(int32_t id) {
  OptionsMacroEdit& m = *macros;
  switch (id) {
    case kNewMacro:
      m.selected = m.count++;
      break;
    case kDeleteMacro:
      if (m.count == 0) return;
      --m.count;
      m.selected = std::min(m.selected, std::max(m.count - 1, 0));
      break;
    case kPreviousMacro:
      if (m.selected > 0) --m.selected;
      break;
    case kNextMacro:
      if (m.selected + 1 < m.count) ++m.selected;
      break;
  }
  ShowMacro();
}
