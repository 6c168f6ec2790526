// The framer over arbitrary input: the first byte chooses login or game
// (Huffman) mode, whether the mode switches halfway (as on a kept connection)
// and when the connection closes, the second how the input is cut into reads;
// the rest is what the server sent. The connection pauses on
// 0x33 with a non-zero byte as the dispatcher does, so the hold queue is
// exercised, and reads every packet it is handed with the packet readers.
#include <cstddef>
#include <cstdint>

#include "net/PacketCodec.h"
#include "net/PacketFramer.h"

namespace {

struct Connection : PacketSink {
  PacketFramer framer{*this};
  bool gameMode = false;
  // Game mode hands on only packets whose length agrees with the table
  // (packets framed in login mode and released at a switch may not).
  bool checkLengths = false;
  bool open = true;
  size_t closeAfter = SIZE_MAX;
  size_t handed = 0;

  void OnFramedPacket(const uint8_t* packet, size_t length) override {
    if (length == 0 || length > PacketFramer::kRawBufferSize) __builtin_trap();
    if (checkLengths && PacketGetLength(packet, length) != length) __builtin_trap();
    if (packet[0] == PacketFramer::kPausePacket && length >= 2 && packet[1] != 0) framer.Pause();
    const PacketView view(packet, length);
    int32_t pos = 0;
    uint32_t number = 0;
    const char* text = nullptr;
    PacketReadInt(view, pos, number);
    PacketReadStringBounded(view, pos, text);
    if (++handed >= closeAfter) open = false;
  }
  bool IsOpen() const override { return open; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static Connection* connection = new Connection;  // the buffers are large: made once
  Connection& c = *connection;
  c.framer.Reset();
  c.open = true;
  c.handed = 0;
  c.gameMode = data[0] & 1;
  const bool switchHalfway = data[0] & 2;
  c.closeAfter = (data[0] >> 2) ? (data[0] >> 2) : SIZE_MAX;
  const size_t chunk = 1 + data[1] % 64;
  data += 2;
  size -= 2;
  for (size_t at = 0; at < size && c.open; at += chunk) {
    const size_t n = size - at < chunk ? size - at : chunk;
    const bool switching = switchHalfway && at < size / 2 && at + n >= size / 2;
    if (switching) c.gameMode = !c.gameMode;
    c.checkLengths = c.gameMode && !switching;
    c.framer.Feed(data + at, n);
    c.framer.ProcessInput(c.gameMode);
    if (c.framer.RawPending() > PacketFramer::kRawBufferSize) __builtin_trap();
  }
  return 0;
}
