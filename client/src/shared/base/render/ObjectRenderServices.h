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
inline ObjectRenderServices& ObjectRender() { return ObjectRenderServicesSlot::Get(); }

void InstallObjectRender();
void RemoveObjectRender();
