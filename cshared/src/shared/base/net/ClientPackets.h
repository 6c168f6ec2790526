// Builders of the client packets that the application object and the world
// model send, written with the packet codec: all numbers big-endian, each
// packet as long as the length table says, a variable-length packet with its
// total length as a 16-bit value after the id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using ClientPacket = std::vector<uint8_t>;

constexpr uint8_t kPacketDeathScreen = 0x2C;
constexpr uint8_t kPacketTextCommand = 0x12;
constexpr uint8_t kPacketWarMode = 0x72;
constexpr uint8_t kPacketDoubleClick = 0x06;
constexpr uint8_t kPacketSingleClick = 0x09;
constexpr uint8_t kPacketPickUpItem = 0x07;
constexpr uint8_t kPacketDropItem = 0x08;
constexpr uint8_t kPacketBulletinBoard = 0x71;
constexpr uint8_t kPacketMapBlockReport = 0xC5;
constexpr uint8_t kPacketWalkRequest = 0x02;
constexpr uint8_t kPacketWalkResync = 0x22;
constexpr uint8_t kPacketUpdateRange = 0xC8;
constexpr uint8_t kPacketGeneralInfo = 0xBF;
constexpr uint8_t kPacketEncodedCommand = 0xD7;
constexpr uint8_t kPacketTargetResponse = 0x6C;
constexpr uint8_t kPacketNameRequest = 0x98;
constexpr size_t kMapBlockReportBytes = 196;

// The target cursor the server sent last: its id and flags, which every
// reply repeats.
struct TargetCursorState {
  uint32_t cursorId = 0;
  uint8_t type = 0;
  uint8_t flags = 0;
};
extern TargetCursorState g_TargetCursor;

// 0x2C, 2 bytes: the one data byte.
ClientPacket BuildDeathScreenPacket(uint8_t value);
// 0x98, variable (always 7 bytes): total length and the serial of the
// mobile whose name the client asks for.
ClientPacket BuildNameRequestPacket(uint32_t serial);
// 0x72, 5 bytes: the war flag and the three bytes kept from the server's
// war-mode packet.
ClientPacket BuildWarModePacket(uint8_t flag, const uint8_t kept[3]);
// 0x12, variable: total length, command type, the text and its zero. The
// text is cut so that the packet stays within 16-bit lengths.
ClientPacket BuildTextCommandPacket(uint8_t type, const std::string& text);
// 0x06, 5 bytes: the serial of the object used.
ClientPacket BuildDoubleClickPacket(uint32_t serial);
// 0x09, 5 bytes: the serial of the object clicked once (its name is asked
// for).
ClientPacket BuildSingleClickPacket(uint32_t serial);
// 0x07, 7 bytes: the serial of the object lifted and the amount.
ClientPacket BuildPickUpItemPacket(uint32_t serial, uint16_t amount);
// 0x08, 14 bytes: the item, x, y, z and the container it is dropped into
// (x and y 0xFFFF and z 255 drop it anywhere in the container).
ClientPacket BuildDropItemPacket(uint32_t serial, uint16_t x, uint16_t y, uint8_t z, uint32_t containerSerial);
// 0x71, variable (12 bytes): total length, sub-command, board serial, message serial.
ClientPacket BuildBulletinBoardRequestPacket(uint8_t subCommand, uint32_t boardSerial, uint32_t messageSerial);
// 0xC5, 203 bytes: the block number, a word and the map block's 196 bytes as
// they were read (a shorter block is padded with zeros).
ClientPacket BuildMapBlockReportPacket(uint32_t block, uint16_t word, const uint8_t* blockBytes, size_t size);
// 0x02, 7 bytes: the direction (bit 7: running), the sequence number and
// the walk key.
ClientPacket BuildWalkRequestPacket(uint8_t direction, uint8_t sequence, uint32_t walkKey);
// 0x22, 3 bytes: the sequence byte and the byte after it, both 0: the walk
// code's request to be placed again.
ClientPacket BuildWalkResyncPacket();

constexpr uint16_t kGeneralInfoHouseDesignRequest = 0x1E;
// 0xBF sub-command 0x1E, 9 bytes: total length, sub-command, the serial of
// the house whose full design the client asks for.
ClientPacket BuildHouseDesignRequestPacket(uint32_t houseSerial);
// 0xC8, 2 bytes: the update range wanted, in tiles.
ClientPacket BuildUpdateRangePacket(uint8_t range);
// 0xD7, variable: the serial, the sub-command, each value as tag 0 (int32)
// and the value, then the end byte 7 (net/EncodedCommandPackets.cpp).
ClientPacket BuildEncodedCommand(uint32_t serial, uint16_t subCommand, const std::vector<int32_t>& values);
// 0xBF sub-command 0x1C, variable: the cast request. With a book serial
// (not 0): 1 and the serial; without: 2; then the spell number.
ClientPacket BuildCastSpellPacket(uint16_t spell, uint32_t bookSerial);
// 0x6C, 19 bytes: target type (0 an object, 1 a place), the cursor id and
// the cursor's flags byte of the last target cursor, the serial (0 for a
// place), x, y, z and the graphic.
ClientPacket BuildTargetResponsePacket(uint8_t targetType, uint32_t serial, uint16_t x, uint16_t y, uint16_t z,
                                       uint16_t graphic);

constexpr uint8_t kPacketAttack = 0x05;
constexpr uint8_t kPacketWearItem = 0x13;
constexpr uint8_t kPacketPing = 0x73;
constexpr uint8_t kPacketRename = 0x75;
constexpr uint8_t kPacketHueChoice = 0x95;
constexpr uint8_t kPacketTipRequest = 0xA7;
constexpr uint8_t kPacketHelpTextRequest = 0xB6;
constexpr size_t kRenameTextBytes = 30;

// 0x05, 5 bytes: the serial of the mobile to attack.
ClientPacket BuildAttackPacket(uint32_t serial);
// 0x13, 10 bytes: the item, the layer and the serial of the mobile that
// wears it.
ClientPacket BuildWearItemPacket(uint32_t serial, uint8_t layer, uint32_t mobileSerial);
// 0x73, 2 bytes: the keep-alive's one byte (0).
ClientPacket BuildPingPacket(uint8_t value);
// 0x75, 35 bytes: the serial and the new name, 30 bytes of 8-bit text
// padded with zeros (a longer name is cut).
ClientPacket BuildRenamePacket(uint32_t serial, const std::string& name);
// 0x95, 9 bytes: the serial, the caller's value and the chosen hue.
ClientPacket BuildHueChoicePacket(uint32_t serial, uint16_t value, uint16_t hue);
// 0xA7, 4 bytes: the tip number and a flag.
ClientPacket BuildTipRequestPacket(uint16_t tip, uint8_t flag);
// 0xB6, 9 bytes: the serial, a byte and the first three bytes of the
// language code (zeros past a shorter one).
ClientPacket BuildHelpTextRequestPacket(uint32_t serial, uint8_t value, const char* language);
