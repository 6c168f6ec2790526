// The item and container packets through their handlers, with a player
// wearing a backpack that holds a bag, and a mobile beside it: items made,
// moved into containers, worn, deleted, lifts refused and restored. The
// first byte picks the packet id, the second may make the packet's serials
// name the objects already there (so that hostile records try to put a
// container into itself or into what it holds); the rest is the payload.
// No object may end up inside itself. The world is emptied after each
// input, so memory stays flat.
#include <cstdlib>
#include <vector>

#include "data/CDHDCache.h"
#include "net/ItemPackets.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "support/FuzzSupport.h"
#include "tools/datakit/TileDataWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

namespace {

constexpr uint8_t kIds[] = {0x1A, 0x1D, 0x23, 0x24, 0x25, 0x27, 0x28, 0x29, 0x2E, 0x3B, 0x3C, 0x89, 0x90, 0xC4};
constexpr uint32_t kPlayer = 0x00001000, kPack = 0x40000100, kBag = 0x40000101, kMobile = 0x00002000;
constexpr uint32_t kSerials[] = {kPlayer, kPack, kBag, kMobile};

void StartWorld() {
  fuzz::Ready();
  fuzz::StartKitInstallation();
  AllocateTileData();
  // The backpack and bag are containers, coins and ingots stack.
  datakit::ApplyKitItemTiles();
  SpellTable::startup();
  RegisterPacketHandlers();
  auto* player = new CPlayerMobile(kPlayer, 400, 0);
  player->PlaceAt(100, 100, 0);
}

// The first serial field of each packet (the second: a container, a wearer
// or a target).
size_t SerialAt(uint8_t id) { return id == 0x23 ? 8 : (PacketIsVariable(id) ? (id == 0x3C ? 5 : 3) : 1); }
size_t SecondAt(uint8_t id) {
  switch (id) {
    case 0x25: return 14;
    case 0x3C: return 18;
    case 0x2E: return 9;
    case 0x23: return 17;
    case 0x89: return 8;
    default: return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (StartWorld(), true);
  (void)ready;
  fuzz::Input in{data, size};
  const uint8_t id = kIds[in.TakeU8() % sizeof kIds];
  const uint8_t steer = in.TakeU8();

  CPlayerMobile* player = WorldLists::player;
  if (player->notInWorld) player->PlaceAt(100, 100, 0);
  auto* pack = static_cast<CContainerObj*>(NewObjectOfKind(kPack, datakit::kKitBackpack, 0));
  pack->EquipOn(player, 21);
  auto* bag = static_cast<CContainerObj*>(NewObjectOfKind(kBag, datakit::kKitBag, 0));
  bag->AddToContainer(pack, 50, 50, 0);
  auto* mobile = static_cast<CMobile*>(NewObjectOfKind(kMobile, 400, 0));
  mobile->PlaceAt(101, 100, 0);
  if (steer & 0x40) {
    HeldObject h;
    h.serial = kSerials[(steer >> 2) & 3];
    h.graphic = datakit::kKitBag;
    h.containerSerial = kSerials[(steer >> 4) & 3];
    CObjectManager::held = h;
  }

  std::vector<uint8_t> packet = {id};
  if (PacketIsVariable(id)) packet.insert(packet.end(), {0, 0});
  packet.insert(packet.end(), in.data, in.data + in.size);
  if (packet.size() > kMaxPacketLength) packet.resize(kMaxPacketLength);
  if (PacketIsVariable(id)) {
    packet[1] = uint8_t(packet.size() >> 8);
    packet[2] = uint8_t(packet.size());
  }
  if (steer & 1) fuzz::PutU32(packet, SerialAt(id), kSerials[(steer >> 2) & 3]);
  if ((steer & 2) && SecondAt(id)) fuzz::PutU32(packet, SecondAt(id), kSerials[(steer >> 4) & 3]);

  fuzz::Run([&] { GetPacketHandler(id)(PacketView(packet.data(), packet.size())); });

  for (CDynamicObj* o = WorldLists::all.head; o; o = o->allNext)
    if (o->IsInside(o)) std::abort();
  if (WorldLists::player != player || player->container) std::abort();
  CObjectManager::held = HeldObject{};
  MarkedSerials().clear();
  CObjectManager::ClearWorld();
  return 0;
}
