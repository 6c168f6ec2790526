// What the login confirmation and world entry ask of the windows: the
// skills window to open with the next skills packet, the object-property
// cache emptied, the edges around the game area laid out, and whether the
// desktop file just loaded sized the window itself. Each default does
// nothing (a desktop that set no window size); the windows fill the slot
// with the window list's start. The sound volume, the macros and the circle
// of transparency are the audio's, the options' and the renderer's own
// (AudioServices, OptionServices, RenderServices).
#pragma once

#include "app/ServiceSlot.h"

class WorldEntryServices {
 public:
  virtual ~WorldEntryServices() = default;
  // The skills window opens when the next skills packet arrives.
  virtual void SetSkillGumpRequested(bool on) { (void)on; }
  virtual void ClearObjectPropertyCache() {}
  // The edges around the game area, laid out for its size as it stands.
  virtual void LayoutGameAreaEdges() {}
  // The desktop file just loaded sized the window itself.
  virtual bool DesktopSetWindowSize() { return false; }
};

using WorldEntryServicesSlot = ServiceSlot<WorldEntryServices>;

void InstallWorldEntryWindows();
void RemoveWorldEntryWindows();
