/*
 * Turns one map-edit packet into either a refusal message or a call to MapEdit, once its serial
 * leads to a live map item.
 */
#include "net/MapPinPackets.h"

#include "app/MemoryManager.h"
#include "comm/CommServices.h"
#include "net/PacketFields.h"
#include "net/TextPackets.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

void HandleMapPins(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint8_t action = FieldU8(packet, pos);
  const uint8_t pin = FieldU8(packet, pos);
  const int32_t x = FieldU16(packet, pos) + kMapEditBorderX;
  const int32_t y = FieldU16(packet, pos) + kMapEditBorderY;
  // The refusal needs no map, so it is answered before the serial is looked up.
  if (action == kMapEditDenied) {
    SpeechOut().SystemMessage("Request to edit denied.", 0, 3);
    return;
  }
  CDynamicObj* map = CObjectManager::FindObjectBySerial(serial);
  if (!IsLivePointer(map) || !map->IsMapItem()) return;
  CourseMapServicesSlot::Get().MapEdit(map, action, pin, x, y);
}
