// Builders of the client's requests that carry text or lists: help
// requests, vendor purchases and sales, the course-map pin editor, book
// headers and pages, bulletin-board posts, secure-trade actions, server-menu
// choices and the answers to the server's prompts and text entries. Each
// fills a packet with the codec (big-endian numbers, the length after the
// id of a variable-length packet); the caller sends it. (The text command
// 0x12 and the bulletin-board request are net/ClientPackets.h's.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/ClientPackets.h"

constexpr size_t kHelpRequestTextBytes = 256;
constexpr size_t kBookTitleBytes = 60;
constexpr size_t kBookAuthorBytes = 30;
constexpr size_t kBookLineUtf8Bytes = 239;
// The course-map gump's border, taken off a pin's position.
constexpr int32_t kMapEditBorderX = 24, kMapEditBorderY = 31;
// A counted UTF-8 text: a byte count (the NUL included) then the bytes.
constexpr size_t kCountedTextMaxBytes = 254;

struct BuyItem {
  uint8_t layer = 0;
  uint32_t serial = 0;
  uint16_t amount = 0;
};
struct SellItem {
  uint32_t serial = 0;
  uint16_t amount = 0;
};

// 0x9B, 258 bytes: the byte and the text in 256 zero-padded bytes.
ClientPacket BuildHelpRequestPacket(uint8_t value, const char* text);
// 0x56, 11 bytes: map serial, command, pin, x - 24, y - 31.
ClientPacket BuildMapEditPacket(uint32_t serial, uint8_t command, uint8_t pin, int32_t x, int32_t y);
// 0x93, 99 bytes: book serial, 0, 0, u16 0, title (60 bytes), author (30).
ClientPacket BuildBookHeaderPacket(uint32_t serial, const char* title, const char* author);
// 0x7D, 13 bytes: menu serial, menu id, chosen index, graphic, hue.
ClientPacket BuildMenuChoicePacket(uint32_t serial, uint16_t menuId, uint16_t index, uint16_t graphic, uint16_t hue);
// 0x3B: vendor, flag, then per item layer, serial, amount.
ClientPacket BuildBuyItemsPacket(uint32_t vendor, uint8_t flag, const std::vector<BuyItem>& items);
// 0x9F: vendor, count, then per item serial, amount.
ClientPacket BuildSellItemsPacket(uint32_t vendor, const std::vector<SellItem>& items);
// 0xD4: book serial, 0, 0, u16 0, title size and title with its NUL, author
// size and author with its NUL.
ClientPacket BuildBookHeaderNewPacket(uint32_t serial, const std::string& title, const std::string& author);
// 0x66, 13 bytes: book serial, u16 1, page, u16 0xFFFF.
ClientPacket BuildBookPageRequestPacket(uint32_t serial, uint16_t page);
// 0x66: book serial, u16 1, page, line count, each line as UTF-8 (at most
// 239 bytes, never a split character) with its NUL.
ClientPacket BuildBookPagePacket(uint32_t serial, uint16_t page, const std::vector<std::u16string>& lines);
// 0x6F, 17 bytes: action, three values, byte 0.
ClientPacket BuildSecureTradePacket(uint8_t action, uint32_t a, uint32_t b, uint32_t c);
// 0x71: sub-command, board (0 for none), message replied to, the subject as
// a counted UTF-8 text, the line count, each line as a counted UTF-8 text.
ClientPacket BuildBulletinBoardPostPacket(uint8_t subCommand, uint32_t board, uint32_t replyTo,
                                          const std::u16string& subject, const std::vector<std::u16string>& lines);
// 0x9A: serial, prompt id, answer type, the 8-bit answer and its NUL.
ClientPacket BuildPromptResponsePacket(uint32_t serial, uint32_t id, uint32_t type, const std::string& text);
// 0xC2: serial, prompt id, answer type, 4-byte language, the answer as
// UTF-16 little-endian units without a terminator.
ClientPacket BuildUnicodePromptResponsePacket(uint32_t serial, uint32_t id, uint32_t type, const char language[4],
                                              const std::u16string& text);
// 0xAC: serial, entry id, byte, text size (length + 1), the text and its NUL.
ClientPacket BuildTextEntryResponsePacket(uint32_t serial, uint16_t entryId, uint8_t value, const std::string& text);

// A counted UTF-8 text as the bulletin-board post writes it: an empty text
// is the byte 0; otherwise (length + 1) and the UTF-8 bytes with their NUL,
// cut at a character so that the count fits its byte.
std::vector<uint8_t> CountedUtf8(const std::u16string& text, bool emptyAsZero);
