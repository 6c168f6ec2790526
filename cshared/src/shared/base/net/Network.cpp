#include "net/Network.h"

#include "net/GameSock.h"
#include "net/IGRPing.h"
#include "net/NetServices.h"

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

}  // namespace

void StartNetwork() {
  if (!g_netInfo) g_netInfo = new CNetInfo;
  CreateIGRSessionListMutex();
  NetServicesSlot::Set(&g_netServices);
}

void StartGameSocket() { EnsureGameSock(); }

void StopNetwork() {
  // The room's accounting hears that the game ended before the program does.
  StopAllIGRSessionsAndWait();
  DestroyAllSockets();
  delete g_netInfo;
  g_netInfo = nullptr;
  NetServicesSlot::Set(nullptr);
}
