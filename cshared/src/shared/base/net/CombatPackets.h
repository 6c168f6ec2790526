// The server packets of fighting and of the target cursor: swings, the
// attack granted and ended, the player's death, following, grouping, the
// path request, an object's light, the war-mode state, and the target
// requests 0x6C, 0x99, 0xB4 with the combatant 0xAA. Fields are big-endian;
// a field past the end of a packet reads as 0.
#pragma once

#include <cstdint>
#include <string>

#include "net/PacketCodec.h"

class CDynamicObj;

// What the fighting packets leave for the rest of the client. Lives for the
// shard connection.
struct CombatState {
  // 0x2F: the defender of the last swing (the movement code reads it).
  uint32_t lastSwingDefender = 0;
  // 0x30 / 0x31: the mobile the server lets the player attack.
  uint32_t attackTarget = 0;
  // 0xAA: the combatant the server names.
  uint32_t combatant = 0;
  bool following = false;
  // The name the next overhead text carries into the journal.
  std::string journalLabel;
  // 0x38 serves one request in nineteen.
  int32_t pathCountdown = 20;
};
extern CombatState g_CombatState;

// 0x2F (10 bytes): u8, u32 attacker, u32 defender.
void HandleSwing(const PacketView& packet);
// 0x30 (5 bytes): u32 serial. 0x31 (1 byte): the attack ended.
void HandleAttackGranted(const PacketView& packet);
void HandleAttackEnded(const PacketView& packet);
// 0x2C (2 bytes): u8 action (1: only the modal window closes).
void HandlePlayerDeath(const PacketView& packet);
// 0x15 (9 bytes): u32 follower, u32 followed.
void HandleFollow(const PacketView& packet);
// 0x39 (9 bytes): u32 first, u32 second.
void HandleGroup(const PacketView& packet);
// 0x38 (7 bytes): u16 x, u16 y, u16 z.
void HandlePathRequest(const PacketView& packet);
// 0x4E (6 bytes): u32 serial, u8 level.
void HandleObjectLight(const PacketView& packet);
// 0x72 (5 bytes): u8 war flag, then the three fighting-style bytes.
void HandleWarModeState(const PacketView& packet);

// 0x6C (19 bytes): u8 type, u32 cursor id, u8 flags (3: the server cancels).
void HandleTargetRequest(const PacketView& packet);
// 0x99 (26 bytes): u8 type, u32 cursor id, 12 bytes not used, u16 multi, u16
// x, y, z offsets.
void HandleMultiTarget(const PacketView& packet);
// 0xB4 (variable): u8 type, u32 cursor id, u16 x, y, z offsets, u16 count,
// then count records of five u16.
void HandleListTarget(const PacketView& packet);
// 0xAA (5 bytes): u32 combatant serial.
void HandleCombatant(const PacketView& packet);

// Answers the current target request with a cancel.
void SendTargetCancel();
