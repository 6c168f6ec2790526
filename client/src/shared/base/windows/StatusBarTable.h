// What the server tells about mobiles' status, kept for the windows that
// show it: the values of the last status packet (copied whole into every
// status bar of its mobile) and the table of serials whose bars are open,
// shared by the status bars and the target bars so that the server goes on
// sending those mobiles' values. Both live for the shard connection.
#pragma once

#include <cstdint>

// The values of one status packet. Strings and numbers as the packet gives
// them; fields a lower version leaves out hold their defaults.
struct StatusRecord {
  static constexpr int kNameBytes = 30;
  char name[kNameBytes] = {};   // at most 29 characters and a zero
  uint8_t kept = 0;             // a byte kept from the packet, not shown
  uint16_t strength = 0, dexterity = 0, intelligence = 0;
  uint16_t hits = 0, maxHits = 0, stamina = 0, maxStamina = 0, mana = 0, maxMana = 0;
  uint32_t gold = 0;
  uint16_t weight = 0;
  int16_t armour = 0;
  uint16_t statCap = 0;
  uint8_t followers = 0, maxFollowers = 0;
  int16_t fireResist = 0, coldResist = 0, poisonResist = 0, energyResist = 0;
  int16_t luck = 0;
  uint16_t damageMax = 0, damageMin = 0;
  uint32_t tithing = 0;
};

// The record the status handler fills last.
extern StatusRecord g_StatusRecord;

// 20 serials, 0 for a free slot. Slots 0-9 hold party members, 10-19 other
// mobiles; a serial stands in one slot at most.
struct StatusBarTable {
  static constexpr int kSlots = 20;
  static constexpr int kPartyFirst = 0, kOthersFirst = 10, kHalf = 10;
  uint32_t serials[kSlots] = {};

  // The slot holding the serial, or -1.
  int Find(uint32_t serial) const;
  // The first slot of the half (first, first + 10) that is free or already
  // holds the serial, or -1.
  int FreeOrSame(int first, uint32_t serial) const;
  // Every slot holding the serial is cleared.
  void Clear(uint32_t serial);
  void ClearAll();
};

extern StatusBarTable g_StatusBarTable;

// Whether the serial is a member of the player's party.
bool IsPartyMember(uint32_t serial);
