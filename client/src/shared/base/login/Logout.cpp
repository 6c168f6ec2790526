#include "login/Logout.h"

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "app/ServerConfigFiles.h"
#include "gumps/GumpManager.h"
#include "login/LoginRoadServices.h"
#include "login/MainMenuGump.h"
#include "net/AccountPackets.h"
#include "net/ClientSock.h"
#include "net/GameSock.h"
#include "net/LoginPackets.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "net/Sockets.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

constexpr int kMenuWidth = 640, kMenuHeight = 480;

bool InGameAndConnected() { return gInWorld && IsGameSockConnected(); }

// Each connection is told before it is closed, and the goodbye is flushed
// first: a queue closed unsent would leave the server waiting for a client
// that has gone. The sockets go through the delete list, since a network
// pass may still hold one.
void CloseEveryShardConnection() {
  const ClientPacket goodbye = BuildDisconnectPacket();
  for (auto& record : ShardConnections()) {
    CGameSock* socket = record->socket;
    if (!socket) continue;
    socket->QueuePacket(goodbye.data(), goodbye.size());
    socket->Flush();
    socket->Close();
    QueueSocketForDelete(socket);
    if (gGameSock == socket) gGameSock = nullptr;
    record->socket = nullptr;
  }
  ClearShardConnections();
}

}  // namespace

void LogoutToMainMenu() {
  LogoutServices& services = LogoutServicesSlot::Get();
  if (ServerConfigFiles::IsEnabled()) {
    if (InGameAndConnected()) {
      if (services.EndStoredFilesLogout())
        ServerConfigFiles::SetEnabled(false);
      else if (services.BeginStoredFilesLogout())
        return;
    }
    g_Config.acctID[0] = 0;
  }

  NetServicesSlot::Get().StopAllIGRSessions();
  CloseEveryShardConnection();

  EnsureGameSock();
  gGameSock->inGame = 0;
  gInWorld = 0;
  gWorldEntered = 0;
  gConnectionActive = false;
  g_LoginFlags.returnToStart = true;
  if (CPlayerMobile* player = WorldLists::player) player->x = player->y = player->z = -1;
  services.HideQuestPointer();
  g_LoginFlags.shardActive = false;
  g_LoginFlags.gameServer = false;

  CApp::ResetWorldState();
  // The disconnect box that asked for this goes with the world's windows.
  CGumpManager::CloseWorldGumps();
  LoginRoadServicesSlot::Get().HideWorldView();
  SetMainWindowCaption("");
  g_App.shardName[0] = 0;
  g_Config.playerName[0] = 0;

  services.ResetGameMasterChat();

  if (!g_Screen.fullScreen) ResizeClientArea(kMenuWidth, kMenuHeight);
  ClearBackBuffer();
  OpenMainMenu();
  services.ClearPartyMembers();
}
