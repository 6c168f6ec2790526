/*
 * Writes and reads lists of tagged values. The integer overload of the builder wraps its numbers
 * as arguments and calls the general one, while the raw builder copies a finished block; each
 * closes the list with the end byte. For incoming packets the handler reads the fixed fields, has
 * the recursive parser turn the rest into a tree of records, and hands that tree to the automation
 * services for one sub-command.
 */
#include "net/EncodedCommandPackets.h"

#include <algorithm>

#include "automation/AutomationServices.h"
#include "comm/Speech.h"

ClientPacket BuildEncodedCommand(uint32_t serial, uint16_t subCommand, const std::vector<EncodedArgument>& values) {
  PacketBuilder p(kPacketEncodedCommand);
  PacketWriteInt(p, serial);
  PacketWriteShort(p, subCommand);
  for (const EncodedArgument& v : values) {
    if (v.tag == kEncodedTagStop) break;
    switch (v.tag) {
      case kEncodedTagInteger:
        PacketWriteByte(p, uint8_t(v.tag));
        PacketWriteInt(p, v.integer);
        break;
      case kEncodedTagText: {
        // Without a zero, find gives npos, the largest size_t, so the minimum is the whole size;
        // "ab", a zero and "cd" give 2.
        const size_t length = std::min<size_t>(v.text.find(u'\0'), v.text.size());
        // The count goes out as 16 bits, so it is capped to agree with the units written after it.
        const size_t count = std::min<size_t>(length, UINT16_MAX);
        PacketWriteByte(p, uint8_t(v.tag));
        PacketWriteShort(p, uint16_t(count));
        for (size_t i = 0; i < count; ++i) PacketWriteShort(p, uint16_t(v.text[i]));
        break;
      }
      case kEncodedTagTriple:
        PacketWriteByte(p, uint8_t(v.tag));
        PacketWriteShort(p, v.triple.first);
        PacketWriteShort(p, v.triple.second);
        PacketWriteByte(p, v.triple.third);
        break;
      default:
        break;
    }
  }
  PacketWriteByte(p, kEncodedTagEnd);
  // Values that do not fit one packet leave nothing to send.
  return p.overflowed() ? ClientPacket() : p.Finish();
}

ClientPacket BuildEncodedCommand(uint32_t serial, uint16_t subCommand, const std::vector<int32_t>& values) {
  std::vector<EncodedArgument> arguments;
  arguments.reserve(values.size());
  // The cast keeps the bit pattern: -1 is sent as 0xFFFFFFFF.
  for (int32_t v : values) arguments.push_back(EncodedArgument::Integer(uint32_t(v)));
  return BuildEncodedCommand(serial, subCommand, arguments);
}

ClientPacket BuildEncodedCommandRaw(uint32_t serial, uint16_t subCommand, const uint8_t* bytes, size_t count) {
  PacketBuilder p(kPacketEncodedCommand);
  PacketWriteInt(p, serial);
  PacketWriteShort(p, subCommand);
  // Without a block the packet still holds a valid empty list, closed by the end byte.
  if (bytes && count) PacketWriteBytes(p, bytes, count);
  PacketWriteByte(p, kEncodedTagEnd);
  // Values that do not fit one packet leave nothing to send.
  return p.overflowed() ? ClientPacket() : p.Finish();
}

namespace {

void AppendRecord(EncodedValueArray& out, int32_t type, const void* bytes, uint32_t count) {
  EncodedValue record;
  record.type = type;
  record.bytes.Write(bytes, count);
  out.push_back(std::move(record));
}

}  // namespace

// All levels share pos, so after a nested list the outer loop goes on right behind that list's end
// byte. Records are appended as they complete, so on false out still holds what came before the
// broken value.
bool ParseEncodedValues(const PacketView& packet, int32_t& pos, EncodedValueArray& out, int depth) {
  for (;;) {
    uint8_t tag = 0;
    // The packet's end closes the list like its end tag.
    if (!PacketReadByte(packet, pos, tag)) return true;
    switch (tag) {
      case kEncodedTagEnd:
        return true;
      case kEncodedTagList: {
        // The outermost list has depth 0 by default, so depth 32 can still hold values but open no
        // further list.
        if (depth >= kEncodedMaxNesting) return false;
        EncodedValue list;
        list.type = kEncodedList;
        const bool more = ParseEncodedValues(packet, pos, list.children, depth + 1);
        // Appended before the result is tested, so a list cut short keeps the values it had.
        out.push_back(std::move(list));
        if (!more) return false;
        break;
      }
      case kEncodedTagInteger: {
        uint32_t value = 0;
        if (!PacketReadInt(packet, pos, value)) return false;
        // Shifts fix the byte order whatever the host's: 0x01020304 is stored as 04 03 02 01.
        const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        AppendRecord(out, kEncodedInteger, bytes, 4);
        break;
      }
      case kEncodedTagBytes: {
        uint16_t count = 0;
        const uint8_t* bytes = nullptr;
        if (!PacketReadShort(packet, pos, count)) return false;
        // A zero count reads nothing and still adds an empty record.
        if (count && !PacketReadBytes(packet, pos, bytes, count)) return false;
        AppendRecord(out, kEncodedBytes, bytes, count);
        break;
      }
      case kEncodedTagText: {
        uint16_t count = 0;
        const uint8_t* bytes = nullptr;
        if (!PacketReadShort(packet, pos, count)) return false;
        // The count is in 16-bit units, so 3 units take 6 bytes.
        if (count && !PacketReadBytes(packet, pos, bytes, size_t(count) * 2)) return false;
        std::u16string units(count, u'\0');
        // The high byte comes first: 00 41 becomes the unit 0x0041.
        for (size_t i = 0; i < count; ++i) units[i] = char16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
        // Up to three bytes a character and the converter's terminator.
        std::string utf8(size_t(count) * 3 + 1, '\0');
        const int length = Utf8Encode(utf8.data(), units.data(), count);
        AppendRecord(out, kEncodedBytes, utf8.data(), uint32_t(length));
        break;
      }
      default:
        // The client's tag 3 and anything unknown: the byte alone is dropped.
        break;
    }
  }
}

void HandleEncodedCommand(const PacketView& packet) {
  int32_t pos = 0;
  uint32_t serial = 0;
  uint16_t subCommand = 0;
  if (!PacketReadInt(packet, pos, serial) || !PacketReadShort(packet, pos, subCommand)) return;
  EncodedValueArray values;
  // The result is not tested: values decoded before a broken one are still handed on.
  ParseEncodedValues(packet, pos, values);
  // Every other sub-command is decoded and dropped.
  if (subCommand == kEncodedCommandAutomation)
    AutomationServicesSlot::Get().HandRequest(kEncodedCommandRequest, values);
}
