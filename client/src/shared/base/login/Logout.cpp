#include "login/Logout.h"

#include <algorithm>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "app/ServerConfigFiles.h"
#include "app/UniString.h"
#include "audio/MovieGump.h"
#include "comm/MessengerConnection.h"
#include "data/LanguageManager.h"
#include "gumps/GumpManager.h"
#include "gumps/GumpServices.h"
#include "login/ConfirmGumps.h"
#include "login/CreditsRoll.h"
#include "login/LoginRoadServices.h"
#include "login/MainMenuGump.h"
#include "net/AccountPackets.h"
#include "net/ClientSock.h"
#include "net/ConfigFilePackets.h"
#include "net/GameSock.h"
#include "net/LoginPackets.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "net/Sockets.h"
#include "platform/platform.h"
#include "windows/PartyInfo.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

constexpr int kMenuWidth = 640, kMenuHeight = 480;

// The localised text of the box that waits for the server's logout reply.
constexpr int32_t kSavingSettingsText = 1043327;

bool InGameAndConnected() { return gInWorld && IsGameSockConnected(); }

StoredFilesLogout g_storedFilesLogout;

// The changed files go up first: the server confirms the logout only after
// it has what the player leaves behind.
void AskServerToLogOut() {
  ServerConfigFiles::Poll(true);
  ServerConfigFiles::SetLogoutPending(true);
  ClientPacket packet;
  if (BuildLogoutPacket(&packet)) NetServicesSlot::Get().SendPacket(packet);
  CGumpManager::CloseWorldGumps();
  UniString text;
  GetClilocString(text, kSavingSettingsText, 0);
  CGumpManager::AddGump(new CIGR_SaveGump(text.c_str() ? text.c_str() : u"", nullptr), nullptr);
}

// Each connection is told before it is closed, and the goodbye is flushed
// first: a queue closed unsent would leave the server waiting for a client
// that has gone. The sockets go through the delete list, since a network
// pass may still hold one.
// A flush that fails reports the connection lost, which removes its record:
// the walk goes over the sockets taken beforehand, not over the records.
void CloseEveryShardConnection() {
  const ClientPacket goodbye = BuildDisconnectPacket();
  std::vector<CGameSock*> sockets;
  for (auto& record : ShardConnections())
    if (record->socket && std::find(sockets.begin(), sockets.end(), record->socket) == sockets.end())
      sockets.push_back(record->socket);
  for (CGameSock* socket : sockets) {
    socket->QueuePacket(goodbye.data(), goodbye.size());
    socket->Flush();
    socket->Close();
    QueueSocketForDelete(socket);
    if (gGameSock == socket) gGameSock = nullptr;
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

bool StoredFilesLogout::BeginStoredFilesLogout() {
  if (ServerConfigFiles::LogoutPending()) return false;
  AskServerToLogOut();
  return true;
}

void StoredFilesLogout::ClearPartyMembers() { g_PartyInfo = PartyInfo(); }

void StoredFilesLogout::ResetGameMasterChat() { ResetGMChatConnection(); }

bool StoredFilesLogout::EndStoredFilesLogout() {
  if (!ServerConfigFiles::LogoutPending()) return false;
  ServerConfigFiles::SetLogoutPending(false);
  return true;
}

void QuitGame(CGump* sender) {
  NetServicesSlot::Get().StopAllIGRSessions();
  if (ServerConfigFiles::IsEnabled()) {
    const bool connected = InGameAndConnected();
    if (connected && !ServerConfigFiles::LogoutPending()) {
      DesktopWindowServicesSlot::Get().SaveDesktop();
      ServerConfigFiles::SetPendingQuit(sender);
      AskServerToLogOut();
      return;
    }
    if (connected) {
      ServerConfigFiles::SetLogoutPending(false);
      ServerConfigFiles::SetEnabled(false);
      gInWorld = 0;
    }
    ServerConfigFiles::ClearPendingQuit();
    g_Config.acctID[0] = 0;
  } else {
    DesktopWindowServicesSlot::Get().SaveDesktop();
  }
  CApp::ResetWorldState();
  CGumpManager::CloseWorldGumps();
  ExitClient();
}

// The end goes through the main loop when there is one, so that the
// window-bound objects and the managers stop in their order and the program
// ends with code 0 as from a close outside the game.
void ExitClient() {
  NetServicesSlot::Get().StopAllIGRSessions();
  if (!g_MainWindow.created) plat::Exit(0);
  DestroyMainWindowObject();
  g_MainWindow.closing = true;
  plat::PostQuit(0);
}

namespace {
// Closing the window in the game quits through the logout exchange.
class QuitThroughLogout : public QuitServices {
 public:
  bool QuitGame() override {
    ::QuitGame(nullptr);
    return true;
  }
};
QuitThroughLogout g_quitThroughLogout;
}  // namespace

void InstallQuitAndLogout() {
  LogoutServicesSlot::Set(&g_storedFilesLogout);
  QuitServicesSlot::Set(&g_quitThroughLogout);
}

void RemoveQuitAndLogout() {
  QuitServicesSlot::Set(nullptr);
  LogoutServicesSlot::Set(nullptr);
}

void ReplayIntro() {
  const ClientPacket goodbye = BuildDisconnectPacket();
  if (gGameSock) {
    gGameSock->QueuePacket(goodbye.data(), goodbye.size());
    gGameSock->Flush();
    gGameSock->Close();
  }
  g_LoginFlags.returnToStart = true;
  gInWorld = 0;
  gConnectionActive = false;
  g_LoginFlags.shardActive = false;
  EnsureGameSock();
  LogoutServicesSlot::Get().PlayIntroMovie(kIntroMovie);
}

void ShowCredits() { LogoutServicesSlot::Get().RunCreditsRoll(); }

void StoredFilesLogout::RunCreditsRoll() { RunCredits(); }

// The pointer stays made, hidden, for the next world's 0xBA; none is made.
void StoredFilesLogout::HideQuestPointer() {
  if (CGumpManager::pointerGump) CGumpManager::ShowQuestPointer(0, 0, false);
}

// The intro is the one movie the login screens replay; the main menu follows.
void StoredFilesLogout::PlayIntroMovie(int movie) {
  if (movie == kIntroMovie) ReplayIntroMovie();
}
