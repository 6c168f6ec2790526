// The player's skills as the server last sent them: value, base value and
// cap in tenths, and the lock state, by skill id 0-51. The skills packet
// fills it; the skills window, its lock buttons and the change reports read
// it. Lives for the program; a new character's list overwrites it.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t kSkillCount = 52;

enum SkillLock : uint8_t { kSkillRaising = 0, kSkillLowering = 1, kSkillLocked = 2 };

struct SkillValueTable {
  uint16_t value[kSkillCount] = {};
  uint16_t base[kSkillCount] = {};
  uint16_t cap[kSkillCount] = {};
  uint8_t lock[kSkillCount] = {};
  // Whole tenths of change not yet reported, per skill.
  int32_t reported[kSkillCount] = {};
};
extern SkillValueTable g_SkillValues;

// The skills window opens when the next skills list arrives.
void SetSkillGumpRequested(bool requested);
bool IsSkillGumpRequested();

// The system message of a single-skill update (values in tenths), when the
// change since the last message reached `SkillReportDiff` tenths. Returns
// the message shown, empty when none.
std::string ReportSkillChange(int32_t id, int32_t newValue);
// The option `SkillReportDiff` (tenths; 10 = 1.0).
void SetSkillReportDiff(int32_t tenths);
