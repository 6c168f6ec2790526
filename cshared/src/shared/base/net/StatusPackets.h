// The server packets that carry a mobile's status into the world model and
// its windows: the full status 0x11 (versions 0-4), the three pools 0x2D,
// the single pools 0xA1-0xA3 and the skills 0x3A; and the client's
// skill-lock 0x3A. Fields are big-endian; a field past the end of a packet
// reads as 0.
#pragma once

#include <cstdint>

#include "net/ClientPackets.h"
#include "net/PacketCodec.h"

// 0x11 (variable): u32 serial, 30-byte name, u16 hits, u16 max hits, u8
// rename allowed, u8 version; v >= 1: u8 kept, u16 str, dex, int, stamina,
// max stamina, mana, max mana, u32 gold, u16 armour, u16 weight; v >= 2: u16
// stat cap; v >= 3: u8 followers, max followers; v >= 4: u16 fire, cold,
// poison, energy resistance, luck, damage min, damage max, u32 tithing.
void HandleStatus(const PacketView& packet);
// 0x2D (17 bytes): u32 serial, u16 max hits, hits, max mana, mana, max
// stamina, stamina.
void HandleMobilePools(const PacketView& packet);
// 0xA1 hits, 0xA2 mana, 0xA3 stamina (9 bytes): u32 serial, u16 maximum,
// u16 current.
void HandleSinglePool(const PacketView& packet);
// 0x3A (variable): u8 list type, then by type: 0xFE names {u16 count, then
// per skill u8 flags, u8 length, the name}; 0xFF one skill {u16 index, u16
// value, u16 base, u8 lock}; 0xDF the same and u16 cap; 0x00-0x03 full lists
// {u16 id (1-based, 0 ends), u16 value, u16 base, u8 lock, [u16 cap for
// 0x02, 0x03]}, 0x01 and 0x03 another character's.
void HandleSkills(const PacketView& packet);

// The player's strength, dexterity and intelligence as last reported (-1:
// none yet since the login) and tithing points.
struct PlayerStatMemory {
  int32_t strength = -1, dexterity = -1, intelligence = -1;
  uint32_t tithing = 0;
};
extern PlayerStatMemory g_PlayerStats;
// The login confirmation forgets the last values.
void ResetPlayerStatMemory();

// 0x3A from the client (6 bytes): u16 length, u16 skill id, u8 lock state.
ClientPacket BuildSkillLockPacket(uint16_t skill, uint8_t lock);
