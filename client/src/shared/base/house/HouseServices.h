// What the world model and the placement preview ask of the house designer:
// its tool mode, the z range of a design level and whether a tile is on the
// design area. The defaults answer as when no house is being designed; the
// designer installs its own when it starts.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class CDrawItem;

class HouseDesignServices {
 public:
  virtual ~HouseDesignServices() = default;
  // 0, 2, 3 or 4 while the designer is active with that tool; -1 otherwise.
  virtual int32_t ToolMode() { return -1; }
  // `HouseDesignManager::GetLevelZRange`: level -1 is the current level.
  virtual void LevelZRange(int32_t* low, int32_t* high, int32_t level) {
    (void)level;
    *low = *high = 0;
  }
  // `HouseDesignManager::IsOnDesignArea`.
  virtual bool IsOnDesignArea(int32_t x, int32_t y) {
    (void)x, (void)y;
    return false;
  }
  // A new design or revision of the house arrived: when it is the house
  // being designed, the designer brings its floors, counts and grid up to
  // date.
  virtual void DesignChanged(uint32_t serial) { (void)serial; }
  // The designer's own target callback, which the world view calls with no
  // object for continuous placement; null while no house is designed.
  virtual void (*DesignTargetCallback())(CDrawItem*) { return nullptr; }
  // `HouseDesignManager::OnWorldClick`: the object under the pointer over
  // the world (null: none), for the designer's hover.
  virtual void OnWorldClick(CDrawItem* object) { (void)object; }
};

using HouseDesignServicesSlot = ServiceSlot<HouseDesignServices>;
