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
