/*
 * Derives each spell's name, words, reagents and name string number from its number alone, so
 * repeated calls agree without stored state. The school table decides which numbers exist; the
 * data file is built by walking it.
 */
#include "tools/datakit/SpellDataWriter.h"

#include "platform/platform.h"

namespace datakit {

namespace {

struct KitSchool {
  int32_t first, last;
  const char* name;
  int32_t nameStringBase;
};
// Ranges include both ends and must stay ascending, since KitSpellNumbers lists them in this
// order.
constexpr KitSchool kSchools[] = {{1, 64, "Arcana", 3002010}, {101, 116, "Oath", 1060408}, {201, 210, "Way", 1060384}};

const KitSchool* SchoolOf(int32_t spell) {
  for (const KitSchool& s : kSchools)
    if (spell >= s.first && spell <= s.last) return &s;
  return nullptr;
}

constexpr const char* kSyllables[] = {"Ka", "Ru", "Mel", "Tor", "Vin", "Sul", "Dae", "Or"};
constexpr const char* kReagents[] = {"Ash", "Moss", "Salt", "Thistle", "Ember Root", "Dew", "Quartz", "Bark"};

}  // namespace

std::vector<int32_t> KitSpellNumbers() {
  std::vector<int32_t> out;
  for (const KitSchool& s : kSchools)
    for (int32_t id = s.first; id <= s.last; ++id) out.push_back(id);
  return out;
}

std::string KitSpellName(int32_t spell) {
  const KitSchool* s = SchoolOf(spell);
  return s ? std::string(s->name) + " " + std::to_string(spell - s->first + 1) : std::string();
}

const char* KitAbilityName(int32_t ability) {
  // Raising kKitAbilityCount without adding names would leave null pointers at the end.
  static const char* const kNames[kKitAbilityCount] = {
      "Armor Ignore",  "Bleed Attack",  "Concussion Blow", "Crushing Blow",   "Disarm",         "Dismount",
      "Double Strike", "Infecting",     "Mortal Strike",   "Moving Shot",     "Paralyzing Blow", "Shadow Strike",
      "Whirlwind Attack"};
  return ability >= 1 && ability <= kKitAbilityCount ? kNames[ability - 1] : "";
}

std::string KitSpellWords(int32_t spell) {
  if (!SchoolOf(spell)) return {};
  // Spell 101 gives "Sul Vin" (101 % 8 = 5, 12 % 8 = 4). Numbers 64 apart share their words, so 37
  // gives the same.
  return std::string(kSyllables[spell % 8]) + " " + kSyllables[(spell / 8) % 8];
}

std::vector<std::string> KitSpellReagents(int32_t spell) {
  const KitSchool* s = SchoolOf(spell);
  if (!s || s->first == 201) return {};
  std::vector<std::string> out;
  const int32_t count = 1 + spell % 3;
  // Steps of 3 modulo 8 keep up to three reagents distinct: spell 101 takes entries 5, 0 and 3,
  // which are Dew, Ash and Thistle.
  for (int32_t i = 0; i < count; ++i) out.push_back(kReagents[(spell + 3 * i) % 8]);
  return out;
}

int32_t KitSpellNameString(int32_t spell) {
  const KitSchool* s = SchoolOf(spell);
  // The base is added to the spell number itself, not to its place in the school: 101 gives
  // 1060509. Unknown spells give 0.
  return s ? spell + s->nameStringBase : 0;
}

std::string BuildSpellData() {
  std::string text;
  for (int32_t id : KitSpellNumbers()) {
    text += std::to_string(id) + "\t" + KitSpellWords(id);
    const std::vector<std::string> reagents = KitSpellReagents(id);
    for (size_t i = 0; i < reagents.size(); ++i) text += (i ? "," : "\t") + reagents[i];
    text += "\r\n";
  }
  return text;
}

bool WriteSpellData(const std::string& folder) {
  const std::string text = BuildSpellData();
  return plat::WriteWholeFile(plat::JoinPath(folder, kSpellDataFileName), text.data(), text.size());
}

}  // namespace datakit
