// The demo's help queue, for a player with game-master duties: "queue"
// answers with the number of calls waiting (0xCB) and the next call (0xC3):
// Brenna's two calls on this shard, then a visitor's call from another
// shard, then none (call id 0xFFFFFFFF). A call leaves the queue when the
// client closes it (text command 0xDB) or escalates it (0xEF); the visitor's
// leaves as soon as it is shown, since no one here can answer it.
//
// The game-master commands spoken as "=..." lines are answered: "=go" puts
// the player beside the caller, "=tp" teleports him, "=fl", "=ss", "=ip" and
// "=tr" say what they did; the closing text commands answer "Call closed"
// with their text, the escalation says its text back.
#pragma once

#include <string>

#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint8_t kHelpVisList = 0x6B, kHelpCloseCall = 0xDB, kHelpEscalate = 0xEF;
constexpr char kVisitorShard[] = "Far Shore";

// A call of the queue as 0xC3 carries it.
struct HelpCall {
  uint32_t callId = 0;
  uint32_t secondNumber = 0;
  uint32_t customer = 0;
  uint32_t worldSerial = 0;
  std::string name;
  std::string shardName;
  uint32_t callTime = 0;
  uint16_t facet = 0;
  uint32_t x = 0, y = 0, z = 0;
  uint32_t volume = 0, rank = 0, type = 0;
  uint8_t sameShard = 1;
  std::string tag;
  std::u16string text;   // little-endian on the wire
};
Packet BuildHelpQueueCount(uint32_t count);
Packet BuildHelpCall(const HelpCall& call);
// 0xC3 with call id 0xFFFFFFFF: nothing to answer.
Packet BuildNoHelpCall();

// The escalation text of a 0x12 type 0xEF (UTF-16 little-endian after the
// call type's digits and the byte count).
std::u16string EscalationText(const Packet& packet);
// "" for a well-formed 0x12 of types 0x6B and 0xDB (text ended at the
// packet's end) and 0xEF (digits, a 0 byte, an even byte count equal to the
// bytes that follow); other types are not looked at.
std::string CheckHelpTextCommand(const Packet& packet);

void AddHelpQueueDemo(Script& script, const DemoWorld& world);

}  // namespace shard
