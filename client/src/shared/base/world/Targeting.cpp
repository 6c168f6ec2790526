#include "world/Targeting.h"

#include "app/App.h"
#include "app/MemoryManager.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "windows/TargetGump.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

void SendTargetObject(CDrawItem* picked) {
  if (!picked) return;
  LastTarget& last = g_LastTarget;
  ClientPacket reply;
  const uint16_t x = uint16_t(picked->x), y = uint16_t(picked->y), z = uint16_t(picked->z);
  // A land tile is a draw item but no object: it has a place and nothing
  // more, and a picked item of another kind answers nothing.
  CObj* object = picked->IsLand() ? nullptr : dynamic_cast<CObj*>(picked);
  if (picked->IsLand()) {
    last = LastTarget{2, 0, picked->x, picked->y, picked->z, 0};
    reply = BuildTargetResponsePacket(1, 0, x, y, z, 0);
  } else if (!object) {
    return;
  } else if (object->IsDropOnScroll()) {
    auto* dynamic = static_cast<CDynamicObj*>(object);
    const uint32_t serial = dynamic->serial();
    if (!dynamic->IsPlayer()) {
      // A new mobile target gets the last-target bar.
      if (dynamic->IsMobile() && serial != last.serial) OpenLastTargetGump(static_cast<CMobile*>(dynamic));
      last.kind = 1;
      last.serial = serial;
    }
    reply = BuildTargetResponsePacket(0, serial, x, y, z, dynamic->graphic);
  } else {
    last = LastTarget{3, 0, object->x, object->y, object->z, object->graphic};
    reply = BuildTargetResponsePacket(1, 0, x, y, z, object->graphic);
  }
  NetServicesSlot::Get().SendPacket(reply);
  EndTargeting();
  g_TargetCursor.flags = 0;
}
