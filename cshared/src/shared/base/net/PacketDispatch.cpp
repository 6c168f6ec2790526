/*
 * Keeps one program-wide array of handlers indexed by packet id, with the same range check on
 * storing and looking up, and a fixed list of ids for the secondary filter.
 */
#include "net/PacketDispatch.h"

#include <array>

namespace {

std::array<PacketHandler, 256> g_Handlers{};

constexpr uint8_t kSecondaryPassed[] = {0x0E, 0x1B, 0x33, 0x35, 0x73, 0x8C, 0xA9, 0xBD, 0xBE, 0xBF, 0xC3, 0xCB};

}  // namespace

bool SetPacketHandler(uint8_t id, PacketHandler handler) {
  if (id < kFirstHandledPacket || id > kLastHandledPacket) return false;
  // Registering an id again replaces its handler; null removes it.
  g_Handlers[id] = handler;
  return true;
}

PacketHandler GetPacketHandler(uint8_t id) {
  if (id < kFirstHandledPacket || id > kLastHandledPacket) return nullptr;
  return g_Handlers[id];
}

void ClearPacketHandlers() { g_Handlers.fill(nullptr); }

bool PassesSecondaryFilter(uint8_t id) {
  for (uint8_t passed : kSecondaryPassed)
    if (passed == id) return true;
  return false;
}
