// The skill-name table: one record per skill whose name field holds 80
// UTF-16 units. The language start-up writes the names from the localised
// strings; the skills window and the skill groups read them.
#pragma once

#include <cstdint>

constexpr int kSkillNameCount = 52;
constexpr int kSkillNameUnits = 80;

// The name field of a skill (kSkillNameUnits units, NUL-terminated), or null
// for a number outside 0..kSkillNameCount - 1.
char16_t* SkillNameField(int skill);
// Writes a name, cut to kSkillNameUnits - 1 units and a terminator.
void SetSkillName(int skill, const char16_t* name);
const char16_t* GetSkillName(int skill);

// The skill records of the data files (record n: a flag byte, bit 0 set for
// a skill used actively, then the name) into the 8-bit name table the
// skills packet also fills (windows/SkillStore.h). A missing record is
// skipped, so the names stand without gaps; the order array is then the
// skill indexes sorted by name, byte by byte.
void LoadSkillNames();
// The skill indexes in alphabetical order; entries past the count are 0.
const uint8_t* SkillNameOrder();
