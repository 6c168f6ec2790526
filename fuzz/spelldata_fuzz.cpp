// The spells' data table ("spells.dat") with any bytes: every line taken
// names a spell of the table and holds texts within their bound, without
// the zero byte.
#include <cstdlib>

#include "world/SpellData.h"
#include "world/Spells.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (SpellTable::startup(), true);
  (void)ready;
  for (const SpellDataLine& line : ReadSpellData(data, size, "spells.dat")) {
    if (GetSpellClilocId(line.id) == 0) std::abort();
    if (line.words.size() > kMaxSpellText || line.reagents.size() > kMaxSpellText) std::abort();
    if (line.words.find('\0') != std::string::npos || line.reagents.find('\0') != std::string::npos) std::abort();
  }
  return 0;
}
