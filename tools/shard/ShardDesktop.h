// The shard's side of the desktop's windows: typed commands bring a map item
// beside the player and open its course map ("course"), and show, move or
// hide the quest pointer ("quest", "quest off"); the course map's edits
// (0x56) are taken, an edit toggle is answered by allowing editing, and every
// edit is checked against the course the shard keeps.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint32_t kDemoCourseMap = 0x40002401;
// The course map's window art, world bounds and map area.
constexpr uint16_t kDemoCourseArt = 5021;
constexpr uint16_t kDemoCourseBounds[4] = {0, 0, 2560, 2048};
constexpr uint16_t kDemoCourseWidth = 300, kDemoCourseHeight = 220;

// 0x90: the course map of a map item.
Packet BuildCourseMap(uint32_t serial, uint16_t art, const uint16_t bounds[4], uint16_t width, uint16_t height);
// 0x56: a pin edit or an editing answer (action 7, flag in `pin`).
Packet BuildMapPins(uint32_t serial, uint8_t action, uint8_t pin, uint16_t x, uint16_t y);
// 0xBA: the quest pointer shown at (x, y), or hidden.
Packet BuildQuestPointer(bool show, uint16_t x, uint16_t y);

// "" for a 0x56 the course allows (the map's serial, a known command, a pin
// number inside the course); else what is wrong. Applies the edit to
// `course` (pins in map-area coordinates) when it is right.
struct DemoCourse {
  std::vector<std::pair<uint16_t, uint16_t>> pins;
  bool editing = false;
};
std::string CheckMapEdit(const Packet& packet, DemoCourse* course);

void AddDesktopDemo(Script& script, const DemoWorld& world);

}  // namespace shard
