// What the movement of mobiles asks of the animation list, sound, effects,
// overhead texts and the placement preview. Each default does
// nothing (or answers "none"), so that movement runs and is tested alone;
// the owning subsystems install their own when they start.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class CMobile;

class MovementServices {
 public:
  virtual ~MovementServices() = default;
  // The animating-mobiles list: Start adds the mobile; Stop takes it out
  // and answers true when that released the mobile.
  virtual void AnimationStart(CMobile*) {}
  virtual bool AnimationStop(CMobile*) { return false; }
  // An effect sequence is being recorded: the action goes into it
  // (event type 7) instead of playing; answers whether it took it.
  virtual bool RecordAction(CMobile*, int32_t /*action*/, int32_t /*frames*/, int32_t /*delay*/,
                            int32_t /*repeatCount*/, int32_t /*backwards*/, int32_t /*repeat*/) {
    return false;
  }
  // SoundManager::PlaySound (id, pan, volume, loop, pitch %, force) and
  // SoundManager::PlaySoundAt (id, map position, volume scale, loop, pitch,
  // force).
  virtual void PlaySound(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
  virtual void PlaySoundAt(int32_t, int32_t, int32_t, int32_t, float, int32_t, int32_t, int32_t) {}
  // A multi placement preview is shown.
  virtual bool PreviewShown() { return false; }
  // Every overhead text of the mobile repositions itself and the chain is
  // restacked (CBarkGump::StackBarks).
  virtual void RestackBarks(CMobile*) {}
};

using MovementServicesSlot = ServiceSlot<MovementServices>;
