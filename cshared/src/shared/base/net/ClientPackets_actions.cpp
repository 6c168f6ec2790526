// The fixed-length requests of acting on objects that have no other home:
// attack, wear, keep-alive, rename, hue choice, tips and help texts.
#include <cstring>

#include "net/ClientPackets.h"
#include "net/PacketCodec.h"

// The write calls run in wire order, so their order in each builder here is the packet's layout:
// one id byte and a four-byte serial make the 5 bytes of this packet.
ClientPacket BuildAttackPacket(uint32_t serial) {
  PacketBuilder p(kPacketAttack);
  PacketWriteInt(p, serial);
  return p.Finish();
}

// Both serials are 32-bit, so swapping the arguments still compiles; the item comes first and the
// wearer last.
ClientPacket BuildWearItemPacket(uint32_t serial, uint8_t layer, uint32_t mobileSerial) {
  PacketBuilder p(kPacketWearItem);
  PacketWriteInt(p, serial);
  PacketWriteByte(p, layer);
  PacketWriteInt(p, mobileSerial);
  return p.Finish();
}

ClientPacket BuildPingPacket(uint8_t value) {
  PacketBuilder p(kPacketPing);
  PacketWriteByte(p, value);
  return p.Finish();
}

ClientPacket BuildRenamePacket(uint32_t serial, const std::string& name) {
  uint8_t text[kRenameTextBytes] = {};
  // The copy stops at 30 bytes and the array starts zeroed, so a short name is padded, while a
  // name of 30 or more leaves no ending zero.
  memcpy(text, name.data(), name.size() < kRenameTextBytes ? name.size() : kRenameTextBytes);
  PacketBuilder p(kPacketRename);
  PacketWriteInt(p, serial);
  PacketWriteBytes(p, text, kRenameTextBytes);
  return p.Finish();
}

ClientPacket BuildHueChoicePacket(uint32_t serial, uint16_t value, uint16_t hue) {
  PacketBuilder p(kPacketHueChoice);
  PacketWriteInt(p, serial);
  PacketWriteShort(p, value);
  PacketWriteShort(p, hue);
  return p.Finish();
}

ClientPacket BuildTipRequestPacket(uint16_t tip, uint8_t flag) {
  PacketBuilder p(kPacketTipRequest);
  PacketWriteShort(p, tip);
  PacketWriteByte(p, flag);
  return p.Finish();
}

ClientPacket BuildHelpTextRequestPacket(uint32_t serial, uint8_t value, const char* language) {
  uint8_t code[3] = {};
  // A null language sends three zeros; "EN" sends its two letters and one zero.
  if (language) memcpy(code, language, strnlen(language, 3));
  PacketBuilder p(kPacketHelpTextRequest);
  PacketWriteInt(p, serial);
  PacketWriteByte(p, value);
  PacketWriteBytes(p, code, 3);
  return p.Finish();
}
