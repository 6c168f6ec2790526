// The options window's macro editor (tab 4): the window's edited copy of the
// macro list and the selected macro. The macro records and the action-list
// control (CMacroListGump) attach here: StartMacroEdit copies the live list,
// ShowMacro shows the selected record in the key field, the three modifier
// toggles and the action list, OnMacroControlChanged writes a control back
// into the record, and ApplyMacros replaces the live list with the copy and
// saves it. Until the records are attached the editor keeps only the count
// and the selection, so the buttons and toggles already work on the frame.
#pragma once

#include <cstdint>

struct OptionsMacroEdit {
  int32_t count = 0;      // macros in the edited copy
  int32_t selected = 0;   // the one shown, 0 when the copy is empty
};
