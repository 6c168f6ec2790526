#include "options/OptionsMacroTab.h"

#include <algorithm>

#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/ToggleControl.h"
#include "options/OptionsGump.h"

namespace {

constexpr int32_t kToggleOff = 2151, kToggleOn = 2153, kToggleHover = 2154;
constexpr int32_t kKeyFieldArt = 2443;
constexpr int32_t kKeyFieldWidth = 100;
constexpr int32_t kTab4Labels[][2] = {{147, 135}, {212, 163}, {294, 135}, {294, 163}, {294, 191}, {147, 215}};

CToggleControlGump* AddModifier(OptionsGump* owner, int32_t x, int32_t y) {
  auto* toggle = new CToggleControlGump(x, y, 0, kToggleOff, kToggleOn, 1, 0, "", 0, 0, 0);
  toggle->hoverOffArt = toggle->hoverOnArt = kToggleHover;
  toggle->group = OptionsGump::kMacroGroup;
  CGumpManager::AddGump(toggle, owner);
  return toggle;
}

void AddMacroButton(OptionsGump* owner, int32_t x, int32_t first, int32_t id) {
  auto* b = new CButtonGump(x, 111, owner, CButtonGump::kPush, 0,
                            [](CGump* g) {
                              if (g) g->SendCommand(g->commandId);
                            },
                            first, first + 1, 0);
  b->hoverArt = first + 2;
  b->sendsCommand = 1;
  b->commandValue = id;
  b->group = OptionsGump::kMacroGroup;
  CGumpManager::AddGump(b, owner);
}

}  // namespace

void OptionsGump::BuildMacroTab() {
  StartMacroEdit();
  AddMacroButton(this, 162, 2460, kNewMacro);
  AddMacroButton(this, 215, 2463, kDeleteMacro);
  AddMacroButton(this, 283, 2466, kPreviousMacro);
  AddMacroButton(this, 367, 2469, kNextMacro);
  shiftToggle = AddModifier(this, 258, 130);
  altToggle = AddModifier(this, 258, 158);
  ctrlToggle = AddModifier(this, 258, 186);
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
