// "tiledata.mul": land and item records, and the names the client shows
// from them.
#include "support/FuzzSupport.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::ReadAsDataFile("tiledata.mul", data, size, [&] {
    CObjectManager::LoadTileData();
    for (uint32_t graphic = 0; graphic < 64; ++graphic) {
      GetTileName(graphic, false);
      GetTileName(graphic, true);
      GetTileTopHeight(graphic);
    }
  });
  return 0;
}
