#include "render/ObjectRenderServices.h"

#include "render/AnimatingMobiles.h"
#include "render/DrawManager.h"
#include "render/EffectSequence.h"
#include "render/Effects.h"
#include "render/MobileFrames.h"
#include "render/Weather.h"

namespace {

class RenderOfObjects : public ObjectRenderServices {
 public:
  void StopAction(CMobile* mobile) override { AnimatingMobiles::Stop(mobile, 0); }
  void DeleteAttachedEffects(CMobile* mobile) override { CMissileGump::DeleteAttachedTo(mobile); }
  void DeleteEffectsAimedAt(CMobile* mobile) override { CMissileGump::DeleteAimedAt(mobile); }
  int32_t MountItemToBody(uint16_t graphic) override { return ::MountItemToBody(graphic); }
};
RenderOfObjects g_renderOfObjects;

class RenderOfWalk : public RenderWalkServices {
 public:
  void ComputeRoofZ() override { DrawManager::ComputeRoofZ(); }
  void DirtyCarriedLights(CMobile* mobile) override { ::DirtyCarriedLights(mobile); }
  void ShiftWeatherParticles(int32_t dx, int32_t dy) override { WeatherManager::ShiftParticles(dx, dy); }
  void DeleteWeatherParticles() override { WeatherManager::DeleteParticles(); }
  void ShiftEffects(int32_t dx, int32_t dy) override { CMissileGump::ShiftAll(dx, dy); }
};
RenderOfWalk g_renderOfWalk;

class RenderOfActions : public ActionListServices {
 public:
  void AnimationStart(CMobile* mobile) override { AnimatingMobiles::Start(mobile); }
  bool AnimationStop(CMobile* mobile) override { return AnimatingMobiles::Stop(mobile, 0) != 0; }
  bool RecordAction(CMobile* mobile, int32_t action, int32_t frames, int32_t delay, int32_t repeatCount,
                    int32_t backwards, int32_t repeat) override {
    return ::RecordAction(mobile, action, frames, delay, repeatCount, backwards, repeat);
  }
};
RenderOfActions g_renderOfActions;

}  // namespace

void InstallObjectRender() {
  ObjectRenderServicesSlot::Set(&g_renderOfObjects);
  RenderWalkServicesSlot::Set(&g_renderOfWalk);
  ActionListServicesSlot::Set(&g_renderOfActions);
}

void RemoveObjectRender() {
  ActionListServicesSlot::Set(nullptr);
  RenderWalkServicesSlot::Set(nullptr);
  ObjectRenderServicesSlot::Set(nullptr);
}
