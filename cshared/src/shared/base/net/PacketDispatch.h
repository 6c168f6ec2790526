// The packet dispatcher's table: one handler per server packet id. The
// owners of the handlers register them at start-up (PacketManager::startup);
// CGameSock::DispatchPacket calls them. Ids 0x00-0x10 and 0xD9-0xFF never
// reach a handler; an id without a handler is ignored without a message.
#pragma once

#include <cstdint>

#include "net/PacketCodec.h"

// Every handler gets the whole framed packet and reads it with the codec's
// readers.
using PacketHandler = void (*)(const PacketView& packet);

constexpr uint8_t kFirstHandledPacket = 0x11;
constexpr uint8_t kLastHandledPacket = 0xD8;

// False (and nothing stored) for an id outside 0x11-0xD8.
bool SetPacketHandler(uint8_t id, PacketHandler handler);
// Null when the id has none.
PacketHandler GetPacketHandler(uint8_t id);
void ClearPacketHandlers();

// What a secondary shard connection in game mode may deliver: the login
// confirmation, the pause, the hand-over, the character list, the version
// requests, the general information packet, the help-queue lists and the
// ping reply (and two ids that no handler takes).
bool PassesSecondaryFilter(uint8_t id);
