// Weapon abilities: the 13 special attacks, the primary and secondary one
// that each weapon graphic grants, the weapon the player holds now and the
// ability the player has armed. Arming is told to the server; the server
// may clear it again (RefreshAbilityGumps).
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

constexpr int32_t kAbilityCount = 13;
constexpr int32_t kAbilityDisarm = 5;
constexpr int32_t kAbilityParalyzingBlow = 11;

// Program-wide.
struct AbilityState {
  int32_t weaponGraphic = 0;   // 0: nothing in hand
  int32_t armed = 0;           // 0: none, else 1-13
};
extern AbilityState g_Abilities;

// The ability book and the ability icons are refreshed through this; the
// windows subsystem installs its own.
class AbilityWindowServices {
 public:
  virtual ~AbilityWindowServices() = default;
  // Every ability book gets its refresh, every ability icon is redrawn.
  virtual void RefreshAbilityWindows() {}
};
using AbilityWindowServicesSlot = ServiceSlot<AbilityWindowServices>;

const char* GetAbilityName(int32_t id);   // "Invalid" outside 1-13
int32_t GetAbilityNameCliloc(int32_t id);
int32_t GetAbilityClilocId(int32_t id);   // the description
int32_t GetAbilityIconGump(int32_t id);
int32_t GetWeaponPrimaryAbility(int32_t graphic);
int32_t GetWeaponSecondaryAbility(int32_t graphic);
int32_t GetAbilityPrimary();
int32_t GetAbilitySecondary();
int32_t GetPrimaryAbilityIcon();
int32_t GetSecondaryAbilityIcon();
// The weapons shown for an ability (0 stands for bare hands); out holds
// at least kMaxAbilityWeapons entries. Returns the count, 0 outside 1-13.
constexpr int32_t kMaxAbilityWeapons = 11;
int32_t GetAbilityWeapons(int32_t ability, int32_t* out);
// The ability book's name for it.
inline int32_t GetWeaponAbilities(int32_t ability, int32_t* graphics) { return GetAbilityWeapons(ability, graphics); }

namespace Abilities {
// Once per world frame: follows the weapon in the player's hands.
void Update();
}  // namespace Abilities

// Arms the ability, or disarms it when it is the armed one, and tells the
// server (0xD7 sub-command 25). Ids outside 1-13 do nothing.
void ToggleAbility(int32_t id);
// The server cleared the armed ability (0xBF sub-command 0x21).
void RefreshAbilityGumps();
