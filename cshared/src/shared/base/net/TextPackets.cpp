/*
 * Turns the client's text and list requests into finished packets. Each builder starts a
 * PacketBuilder with its packet id, appends the fields in wire order and hands back a
 * ClientPacket, so the order of the write calls is the layout. Builders whose size is fixed finish
 * the packet directly; those whose size depends on the caller's text or list go through an
 * overflow check first. The helpers cover the text forms: padded to a fixed size, preceded by a
 * 16-bit size, or converted to UTF-8 and cut. Nothing is kept between calls.
 */
#include "net/TextPackets.h"

#include <algorithm>
#include <cstring>

#include "app/WideText.h"
#include "net/PacketCodec.h"

namespace {

constexpr uint8_t kPacketHelpRequest = 0x9B;
constexpr uint8_t kPacketMapEdit = 0x56;
constexpr uint8_t kPacketBookHeader = 0x93;
constexpr uint8_t kPacketMenuChoice = 0x7D;
constexpr uint8_t kPacketBuyItems = 0x3B;
constexpr uint8_t kPacketSellItems = 0x9F;
constexpr uint8_t kPacketBookHeaderNew = 0xD4;
constexpr uint8_t kPacketBookPage = 0x66;
constexpr uint8_t kPacketSecureTrade = 0x6F;
constexpr uint8_t kPacketPromptResponse = 0x9A;
constexpr uint8_t kPacketUnicodePromptResponse = 0xC2;
constexpr uint8_t kPacketTextEntryResponse = 0xAC;

// A zero-padded fixed field, cut to its size.
void WriteFixed(PacketBuilder& p, const char* text, size_t size) {
  // A null text leaves the field all zeros. A text that fills the field, such as 60 characters of
  // title, goes out without a NUL.
  std::vector<char> field(size, 0);
  if (text) memcpy(field.data(), text, strnlen(text, size));
  PacketWriteBytes(p, field.data(), size);
}

void WriteCountedText(PacketBuilder& p, const std::string& text) {
  // The size counts the NUL: "abc" is written as 4 and four bytes, an empty text as 1 and a single
  // NUL.
  PacketWriteShort(p, uint16_t(text.size() + 1));
  PacketWriteBytes(p, text.c_str(), text.size() + 1);
}

// The UTF-8 form of a text cut to at most `most` bytes at a character.
std::string Utf8Cut(const std::u16string& text, size_t most) {
  // The extra byte leaves room for the NUL, at which the returned string ends.
  std::vector<char> buffer(most + 1, 0);
  WideToUtf8(buffer.data(), text.c_str(), int(most + 1));
  return std::string(buffer.data());
}

// On overflow the caller gets a default-made ClientPacket instead of one with fields missing.
ClientPacket Finished(const PacketBuilder& p) { return p.overflowed() ? ClientPacket() : p.Finish(); }

}  // namespace

ClientPacket BuildHelpRequestPacket(uint8_t value, const char* text) {
  PacketBuilder p(kPacketHelpRequest);
  PacketWriteByte(p, value);
  WriteFixed(p, text, kHelpRequestTextBytes);
  return p.Finish();
}

ClientPacket BuildMapEditPacket(uint32_t serial, uint8_t command, uint8_t pin, int32_t x, int32_t y) {
  PacketBuilder p(kPacketMapEdit);
  PacketWriteInt(p, serial);
  PacketWriteByte(p, command);
  PacketWriteByte(p, pin);
  // The pin goes out relative to the map inside the border: x 100 becomes 76, y 100 becomes 69.
  PacketWriteShort(p, uint16_t(x - kMapEditBorderX));
  PacketWriteShort(p, uint16_t(y - kMapEditBorderY));
  return p.Finish();
}

ClientPacket BuildBookHeaderPacket(uint32_t serial, const char* title, const char* author) {
  PacketBuilder p(kPacketBookHeader);
  PacketWriteInt(p, serial);
  // These zeros hold their places before the title: 1 + 4 + 1 + 1 + 2 + 60 + 30 makes the 99
  // bytes.
  PacketWriteByte(p, 0);
  PacketWriteByte(p, 0);
  PacketWriteShort(p, 0);
  WriteFixed(p, title, kBookTitleBytes);
  WriteFixed(p, author, kBookAuthorBytes);
  return p.Finish();
}

ClientPacket BuildMenuChoicePacket(uint32_t serial, uint16_t menuId, uint16_t index, uint16_t graphic, uint16_t hue) {
  PacketBuilder p(kPacketMenuChoice);
  PacketWriteInt(p, serial);
  PacketWriteShort(p, menuId);
  PacketWriteShort(p, index);
  PacketWriteShort(p, graphic);
  PacketWriteShort(p, hue);
  return p.Finish();
}

ClientPacket BuildBuyItemsPacket(uint32_t vendor, uint8_t flag, const std::vector<BuyItem>& items) {
  PacketBuilder p(kPacketBuyItems);
  PacketWriteInt(p, vendor);
  PacketWriteByte(p, flag);
  // No count is written, so only the packet's length tells how many 7-byte items follow.
  for (const BuyItem& item : items) {
    PacketWriteByte(p, item.layer);
    PacketWriteInt(p, item.serial);
    PacketWriteShort(p, item.amount);
  }
  return Finished(p);
}

ClientPacket BuildSellItemsPacket(uint32_t vendor, const std::vector<SellItem>& items) {
  PacketBuilder p(kPacketSellItems);
  PacketWriteInt(p, vendor);
  // Unlike a purchase, a sale states its count ahead of the 6-byte entries.
  PacketWriteShort(p, uint16_t(items.size()));
  for (const SellItem& item : items) {
    PacketWriteInt(p, item.serial);
    PacketWriteShort(p, item.amount);
  }
  return Finished(p);
}

ClientPacket BuildBookHeaderNewPacket(uint32_t serial, const std::string& title, const std::string& author) {
  PacketBuilder p(kPacketBookHeaderNew);
  PacketWriteInt(p, serial);
  PacketWriteByte(p, 0);
  PacketWriteByte(p, 0);
  PacketWriteShort(p, 0);
  // Nothing is padded or cut here, unlike in the 0x93 form; the sizes tell where each text ends.
  WriteCountedText(p, title);
  WriteCountedText(p, author);
  return Finished(p);
}

ClientPacket BuildBookPageRequestPacket(uint32_t serial, uint16_t page) {
  PacketBuilder p(kPacketBookPage);
  PacketWriteInt(p, serial);
  PacketWriteShort(p, 1);
  PacketWriteShort(p, page);
  // A request shares its id with a page that is sent; 0xFFFF stands where that one has its line
  // count, and no lines follow.
  PacketWriteShort(p, 0xFFFF);
  return p.Finish();
}

ClientPacket BuildBookPagePacket(uint32_t serial, uint16_t page, const std::vector<std::u16string>& lines) {
  PacketBuilder p(kPacketBookPage);
  PacketWriteInt(p, serial);
  PacketWriteShort(p, 1);
  PacketWriteShort(p, page);
  PacketWriteShort(p, uint16_t(lines.size()));
  for (const std::u16string& line : lines) {
    // Lines carry no size, so the NUL alone parts them. The cut text holds no NUL of its own,
    // which keeps the lines in step with the count.
    const std::string utf8 = Utf8Cut(line, kBookLineUtf8Bytes);
    PacketWriteBytes(p, utf8.c_str(), utf8.size() + 1);
  }
  return Finished(p);
}

ClientPacket BuildSecureTradePacket(uint8_t action, uint32_t a, uint32_t b, uint32_t c) {
  PacketBuilder p(kPacketSecureTrade);
  PacketWriteByte(p, action);
  PacketWriteInt(p, a);
  PacketWriteInt(p, b);
  PacketWriteInt(p, c);
  // All three values are written whatever the action, so a cancel with two zeros also has 17
  // bytes.
  PacketWriteByte(p, 0);
  return p.Finish();
}

std::vector<uint8_t> CountedUtf8(const std::u16string& text, bool emptyAsZero) {
  // With emptyAsZero false an empty text takes the path below and becomes the two bytes 1, 0.
  if (text.empty() && emptyAsZero) return {0};
  const std::string utf8 = Utf8Cut(text, kCountedTextMaxBytes);
  std::vector<uint8_t> out;
  // The cut to 254 bytes makes the largest count 255; one byte more would wrap it to 0.
  out.push_back(uint8_t(utf8.size() + 1));
  out.insert(out.end(), utf8.begin(), utf8.end());
  out.push_back(0);
  return out;
}

ClientPacket BuildBulletinBoardPostPacket(uint8_t subCommand, uint32_t board, uint32_t replyTo,
                                          const std::u16string& subject, const std::vector<std::u16string>& lines) {
  PacketBuilder p(kPacketBulletinBoard);
  PacketWriteByte(p, subCommand);
  PacketWriteInt(p, board);
  PacketWriteInt(p, replyTo);
  // An empty subject is the single byte 0, whereas a blank line below keeps its count and NUL.
  const std::vector<uint8_t> counted = CountedUtf8(subject, true);
  PacketWriteBytes(p, counted.data(), counted.size());
  // The count is one byte: lines beyond 255 are not sent.
  const size_t n = std::min<size_t>(lines.size(), 255);
  PacketWriteByte(p, uint8_t(n));
  for (size_t i = 0; i < n; ++i) {
    const std::vector<uint8_t> line = CountedUtf8(lines[i], false);
    PacketWriteBytes(p, line.data(), line.size());
  }
  return Finished(p);
}

ClientPacket BuildPromptResponsePacket(uint32_t serial, uint32_t id, uint32_t type, const std::string& text) {
  PacketBuilder p(kPacketPromptResponse);
  PacketWriteInt(p, serial);
  PacketWriteInt(p, id);
  PacketWriteInt(p, type);
  // No size goes before the answer; its NUL marks the end.
  PacketWriteBytes(p, text.c_str(), text.size() + 1);
  return Finished(p);
}

ClientPacket BuildUnicodePromptResponsePacket(uint32_t serial, uint32_t id, uint32_t type, const char language[4],
                                              const std::u16string& text) {
  PacketBuilder p(kPacketUnicodePromptResponse);
  PacketWriteInt(p, serial);
  PacketWriteInt(p, id);
  PacketWriteInt(p, type);
  // A shorter code is padded with zeros, a null one sends four zeros, and no more than four
  // characters are read.
  char code[4] = {};
  if (language) memcpy(code, language, strnlen(language, 4));
  PacketWriteBytes(p, code, 4);
  // With neither count nor terminator, the text ends where the packet does.
  PacketWriteUnicode(p, text.data(), text.size());
  return Finished(p);
}

ClientPacket BuildTextEntryResponsePacket(uint32_t serial, uint16_t entryId, uint8_t value, const std::string& text) {
  PacketBuilder p(kPacketTextEntryResponse);
  PacketWriteInt(p, serial);
  PacketWriteShort(p, entryId);
  PacketWriteByte(p, value);
  // This answer, unlike the one to a prompt, has its size in front: "Hi" is sent as 3, then the
  // two letters and the NUL.
  WriteCountedText(p, text);
  return Finished(p);
}
