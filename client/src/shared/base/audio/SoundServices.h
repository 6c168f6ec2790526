// The sound manager's place in the program: the start-up makes it and hands
// it the requests of the packet handlers, the effect sequences, the main loop
// and the sound menu command; the exit list takes them back.
#pragma once

#include "app/ServiceSlot.h"

void StartSoundManager();
void StopSoundManager();

// The sound manager, from its start to its shut-down.
class SoundLoopServices {
 public:
  virtual ~SoundLoopServices() = default;
  // SoundManager::Update: after each event, each pass and each world step.
  virtual void SoundUpdate() {}
  // SoundManager::AmbientFading: while an ambient sound fades, the loop
  // leaves no frame out.
  virtual bool AmbientFading() { return false; }
  virtual bool SoundEnabled() { return false; }
  // SoundManager::SetEnabled.
  virtual void SetSoundEnabled(bool on) { (void)on; }
};
using SoundLoopServicesSlot = ServiceSlot<SoundLoopServices>;
