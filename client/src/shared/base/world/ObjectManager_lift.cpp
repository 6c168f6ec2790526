// A refused lift: the object the client released when it was picked up is
// made again from what was saved of it, where it was.
#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

bool RestoreLiftedObject(const HeldObject& held) {
  CDynamicObj* wearer = held.wornBySerial ? FindObjectBySerial(held.wornBySerial) : nullptr;
  CDynamicObj* container = held.containerSerial ? FindObjectBySerial(held.containerSerial) : nullptr;
  if (CPlayerMobile* player = WorldLists::player) {
    if (held.wornBySerial == player->serial()) wearer = player;
    if (held.containerSerial == player->serial()) container = player;
  }
  if (held.wornBySerial && (!IsLivePointer(wearer) || !wearer->IsMobile())) return false;
  if (held.containerSerial && (!IsLivePointer(container) || !container->IsContainer())) return false;
  // The server may have sent the object again meanwhile: that copy goes, so
  // that the serial names one object. It cannot be the place it goes back to.
  if (CDynamicObj* old = FindObjectBySerial(held.serial); IsLivePointer(old)) {
    if (old == wearer || old == container || (container && container->IsInside(old)) ||
        (wearer && wearer->IsInside(old)) || old->IsPlayer()) {
      KOReport::warning("RestoreLiftedObject: object 0x%08x would go into itself; it is not put back.\n",
                        unsigned(held.serial));
      return false;
    }
    old->Release();
  }
  CDynamicObj* obj = NewItemOfKind(held.serial, held.graphic, held.graphicIncrement, true);
  if (!obj) return false;
  obj->hue = held.hue;
  obj->effectiveHue = held.effectiveHue;
  obj->amount = held.amount;
  CDynamicObj::SetStatusFlags(obj, held.status);
  if (wearer) {
    auto* mobile = static_cast<CMobile*>(wearer);
    const bool linked = mobile->inDrawList != 0;
    if (linked) mobile->RemoveFromDrawList();
    obj->EquipOn(mobile, held.wornLayer);
    if (linked) mobile->AddToDrawList();
  } else if (container) {
    obj->AddToContainer(static_cast<CContainerObj*>(container), held.x, held.y, 0);
  } else {
    obj->PlaceAt(held.x, held.y, held.z);
  }
  return true;
}
