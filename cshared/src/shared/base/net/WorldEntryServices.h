// What the login confirmation and world entry ask of the subsystems around
// them that this program does not have yet: the skills window, the
// object-property cache, the macros, the sound volume, the circle of
// transparency, the game-area edges and the desktop loader. Each default
// does nothing (a desktop that set no window size); each owner, once built,
// answers its line from the start-up.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class WorldEntryServices {
 public:
  virtual ~WorldEntryServices() = default;
  // The skills window opens when the next skills packet arrives.
  virtual void SetSkillGumpRequested(bool on) { (void)on; }
  virtual void ClearObjectPropertyCache() {}
  // The character's macro file.
  virtual void LoadMacros() {}
  // 0-255, from SoundVol.
  virtual void SetSoundVolume(int32_t volume) { (void)volume; }
  // In game-window pixels.
  virtual void SetCircleCentre(int32_t x, int32_t y) { (void)x, (void)y; }
  // The edges around the game area, laid out for its size as it stands.
  virtual void LayoutGameAreaEdges() {}
  // The desktop file just loaded sized the window itself.
  virtual bool DesktopSetWindowSize() { return false; }
};

using WorldEntryServicesSlot = ServiceSlot<WorldEntryServices>;
