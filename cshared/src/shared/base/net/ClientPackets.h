// Builders of the client packets that the application object sends. All
// numbers are big-endian; a variable-length packet carries its total length
// as a 16-bit value after the id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using ClientPacket = std::vector<uint8_t>;

constexpr uint8_t kPacketDeathScreen = 0x2C;
constexpr uint8_t kPacketTextCommand = 0x12;
constexpr uint8_t kPacketWarMode = 0x72;

// 0x2C, 2 bytes: the one data byte.
ClientPacket BuildDeathScreenPacket(uint8_t value);
// 0x72, 5 bytes: the war flag and the three bytes kept from the server's
// war-mode packet.
ClientPacket BuildWarModePacket(uint8_t flag, const uint8_t kept[3]);
// 0x12, variable: total length, command type, the text and its zero. The
// text is cut so that the packet stays within 16-bit lengths.
ClientPacket BuildTextCommandPacket(uint8_t type, const std::string& text);
