// What the world objects ask of the renderer's lists that point at mobiles:
// the action animation, the graphical effects attached to or aimed at one,
// and the body a mount item shows. Each default does nothing (or answers
// "none"), so that the world model runs and is tested alone; the graphic
// manager fills the slot at its start.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class CMobile;

class ObjectRenderServices {
 public:
  virtual ~ObjectRenderServices() = default;
  // The mobile leaves the animating list.
  virtual void StopAction(CMobile*) {}
  virtual void DeleteAttachedEffects(CMobile*) {}
  virtual void DeleteEffectsAimedAt(CMobile*) {}
  // The body a mount item shows (0 when none).
  virtual int32_t MountItemToBody(uint16_t) { return 0; }
};

using ObjectRenderServicesSlot = ServiceSlot<ObjectRenderServices>;

// What a step asks of the renderer: the roof cut-off height, the light areas
// of what a mobile carries, and the weather particles and graphical effects
// that move with the view. A player placed anew by the server leaves its
// particles behind. Each default does nothing, so that walking runs and is
// tested alone; the graphic manager fills the slot at its start.
class RenderWalkServices {
 public:
  virtual ~RenderWalkServices() = default;
  virtual void ComputeRoofZ() {}
  virtual void DirtyCarriedLights(CMobile*) {}
  virtual void ShiftWeatherParticles(int32_t, int32_t) {}
  virtual void DeleteWeatherParticles() {}
  virtual void ShiftEffects(int32_t, int32_t) {}
};

using RenderWalkServicesSlot = ServiceSlot<RenderWalkServices>;

// The roof cut-off over the player computed anew where the server placed the
// player or changed the season (DrawManager::ComputeRoofZ): the renderer's
// own, from the graphic manager's start to its shut-down; a world run
// without one (as the packets' tests run it) has no roof to cut.
void ComputeRoofOverPlacedPlayer();
inline ObjectRenderServices& ObjectRender() { return ObjectRenderServicesSlot::Get(); }

void InstallObjectRender();
void RemoveObjectRender();
