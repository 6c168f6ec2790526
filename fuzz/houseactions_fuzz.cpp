// The server's house-design actions (0xBF 0x20: 1 add, 2 remove, 4 begin,
// 5 end, and others) for the kit's customisable house, a house without a
// component list and serials that name nothing, in any order (a start
// twice, an end without a start), with the player moving between floors
// and the state's hooks, requests and refreshes asked between the actions.
#include <cstddef>
#include <cstdint>

#include "app/KOCfg.h"
#include "data/MultiCache.h"
#include "house/HouseDesignManager.h"
#include "support/FuzzSupport.h"
#include "tools/datakit/HouseKit.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/ObjectPools.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

namespace {

constexpr uint32_t kHouse = 0x40005001, kBare = 0x40005002, kPlayer = 0x00000555;

void Init() {
  fuzz::StartKitInstallation();
  if (!datakit::WriteHouseFiles(fuzz::InstallFolder())) abort();
  AllocateTileData();
  datakit::ApplyKitItemTiles();
  g_Config.houseCacheSize = 300;
  StartHouseDesign();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Once(Init);
  fuzz::Input in{data, size};
  fuzz::Run([&] {
    CDynamicObj* house = NewDynamicObj(kHouse, 1, 0);
    UpdateMultiPosition(house, MapPoint{300, 300, 10}, datakit::kKitCustomHouseMulti);
    NewDynamicObj(kBare, 1, 0)->PlaceAt(310, 300, 0);
    auto* player = new CPlayerMobile(kPlayer, 400, 0);
    player->PlaceAt(300, 300, 10);
    HouseDesignManager& m = *g_HouseDesign;
    while (in.size >= 8) {
      const uint8_t steer = in.TakeU8();
      const uint32_t serials[] = {kHouse, kBare, 0, 0x4000FFFF};
      const uint32_t serial = serials[steer & 3];
      const uint8_t action = uint8_t((steer >> 2) % 7);
      const uint16_t graphic = in.TakeU8() < 128 ? datakit::kKitFloorPiece : in.TakeU16();
      const uint16_t x = uint16_t(int16_t(int8_t(in.TakeU8()))), y = uint16_t(int16_t(int8_t(in.TakeU8())));
      const int8_t z = int8_t(in.TakeU8());
      m.HandleDesignAction(serial, action, graphic, x, y, z);
      switch (in.TakeU8() % 12) {
        case 0: player->z = int16_t(10 + in.TakeU8() % 100); m.HideUpperFloors(); break;
        case 1: m.CycleFloorView(in.TakeU8() % 6); break;
        case 2: m.SelectFloor(in.TakeU8() % 6); break;
        case 3: m.RequestCommit(); break;
        case 4: m.DesignChanged(serial); break;
        case 5: m.HouseRevisionSeen(serial); break;
        case 6: m.SetTool(HouseTool(int32_t(in.TakeU8() % 8) - 1)); break;
        case 7: (void)m.CountsChanged(); break;
        case 8: player->x = int16_t(295 + in.TakeU8() % 12); break;
        default: break;
      }
      (void)m.CurrentFloor();
      (void)m.PointerLift();
      for (CObj* o = WorldLists::world.head; o; o = o->next) {
        (void)m.GetComponentHue(o);
        (void)m.HidesObject(o);
      }
    }
    m.HandleDesignAction(kHouse, 5, 0, 0, 0, 0);
    m.SetTool(kToolNone);
  });
  CObjectManager::ClearWorld();
  MultiCache::clear();
  return 0;
}
