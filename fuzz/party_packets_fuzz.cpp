// The party's sub-command of the general-information packet (0xBF 6): the
// member list, removals, party messages and invitations, with the player
// and a mobile in the world. The first byte picks the party command; with
// its high bit the first serial names the mobile. After every input the
// names of the party table end inside their slots.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/GeneralInfoPackets.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "support/FuzzSupport.h"
#include "support/KitWorld.h"
#include "windows/PartyInfo.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

namespace {

constexpr uint32_t kPlayer = 0x00001000, kMobile = 0x00002000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::StartPacketWorld(kPlayer), true);
  (void)ready;
  fuzz::Input in{data, size};
  const uint8_t steer = in.TakeU8();
  if (WorldLists::player->notInWorld) WorldLists::player->PlaceAt(100, 100, 0);
  auto* mobile = static_cast<CMobile*>(NewObjectOfKind(kMobile, 400, 0));
  mobile->PlaceAt(101, 100, 0);

  std::vector<uint8_t> packet = {0xBF, 0, 0, 0, 6, uint8_t(steer & 0x0F)};
  packet.insert(packet.end(), in.data, in.data + in.size);
  if (packet.size() > kMaxPacketLength) packet.resize(kMaxPacketLength);
  packet[1] = uint8_t(packet.size() >> 8);
  packet[2] = uint8_t(packet.size());
  if (steer & 0x80) fuzz::PutU32(packet, 7, kMobile);
  fuzz::Run([&] { GetPacketHandler(0xBF)(PacketView(packet.data(), packet.size())); });

  for (const PartyMember& m : g_PartyInfo.members)
    if (strnlen(m.name, PartyMember::kNameBytes) >= PartyMember::kNameBytes) std::abort();
  CObjectManager::ClearWorld();
  g_PartyInfo.Reset();
  return 0;
}
