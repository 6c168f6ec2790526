// The world's server packets through their handlers, with a player in the
// world and a house of the kit's layout: mobiles moving and appearing with
// what they wear (0x77, 0x78, 0xD2, 0xD3), the granted range (0xC8), the
// general-information sub-commands (0xBF) and house designs (0xD8). The
// first byte picks the packet id, the second may make the packet name the
// house or a mobile already there; the rest is the packet's payload. The
// world is emptied after each input, so memory stays flat.
#include <cstdlib>
#include <vector>

#include "data/CDHDCache.h"
#include "data/MultiCache.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "support/FuzzSupport.h"
#include "support/KitWorld.h"
#include "tools/datakit/RecordWriter.h"
#include "world/Mobile.h"
#include "world/MultiComponents.h"
#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

namespace {

constexpr uint8_t kIds[] = {0x77, 0x78, 0xBF, 0xC8, 0xD2, 0xD3, 0xD8};
constexpr uint32_t kPlayer = 0x00001000, kHouse = 0x40000F00, kMobile = 0x00002000;

void StartWorld() {
  fuzz::StartKitWorld(kPlayer);
  SpellTable::startup();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (StartWorld(), true);
  (void)ready;
  fuzz::Input in{data, size};
  const uint8_t id = kIds[in.TakeU8() % sizeof kIds];
  const uint8_t steer = in.TakeU8();

  if (WorldLists::player->notInWorld) WorldLists::player->PlaceAt(100, 100, 0);
  CDynamicObj* house = NewObjectOfKind(kHouse, 1, 0);
  UpdateMultiPosition(house, MapPoint{102, 102, 0}, datakit::kKitHouseMulti);
  auto* mobile = static_cast<CMobile*>(NewObjectOfKind(kMobile, 400, 0));
  mobile->PlaceAt(101, 100, 0);

  std::vector<uint8_t> packet = fuzz::PacketFromInput(id, in.data, in.size, PacketIsVariable(id), kMaxPacketLength);
  // The serial field: 0x77-0xD3 at 1 or 3, 0xD8 at 5, 0xBF 0x1D at 5.
  const size_t serialAt = id == 0xD8 ? 5 : (id == 0xBF ? 5 : (PacketIsVariable(id) ? 3 : 1));
  if (steer & 1) fuzz::PutU32(packet, serialAt, (steer & 2) ? kHouse : kMobile);

  fuzz::Run([&] { GetPacketHandler(id)(PacketView(packet.data(), packet.size())); });

  if (CDynamicObj* m = FindObjectBySerial(kMobile); m && m->IsMobile() && static_cast<CMobile*>(m)->stepCount > 4)
    std::abort();
  CObjectManager::ClearWorld();
  MultiCache::clear();
  return 0;
}
