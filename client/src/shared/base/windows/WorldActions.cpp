#include "windows/WorldActions.h"

#include "app/App.h"
#include "app/MemoryManager.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {
// The use request with this bit asks for the player's own paperdoll.
constexpr uint32_t kOwnPaperdollBit = 0x80000000u;
}  // namespace

void DoubleClickObject(CObj* object) {
  if (!IsLivePointer(object) || !object->IsDropOnScroll() || g_App.targeting) return;
  auto* dynamic = static_cast<CDynamicObj*>(object);
  NetServices& net = NetServicesSlot::Get();
  CPlayerMobile* player = WorldLists::player;
  if (!dynamic->IsMobile()) {
    UseObject(dynamic);
    return;
  }
  const bool isPlayer = player && player == dynamic;
  const bool playerAtWar = player && player->warMode;
  if (isPlayer || !playerAtWar) {
    const bool own = isPlayer && !player->IsMounted();
    net.SendPacket(BuildDoubleClickPacket(own ? dynamic->serial() | kOwnPaperdollBit : dynamic->serial()));
    return;
  }
  net.SendPacket(BuildAttackPacket(dynamic->serial()));
}
