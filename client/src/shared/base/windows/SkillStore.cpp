/*
 * Holds the global skill tables; clearing the values assigns a freshly built object, which zeroes
 * all four arrays.
 */
#include "windows/SkillStore.h"

SkillNameTable g_SkillNames;
SkillValues g_SkillValues;

void SkillValues::Clear() { *this = SkillValues(); }

void SkillValues::Set(int index, uint16_t v, uint16_t b, uint8_t l, uint16_t c) {
  if (index < 0 || index >= kSkillCount) return;
  value[index] = v;
  base[index] = b;
  lock[index] = l;
  cap[index] = c;
}
