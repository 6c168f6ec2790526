// The answers the client installs around the effects, for the tests and the
// fuzz targets that run effects without the program: a mobile that goes
// takes its effects along and ends its action; an action starts on the
// animation list, or is recorded while a sequence records.
#pragma once

#include "render/AnimatingMobiles.h"
#include "render/EffectSequence.h"
#include "render/Effects.h"
#include "render/ObjectRenderServices.h"

namespace test {

template <class Base>
struct WithEffects : Base {
  void DeleteAttachedEffects(CMobile* m) override { CMissileGump::DeleteAttachedTo(m); }
  void DeleteEffectsAimedAt(CMobile* m) override { CMissileGump::DeleteAimedAt(m); }
  void StopAction(CMobile* m) override { AnimatingMobiles::Stop(m, 0); }
};

// Actions start and stop on the animation list, as in the client.
struct AnimationListServices : ActionListServices {
  void AnimationStart(CMobile* m) override { AnimatingMobiles::Start(m); }
  bool AnimationStop(CMobile* m) override { return AnimatingMobiles::Stop(m, 0) != 0; }
};

struct EffectActionListServices : AnimationListServices {
  bool RecordAction(CMobile* m, int32_t action, int32_t frames, int32_t delay, int32_t repeatCount,
                    int32_t backwards, int32_t repeat) override {
    return ::RecordAction(m, action, frames, delay, repeatCount, backwards, repeat);
  }
};

}  // namespace test
