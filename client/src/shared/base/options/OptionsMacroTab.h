// The options window's macro editor (tab 4): the window's edited copy of the
// macro list, the selected macro and its action list. Opening the window
// copies the live list; ShowMacro shows the selected record in the key
// field, the three modifier toggles and the action list; OnMacroControlChanged
// writes a control back into the record; Apply replaces the live list with
// the copy and saves it. Closing without Apply drops the copy.
#pragma once

#include <cstdint>

#include "options/Macros.h"

class CMacroListGump;

struct OptionsMacroEdit {
  MacroList list;                     // the edited copy
  int32_t selected = 0;               // the one shown (0 when the copy is empty)
  CMacroListGump* actions = nullptr;  // the action list, a child of the window
};

// The options window's key field takes raw keys: the key pressed in it
// becomes the selected macro's key. True when the focused field was that
// field (the key is then taken).
bool SendRawKeyToOptionsKeyField();
