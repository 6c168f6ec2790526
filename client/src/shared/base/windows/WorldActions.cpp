#include "windows/WorldActions.h"

#include "app/App.h"
#include "app/Facet.h"
#include "app/KOCfg.h"
#include "app/MemoryManager.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "render/DrawItem.h"
#include "render/MobileFrames.h"
#include "windows/MapGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {
// The use request with this bit asks for the player's own paperdoll.
constexpr uint32_t kOwnPaperdollBit = 0x80000000u;
// The notoriety hue of an innocent, whose attack is questioned.
constexpr int32_t kInnocentHue = 0x59;

// Corpses piled on one spot are opened together: every corpse of the draw
// cell at exactly the same place, walked from the cell's head.
void UseCorpsePile(CDynamicObj* corpse) {
  if (!corpse->inDrawList) {
    UseObject(corpse);
    return;
  }
  CDrawItem* head = corpse;
  while (IsLivePointer(head->prevDraw)) head = head->prevDraw;
  const int16_t x = corpse->x, y = corpse->y, z = corpse->z;
  for (CDrawItem* item = head; IsLivePointer(item);) {
    CDrawItem* next = item->nextDraw;
    auto* object = dynamic_cast<CObj*>(item);
    if (object && object->IsCorpse() && item->x == x && item->y == y && item->z == z) UseObject(object);
    item = next;
  }
}
}  // namespace

void DoubleClickObject(CObj* object) {
  if (!IsLivePointer(object) || !object->IsDropOnScroll() || g_App.targeting) return;
  auto* dynamic = static_cast<CDynamicObj*>(object);
  NetServices& net = NetServicesSlot::Get();
  CPlayerMobile* player = WorldLists::player;
  if (!dynamic->IsMobile()) {
    if (dynamic->IsCorpse())
      UseCorpsePile(dynamic);
    else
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
  if (GetUsesNotoQueryByFacetId() && g_Config.notorietyQuery &&
      GetNotorietyHue(static_cast<CMobile*>(dynamic)) == kInnocentHue) {
    ShowAttackWarning(dynamic->serial());
    return;
  }
  net.SendPacket(BuildAttackPacket(dynamic->serial()));
}
