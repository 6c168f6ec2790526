#include "net/Network.h"

#include "net/ClientSock.h"
#include "net/GameSock.h"
#include "net/IGRPing.h"
#include "net/NetServices.h"
#include "net/Sockets.h"

namespace {

CNetInfo* g_netInfo = nullptr;

class GameNetServices : public NetServices {
 public:
  bool SendPacket(const ClientPacket& packet) override {
    if (!gGameSock) return false;
    gGameSock->QueuePacket(packet.data(), packet.size());
    return true;
  }
  bool HasGameSocket() override { return gGameSock != nullptr; }
  bool ReadIGRRegistry() override { return ::ReadIGRRegistry(); }
  void StopAllIGRSessions() override { ::StopAllIGRSessions(); }
};

GameNetServices g_netServices;

// From the socket library's start every main-loop pass runs the network
// pass, the wait between frames also wakes on server data and each frame may
// send the keep-alive.
class LoopSockets : public SocketServices {
 public:
  void PollSockets() override { ::PollSockets(); }
  std::vector<plat::SocketWatch> SocketsToWatch() override { return ::SocketsToWatch(); }
  bool KeepAliveWanted() override { return ::KeepAliveWanted(); }
  void SendKeepAlivePacket() override { QueueKeepAlive(); }
  void DestroySockets() override { StopNetwork(); }
};

LoopSockets g_loopSockets;

}  // namespace

void StartNetwork() {
  if (!g_netInfo) g_netInfo = new CNetInfo;
  CreateIGRSessionListMutex();
  NetServicesSlot::Set(&g_netServices);
  SocketServicesSlot::Set(&g_loopSockets);
}

void StartGameSocket() { EnsureGameSock(); }

void StopNetwork() {
  // The room's accounting hears that the game ended before the program does.
  StopAllIGRSessionsAndWait();
  DestroyAllSockets();
  delete g_netInfo;
  g_netInfo = nullptr;
  SocketServicesSlot::Set(nullptr);
  NetServicesSlot::Set(nullptr);
}
