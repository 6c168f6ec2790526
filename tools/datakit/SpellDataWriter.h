// The spells' world content for the kit: a neutral name, spoken words and
// reagents for each of the 90 spell numbers. The names go into the kit's
// string tables at the numbers the client asks for; the words and reagents
// make up the data table "spells.dat", one spell per line:
//   <spell number> TAB <words> TAB <reagent>[,<reagent>...]
// (the line ends after the words when the spell takes no reagents).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

constexpr const char* kSpellDataFileName = "spells.dat";

// The 90 spell numbers in ascending order (1-64, 101-116, 201-210).
std::vector<int32_t> KitSpellNumbers();
std::string KitSpellName(int32_t spell);
std::string KitSpellWords(int32_t spell);
// The reagents in order; none for 201-210.
std::vector<std::string> KitSpellReagents(int32_t spell);
// The string number of a spell's name (as the client computes it).
int32_t KitSpellNameString(int32_t spell);
// The weapon abilities 1 to kKitAbilityCount by the names the client's
// ability book gives them, so that the kit's strings and the shard's
// answers say the same; "" for any other number.
constexpr int32_t kKitAbilityCount = 13;
const char* KitAbilityName(int32_t ability);

std::string BuildSpellData();
// Writes `folder`/spells.dat; false when the file cannot be written.
bool WriteSpellData(const std::string& folder);

}  // namespace datakit
