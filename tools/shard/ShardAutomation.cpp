/*
 * Answers the spoken word "automate" with one command packet carrying the player's serial. Each
 * value goes out behind a tag byte and comes from the shared constants or AutomateBytes, so a
 * change there changes the packet too.
 */
#include "tools/shard/ShardAutomation.h"

#include "tools/shard/ShardSpeech.h"

namespace shard {

namespace {

constexpr uint8_t kTagInteger = 0, kTagBytes = 1, kTagText = 2, kTagList = 5, kTagEnd = 7;

}  // namespace

const std::vector<uint8_t>& AutomateBytes() {
  // A zero inside: the byte string is counted, not terminated.
  static const std::vector<uint8_t> bytes = {0xDE, 0xAD, 0x00, 0xBE, 0xEF};
  return bytes;
}

Packet BuildAutomateCommand(uint32_t serial) {
  PacketWriter w(0xD7, true);
  w.U32(serial).U16(kAutomateSubCommand);
  w.U8(kTagInteger).U32(kAutomateInteger);
  w.U8(kTagBytes).U16(uint16_t(AutomateBytes().size()));
  for (uint8_t b : AutomateBytes()) w.U8(b);
  const std::u16string text = kAutomateText;
  // The string stops at the literal's 0 unit, so the count covers the characters alone, in 16-bit
  // units and not bytes.
  w.U8(kTagText).U16(uint16_t(text.size()));
  for (char16_t c : text) w.U16(uint16_t(c));
  // This end tag closes the nested list; the one written after it closes the command's own values.
  w.U8(kTagList).U8(kTagInteger).U32(kAutomateListFirst).U8(kTagInteger).U32(kAutomateListSecond).U8(kTagEnd);
  w.U8(kTagEnd);
  return w.Finish();
}

void AddAutomationDemo(Script& script, const DemoWorld& world) {
  const uint32_t player = world.player.serial;
  AddResponder(script, 0xAD, [player](const Packet& request) -> std::vector<Packet> {
    const SpokenLine said = ReadSpeechRequest(request);
    if (!said.valid || said.text != u"automate") return {};
    return {BuildAutomateCommand(player)};
  });
}

}  // namespace shard
