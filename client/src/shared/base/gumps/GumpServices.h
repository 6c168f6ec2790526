// What the application shell asks of the gump framework: the pointer shape
// and the switches of the popup-help (tooltip) code that configuration
// directives set, and the gumps the program starts with.
#pragma once

#include "app/ServiceSlot.h"

class GumpServices {
 public:
  virtual ~GumpServices() = default;
  // 17 plain pointer, 19 target pointer, 20 busy pointer.
  virtual void SetCursorType(int type) { (void)type; }
  // `PopupHelpSticky` on.
  virtual void SetPopupHelpSticky() {}
  // `PopupHelpPersistant` "no"/"off"/"false"/"0".
  virtual void ClearPopupHelpPersistent() {}
  // The options window's setters store either value into the help code's
  // copies, so that a switch turned off there is off at once.
  virtual void StorePopupHelpSticky(bool on) { (void)on; }
  virtual void StorePopupHelpPersistent(bool on) { (void)on; }
  // `PopupHelpEnabled` with any value: the tooltip code's enabled flag goes
  // to 0 and its turned-off-by-configuration flag to 1.
  virtual void DisablePopupHelp() {}
  // The world-view gump `CMapGump`, kept as the program-wide world view.
  virtual void CreateWorldViewGump() {}
  // The main menu gump `CMainMenuGump`, added to the top-level list.
  virtual void OpenMainMenuGump() {}
};

using GumpServicesSlot = ServiceSlot<GumpServices>;
