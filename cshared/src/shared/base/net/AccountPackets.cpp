/*
 * Turns the choices made at login and character selection into packets. Each builder function
 * opens a PacketBuilder with the id, appends the fields in wire order and lets Finish give the
 * packet, so the order of the calls is the layout. Some values are not arguments: the game login
 * reads the connection seed and the configuration, and the character packets ask for the local
 * address. SendAccountLogin queues what it builds and chooses the packet by the flag and id kept
 * here, so both must be set before it runs.
 */
#include "net/AccountPackets.h"

#include <cstring>
#include <string>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/Metrics.h"
#include "net/ClientSock.h"
#include "net/PacketCodec.h"

namespace {

bool g_IGREnabled = false;
std::string g_IGRId;

// n bytes: the text and zero padding, or its first n characters.
void WriteText(PacketBuilder& p, const char* text, size_t n) {
  // The buffer limits n to 64; the callers here pass 30 or 16. It starts zeroed, so for n = 30 a
  // five-letter name gives five bytes and 25 zeros, and a null text gives 30 zeros.
  uint8_t field[64] = {};
  if (text) memcpy(field, text, strnlen(text, n));
  PacketWriteBytes(p, field, n);
}

void WriteAccountFields(PacketBuilder& p, const char* account, const char* password, uint8_t key) {
  WriteText(p, account, kAccountTextSize);
  WriteText(p, password, kAccountTextSize);
  PacketWriteByte(p, key);
}

}  // namespace

ClientInfoBlock MakeClientInfoBlock(uint16_t mapFileMask, uint8_t serverConfigChoice, uint32_t loginCount,
                                    uint8_t creationByte) {
  ClientInfoBlock block;
  // The mask goes low byte first, unlike the counter below: 0x1234 puts 0x34 at 5 and 0x12 at 6.
  block.bytes[5] = uint8_t(mapFileMask);
  block.bytes[6] = uint8_t(mapFileMask >> 8);
  block.bytes[9] = serverConfigChoice;
  // The shift runs 24, 16, 8, 0, so 0x01020304 is stored as 1, 2, 3, 4 whatever the host's byte
  // order.
  for (int i = 0; i < 4; ++i) block.bytes[10 + i] = uint8_t(loginCount >> (24 - 8 * i));
  block.bytes[14] = creationByte;
  return block;
}

ClientPacket BuildAccountLoginPacket(const char* account, const char* password, uint8_t key) {
  PacketBuilder p(kPacketAccountLogin);
  WriteAccountFields(p, account, password, key);
  return p.Finish();
}

ClientPacket BuildIGRAccountLoginPacket(const char* account, const char* password, uint8_t key, const char* id) {
  PacketBuilder p(kPacketIGRAccountLogin);
  WriteAccountFields(p, account, password, key);
  WriteText(p, id, kIGRIdSize);
  return p.Finish();
}

ClientPacket BuildSelectServerPacket(uint16_t index) {
  PacketBuilder p(kPacketSelectServer);
  PacketWriteShort(p, index);
  return p.Finish();
}

ClientPacket BuildGameLoginPacket() {
  PacketBuilder p(kPacketGameLogin);
  PacketWriteInt(p, gConnectSeed);
  // Account and password must already be in the configuration when this is called.
  WriteText(p, g_Config.acctID, kAccountTextSize);
  WriteText(p, g_Config.acctPassword, kAccountTextSize);
  return p.Finish();
}

ClientPacket BuildCreateCharacterPacket(const char* name, const ClientInfoBlock& block, const CreationValues& values,
                                        uint32_t slot) {
  PacketBuilder p(kPacketCreateCharacter);
  // With the id at 0, the marker takes 1 to 4, the fixed values 5 to 9, the name 10 to 39 and the
  // block 40 to 69. A field resized here moves all that follow.
  PacketWriteInt(p, kPacketMarker);
  PacketWriteShort(p, 0xFFFF);
  PacketWriteShort(p, 0xFFFF);
  PacketWriteByte(p, 0);
  WriteText(p, name, kAccountTextSize);
  PacketWriteBytes(p, block.bytes, ClientInfoBlock::kSize);
  PacketWriteBytes(p, values.bytes, sizeof values.bytes);
  for (uint16_t w : values.words) PacketWriteShort(p, w);
  PacketWriteBytes(p, values.tailBytes, sizeof values.tailBytes);
  PacketWriteInt(p, slot);
  PacketWriteInt(p, GetLocalIPv4());
  PacketWriteShort(p, values.word100);
  PacketWriteShort(p, values.word102);
  return p.Finish();
}

ClientPacket BuildPlayCharacterPacket(const char* name, const ClientInfoBlock& block, uint32_t slot) {
  PacketBuilder p(kPacketPlayCharacter);
  PacketWriteInt(p, kPacketMarker);
  WriteText(p, name, kAccountTextSize);
  PacketWriteBytes(p, block.bytes, ClientInfoBlock::kSize);
  PacketWriteInt(p, slot);
  PacketWriteInt(p, GetLocalIPv4());
  return p.Finish();
}

ClientPacket BuildDeleteCharacterPacket(uint32_t slot, const char* password) {
  PacketBuilder p(kPacketDeleteCharacter);
  WriteText(p, password, kAccountTextSize);
  PacketWriteInt(p, slot);
  PacketWriteInt(p, GetLocalIPv4());
  return p.Finish();
}

ClientPacket BuildMetricsPacketForward() { return MetricsServicesSlot::Get().BuildMetricsPacket(); }

ClientPacket BuildDisconnectPacket() {
  PacketBuilder p(kPacketDisconnect);
  PacketWriteInt(p, 0xFFFFFFFF);
  return p.Finish();
}

bool IsIGREnabled() { return g_IGREnabled; }
void SetIGREnabled(bool on) { g_IGREnabled = on; }
// The pointer holds only until the id is next set.
const char* GetIGRId() { return g_IGRId.c_str(); }
void SetIGRId(const char* id) { g_IGRId = id ? id : ""; }

void SendAccountLogin(CClientSock& connection, const char* account, const char* password, uint8_t key) {
  ClientPacket packet;
  if (IsIGREnabled()) {
    packet = BuildIGRAccountLoginPacket(account, password, key, GetIGRId());
    KOReport::print("ZOZOZ: Sent IGR account login req.\n");
  } else {
    packet = BuildAccountLoginPacket(account, password, key);
    KOReport::print("ZOZOZ: Sent non-IGR account login req.\n");
  }
  connection.QueuePacket(packet.data(), packet.size());
}
