// The packet readers over an arbitrary packet: the first byte says how many
// reads to make and the next bytes which reader at which position; the rest is
// the packet. Every pointer a reader gives must lie inside the packet, and the
// view says it was read past its end exactly when a read failed.
#include <cstddef>
#include <cstdint>

#include "net/PacketCodec.h"

namespace {

void Inside(const PacketView& packet, const void* p, size_t n) {
  const uint8_t* at = static_cast<const uint8_t*>(p);
  if (at < packet.data() || at + n > packet.data() + packet.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t reads = data[0] % 16;
  if (size < 1 + reads) return 0;
  const uint8_t* ops = data + 1;
  const PacketView packet(data + 1 + reads, size - 1 - reads);
  if (packet.header() > packet.size()) __builtin_trap();
  int32_t pos = 0;
  bool failed = false;
  for (size_t i = 0; i < reads; ++i) {
    const uint8_t op = ops[i];
    if (op & 0x80) pos = int32_t(op & 0x3F) - 8;
    switch (op & 7) {
      case 0: { uint8_t v; failed |= !PacketReadByte(packet, pos, v); break; }
      case 1: { uint16_t v; failed |= !PacketReadShort(packet, pos, v); break; }
      case 2: { uint32_t v; failed |= !PacketReadInt(packet, pos, v); break; }
      case 3: {
        const uint8_t* p = nullptr;
        const size_t n = PacketReadBytes(packet, pos, p, (op >> 3) & 0xF);
        if (p) Inside(packet, p, n);
        failed |= p == nullptr;
        break;
      }
      case 4: {
        std::string_view text;
        failed |= PacketReaderAt(packet, pos).failed();
        PacketReadString(packet, pos, text);
        if (!text.empty()) Inside(packet, text.data(), text.size());
        break;
      }
      default: {
        const char* text = nullptr;
        if (PacketReadStringBounded(packet, pos, text))
          Inside(packet, text, strlen(text) + 1);
        else
          failed = true;
        break;
      }
    }
  }
  if (packet.readPastEnd() != failed) __builtin_trap();
  return 0;
}
