// The length of every packet id, as the server frames the client's stream:
// a fixed total length (id included), or variable, in which case bytes 1-2
// carry the total length big-endian. Ids 0xDA-0xFF have no row.
#pragma once

#include <cstdint>

namespace shard {

constexpr int kPacketRowCount = 218;
constexpr uint16_t kVariableLength = 0x8000;

// The row of an id: its fixed length, kVariableLength, or 0 for no row.
uint16_t PacketRow(uint8_t id);
inline bool HasPacketRow(uint8_t id) { return id < kPacketRowCount; }
inline bool IsVariablePacket(uint8_t id) { return PacketRow(id) == kVariableLength; }

}  // namespace shard
