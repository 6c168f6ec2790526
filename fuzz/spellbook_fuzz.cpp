// The spellbook-content record with any bytes and length, against a
// spellbook of the new protocol: the record is taken whole or not at all,
// and a book never lists more than 64 spells, each from the first number on.
#include <cstdlib>
#include <vector>

#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/TileData.h"
#include "world/WorldObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CSpellbookObj* book = [] {
    AllocateTileData();
    SetNewSpellbookProtocol(true);
    return static_cast<CSpellbookObj*>(NewObjectOfKind(0x40000001, 3643, 0));
  }();
  // The first bytes may name the book, so that the record reaches it.
  std::vector<uint8_t> record(data, data + size);
  const bool namesBook = record.size() >= 6 && (record[0] & 1);
  if (namesBook) record[2] = 0x40, record[3] = 0, record[4] = 0, record[5] = 1;
  const size_t used = HandleSpellbookContent(record.data(), record.size());
  if (used != 0 && used != kSpellbookContentBytes) std::abort();
  if (used == 0 && record.size() >= kSpellbookContentBytes) std::abort();
  if (book->spells.size() > 64) std::abort();
  if (book->GetSpellAt(-1) != -1 || book->GetSpellAt(int32_t(book->spells.size())) != -1) std::abort();
  if (used && namesBook) {
    const int32_t first = (record[8] << 8) | record[9];
    for (int32_t s : book->spells)
      if (s < first || s > first + 63) std::abort();
  }
  return 0;
}
