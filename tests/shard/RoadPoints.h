// Where a road test's injected input goes, and what the shard got: a screen
// point on a world object as the world shows it, and the packets of one id
// the shard received, in order.
#pragma once

#include <vector>

#include "app/Presentation.h"
#include "render/WorldPick.h"
#include "tools/shard/Shard.h"
#include "world/WorldObject.h"

namespace test::road {

inline bool WorldPointOf(CDynamicObj* object, int32_t* x, int32_t* y) {
  for (int32_t gy = 0; gy < GetGameWindowHeight(); gy += 2)
    for (int32_t gx = 0; gx < GetGameWindowWidth(); gx += 2)
      if (PickDrawItemAtScreenPoint(gx, gy, true) == object) {
        *x = gx + g_Screen.viewOffsetX;
        *y = gy + g_Screen.viewOffsetY;
        return true;
      }
  return false;
}

inline std::vector<shard::Packet> ReceivedOf(const shard::Shard& s, uint8_t id) {
  std::vector<shard::Packet> out;
  for (const shard::ReceivedPacket& r : s.Received())
    if (r.bytes[0] == id) out.push_back(shard::Packet(r.bytes.begin(), r.bytes.end()));
  return out;
}

}  // namespace test::road
