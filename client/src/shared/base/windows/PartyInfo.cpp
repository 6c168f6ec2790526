/*
 * Defines the one shared party record and its slot searches; serial 0 marks a free slot, so gaps
 * between members are allowed.
 */
#include "windows/PartyInfo.h"

PartyInfo g_PartyInfo;

void PartyInfo::ClearMembers() {
  for (PartyMember& m : members) m = PartyMember();
}

int PartyInfo::Find(uint32_t serial) const {
  if (serial == 0) return -1;
  for (int i = 0; i < kMaxMembers; ++i)
    if (members[i].serial == serial) return i;
  return -1;
}

int PartyInfo::Count() const {
  int n = 0;
  for (const PartyMember& m : members) n += m.serial != 0;
  return n;
}
