// The substitution tables ("art.def", "sound.def", and the eight read the
// plain way). The first byte picks the kind of table.
#include "data/DefTables.h"
#include "support/FuzzSupport.h"
#include "world/TileData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  static bool tiles = (AllocateTileData(), true);
  (void)tiles;
  fuzz::Input in{data, size};
  const uint8_t kind = in.TakeU8() % 3;
  fuzz::ReadAsDataFile("table.def", in.data, in.size, [&] {
    std::unique_ptr<ArtTable> table;
    if (kind == 0) table = std::make_unique<ArtTable>();
    if (kind == 1) table = std::make_unique<ArtDefTable>();
    if (kind == 2) table = std::make_unique<SoundDefTable>();
    table->InitTable(gamefiles::InstallPath("table.def"));
    for (uint16_t id : {uint16_t(0), uint16_t(1), uint16_t(0x4000), uint16_t(0xFFFF)}) table->resolve(id, 0);
  });
  return 0;
}
