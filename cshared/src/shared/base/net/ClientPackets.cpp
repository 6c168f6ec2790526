#include "net/ClientPackets.h"

#include "src/ByteReader.h"

namespace {
ClientPacket Take(ByteWriter& w) { return ClientPacket(w.bytes().begin(), w.bytes().end()); }
}  // namespace

ClientPacket BuildDeathScreenPacket(uint8_t value) {
  ByteWriter w;
  w.U8(kPacketDeathScreen);
  w.U8(value);
  return Take(w);
}

ClientPacket BuildWarModePacket(uint8_t flag, const uint8_t kept[3]) {
  ByteWriter w;
  w.U8(kPacketWarMode);
  w.U8(flag);
  w.Bytes(kept, 3);
  return Take(w);
}

ClientPacket BuildTextCommandPacket(uint8_t type, const std::string& text) {
  constexpr size_t kHeader = 4;   // id, length, type
  size_t keep = text.size();
  if (keep > 0xFFFF - kHeader - 1) keep = 0xFFFF - kHeader - 1;
  ByteWriter w;
  w.U8(kPacketTextCommand);
  w.U16BE(uint16_t(kHeader + keep + 1));
  w.U8(type);
  w.CString(text.substr(0, keep));
  return Take(w);
}

ClientPacket BuildDoubleClickPacket(uint32_t serial) {
  ByteWriter w;
  w.U8(kPacketDoubleClick);
  w.U32BE(serial);
  return Take(w);
}

ClientPacket BuildPickUpItemPacket(uint32_t serial, uint16_t amount) {
  ByteWriter w;
  w.U8(kPacketPickUpItem);
  w.U32BE(serial);
  w.U16BE(amount);
  return Take(w);
}

ClientPacket BuildDropItemPacket(uint32_t serial, uint16_t x, uint16_t y, uint8_t z, uint32_t containerSerial) {
  ByteWriter w;
  w.U8(kPacketDropItem);
  w.U32BE(serial);
  w.U16BE(x);
  w.U16BE(y);
  w.U8(z);
  w.U32BE(containerSerial);
  return Take(w);
}

ClientPacket BuildBulletinBoardRequestPacket(uint8_t subCommand, uint32_t boardSerial, uint32_t messageSerial) {
  constexpr uint16_t kLength = 12;
  ByteWriter w;
  w.U8(kPacketBulletinBoard);
  w.U16BE(kLength);
  w.U8(subCommand);
  w.U32BE(boardSerial);
  w.U32BE(messageSerial);
  return Take(w);
}

ClientPacket BuildMapBlockReportPacket(uint32_t block, uint16_t word, const uint8_t* blockBytes, size_t size) {
  ByteWriter w;
  w.U8(kPacketMapBlockReport);
  w.U32BE(block);
  w.U16BE(word);
  const size_t kept = blockBytes ? (size < kMapBlockReportBytes ? size : kMapBlockReportBytes) : 0;
  if (kept) w.Bytes(blockBytes, kept);
  for (size_t i = kept; i < kMapBlockReportBytes; ++i) w.U8(0);
  return Take(w);
}

ClientPacket BuildHouseDesignRequestPacket(uint32_t houseSerial) {
  constexpr uint16_t kLength = 9;
  ByteWriter w;
  w.U8(kPacketGeneralInfo);
  w.U16BE(kLength);
  w.U16BE(kGeneralInfoHouseDesignRequest);
  w.U32BE(houseSerial);
  return Take(w);
}
