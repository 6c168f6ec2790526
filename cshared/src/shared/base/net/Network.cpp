#include "net/Network.h"

#include "net/GameSock.h"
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
};

GameNetServices g_netServices;

}  // namespace

void StartNetwork() {
  if (!g_netInfo) g_netInfo = new CNetInfo;
  NetServicesSlot::Set(&g_netServices);
}

void StartGameSocket() { EnsureGameSock(); }

void StopNetwork() {
  DestroyAllSockets();
  delete g_netInfo;
  g_netInfo = nullptr;
  NetServicesSlot::Set(nullptr);
}
