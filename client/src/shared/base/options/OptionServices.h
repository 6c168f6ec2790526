// What the application shell asks of the options and macros subsystem.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class CGump;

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

// The options window (gump 5000) and the settings it writes, filled with
// the window list (InstallOptions).
class OptionsWindowServices {
 public:
  virtual ~OptionsWindowServices() = default;
  // The options window, linked under the parent and announced to the
  // automation interface; null when the announcement closed it.
  virtual CGump* OpenOptions(CGump* parent) {
    (void)parent;
    return nullptr;
  }
  // Writes the configuration's options (leaving the world, closing the
  // window, the full-screen switch).
  virtual void SaveOptions() {}
  // The focused gump is the entry field of a window that takes raw keys:
  // calls that window's key command and answers true.
  virtual bool RawKeyToFocusedEntry() { return false; }
};
using OptionsWindowServicesSlot = ServiceSlot<OptionsWindowServices>;

// The macros.
class MacroServices {
 public:
  virtual ~MacroServices() = default;
  // The first macro with this key and exactly these modifiers; -1 none.
  virtual int FindMacro(uint16_t key, bool ctrl, bool shift, bool alt) {
    (void)key;
    (void)ctrl;
    (void)shift;
    (void)alt;
    return -1;
  }
  virtual void RunMacro(int index) { (void)index; }
  // The macro step, in the world step.
  virtual void MacroStep() {}
  // The macro delay counter, when not 0, less one.
  virtual void MacroDelayStep() {}
};
using MacroServicesSlot = ServiceSlot<MacroServices>;
