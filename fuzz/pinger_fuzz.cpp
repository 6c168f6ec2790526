// The shard pinger's echoes: datagrams of any length and content sent to the
// pinger's port on the loopback address, read by its passes against a list
// of listed shards; the counters of every entry stay what an echo can make
// them. The first byte is the number of entries (0-127); each datagram is
// a length byte and as many bytes as it says.
#include <cstddef>
#include <cstdint>

#include "net/ShardPinger.h"
#include "platform/platform.h"
#include "support/FuzzSupport.h"
#include "tests/support/LoopbackPeer.h"

namespace {

void Init() {
  SetShardPingPort(test::FreeUdpPort());
  SetShardPingerThreaded(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Once(Init);
  fuzz::Input in{data, size};
  CreateShardPinger();
  ShardPinger* pinger = GetShardPinger();
  const int32_t entries = in.TakeU8() & 0x7F;
  for (int32_t e = 0; e < entries; ++e) pinger->AddEntry(0x0A000000u + uint32_t(e));
  pinger->Pass();   // the socket

  plat::SocketHandle sender = plat::OpenUdpSocket();
  while (in.size > 0) {
    const size_t length = std::min<size_t>(in.TakeU8(), in.size);
    plat::SendDatagram(sender, in.data, length, test::kLoopback, ShardPingPort());
    in.data += length;
    in.size -= length;
  }
  plat::CloseSocket(sender);
  pinger->Pass();

  for (int32_t e = 0; e < pinger->EntryCount(); ++e) {
    const ShardPingEntry* entry = pinger->GetEntry(e);
    if (entry->replies > 0 && entry->shortest > entry->longest) __builtin_trap();
  }
  DestroyShardPinger();
  return 0;
}
