// The skills window's side of the player's skills (the store itself is
// windows/SkillStore.h): whether it opens on the next list, and the
// journal's reports of a skill's changes.
#pragma once

#include <cstdint>
#include <string>

#include "windows/SkillStore.h"

// The skills window opens when the next skills list arrives.
void SetSkillGumpRequested(bool requested);
bool IsSkillGumpRequested();

// The system message of a single-skill update from `previousValue` to
// `newValue` (tenths), when the change since the last message reached
// `SkillReportDiff` tenths. Returns the message shown, empty when none.
std::string ReportSkillChange(int32_t id, int32_t previousValue, int32_t newValue);
// Forgets the changes not yet reported (a new character).
void ResetSkillReports();
// The option `SkillReportDiff` (tenths; 10 = 1.0).
void SetSkillReportDiff(int32_t tenths);
