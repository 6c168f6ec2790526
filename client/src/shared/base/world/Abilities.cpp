// The tables are kept sorted by graphic and searched by halves; a graphic
// not in a table has the default ability (Disarm first, Paralyzing Blow
// second), bare hands included.
#include "world/Abilities.h"

#include <algorithm>
#include <vector>

#include "net/NetServices.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

// Works out which two special attacks the held weapon grants and keeps the one the player has
// armed. Update stores the held graphic in the shared g_Abilities, and the getters without
// arguments look their answer up from that graphic on each call, so they are only as fresh as the
// last Update. ToggleAbility changes the armed id and sends it to the server, while
// RefreshAbilityGumps clears it locally. A change of weapon leaves the armed id alone. Changes of
// either value reach the ability windows through RefreshWindows.
AbilityState g_Abilities;

namespace {

// The three bases sit one below their first entry, because ability ids start at 1: id 1 has the
// icon 20992 and id 13 the icon 21004.
constexpr int32_t kAbilityNameCliloc = 1028837;
constexpr int32_t kAbilityDescriptionCliloc = 1061692;
constexpr int32_t kAbilityIconBase = 20991;
constexpr uint16_t kArmAbilityCommand = 25;
constexpr int32_t kWeaponLayer = 1, kSecondHandLayer = 2;

// Fixed fields of 32 characters, as the windows copy them.
constexpr char kAbilityNames[kAbilityCount][32] = {
    "Armor Ignore", "Bleed Attack", "Concussion Blow", "Crushing Blow", "Disarm", "Dismount", "Double Strike",
    "Infecting", "Mortal Strike", "Moving Shot", "Paralyzing Blow", "Shadow Strike", "Whirlwind Attack",
};

// The ability is an id from 1 to 13, not an index into the name table, which starts at 0.
struct WeaponAbility {
  int32_t graphic;
  int32_t ability;
};

// A new row must go in at its place by ascending graphic; out of order, the binary search in
// Lookup can miss it and neighbouring rows, which then silently get the default.
constexpr WeaponAbility kPrimaryAbilities[] = {
    {3568, 13}, {3569, 13}, {3570, 6}, {3571, 6}, {3572, 6}, {3573, 6}, {3713, 4}, {3714, 4},
    {3717, 7}, {3718, 7}, {3719, 2}, {3720, 2}, {3721, 7}, {3722, 7}, {3778, 2}, {3779, 2},
    {3780, 12}, {3781, 12}, {3907, 1}, {3908, 1}, {3909, 2}, {3910, 2}, {3911, 2}, {3912, 2},
    {3913, 4}, {3914, 4}, {3915, 7}, {3916, 7}, {3917, 11}, {3918, 11}, {3919, 3}, {3920, 3},
    {3921, 8}, {3922, 8}, {3932, 3}, {3933, 3}, {3934, 4}, {3935, 4}, {3936, 1}, {3937, 1},
    {3938, 1}, {3939, 1}, {4020, 4}, {4021, 4}, {5039, 1}, {5040, 1}, {5041, 11}, {5042, 11},
    {5043, 12}, {5044, 12}, {5045, 7}, {5046, 7}, {5047, 1}, {5048, 1}, {5049, 4}, {5050, 4},
    {5091, 4}, {5092, 4}, {5110, 8}, {5111, 8}, {5112, 3}, {5113, 3}, {5114, 13}, {5115, 13},
    {5116, 10}, {5117, 10}, {5118, 7}, {5119, 7}, {5120, 1}, {5121, 1}, {5122, 12}, {5123, 12},
    {5124, 2}, {5125, 2}, {5126, 4}, {5127, 4}, {5176, 13}, {5177, 13}, {5178, 4}, {5179, 4},
    {5180, 1}, {5181, 1}, {5182, 13}, {5183, 13}, {5184, 2}, {5185, 2}, {5186, 7}, {5187, 7},
    {9914, 2}, {9915, 11}, {9916, 4}, {9917, 1}, {9918, 11}, {9919, 7}, {9920, 6}, {9921, 7},
    {9922, 1}, {9923, 7}, {9924, 2}, {9925, 11}, {9926, 4}, {9927, 1}, {9928, 11}, {9929, 7},
    {9930, 6}, {9931, 7}, {9932, 1}, {9933, 7},
};

// Holds fewer graphics than the primary table: 3569 has primary 13 there but no row here, so its
// secondary is the fallback, 11.
constexpr WeaponAbility kSecondaryAbilities[] = {
    {3570, 5}, {3571, 5}, {3572, 5}, {3573, 5}, {3713, 5}, {3714, 5}, {3717, 5}, {3718, 5},
    {3719, 6}, {3720, 6}, {3721, 3}, {3722, 3}, {3778, 8}, {3779, 8}, {3780, 5}, {3781, 5},
    {3907, 5}, {3908, 5}, {3909, 9}, {3910, 9}, {3911, 3}, {3912, 3}, {3913, 6}, {3914, 6},
    {3915, 13}, {3916, 13}, {3917, 6}, {3918, 6}, {3919, 9}, {3920, 9}, {3921, 12}, {3922, 12},
    {3932, 5}, {3933, 5}, {3934, 1}, {3935, 1}, {3936, 3}, {3937, 3}, {4020, 12}, {4021, 12},
    {5039, 2}, {5040, 2}, {5041, 9}, {5042, 9}, {5043, 6}, {5044, 6}, {5047, 3}, {5048, 3},
    {5091, 12}, {5092, 12}, {5110, 5}, {5111, 5}, {5114, 2}, {5115, 2}, {5116, 6}, {5117, 6},
    {5118, 1}, {5119, 1}, {5120, 8}, {5121, 8}, {5122, 9}, {5123, 9}, {5124, 5}, {5125, 5},
    {5126, 2}, {5127, 2}, {5176, 4}, {5177, 4}, {5178, 3}, {5179, 3}, {5180, 9}, {5181, 9},
    {5182, 3}, {5183, 3}, {5184, 12}, {5185, 12}, {5186, 12}, {5187, 12}, {9915, 9}, {9916, 9},
    {9917, 6}, {9918, 8}, {9919, 8}, {9920, 3}, {9921, 9}, {9922, 10}, {9923, 10}, {9925, 9},
    {9926, 9}, {9927, 6}, {9928, 8}, {9929, 8}, {9930, 3}, {9931, 9}, {9932, 10}, {9933, 10},
};

// One graphic per weapon; 0 is bare hands.
constexpr int32_t kAbilityWeapons[kAbilityCount][kMaxAbilityWeapons + 1] = {
    {3908, 5048, 3935, 5119, 9927, 5181, 5040, 5121, 3939, 9932},
    {3779, 5115, 3912, 3910, 5185, 9924, 5127, 5040, 3720, 5125},
    {5048, 3912, 5183, 5179, 3933, 5113, 3722, 9930, 3920},
    {5050, 3914, 3935, 3714, 5092, 5179, 5127, 5177, 9926, 4021},
    {5111, 3718, 3781, 3908, 3573, 3714, 3933, 5125, 0},
    {3918, 3914, 9927, 3573, 5044, 3720, 9930, 5117},
    {3718, 5187, 3916, 5046, 5119, 9931, 3722, 9929, 9933},
    {5111, 3779, 3922, 9928, 5121, 9929},
    {3910, 9925, 9931, 5181, 9926, 5123, 3920, 5042},
    {5117, 9932, 9933},
    {5050, 3918, 5046, 9924, 9925, 5113, 3569, 9928, 3939, 5042, 0},
    {3781, 5187, 5185, 5092, 5044, 3922, 5123, 4021},
    {5115, 5183, 3916, 5177, 3569},
};
// Must match the entries written in each row above. The count can't be read from the row itself,
// since unused places are filled with 0 and 0 is also a real entry: the fifth row's nine include
// its closing 0.
constexpr int32_t kAbilityWeaponCounts[kAbilityCount] = {10, 10, 9, 10, 9, 8, 9, 6, 8, 3, 11, 8, 5};

template <size_t N>
int32_t Lookup(const WeaponAbility (&table)[N], int32_t graphic, int32_t fallback) {
  // The table's length comes from its array type, so added rows need no separate count.
  const WeaponAbility* end = table + N;
  const WeaponAbility* it =
      std::lower_bound(table, end, graphic, [](const WeaponAbility& e, int32_t g) { return e.graphic < g; });
  // lower_bound gives the first row not below the graphic, which may be a different weapon or the
  // end, so both are ruled out before the row is used.
  return it != end && it->graphic == graphic ? it->ability : fallback;
}

// Guards every use of id - 1 as an index.
bool Valid(int32_t id) { return id >= 1 && id <= kAbilityCount; }
int32_t IconOf(int32_t id) { return kAbilityIconBase + (Valid(id) ? id : 1); }
int32_t AtLeastOne(int32_t ability) { return ability == 0 ? 1 : ability; }

void RefreshWindows() { AbilityWindowServicesSlot::Get().RefreshAbilityWindows(); }

}  // namespace

const char* GetAbilityName(int32_t id) { return Valid(id) ? kAbilityNames[id - 1] : "Invalid"; }
// An id out of range gets the name of ability 1, unlike GetAbilityName, which answers "Invalid".
int32_t GetAbilityNameCliloc(int32_t id) { return kAbilityNameCliloc + (Valid(id) ? id : 1); }
// The id is added as given, without the range check of the name and icon getters.
int32_t GetAbilityClilocId(int32_t id) { return kAbilityDescriptionCliloc + id; }
int32_t GetAbilityIconGump(int32_t id) { return IconOf(id); }
int32_t GetWeaponPrimaryAbility(int32_t graphic) { return Lookup(kPrimaryAbilities, graphic, kAbilityDisarm); }
int32_t GetWeaponSecondaryAbility(int32_t graphic) {
  return Lookup(kSecondaryAbilities, graphic, kAbilityParalyzingBlow);
}
int32_t GetAbilityPrimary() { return AtLeastOne(GetWeaponPrimaryAbility(g_Abilities.weaponGraphic)); }
int32_t GetAbilitySecondary() { return AtLeastOne(GetWeaponSecondaryAbility(g_Abilities.weaponGraphic)); }
int32_t GetPrimaryAbilityIcon() { return IconOf(GetWeaponPrimaryAbility(g_Abilities.weaponGraphic)); }
int32_t GetSecondaryAbilityIcon() { return IconOf(GetWeaponSecondaryAbility(g_Abilities.weaponGraphic)); }

int32_t GetAbilityWeapons(int32_t ability, int32_t* out) {
  // On an invalid id nothing is written to out, so the caller must go by the returned count.
  if (!Valid(ability)) return 0;
  const int32_t n = kAbilityWeaponCounts[ability - 1];
  std::copy_n(kAbilityWeapons[ability - 1], n, out);
  return n;
}

void Abilities::Update() {
  CPlayerMobile* player = WorldLists::player;
  // Without a player the last graphic stays as it was.
  if (!player) return;
  CDynamicObj* held = player->GetLayer(kWeaponLayer);
  // The second layer counts only when the first is empty, so an item there never overrides the
  // weapon in the first.
  if (!held) held = player->GetLayer(kSecondHandLayer);
  if (held) {
    // This runs once per world frame, so the windows are refreshed only when the graphic differs;
    // swapping to another item of the same graphic refreshes nothing.
    if (held->graphic != g_Abilities.weaponGraphic) {
      g_Abilities.weaponGraphic = held->graphic;
      RefreshWindows();
    }
  } else if (g_Abilities.weaponGraphic != 0) {
    // Graphic 0 is in neither table, so empty hands get the defaults, Disarm and Paralyzing Blow.
    g_Abilities.weaponGraphic = 0;
    RefreshWindows();
  }
}

void ToggleAbility(int32_t id) {
  if (!Valid(id)) return;
  // Only one ability is armed at a time: with 3 armed, id 5 replaces it, and id 5 once more gives
  // 0.
  g_Abilities.armed = id == g_Abilities.armed ? 0 : id;
  RefreshWindows();
  const uint32_t serial = WorldLists::player ? WorldLists::player->serial() : 0;
  // Sends the new state rather than the id clicked, so a disarm goes out as 0. The armed id must
  // therefore be updated first.
  NetServicesSlot::Get().SendPacket(BuildEncodedCommand(serial, kArmAbilityCommand, {g_Abilities.armed}));
}

void RefreshAbilityGumps() {
  // Sends no packet, as the change came from the server.
  g_Abilities.armed = 0;
  RefreshWindows();
}
