#include "options/SkillNames.h"

#include "app/WideText.h"

namespace {

struct SkillNameRecord {
  char16_t name[kSkillNameUnits];
};

SkillNameRecord g_skillNames[kSkillNameCount] = {};

}  // namespace

char16_t* SkillNameField(int skill) {
  if (skill < 0 || skill >= kSkillNameCount) return nullptr;
  return g_skillNames[skill].name;
}

void SetSkillName(int skill, const char16_t* name) {
  char16_t* field = SkillNameField(skill);
  if (!field) return;
  if (!name) {
    field[0] = 0;
    return;
  }
  WideCopyN(field, name, kSkillNameUnits - 1);
}

const char16_t* GetSkillName(int skill) { return SkillNameField(skill); }
