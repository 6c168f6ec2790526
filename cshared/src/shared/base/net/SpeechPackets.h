// The speech packets: the server's 8-bit speech 0x1C, Unicode speech 0xAE,
// localised messages 0xC1 and 0xCC and the notice 0x53; the client's
// speech request 0xAD in its plain and keyword forms.
//
// Every text of a server packet is bounded twice: by its field (a 30-byte
// name, a zero-ended text) and by the packet's own length, so a text
// without its terminator ends where the packet ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/PacketCodec.h"

constexpr uint8_t kPacketUnicodeSpeechRequest = 0xAD;
constexpr size_t kSpeakerNameBytes = 30;
// 0xAE and 0xC1 texts are converted up to this many units.
constexpr size_t kMaxSpeechUnits = 2048;
// The localised message is cut to this many units (its terminator aside).
constexpr size_t kMaxLocalisedUnits = 1023;
// 0xCC reads at most this many argument units.
constexpr size_t kMaxAffixArgumentUnits = 512;
// The speech type bits that mark the keyword form.
constexpr uint8_t kKeywordSpeechFlag = 0xC0;
// Keyword numbers are 12-bit values in the keyword block.
constexpr uint16_t kMaxKeywordNumber = 0x0FFF;

// The keyword block: the count and then the numbers as 12-bit big-endian
// values, two to three bytes; an odd last value stands in the high half of
// a last byte.
std::vector<uint8_t> PackKeywordBlock(const std::vector<uint16_t>& numbers);

// 0xAD plain form: type, hue, font, the 4-byte language, the text as
// UTF-16 big-endian units and a zero unit.
ClientPacket BuildUnicodeSpeechPacket(uint8_t type, uint16_t hue, uint16_t font, const char language[4],
                                      const char16_t* text, size_t units);
// 0xAD keyword form: type | 0xC0, hue, font, language, the keyword block,
// the UTF-8 text and a zero byte.
ClientPacket BuildKeywordSpeechPacket(uint8_t type, uint16_t hue, uint16_t font, const char language[4],
                                      const std::vector<uint16_t>& keywords, const std::string& utf8);

// 8-bit speech as the packets give it: shown over its speaker or as a
// system message.
void DisplayAsciiSpeech(uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
                        const std::string& name, std::string text);

void HandleAsciiSpeech(const PacketView& packet);         // 0x1C
void HandleUnicodeSpeech(const PacketView& packet);       // 0xAE
void HandleLocalisedMessage(const PacketView& packet);    // 0xC1
void HandleLocalisedAffixMessage(const PacketView& packet);   // 0xCC
void HandleNotice(const PacketView& packet);              // 0x53

// The notices' texts by code.
const char* NoticeText(uint8_t code, bool characterListOpen);
