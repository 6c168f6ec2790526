// What the world objects ask of the fighting state the server's packets
// keep: a mobile that goes is no longer the player's attack target. The
// default does nothing, so that the world model runs and is tested alone;
// the packet manager's step fills the slot.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class CombatServices {
 public:
  virtual ~CombatServices() = default;
  // The attack target is cleared when it is this serial.
  virtual void ClearAttackTarget(uint32_t) {}
};

using CombatServicesSlot = ServiceSlot<CombatServices>;

void InstallCombatServices();
void RemoveCombatServices();
