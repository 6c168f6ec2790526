// The world-object commands of the automation library over any stream,
// against a small world: the player wearing a backpack that holds a bag, a
// mobile and a chest beside him, a static. The first byte picks the
// command; words of the request of the form 0xFFFFFFxx are replaced by the
// token of fixture object xx % 8, some of which are gone (released before
// the call, so their tokens are stale). The answer must be the refusal
// (1, 1, 1 alone) or begin 1, 1, 0; no object may end up inside itself;
// every packet a command sends must pass the shard's check of the client's
// packets. The windows a command opened (a paperdoll, a container, an
// overhead text, a dragged item) go first, then the world is emptied, after
// each input.
#include <cstdlib>
#include <vector>

#include "automation/AutomationCommands.h"
#include "automation/AutomationServices.h"
#include "automation/xdr/XdrStream.h"
#include "automation/xdr/XdrValues.h"
#include "net/NetServices.h"
#include "support/FuzzSupport.h"
#include "support/WindowInput.h"
#include "tools/shard/ShardPackets.h"
#include "tools/datakit/TileDataWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/ObjectPools.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

namespace {

constexpr int kCommands[] = {17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                             36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53,
                             54, 55, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 147, 152};
constexpr uint32_t kPlayer = 0x00001000, kPack = 0x40000100, kBag = 0x40000101, kMobile = 0x00002000,
                   kChest = 0x40000102, kGone = 0x40000103;

uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void Throw(const char*, const char*) { throw fuzz::ExitCalled{3}; }

struct CheckedNet : NetServices {
  bool SendPacket(const ClientPacket& packet) override {
    if (!shard::CheckClientPacket(packet).empty()) __builtin_trap();
    return true;
  }
};
CheckedNet g_net;

void StartWorld() {
  fuzz::Ready();
  // Paperdolls, containers, overhead texts and drags are windows.
  fuzz::BeginDesk();
  AllocateTileData();
  datakit::ApplyKitItemTiles();
  SetXdrTypeFaultHandler(Throw);
  auto* player = new CPlayerMobile(kPlayer, 400, 0);
  player->PlaceAt(100, 100, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (StartWorld(), true);
  (void)ready;
  if (size == 0) return 0;
  const int command = kCommands[data[0] % (sizeof kCommands / sizeof kCommands[0])];
  fuzz::BeginDesk();
  NetServicesSlot::Set(&g_net);

  CPlayerMobile* player = WorldLists::player;
  if (player->notInWorld) player->PlaceAt(100, 100, 0);
  auto* pack = static_cast<CContainerObj*>(NewObjectOfKind(kPack, datakit::kKitBackpack, 0));
  pack->EquipOn(player, 21);
  auto* bag = static_cast<CContainerObj*>(NewObjectOfKind(kBag, datakit::kKitBag, 0));
  bag->AddToContainer(pack, 50, 50, 0);
  auto* mobile = static_cast<CMobile*>(NewObjectOfKind(kMobile, 400, 0));
  mobile->PlaceAt(101, 100, 0);
  auto* chest = static_cast<CContainerObj*>(NewObjectOfKind(kChest, datakit::kKitBag, 0));
  chest->PlaceAt(102, 100, 0);
  CObj* still = NewStaticObj(datakit::kKitBag);
  still->PlaceAt(103, 100, 0);
  CDynamicObj* gone = NewObjectOfKind(kGone, datakit::kKitBag, 0);
  gone->PlaceAt(104, 100, 0);
  const int32_t goneToken = ObjectHandle(gone);
  gone->Release();
  const int32_t tokens[8] = {ObjectHandle(player), ObjectHandle(pack), ObjectHandle(bag), ObjectHandle(mobile),
                             ObjectHandle(chest), ObjectHandle(still), goneToken, 0};

  std::vector<uint8_t> request(data + 1, data + size);
  for (size_t at = 0; at + 4 <= request.size(); at += 4) {
    if ((Word(&request[at]) >> 8) != 0xFFFFFFu) continue;
    const uint32_t t = uint32_t(tokens[request[at + 3] % 8]);
    for (int i = 0; i < 4; ++i) request[at + size_t(i)] = uint8_t(t >> (24 - 8 * i));
  }
  fuzz::Run([&] {
    XdrStream s;
    s.Write(request.data(), uint32_t(request.size()));
    GetAutomationCommandTable()[command - 1].handler(&s);
    const uint32_t n = s.Size();
    const uint8_t* a = s.Data();
    if (n < 12 || Word(a) != 1 || Word(a + 4) != 1) __builtin_trap();
    const uint32_t status = Word(a + 8);
    if ((status == 1 && n != 12) || status > 1) __builtin_trap();
  });

  for (CDynamicObj* o = WorldLists::all.head; o; o = o->allNext)
    if (o->IsInside(o)) std::abort();
  fuzz::EndDesk();
  NetServicesSlot::Set(nullptr);
  CObjectManager::held = HeldObject{};
  CObjectManager::ClearWorld();
  while (CObj* o = WorldLists::world.head) {
    if (o == player) {
      o->RemoveFromWorld();
      continue;
    }
    o->Release();
  }
  return 0;
}
