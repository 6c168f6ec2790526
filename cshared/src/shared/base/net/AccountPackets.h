// Builders of the packets the client sends on the way from the login server
// into the world, and of the disconnect notice. Offsets count from the id;
// numbers are big-endian; a text field of n bytes holds 8-bit text padded
// with zero bytes (n characters or more fill it without a terminator); the
// client address is this machine's IPv4 address, first byte first.
#pragma once

#include <cstdint>

#include "net/ClientPackets.h"

class CClientSock;

constexpr uint8_t kPacketAccountLogin = 0x80;
constexpr uint8_t kPacketIGRAccountLogin = 0xCF;
constexpr uint8_t kPacketSelectServer = 0xA0;
constexpr uint8_t kPacketGameLogin = 0x91;
constexpr uint8_t kPacketCreateCharacter = 0x00;
constexpr uint8_t kPacketPlayCharacter = 0x5D;
constexpr uint8_t kPacketDeleteCharacter = 0x83;
constexpr uint8_t kPacketDisconnect = 0x01;

constexpr size_t kAccountTextSize = 30;
constexpr size_t kIGRIdSize = 16;
constexpr uint32_t kPacketMarker = 0xEDEDEDED;

// The 30-byte client-information block of 0x00 and 0x5D: bytes 5-6 the
// map-file mask (low byte first), byte 9 the server-stored-configuration
// choice, bytes 10-13 the login counter (big-endian), byte 14 a value of the
// character-creation flow (0 in 0x5D); the rest zero.
struct ClientInfoBlock {
  static constexpr size_t kSize = 30;
  uint8_t bytes[kSize] = {};
};
ClientInfoBlock MakeClientInfoBlock(uint16_t mapFileMask, uint8_t serverConfigChoice, uint32_t loginCount,
                                    uint8_t creationByte);

// The nineteen values of the character-creation flow, in the order they
// are written: ten bytes at 70, five words at 80, two bytes at 90, and the
// words at 100 and 102.
struct CreationValues {
  uint8_t bytes[10] = {};
  uint16_t words[5] = {};
  uint8_t tailBytes[2] = {};
  uint16_t word100 = 0;
  uint16_t word102 = 0;
};

// 0x80, 62 bytes: account text[30], password text[30], the login key byte.
ClientPacket BuildAccountLoginPacket(const char* account, const char* password, uint8_t key);
// 0xCF, 78 bytes: 0x80's fields, then the 16-byte internet-game-room id.
ClientPacket BuildIGRAccountLoginPacket(const char* account, const char* password, uint8_t key, const char* id);
// 0xA0, 3 bytes: the server index the server list gave.
ClientPacket BuildSelectServerPacket(uint16_t index);
// 0x91, 65 bytes: gConnectSeed, the remembered account and password.
ClientPacket BuildGameLoginPacket();
// 0x00, 104 bytes: marker, 0xFFFF, 0xFFFF, 0, name, block, the creation
// values, the slot, the client address.
ClientPacket BuildCreateCharacterPacket(const char* name, const ClientInfoBlock& block, const CreationValues& values,
                                        uint32_t slot);
// 0x5D, 73 bytes: marker, name, block, slot, client address.
ClientPacket BuildPlayCharacterPacket(const char* name, const ClientInfoBlock& block, uint32_t slot);
// 0x83, 39 bytes: password, slot, client address.
ClientPacket BuildDeleteCharacterPacket(uint32_t slot, const char* password);
// 0x01, 5 bytes: 0xFFFFFFFF.
ClientPacket BuildDisconnectPacket();
// 0xD9, the hardware report: built by the metrics report's owner (empty
// while there is none).
ClientPacket BuildMetricsPacketForward();

// The internet-game-room state the account login reads.
bool IsIGREnabled();
void SetIGREnabled(bool on);
const char* GetIGRId();
void SetIGRId(const char* id);

// 0xCF with the stored id in internet-game-room mode, else 0x80; queued on
// the given connection.
void SendAccountLogin(CClientSock& connection, const char* account, const char* password, uint8_t key);
