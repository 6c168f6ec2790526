// The game queue's server list fetched from a loopback queue server: the
// server answers the request with the input and closes, the client keeps
// the answer in "servers.tmp", reads it back and opens a shard connection
// for every name in it (to a port where nothing listens, so each connect
// fails at once and is forgotten with the input).
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "login/GameQueue.h"
#include "net/ShardConnections.h"
#include "net/Sockets.h"
#include "platform/platform.h"
#include "support/FuzzSupport.h"
#include "tests/support/LoopbackPeer.h"

namespace {

constexpr const char* kQueueHost = "queue.fuzz.test";

test::LoopbackPeer& QueuePeer() {
  static test::LoopbackPeer peer;
  return peer;
}

// A loopback port with no listener: a shard connect there is refused.
uint16_t RefusingPort() {
  plat::SocketHandle s = plat::OpenTcpSocket();
  plat::BindSocket(s, test::kLoopback, 0);
  const uint16_t port = plat::SocketLocalPort(s);
  plat::CloseSocket(s);
  return port;
}

void Init() {
  plat::SetHostResolver([](const std::string& host) {
    return host == kQueueHost ? std::vector<uint32_t>{test::kLoopback} : std::vector<uint32_t>{};
  });
  g_Config.editServerAddress = test::kLoopback;
  g_Config.editServerPort = RefusingPort();
  snprintf(g_Config.acctID, sizeof g_Config.acctID, "%s", "fuzzer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Once(Init);
  plat::RemoveFile(CApp::get_HDpath("servers.txt"));
  plat::RemoveFile(CApp::get_HDpath("servers.tmp"));
  test::LoopbackPeer& peer = QueuePeer();
  std::thread server([&] {
    if (!peer.Accept()) return;
    peer.Read(GameQueueRequest("fuzz", "fuzzer").size());
    peer.Send(std::vector<uint8_t>(data, data + size));
    peer.Close();
  });
  GameQueueAddress queue;
  queue.host = kQueueHost;
  queue.user = "fuzz";
  queue.port = peer.port();
  int32_t count = 0;
  fuzz::Run([&] { count = FetchServerList(queue); });
  server.join();
  // A name listed twice connects once.
  if (size_t(count) < ShardConnections().size()) __builtin_trap();
  for (auto& record : ShardConnections())
    if (record->name.empty() || record->name.size() > kServerListLineMax) __builtin_trap();
  DestroyAllSockets();
  return 0;
}
