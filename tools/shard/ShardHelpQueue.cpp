/*
 * Plays a short help queue against the client: speech asks for calls or gives game-master
 * commands, and text commands close or escalate the call being answered. Two responders share one
 * Queue; the text-command one moves it on, so a call from this shard is shown again until it is
 * closed or escalated. Incoming text commands are checked for form before their text is read,
 * because the readers lean on that layout.
 */
#include "tools/shard/ShardHelpQueue.h"

#include <cstdio>
#include <memory>

#include "tools/shard/ShardSpeech.h"

namespace shard {

namespace {

constexpr uint16_t kDemoMapArea = 0;
constexpr size_t kTextCommandHeader = 4;   // id, length, type

// One output character for each UTF-16 unit: anything from 0x80 up becomes '?', so the prefix
// tests and number parsing see plain ASCII.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? char(c) : '?';
  return out;
}

// The first number of a game-master line.
uint32_t NumberIn(const std::string& line) {
  // Digits are found wherever they stand, so "=go #1234" gives 1234; a line without digits gives
  // 0.
  const size_t at = line.find_first_of("0123456789");
  return at == std::string::npos ? 0 : uint32_t(strtoul(line.c_str() + at, nullptr, 10));
}

std::string TextCommandText(const Packet& p) {
  std::string out;
  for (size_t i = kTextCommandHeader; i < p.size() && p[i]; ++i) out += char(p[i]);
  return out;
}

std::vector<HelpCall> DemoCalls(const DemoWorld& world) {
  const Mobile& brenna = world.mobiles[1];
  HelpCall stuck;
  stuck.callId = 101;
  stuck.secondNumber = 7;
  stuck.customer = stuck.worldSerial = brenna.serial;
  stuck.name = "Brenna";
  stuck.shardName = "Loopback Shard";
  stuck.callTime = 3725;
  stuck.x = brenna.x;
  stuck.y = brenna.y;
  // Sign-extended into the unsigned field: a z of -5 becomes 0xFFFFFFFB, which "=go" narrows back
  // to -5.
  stuck.z = uint32_t(int32_t(brenna.z));
  stuck.volume = 1;
  stuck.rank = 2;
  stuck.type = 0;
  stuck.tag = "ENU";
  stuck.text = u"I am stuck between the well and the wall.";
  // Copied so that both calls share the customer and the place; only id, time, type and text
  // differ.
  HelpCall again = stuck;
  again.callId = 102;
  again.callTime = 45;
  again.type = 8;
  again.text = u"Someone keeps following me around the well.";
  HelpCall visitor;
  visitor.callId = 103;
  visitor.secondNumber = 9;
  visitor.customer = 0x00000F00;
  visitor.worldSerial = 0x00000F00;
  visitor.name = "Wanderer";
  visitor.shardName = kVisitorShard;
  visitor.callTime = 600;
  visitor.facet = 1;
  visitor.x = 1500;
  visitor.y = 1600;
  visitor.type = 3;
  visitor.sameShard = 0;
  visitor.tag = "ENU";
  visitor.text = u"Where is the bank?";
  return {stuck, again, visitor};
}

// Where the queue stands: the next call, and the player as the shard last
// placed him.
struct Queue {
  std::vector<HelpCall> calls;
  // Index of the call being answered. Calls before it are done but stay in the vector; it equals
  // calls.size() when none waits.
  size_t next = 0;
  Mobile player;
};

std::vector<Packet> Ask(Queue& q) {
  // The count is taken before a visitor's call is passed over, so that call counts itself: with
  // only it left, this answer says 1 and the following one says 0.
  std::vector<Packet> out = {BuildHelpQueueCount(uint32_t(q.calls.size() - q.next))};
  if (q.next >= q.calls.size()) {
    out.push_back(BuildNoHelpCall());
    return out;
  }
  const HelpCall& call = q.calls[q.next];
  out.push_back(BuildHelpCall(call));
  if (!call.sameShard) ++q.next;
  return out;
}

// The answers to the game-master lines; none for other speech.
std::vector<Packet> GameMasterLine(Queue& q, const std::string& line) {
  char text[160];
  const uint32_t n = NumberIn(line);
  if (line.rfind("=go", 0) == 0) {
    // The whole list is searched, finished calls included, so a caller can still be visited after
    // the call is closed. A visitor's serial finds nothing, as sameShard is 0.
    for (const HelpCall& c : q.calls)
      if (c.customer == n && c.sameShard) {
        q.player.x = uint16_t(c.x + 1);
        q.player.y = uint16_t(c.y);
        q.player.z = int8_t(c.z);
        snprintf(text, sizeof text, "You stand beside %s.", c.name.c_str());
        return {BuildPlayerUpdate(q.player, kDemoMapArea), BuildSystemText(text)};
      }
    return {BuildSystemText("No one of that number is here.")};
  }
  if (line.rfind("=tp", 0) == 0) {
    unsigned x = 0, y = 0;
    int z = q.player.z;
    // Two numbers are enough: "=tp (1400 1600" keeps the present height, because z was set to it
    // beforehand.
    if (sscanf(line.c_str(), "=tp (%u %u %d)", &x, &y, &z) < 2) return {BuildSystemText("Teleport where?")};
    q.player.x = uint16_t(x);
    q.player.y = uint16_t(y);
    q.player.z = int8_t(z);
    snprintf(text, sizeof text, "Teleported to %u, %u.", x, y);
    return {BuildPlayerUpdate(q.player, kDemoMapArea), BuildSystemText(text)};
  }
  if (line.rfind("=fl", 0) == 0) {
    if (n == q.player.serial) return {BuildSystemText("You follow no one now.")};
    snprintf(text, sizeof text, "You follow #%u.", n);
  } else if (line.rfind("=ss", 0) == 0) {
    snprintf(text, sizeof text, "The skills of %u are shown to you.", n);
  } else if (line.rfind("=ip", 0) == 0) {
    snprintf(text, sizeof text, "#%u is jailed.", n);
  } else if (line.rfind("=tr", 0) == 0) {
    snprintf(text, sizeof text, "#%u is asked to transfer.", n);
  } else {
    return {};
  }
  return {BuildSystemText(text)};
}

}  // namespace

Packet BuildHelpQueueCount(uint32_t count) { return PacketWriter(0xCB, false).U16(0).U32(count).Finish(); }

// Each string but the tag follows its length: one byte for the names, which limits them to 255
// characters, and two for the text, counted in UTF-16 units. The text "Hi" gives a count of 2,
// then the bytes 48 00 69 00.
Packet BuildHelpCall(const HelpCall& c) {
  PacketWriter w(0xC3, true);
  w.U32(0).U32(c.callId).U32(c.secondNumber).U32(c.customer).U32(c.worldSerial);
  w.U8(uint8_t(c.name.size())).Text(c.name, c.name.size()).U16(0);
  w.U8(uint8_t(c.shardName.size())).Text(c.shardName, c.shardName.size());
  w.U32(c.callTime).U16(c.facet).U32(c.x).U32(c.y).U32(c.z).U32(c.volume).U32(c.rank).U32(0).U32(c.type);
  w.U8(c.sameShard).Text(c.tag, 3).U16(uint16_t(c.text.size()));
  for (char16_t u : c.text) w.U8(uint8_t(u & 0xFF)).U8(uint8_t(u >> 8));
  return w.Finish();
}

Packet BuildNoHelpCall() { return PacketWriter(0xC3, true).U32(0).U32(0xFFFFFFFF).Finish(); }

std::u16string EscalationText(const Packet& p) {
  size_t at = kTextCommandHeader;
  while (at < p.size() && p[at]) ++at;
  // With "8", a 0 byte and a two-byte count, the digit is at 4, the 0 byte at 5 and the text
  // begins at 8.
  at += 3;   // the 0 byte and the byte count
  std::u16string out;
  // A lone last byte is dropped, and a packet that ends early gives an empty text.
  for (; at + 1 < p.size(); at += 2) out += char16_t(p[at] | (p[at + 1] << 8));
  return out;
}

std::string CheckHelpTextCommand(const Packet& p) {
  if (p.size() < kTextCommandHeader) return "no command type";
  const uint8_t type = p[3];
  if (type == kHelpVisList || type == kHelpCloseCall)
    return p.size() > kTextCommandHeader && p.back() == 0 ? std::string() : "the text has no terminator";
  if (type != kHelpEscalate) return std::string();
  size_t at = kTextCommandHeader;
  if (at >= p.size() || p[at] < '0' || p[at] > '9') return "the call type has no digits";
  while (at < p.size() && p[at] >= '0' && p[at] <= '9') ++at;
  if (at >= p.size() || p[at] != 0) return "the call type is not ended by a 0 byte";
  if (at + 3 > p.size()) return "the byte count is missing";
  // The count is big-endian, unlike the UTF-16 units it measures.
  const size_t count = size_t(p[at + 1] << 8 | p[at + 2]);
  const size_t after = p.size() - (at + 3);
  char text[120];
  if (count % 2 != 0) {
    snprintf(text, sizeof text, "the byte count %zu is odd", count);
    return text;
  }
  if (count != after) {
    snprintf(text, sizeof text, "the byte count %zu differs from the %zu bytes that follow", count, after);
    return text;
  }
  return std::string();
}

void AddHelpQueueDemo(Script& script, const DemoWorld& world) {
  // Both responders hold this pointer, so the queue lives as long as either of them.
  auto queue = std::make_shared<Queue>();
  queue->calls = DemoCalls(world);
  queue->player = world.mobiles[0];
  AppendResponder(script, 0xAD, [queue](const Packet& request) {
    const SpokenLine said = ReadSpeechRequest(request);
    if (!said.valid) return std::vector<Packet>{};
    if (said.text == u"queue") return Ask(*queue);
    return GameMasterLine(*queue, Narrow(said.text));
  });
  AddResponder(script, 0x12, [queue](const Packet& command) {
    if (!CheckHelpTextCommand(command).empty() || command.size() < kTextCommandHeader) return std::vector<Packet>{};
    const uint8_t type = command[3];
    if (type == kHelpVisList || type == kHelpCloseCall) {
      // The call being answered leaves the queue with its closing reason.
      if (type == kHelpCloseCall && queue->next < queue->calls.size()) ++queue->next;
      return std::vector<Packet>{BuildSystemText("Call closed: " + TextCommandText(command))};
    }
    // The check lets types it does not look at through, so they are dropped here.
    if (type != kHelpEscalate) return std::vector<Packet>{};
    if (queue->next < queue->calls.size()) ++queue->next;
    const SpeechLine system{0xFFFFFFFF, 0, 0, 0, 3, "System"};
    return std::vector<Packet>{BuildUnicodeSpeech(system, "ENU", u"Escalated: " + EscalationText(command))};
  });
}

}  // namespace shard
