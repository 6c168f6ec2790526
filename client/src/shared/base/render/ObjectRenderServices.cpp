/*
 * Connects the world model's service slots to the renderer's own functions and lists. Four
 * stateless adapters forward each call, and InstallObjectRender puts them into their slots while
 * RemoveObjectRender empties the slots again. A single flag records that the renderer is up, so
 * that the roof computation asked for from outside reaches DrawManager only between those two
 * calls.
 */
#include "render/ObjectRenderServices.h"

#include "app/Presentation.h"
#include "render/AnimatingMobiles.h"
#include "render/DrawManager.h"
#include "render/EffectSequence.h"
#include "render/Effects.h"
#include "render/GraphicManager.h"
#include "render/MobileFrames.h"
#include "render/Weather.h"
#include "render/WorldPick.h"
#include "windows/MapGump.h"

namespace {

class RenderOfObjects : public ObjectRenderServices {
 public:
  // The result of Stop is dropped here; the ActionListServices adapter below makes the same call
  // and passes it on.
  void StopAction(CMobile* mobile) override { AnimatingMobiles::Stop(mobile, 0); }
  void DeleteAttachedEffects(CMobile* mobile) override { CMissileGump::DeleteAttachedTo(mobile); }
  void DeleteEffectsAimedAt(CMobile* mobile) override { CMissileGump::DeleteAimedAt(mobile); }
  // The leading :: reaches the free function; without it the member would find its own name and
  // call itself without end. The same holds for the other forwards written this way.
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

class RenderOfWorldView : public WorldViewServices {
 public:
  CDrawItem* PickDrawItemAtScreenPoint(int32_t x, int32_t y) override {
    // The fixed true completes the pointer pick for this slot, whose contract is that land is
    // skipped.
    return ::PickDrawItemUnderPointer(x, y, true);
  }
  void ClearHighlightedObject() override {
    // The map view may not exist, in which case there is no highlight to forget.
    if (CMapGump* view = GraphicManager::pMapGump) view->ClearHighlightedObject();
  }
  void ClearBackBufferRows() override { ::ClearBackBufferRows(); }
  void DeleteAllGraphicalEffects() override { CMissileGump::DeleteAll(); }
};
RenderOfWorldView g_renderOfWorldView;

}  // namespace

void InstallObjectRender() {
  // The slots are given addresses of objects with static storage, so nothing is allocated here and
  // nothing has to be freed on removal.
  ObjectRenderServicesSlot::Set(&g_renderOfObjects);
  RenderWalkServicesSlot::Set(&g_renderOfWalk);
  ActionListServicesSlot::Set(&g_renderOfActions);
  WorldViewServicesSlot::Set(&g_renderOfWorldView);
  g_rendering = true;
}

void RemoveObjectRender() {
  // The flag falls before the slots are emptied, the reverse of the install order, so it is never
  // set while a slot is already cleared.
  g_rendering = false;
  WorldViewServicesSlot::Set(nullptr);
  ActionListServicesSlot::Set(nullptr);
  RenderWalkServicesSlot::Set(nullptr);
  ObjectRenderServicesSlot::Set(nullptr);
}

void ComputeRoofOverPlacedPlayer() {
  if (g_rendering) DrawManager::ComputeRoofZ();
}
