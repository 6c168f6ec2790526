// The configuration-file packet 0xD0 and the logout packet 0xD1, both
// directions, and the two accessors that show the length table to the
// automation interface.
//
// 0xD0 (variable): u8 id, u16 length, u8 slot, then the file compressed as
// one zlib stream (none for an empty or missing file).
// 0xD1 (2): u8 1 from the client; the server's answer carries one byte
// that is not used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/PacketCodec.h"

// Builds 0xD0 with the slot and the compressed bytes; false (and nothing
// built) while the server keeps no configuration files or the bytes pass
// the upload limit.
bool BuildConfigFilePacket(ClientPacket* out, uint8_t slot, size_t length, const uint8_t* data);
// Builds 0xD1 with the byte 1; false while the server keeps no files.
bool BuildLogoutPacket(ClientPacket* out);

void HandleConfigFile(const PacketView& packet);    // 0xD0
void HandleLogoutReply(const PacketView& packet);   // 0xD1

// The 16-bit length word of the id's row (bit 15 set for a variable-length
// id); 0 for an id outside the table.
uint16_t GetPacketLengthWord(int id);
// The number of ids in the length table.
int GetPacketTableCount();
