// What the walk code and the step test ask of the subsystems around the
// world model: the pointer, the windows, house design, the renderer's roof
// and lights, effects and weather that move with the view, and sound. Each
// is a small virtual call whose default does nothing (or answers as if the
// thing asked about were absent), so that walking runs and is tested alone;
// the owning subsystem installs its own implementation when it starts.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class CMobile;

class WalkServices {
 public:
  virtual ~WalkServices() = default;

  // MouseManager::IsPointerNearCentre. Without a mouse manager the pointer
  // counts as near the centre, so that nothing runs by the pointer.
  virtual bool IsPointerNearCentre() { return true; }

  // House design: a design tool is selected and the player stands in the
  // designed house (HouseDesignManager::IsDesignActive); the components
  // above the player hidden (HouseDesignManager::HideUpperFloors) and the
  // components window laid out again (CHouseComponentsGump::Rebuild) after
  // a step.
  virtual bool IsDesignActive() { return false; }
  virtual void HideUpperFloors() {}
  virtual void RebuildHouseComponents() {}

  // Windows: the player's bank-box window closes; every top-level container
  // window whose object is out of reach (CObjectManager::CanReach) is
  // deleted; the overhead texts are placed again after the view moved.
  virtual void CloseBankBox() {}
  virtual void DeleteUnreachableContainers() {}
  virtual void RepositionBarks() {}

  // What moves with the view: weather particles (WeatherManager::ShiftParticles)
  // and graphical effects (CMissileGump::ShiftAll). A player placed anew
  // by the server leaves its particles behind (WeatherManager::DeleteParticles).
  virtual void ShiftWeatherParticles(int32_t, int32_t) {}
  virtual void DeleteWeatherParticles() {}
  virtual void ShiftEffects(int32_t, int32_t) {}

  // Renderer: the roof cut-off height, the light areas of what a mobile
  // carries.
  virtual void ComputeRoofZ() {}
  virtual void DirtyCarriedLights(CMobile*) {}

  // SoundManager::PlaySoundIfEnabled (id, pan, volume).
  virtual void PlaySoundIfEnabled(int32_t, int32_t, int32_t) {}
};

using WalkServicesSlot = ServiceSlot<WalkServices>;
