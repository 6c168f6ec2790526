// What the application shell asks of the options and macros subsystem.
#pragma once

#include "app/ServiceSlot.h"

class OptionServices {
 public:
  virtual ~OptionServices() = default;
  // 0 at icon, 1 always up, 2 follow mouse, 3 single click.
  virtual void SetItemPropsMode(int mode, bool save) { (void)mode, (void)save; }
  // Reads the key names and the macro list.
  virtual void LoadMacros() {}
  virtual void FreeMacroList() {}
};

using OptionServicesSlot = ServiceSlot<OptionServices>;
