// The game server's internet-game-room start packet 0xCE with any body:
// its fields are read within the packet (the texts at most 256 characters,
// the fixed ones at most their width) and the messages built from them stay
// within their limit.
#include <cstdlib>
#include <vector>

#include "net/IGRPing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFF0) return 0;
  std::vector<uint8_t> packet = {0xCE, uint8_t((size + 3) >> 8), uint8_t(size + 3)};
  packet.insert(packet.end(), data, data + size);
  const IGRPingRecord r = ReadIGRPingStart(PacketView(packet.data(), packet.size()));
  if (r.igrId.size() > 16 || r.contextId.size() > 36 || r.first.size() > 256 || r.second.size() > 256) abort();
  if (IGRPingMessage("IGRHEARTBEAT", r).size() > kIGRMessageLimit) abort();
  return 0;
}
