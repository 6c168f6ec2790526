// The server's answers to the course map's edits (0x56): a pin appended,
// inserted, moved or removed, the course cleared, editing allowed or
// refused. The handler reads the packet and hands the edit to the map item's
// open course window through CourseMapServices, which checks every index
// against the map's pins before it applies one.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"
#include "net/PacketCodec.h"

class CDynamicObj;

class CourseMapServices {
 public:
  virtual ~CourseMapServices() = default;
  // Actions 1-5 with the pin's window position; 7 with the edit flag in
  // `pin`. Nothing when the map item has no course window open.
  virtual void MapEdit(CDynamicObj* map, uint8_t action, uint8_t pin, int32_t x, int32_t y) {
    (void)map, (void)action, (void)pin, (void)x, (void)y;
  }
};
using CourseMapServicesSlot = ServiceSlot<CourseMapServices>;

constexpr uint8_t kMapEditDenied = 8;

// 0x56 (11): u32 map serial, u8 action, u8 pin number or edit flag, u16 x,
// u16 y (map-area coordinates).
void HandleMapPins(const PacketView& packet);
