// The shard's side of speech: the server's speech packets (8-bit 0x1C,
// Unicode 0xAE, localised 0xC1), the demo's talk (a mobile that speaks, a
// localised message with arguments, a system message) and the echo of the
// player's own speech requests (0xAD) back as Unicode speech from the
// player, as a server does.
#pragma once

#include <cstdint>
#include <string>

#include "tools/shard/ShardScript.h"

namespace shard {

struct SpeechLine {
  uint32_t serial = 0xFFFFFFFF;
  uint16_t graphic = 0;
  uint8_t type = 0;
  uint16_t hue = 0;
  uint16_t font = 3;
  std::string name;
};

Packet BuildAsciiSpeech(const SpeechLine& line, const std::string& text);
Packet BuildUnicodeSpeech(const SpeechLine& line, const std::string& language, const std::u16string& text);
// 0xC1 with its arguments tab-separated, UTF-16 little-endian.
Packet BuildLocalisedMessage(const SpeechLine& line, uint32_t number, const std::u16string& arguments);

// A system message (8-bit speech from no one, type 1).
Packet BuildSystemText(const std::string& text);

// What the player said in a 0xAD, plain or keyword form: the type without
// the keyword bits, the hue, the keyword numbers and the text.
struct SpokenLine {
  uint8_t type = 0;
  uint16_t hue = 0, font = 0;
  std::string language;
  std::vector<uint16_t> keywords;
  std::u16string text;
  bool valid = false;
};
SpokenLine ReadSpeechRequest(const Packet& packet);
// "" for a well-formed 0xAD: its keyword block inside the packet and its
// text ended by its terminator at the packet's end; else what is wrong.
std::string CheckSpeechRequest(const Packet& packet);

// What the demo's mobile mutters, in 8-bit speech without a name, when the
// player says "mutter".
constexpr char kDemoMutter[] = "Psst, over here.";

// The demo's talk after world entry and the echo of the player's speech.
void AddSpeechDemo(Script& script, const DemoWorld& world);

}  // namespace shard
