// The player's skills as the server sends them (the skills packet): the
// names and flags of the skills, and each skill's value, base value, cap and
// lock. The skills window reads them; the skills packet's handler writes
// them (net/StatusPackets.cpp) and tells the window through
// SkillWindowServices. Lives for the shard connection.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

constexpr int kSkillCount = 52;
constexpr int kSkillNameBytes = 80;
// Values are in tenths of a point; a skill without a cap from the server
// has this one.
constexpr uint16_t kDefaultSkillCap = 1000;

enum SkillLock : uint8_t { kSkillRaising = 0, kSkillLowering = 1, kSkillLocked = 2 };

struct SkillNameTable {
  int32_t count = 0;
  char names[kSkillCount][kSkillNameBytes] = {};
  uint8_t flags[kSkillCount] = {};
};

struct SkillValues {
  uint16_t value[kSkillCount] = {};
  uint16_t base[kSkillCount] = {};
  uint16_t cap[kSkillCount] = {};
  uint8_t lock[kSkillCount] = {};

  void Clear();
  // Row index (0-based) takes the four values; an index out of the table
  // changes nothing.
  void Set(int index, uint16_t value, uint16_t base, uint8_t lock, uint16_t cap);
};

extern SkillNameTable g_SkillNames;
extern SkillValues g_SkillValues;

// One skill of a list as the packet gives it (index 0-based).
struct SkillEntry {
  int index = 0;
  uint16_t value = 0, base = 0, cap = kDefaultSkillCap;
  uint8_t lock = 0;
};

// What the skills packet asks of the skills window; the defaults do
// nothing (the window installs its own).
class SkillWindowServices {
 public:
  virtual ~SkillWindowServices() = default;
  // A single skill changed (after the store took it): the journal's report
  // of the change and the open window's row.
  virtual void SkillChanged(const SkillEntry& entry, uint16_t previousValue) { (void)entry, (void)previousValue; }
  // A full list arrived. `own` is the player's list (the store holds it);
  // otherwise another character's, for a separate window.
  virtual void FullList(bool own, const SkillEntry* entries, int count) { (void)own, (void)entries, (void)count; }
  // The names table was replaced.
  virtual void NamesChanged() {}
};

using SkillWindowServicesSlot = ServiceSlot<SkillWindowServices>;
