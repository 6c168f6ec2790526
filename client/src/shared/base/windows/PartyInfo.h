// The party as the server last described it: up to ten members by serial
// and name, the leader that invited the player, and the player's standing in
// it. The general-information packet writes it; the party manifest, the
// status bars and the party chat read it. Lives for the shard connection;
// logging out clears it.
#pragma once

#include <cstdint>

struct PartyMember {
  static constexpr size_t kNameBytes = 32;
  uint32_t serial = 0;
  char name[kNameBytes] = {};
};

struct PartyInfo {
  static constexpr int kMaxMembers = 10;
  PartyMember members[kMaxMembers];
  uint32_t invitingLeader = 0;
  bool invitationPending = false;
  // With no party the player is its own leader and lets the party loot.
  bool canLoot = true;
  bool leader = true;

  // Every member, the invitation and the standing back to the start.
  void Reset() { *this = PartyInfo(); }
  void ClearMembers();
  // The member's index, or -1 (serial 0 is never a member).
  int Find(uint32_t serial) const;
  int Count() const;
};

extern PartyInfo g_PartyInfo;
