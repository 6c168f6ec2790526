/*
 * Judges two client actions from their raw bytes and answers with a sentence naming the fault, or
 * with an empty string. A packet of a different type or sub-command also gets the empty string, so
 * an empty answer does not prove that one of these actions was seen.
 */
#include "tools/shard/ShardActionChecks.h"

#include <cstdio>

namespace shard {

namespace {
constexpr uint8_t kUseSkill = 0x24;
constexpr size_t kTextStart = 4;   // id, length, type
constexpr uint16_t kCastSpell = 0x1C, kFromBook = 1, kWithoutBook = 2;
}  // namespace

std::string CheckSkillTextCommand(const Packet& p) {
  if (p.size() <= kTextStart || p[3] != kUseSkill) return std::string();
  const std::string text(p.begin() + kTextStart, p.end());
  int skill = 0, second = -1, used = 0;
  // %n gives the characters consumed, which exposes trailing text or an inner 0 byte: "12 0"
  // consumes 4 and must fill exactly 5 bytes.
  if (text.back() != '\0' || std::sscanf(text.c_str(), "%d %d%n", &skill, &second, &used) != 2 ||
      size_t(used) + 1 != text.size() || second != 0 || skill < 0)
    return "the skill use is not the text \"<skill> 0\" and its 0 byte";
  return std::string();
}

std::string CheckCastSpell(const Packet& p) {
  if (p.size() < 5 || uint16_t(p[3] << 8 | p[4]) != kCastSpell) return std::string();
  if (p.size() < 7) return "the spell cast has no kind";
  const uint16_t kind = uint16_t(p[5] << 8 | p[6]);
  // Seven bytes reach through the kind; a 4-byte book serial and a 2-byte spell make 13, the spell
  // alone 9, so the spell is the last two bytes either way.
  const size_t wanted = kind == kFromBook ? 13 : (kind == kWithoutBook ? 9 : 0);
  char text[96];
  if (wanted == 0) {
    std::snprintf(text, sizeof text, "the spell cast's kind %u is neither 1 nor 2", unsigned(kind));
    return text;
  }
  if (p.size() != wanted) {
    std::snprintf(text, sizeof text, "the spell cast of kind %u is %zu bytes long, expected %zu", unsigned(kind),
                  p.size(), wanted);
    return text;
  }
  if (uint16_t(p[wanted - 2] << 8 | p[wanted - 1]) == 0) return "the spell cast names spell 0";
  return std::string();
}

}  // namespace shard
