// The character windows' server packets: the paperdoll packet 0x88 and the
// profile packet 0xB8 through their readers (every field bounded, every
// text cut to what the windows keep), and the world packets handled beside
// the paperdoll (0x56 map pins, 0x69 and 0x6A, 0x6F trade offers, 0xC6)
// through their handlers with a player and a
// mobile in the world. The first byte picks the packet; the rest is its
// payload. The world is emptied after each input, so memory stays flat.
#include <cstdlib>
#include <vector>

#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "net/PaperdollPackets.h"
#include "support/FuzzSupport.h"
#include "support/KitWorld.h"
#include "windows/ProfileGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

namespace {

constexpr uint8_t kIds[] = {0x88, 0xB8, 0x56, 0x69, 0x6A, 0x6F, 0xC6};
constexpr uint32_t kPlayer = 0x00001000, kMobile = 0x00002000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::StartPacketWorld(kPlayer), true);
  (void)ready;
  fuzz::Input in{data, size};
  const uint8_t steer = in.TakeU8();
  const uint8_t id = kIds[steer % (sizeof kIds)];
  std::vector<uint8_t> packet = {id};
  if (PacketIsVariable(id)) packet.insert(packet.end(), {0, 0});
  packet.insert(packet.end(), in.data, in.data + in.size);
  if (packet.size() > kMaxPacketLength) packet.resize(kMaxPacketLength);
  if (PacketIsVariable(id)) {
    packet[1] = uint8_t(packet.size() >> 8);
    packet[2] = uint8_t(packet.size());
  }
  const PacketView view(packet.data(), packet.size());
  if (id == 0x88) {
    PaperdollRecord record;
    if (ReadPaperdollPacket(view, &record) && record.title[kPaperdollTitleBytes] != 0) std::abort();
    return 0;
  }
  if (id == 0xB8) {
    ProfileRecord record;
    ReadProfilePacket(view, &record);
    if (record.title.size() >= kProfileUnits || record.footer.size() >= kProfileUnits ||
        record.body.size() >= kProfileUnits)
      std::abort();
    return 0;
  }
  if (WorldLists::player->notInWorld) WorldLists::player->PlaceAt(100, 100, 0);
  auto* mobile = static_cast<CMobile*>(NewObjectOfKind(kMobile, 400, 0));
  mobile->PlaceAt(101, 100, 0);
  fuzz::Run([&] { GetPacketHandler(id)(view); });
  CObjectManager::ClearWorld();
  return 0;
}
