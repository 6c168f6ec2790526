// Map blocks and statics blocks of the world: the first byte picks a map
// block (even) or the statics block (odd) under the player, the rest is the
// block, put in place through the patch file. The map manager then builds
// the land and the statics around the player and answers heights, ids and
// line of sight over it.
#include "app/App.h"
#include "render/DrawItem.h"
#include "render/DrawView.h"
#include "support/FuzzSupport.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

void ReleaseWorld() {
  if (CPlayerMobile* p = WorldLists::player) delete p;
  while (CDynamicObj* o = WorldLists::all.head) o->Release();
  while (CObj* o = WorldLists::world.head) o->Release();
  DrawMapThingie::PruneAll();
  for (auto& row : DrawMapThingie::table)
    for (CDrawItem*& head : row)
      while (CDrawItem* item = head) item->Release();
  DrawMapThingie::Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::StartKitInstallation();
  static bool tiles = [] {
    AllocateTileData();
    CObjectManager::LoadTileData();
    return true;
  }();
  (void)tiles;
  fuzz::Input in{data, size};
  const bool statics = in.TakeU8() & 1;
  constexpr int16_t kX = 20, kY = 21;
  // Facet 0's blocks run down the columns: 512 blocks a column.
  const int32_t block = (kX / 8) * 512 + kY / 8;
  fuzz::PatchOneItem(statics ? kRowStatics0 : kRowMap0, block, 0, in.data, in.size);

  fuzz::Run([&] {
    DrawMapThingie::Clear();
    MapManager::startup();
    MapManager::blockCheck.enabled = false;
    auto* player = new CPlayerMobile(5, 400, 0);
    g_App.playerSerial = 5;
    player->PlaceAt(kX, kY, 0);
    MapManager::SetCenter(kX, kY, 0, 0);
    for (int32_t y = kY - 9; y <= kY + 9; y += 3)
      for (int32_t x = kX - 9; x <= kX + 9; x += 3) {
        MapManager::GetLandZ(x, y);
        MapManager::GetLandId(x, y);
        int8_t corners[4];
        MapManager::GetCornerHeights(x, y, corners);
      }
    MapManager::LineOfSight({kX - 6, kY - 5, 0}, {kX + 6, kY + 7, 10}, 0);
  });
  ReleaseWorld();
  return 0;
}
