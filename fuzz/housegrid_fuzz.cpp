// The house rules over random designs: the input gives the house's bounds
// (as much as 40 columns or rows, so grids the rules cannot cover come
// too), its floor count (0 to 5) and its components (a graphic from the
// kit's pieces or any other, offsets and a height); the grid is built,
// evaluated and asked. Validate may only answer; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "house/HouseDesignGrid.h"
#include "support/FuzzSupport.h"
#include "tools/datakit/HouseKit.h"
#include "world/TileData.h"

namespace {

std::vector<uint16_t> g_pieces;

void Init() {
  fuzz::StartFileManager();
  AllocateTileData();
  datakit::ApplyKitItemTiles();
  for (const datakit::KitItemTile& t : datakit::KitHouseTiles()) g_pieces.push_back(t.graphic);
  const std::string support = datakit::KitHouseFileText("suppinfo.txt");
  SupportInfoTable::LoadText(support.data(), support.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Once(Init);
  fuzz::Input in{data, size};
  const int32_t width = in.TakeU8() % 41, depth = in.TakeU8() % 41, floors = in.TakeU8() % 6;
  const int32_t minX = 1000 - int32_t(in.TakeU8() % 20), minY = 1000 - int32_t(in.TakeU8() % 20);
  fuzz::Run([&] {
    HouseDesignGrid grid(1000, 1000, 0, minX, minX + width - 1, minY, minY + depth - 1, floors);
    // The grid read suppinfo.txt, which this target's folder does not hold.
    const std::string support = datakit::KitHouseFileText("suppinfo.txt");
    SupportInfoTable::LoadText(support.data(), support.size());
    grid.Clear();
    while (in.size >= 4) {
      const uint8_t pick = in.TakeU8();
      const uint16_t graphic = pick < 200 ? g_pieces[pick % g_pieces.size()] : uint16_t(pick << 8 | in.TakeU8());
      const int16_t x = int16_t(int8_t(in.TakeU8())), y = int16_t(int8_t(in.TakeU8()));
      const int16_t z = int16_t(in.TakeU8());
      grid.AddComponent(x, y, z, graphic);
      (void)grid.IsLegal(graphic, 1000 + x, 1000 + y, z);
    }
    grid.Evaluate();
    const bool valid = grid.Validate();
    for (int32_t f = -1; f <= 4; ++f) (void)grid.CheckHouseLegal(f);
    if (valid && !grid.SizeValid()) abort();
  });
  return 0;
}
