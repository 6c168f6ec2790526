// Packet 0xD7, the encoded command, both ways: u32 serial, u16 sub-command,
// a list of tagged values and the end byte 7. The client sends it for the
// house design requests and the ability toggle; from the server only
// sub-command 17 is acted on, by handing the decoded list to the
// automation library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "automation/xdr/EncodedValue.h"
#include "net/ClientPackets.h"
#include "net/PacketCodec.h"

// The client's value tags; the builder writes no other.
constexpr int32_t kEncodedTagInteger = 0;
constexpr int32_t kEncodedTagText = 2;
constexpr int32_t kEncodedTagTriple = 3;
// Ends the pairs early, as the caller's list terminator.
constexpr int32_t kEncodedTagStop = -1;
// The server's tags.
constexpr uint8_t kEncodedTagBytes = 1;
constexpr uint8_t kEncodedTagList = 5;
constexpr uint8_t kEncodedTagEnd = 7;

// The server's sub-command that goes to the automation library (request 9).
constexpr uint16_t kEncodedCommandAutomation = 17;
constexpr int kEncodedCommandRequest = 9;
// A list nested deeper than this ends the decoding (what was read is kept):
// the nesting comes from the packet and each level is a call.
constexpr int kEncodedMaxNesting = 32;

// Tag 3's payload: two 16-bit numbers and a byte.
struct EncodedTriple {
  uint16_t first = 0, second = 0;
  uint8_t third = 0;
};

// One (tag, value) pair of the builder.
struct EncodedArgument {
  int32_t tag = kEncodedTagInteger;
  uint32_t integer = 0;
  std::u16string text;
  EncodedTriple triple;

  static EncodedArgument Integer(uint32_t value) { return {kEncodedTagInteger, value, {}, {}}; }
  static EncodedArgument Text(std::u16string value) { return {kEncodedTagText, 0, std::move(value), {}}; }
  static EncodedArgument Triple(EncodedTriple value) { return {kEncodedTagTriple, 0, {}, value}; }
};

// The pairs in order up to the first tag -1; a tag other than 0, 2 and 3
// writes nothing, not even its byte. A text stops at its first zero. Values
// that would pass the longest packet give an empty packet (none is sent).
ClientPacket BuildEncodedCommand(uint32_t serial, uint16_t subCommand, const std::vector<EncodedArgument>& values);
// The caller's block copied unchanged between the sub-command and the end
// byte (the caller answers for it being a value list); empty when the
// block does not fit one packet.
ClientPacket BuildEncodedCommandRaw(uint32_t serial, uint16_t subCommand, const uint8_t* bytes, size_t count);

// Decodes one value list from pos into out: tag 0 a u32 (kept least
// significant byte first), 1 a counted byte string, 2 a counted UTF-16 BE
// text (kept as UTF-8), 5 a nested list, 7 the list's end; any other byte is
// skipped alone. False when the decoding ended for good: the packet ended
// inside a value or the lists nest too deep; every open list ends then.
bool ParseEncodedValues(const PacketView& packet, int32_t& pos, EncodedValueArray& out, int depth = 0);

// 0xD7 (variable): u32 serial, u16 sub-command, the value list.
void HandleEncodedCommand(const PacketView& packet);
