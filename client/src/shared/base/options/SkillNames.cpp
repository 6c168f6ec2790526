/*
 * Keeps two separate sets of skill names: wide names written and read by skill number, and 8-bit
 * names loaded from the data files with an order sorted over them. Setting a wide name does not
 * touch that order. LoadSkillNames refills the table and rebuilds the order in one go, and until
 * it has run the order is all zeros.
 */
#include "options/SkillNames.h"

#include <cstring>
#include <utility>

#include "app/WideText.h"
#include "data/CDHDCache.h"
#include "src/ByteReader.h"
#include "windows/SkillStore.h"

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

namespace {

uint8_t g_skillOrder[kSkillCount] = {};

}  // namespace

void LoadSkillNames() {
  SkillNameTable& table = g_SkillNames;
  table.count = 0;
  for (int record = 0; record < kSkillCount; ++record) {
    int32_t length = 0, extra = 0;
    const uint8_t* bytes =
        CDHDCache::GetCacheItem(kRowSkillsIndex, kRowSkills, record, &length, &extra);
    // The slot is taken only after this test, so if record 3 is missing, record 4 lands in slot 3.
    if (!bytes || length < 1) continue;
    ByteReader reader(bytes, size_t(length));
    const int slot = table.count++;
    table.flags[slot] = reader.ReadU8();
    // The rest of the record, cut to the field, stopping at a zero.
    size_t n = 0;
    // Stops one byte short of the field to leave room for the closing zero.
    while (n < size_t(kSkillNameBytes - 1) && reader.remaining()) {
      const uint8_t b = reader.ReadU8();
      if (!b) break;
      table.names[slot][n++] = char(b);
    }
    table.names[slot][n] = 0;
  }
  for (int i = 0; i < kSkillCount; ++i) g_skillOrder[i] = uint8_t(i < table.count ? i : 0);
  // Neighbour swaps until a pass swaps nothing: 52 names at most.
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int i = 0; i + 1 < table.count; ++i) {
      const unsigned char* a = reinterpret_cast<const unsigned char*>(table.names[g_skillOrder[i]]);
      const unsigned char* b = reinterpret_cast<const unsigned char*>(table.names[g_skillOrder[i + 1]]);
      // Strictly greater: equal names stay put, whereas swapping them would keep the passes going
      // forever. Capitals sort before small letters.
      if (strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)) > 0) {
        std::swap(g_skillOrder[i], g_skillOrder[i + 1]);
        swapped = true;
      }
    }
  }
}

const uint8_t* SkillNameOrder() { return g_skillOrder; }
