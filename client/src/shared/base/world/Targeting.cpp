#include "world/Targeting.h"

#include "app/App.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "world/WorldObject.h"

void SendTargetObject(CObj* object) {
  if (!object) return;
  auto* dynamic = dynamic_cast<CDynamicObj*>(object);
  const ClientPacket reply =
      BuildTargetResponsePacket(dynamic ? 0 : 1, dynamic ? dynamic->serial() : 0, uint16_t(object->x),
                                uint16_t(object->y), uint16_t(object->z), object->graphic);
  NetServicesSlot::Get().SendPacket(reply);
  EndTargeting();
  g_TargetCursor.flags = 0;
}
