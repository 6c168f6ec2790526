/*
 * Keeps the shared list of serials whose bars are open by plain linear searches, and answers party
 * membership from the party list.
 */
#include "windows/StatusBarTable.h"

#include "windows/PartyInfo.h"

StatusRecord g_StatusRecord;
StatusBarTable g_StatusBarTable;

int StatusBarTable::Find(uint32_t serial) const {
  // Zero marks a free slot, so a search for it would match an empty one.
  if (serial == 0) return -1;
  for (int i = 0; i < kSlots; ++i)
    if (serials[i] == serial) return i;
  return -1;
}

int StatusBarTable::FreeOrSame(int first, uint32_t serial) const {
  for (int i = first; i < first + kHalf; ++i)
    if (serials[i] == 0 || serials[i] == serial) return i;
  return -1;
}

void StatusBarTable::Clear(uint32_t serial) {
  if (serial == 0) return;
  for (uint32_t& s : serials)
    if (s == serial) s = 0;
}

void StatusBarTable::ClearAll() {
  for (uint32_t& s : serials) s = 0;
}

bool IsPartyMember(uint32_t serial) { return g_PartyInfo.Find(serial) >= 0; }
