/*
 * Builds the requests the client sends during play, such as clicks, item moves, steps, spells and
 * target answers. Each function opens a PacketBuilder with the packet id, appends its fields in
 * wire order and returns what Finish gives; nothing is sent from here. No function writes a packet
 * length, so that is left to the builder, as is the zero padding of short packets. Values come
 * from the caller, except in the target response, which also reads the shared cursor state.
 */
#include "net/ClientPackets.h"

#include "net/PacketCodec.h"

ClientPacket BuildDeathScreenPacket(uint8_t value) {
  PacketBuilder p(kPacketDeathScreen);
  PacketWriteByte(p, value);
  return p.Finish();
}

ClientPacket BuildWarModePacket(uint8_t flag, const uint8_t kept[3]) {
  PacketBuilder p(kPacketWarMode);
  PacketWriteByte(p, flag);
  // Three bytes are read whatever the flag is, so kept must point to at least that many.
  PacketWriteBytes(p, kept, 3);
  return p.Finish();
}

ClientPacket BuildTextCommandPacket(uint8_t type, const std::string& text) {
  constexpr size_t kHeader = kVariableHeader + 1;  // id, length, type
  // One more byte is held back for the terminator written below, so an overlong text loses its
  // tail but the packet still ends in a zero within the maximum length.
  const size_t keep = text.size() < kMaxPacketLength - kHeader - 1 ? text.size() : kMaxPacketLength - kHeader - 1;
  PacketBuilder p(kPacketTextCommand);
  PacketWriteByte(p, type);
  PacketWriteBytes(p, text.data(), keep);
  PacketWriteByte(p, 0);
  return p.Finish();
}

ClientPacket BuildDoubleClickPacket(uint32_t serial) {
  PacketBuilder p(kPacketDoubleClick);
  PacketWriteInt(p, serial);
  return p.Finish();
}

ClientPacket BuildSingleClickPacket(uint32_t serial) {
  PacketBuilder p(kPacketSingleClick);
  PacketWriteInt(p, serial);
  return p.Finish();
}

ClientPacket BuildNameRequestPacket(uint32_t serial) {
  PacketBuilder p(kPacketNameRequest);
  PacketWriteInt(p, serial);
  return p.Finish();
}

ClientPacket BuildPickUpItemPacket(uint32_t serial, uint16_t amount) {
  PacketBuilder p(kPacketPickUpItem);
  PacketWriteInt(p, serial);
  PacketWriteShort(p, amount);
  return p.Finish();
}

ClientPacket BuildDropItemPacket(uint32_t serial, uint16_t x, uint16_t y, uint8_t z, uint32_t containerSerial) {
  PacketBuilder p(kPacketDropItem);
  PacketWriteInt(p, serial);
  PacketWriteShort(p, x);
  PacketWriteShort(p, y);
  PacketWriteByte(p, z);
  PacketWriteInt(p, containerSerial);
  return p.Finish();
}

ClientPacket BuildBulletinBoardRequestPacket(uint8_t subCommand, uint32_t boardSerial, uint32_t messageSerial) {
  PacketBuilder p(kPacketBulletinBoard);
  PacketWriteByte(p, subCommand);
  PacketWriteInt(p, boardSerial);
  PacketWriteInt(p, messageSerial);
  return p.Finish();
}

ClientPacket BuildMapBlockReportPacket(uint32_t block, uint16_t word, const uint8_t* blockBytes, size_t size) {
  PacketBuilder p(kPacketMapBlockReport);
  PacketWriteInt(p, block);
  PacketWriteShort(p, word);
  // A null block counts as zero bytes whatever size says, and a size above the field is cut to it,
  // so the copy never exceeds kMapBlockReportBytes.
  const size_t kept = blockBytes ? (size < kMapBlockReportBytes ? size : kMapBlockReportBytes) : 0;
  PacketWriteBytes(p, blockBytes, kept);
  // Finish pads the block to its full size with zeros.
  return p.Finish();
}

ClientPacket BuildWalkRequestPacket(uint8_t direction, uint8_t sequence, uint32_t walkKey) {
  PacketBuilder p(kPacketWalkRequest);
  PacketWriteByte(p, direction);
  // Sequence and key are sent as given; nothing here advances them, so the caller must keep them
  // in step.
  PacketWriteByte(p, sequence);
  PacketWriteInt(p, walkKey);
  return p.Finish();
}

// Both bytes stay 0: Finish pads the packet to its three bytes.
ClientPacket BuildWalkResyncPacket() { return PacketBuilder(kPacketWalkResync).Finish(); }

ClientPacket BuildHouseDesignRequestPacket(uint32_t houseSerial) {
  PacketBuilder p(kPacketGeneralInfo);
  // This packet id is shared with the spell request below; the sub-command word right after the
  // header tells them apart, so it must come first.
  PacketWriteShort(p, kGeneralInfoHouseDesignRequest);
  PacketWriteInt(p, houseSerial);
  return p.Finish();
}

ClientPacket BuildUpdateRangePacket(uint8_t range) {
  PacketBuilder p(kPacketUpdateRange);
  PacketWriteByte(p, range);
  return p.Finish();
}

ClientPacket BuildCastSpellPacket(uint16_t spell, uint32_t bookSerial) {
  constexpr uint16_t kCastSpell = 0x1C, kFromBook = 1, kWithoutBook = 2;
  PacketBuilder p(kPacketGeneralInfo);
  PacketWriteShort(p, kCastSpell);
  // The word after the sub-command says whether a book serial follows. Spell 5 from a book is
  // written as 1, the serial, 5; without one as 2, 5. A serial of 0 means no book.
  if (bookSerial != 0) {
    PacketWriteShort(p, kFromBook);
    PacketWriteInt(p, bookSerial);
  } else {
    PacketWriteShort(p, kWithoutBook);
  }
  PacketWriteShort(p, spell);
  return p.Finish();
}

// The cursor being answered; its id and flags go back in the response.
TargetCursorState g_TargetCursor;

ClientPacket BuildTargetResponsePacket(uint8_t targetType, uint32_t serial, uint16_t x, uint16_t y, uint16_t z,
                                       uint16_t graphic) {
  PacketBuilder p(kPacketTargetResponse);
  PacketWriteByte(p, targetType);
  // Id and flags are taken from the shared state at this moment, so build the response before that
  // state is cleared or replaced by another cursor.
  PacketWriteInt(p, g_TargetCursor.cursorId);
  PacketWriteByte(p, g_TargetCursor.flags);
  PacketWriteInt(p, serial);
  PacketWriteShort(p, x);
  PacketWriteShort(p, y);
  PacketWriteShort(p, z);
  PacketWriteShort(p, graphic);
  return p.Finish();
}
