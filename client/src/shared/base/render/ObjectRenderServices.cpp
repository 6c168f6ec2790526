#include "render/ObjectRenderServices.h"

#include "render/AnimatingMobiles.h"
#include "render/DrawManager.h"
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

bool g_rendering = false;   // from the graphic manager's start to its shut-down

}  // namespace

void InstallObjectRender() {
  ObjectRenderServicesSlot::Set(&g_renderOfObjects);
  RenderWalkServicesSlot::Set(&g_renderOfWalk);
  g_rendering = true;
}

void RemoveObjectRender() {
  g_rendering = false;
  RenderWalkServicesSlot::Set(nullptr);
  ObjectRenderServicesSlot::Set(nullptr);
}

void ComputeRoofOverPlacedPlayer() {
  if (g_rendering) DrawManager::ComputeRoofZ();
}
