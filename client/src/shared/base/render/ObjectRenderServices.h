// What the world objects ask of the renderer's lists that point at mobiles:
// the action animation, the graphical effects attached to or aimed at one,
// and the body a mount item shows. Each default does nothing (or answers
// "none"), so that the world model runs and is tested alone; the graphic
// manager fills the slot at its start.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class CDrawItem;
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

// What a mobile's actions ask of the animating-mobiles list and of an effect
// sequence being recorded. Each default does nothing (or answers "none"), so
// that movement runs and is tested alone; the graphic manager fills the slot
// at its start.
class ActionListServices {
 public:
  virtual ~ActionListServices() = default;
  // Start adds the mobile to the list; Stop takes it out and answers true
  // when that released the mobile.
  virtual void AnimationStart(CMobile*) {}
  virtual bool AnimationStop(CMobile*) { return false; }
  // An effect sequence is being recorded: the action goes into it (event
  // type 7) instead of playing; answers whether it took it.
  virtual bool RecordAction(CMobile*, int32_t /*action*/, int32_t /*frames*/, int32_t /*delay*/,
                            int32_t /*repeatCount*/, int32_t /*backwards*/, int32_t /*repeat*/) {
    return false;
  }
};

using ActionListServicesSlot = ServiceSlot<ActionListServices>;
inline ActionListServices& ActionList() { return ActionListServicesSlot::Get(); }

// What the object manager and the map manager ask of the world's drawing.
// Each default does nothing (or answers "none"), so that the world runs and
// is tested alone; the graphic manager fills the slot at its start.
class WorldViewServices {
 public:
  virtual ~WorldViewServices() = default;
  // The world hit test: the item under a screen point, land skipped.
  virtual CDrawItem* PickDrawItemAtScreenPoint(int32_t, int32_t) { return nullptr; }
  // The world view forgets its highlighted object under the pointer.
  virtual void ClearHighlightedObject() {}
  // A land cut-off starts from a cleared back buffer.
  virtual void ClearBackBufferRows() {}
  // The view placed anew leaves no graphical effect behind.
  virtual void DeleteAllGraphicalEffects() {}
};

using WorldViewServicesSlot = ServiceSlot<WorldViewServices>;
inline WorldViewServices& WorldView() { return WorldViewServicesSlot::Get(); }

void InstallObjectRender();
void RemoveObjectRender();
