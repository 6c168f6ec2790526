// The status, skill, combat and targeting packets through their handlers,
// with a player and a mobile in the world and, when the input asks, the
// mobile's status bar and target bar open: the status packet in every
// version (0x11), the pools (0x2D, 0xA1-0xA3), skills (0x3A), the combat
// notices (0x15, 0x2C, 0x2F, 0x30, 0x31, 0x38, 0x39, 0x4E, 0x72), the target
// requests (0x6C, 0x99, 0xB4, 0xAA) and the damage numbers of 0xBF. The
// first byte picks the packet id, the second steers the serial and the open
// windows; the rest is the payload. Windows and the world are emptied after
// each input.
#include <vector>

#include "app/App.h"
#include "gumps/GumpManager.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "render/GraphicManager.h"
#include "support/FuzzSupport.h"
#include "support/KitWorld.h"
#include "windows/DamageNumbersGump.h"
#include "windows/StatusBarTable.h"
#include "windows/StatusGump.h"
#include "windows/TargetGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/PathManager.h"
#include "world/WorldLists.h"

namespace {

constexpr uint8_t kIds[] = {0x11, 0x15, 0x2C, 0x2D, 0x2F, 0x30, 0x31, 0x38, 0x39, 0x3A, 0x4E,
                            0x6C, 0x72, 0x99, 0xA1, 0xA2, 0xA3, 0xAA, 0xB4, 0xBF};
constexpr uint32_t kPlayer = 0x00001000, kMobile = 0x00002000;

void StartWorld() {
  fuzz::StartKitWorld(kPlayer);
  PathManager::startup();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (StartWorld(), true);
  (void)ready;
  fuzz::Input in{data, size};
  const uint8_t id = kIds[in.TakeU8() % sizeof kIds];
  const uint8_t steer = in.TakeU8();

  if (WorldLists::player->notInWorld) WorldLists::player->PlaceAt(100, 100, 0);
  auto* mobile = static_cast<CMobile*>(NewObjectOfKind(kMobile, 400, 0));
  mobile->PlaceAt(101, 100, 0);
  if (steer & 4) OpenStatusGump(mobile);
  if (steer & 8) OpenCombatantGump(mobile);
  if (steer & 16) OpenStatusGump(WorldLists::player);

  std::vector<uint8_t> packet = fuzz::PacketFromInput(id, in.data, in.size, PacketIsVariable(id), kMaxPacketLength);
  // The serial: after the length of a variable packet, after the sub-command
  // and its first byte in 0xBF, else right after the id.
  const size_t serialAt = id == 0xBF ? 6 : (PacketIsVariable(id) ? 3 : 1);
  if (steer & 1) fuzz::PutU32(packet, serialAt, (steer & 2) ? kPlayer : kMobile);
  if (id == 0xBF && (steer & 32) && packet.size() >= 5) packet[3] = 0, packet[4] = 0x22;

  fuzz::Run([&] { GetPacketHandler(id)(PacketView(packet.data(), packet.size())); });

  CGumpManager::CloseAllGumps();
  CloseAllTargetGumps();
  while (!gDamageNumbers.empty()) delete gDamageNumbers.front();
  g_StatusBarTable.ClearAll();
  EndTargeting();
  GraphicManager::DeathScreenCounter = 0;
  CObjectManager::ClearWorld();
  return 0;
}
