// What the world and its drawing ask of the fighting state the server's
// packets keep: the mobile the player may attack, which the player faces in
// war and which is drawn in its notoriety's colour, and which a mobile that
// goes stops being. The defaults answer "none", so that the world model and
// the renderer run and are tested alone; the packet manager's step fills
// the slot.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class CombatServices {
 public:
  virtual ~CombatServices() = default;
  // The serial of the server's last attack reply (0: none).
  virtual uint32_t AttackTarget() { return 0; }
  // The attack target is cleared when it is this serial.
  virtual void ClearAttackTarget(uint32_t) {}
};

using CombatServicesSlot = ServiceSlot<CombatServices>;

void InstallCombatServices();
void RemoveCombatServices();
