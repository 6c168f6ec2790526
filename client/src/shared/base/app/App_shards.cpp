// The application's side of connecting: which login server to open, the
// account and world-entry requests with their status boxes, the hand-over to
// the game server the login server names, and the list of simultaneous shard
// connections between which the player switches. Sockets, ciphers and
// packet layouts are the network's (net/); this file decides which
// connection to open, when, with which request, and what the user sees.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/Facet.h"
#include "app/ServerConfigFiles.h"
#include "comm/CommServices.h"
#include "login/LoginRoadServices.h"
#include "comm/MessengerConnection.h"
#include "net/AccountPackets.h"
#include "net/GMSSock.h"
#include "net/GameSock.h"
#include "net/LoginPackets.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "render/RenderServices.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "world/WorldServices.h"

ChosenServer g_ChosenServer;

namespace {

constexpr int kGameServerTries = 3;
constexpr const char* kCannotAttach =
    "The client could not attach to the game server. It must have been taken down, please wait a few minutes and "
    "try again.";

LoginRoadServices& Road() { return LoginRoadServicesSlot::Get(); }

void Queue(CClientSock& socket, const ClientPacket& packet) { socket.QueuePacket(packet.data(), packet.size()); }

ShardConnection* CurrentRecord() {
  for (auto& record : ShardConnections())
    if (record->socket == gGameSock) return record.get();
  return nullptr;
}

class AppConnectionEvents : public ConnectionEvents {
 public:
  void NetworkConnectionPass(uint32_t address, uint16_t port) override { CApp::NetworkConnectionPass(address, port); }
  void ClearWorldForShardSwitch() override { CApp::ClearWorldForShardSwitch(); }
  void ActivateShardConnection(ShardConnection& record) override { CApp::ActivateShardConnection(record); }
  bool ConnectionActive() override { return gConnectionActive; }
  bool InWorld() override { return gInWorld != 0; }
  bool MessageBoxOpen() override { return Road().MessageBoxOpen(); }
  void CloseItemDrag() override { Road().CloseItemDrag(); }
  // With the disconnect flag: its dismissal leads back to the main menu,
  // the only way on from a connection that is gone.
  void OpenMessageBox(const char* text) override { Road().OpenMessageBox(text, MessageOwner::None, true); }
  void DrawFrame() override { FrameRenderServicesSlot::Get().RenderFrame(); }
  void SwitchShard(int32_t id) override { CApp::SwitchShard(id); }
  void PollChatSocket() override { PollGMChatSocket(); }
};

AppConnectionEvents g_AppConnectionEvents;

// The player state a shard connection keeps: the walk keys that shard's
// server handed out, which its walk requests must go on using.
static_assert(sizeof(CPlayerMobile::walkKeys) == ShardConnection::kPlayerStateSize);

void SavePlayerState(const CPlayerMobile& player, uint8_t (&state)[ShardConnection::kPlayerStateSize]) {
  memcpy(state, player.walkKeys, sizeof state);
}

void RestorePlayerState(CPlayerMobile& player, const uint8_t (&state)[ShardConnection::kPlayerStateSize]) {
  memcpy(player.walkKeys, state, sizeof state);
}

}  // namespace

void InstallConnectionEvents() { ConnectionEventsSlot::Set(&g_AppConnectionEvents); }

void ChooseServer(int useBackup) {
  KOReport::print("File:%s, Function:ChooseServer: begin.\n", "multcli");
  gWorldEntered = 0;
  EnsureGameSock();
  gGameSock->gameMode = 0;
  gGameSock->useRelayKey = 0;
  if (g_Config.editServerAddress) {
    g_ChosenServer = {g_Config.editServerAddress, g_Config.editServerPort};
    return;
  }
  LoginServerList& list = useBackup ? g_BackupLoginServers : g_LoginServers;
  const int index = list.selected;
  if (index == 0)
    KOReport::print("ChooseServer: servers are read from %s, one line each: LoginServer=address,port\n",
                    g_Config.loginServerFile.empty() ? "login.cfg" : g_Config.loginServerFile.c_str());
  if (index < 0 || index >= kMaxLoginServers) {
    g_MainWindow.closing = true;
    return;
  }
  const LoginServerEntry& entry = list.entries[index];
  if (entry.host.empty()) {
    g_ChosenServer = {entry.address, entry.port};
    return;
  }
  uint8_t bytes[4] = {};
  uint16_t port = 0;
  ResolveServerName(entry.host.c_str(), bytes, &port);
  g_ChosenServer = {uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3], port};
}

const char* GetShardNameByIndex(int index) {
  const ServerList& list = g_LoginValues.servers;
  const int count = list.empty() ? 0 : int(list.size()) - 1;
  if (index < 0 || index >= count) return "shard number out of range";
  return list[size_t(index)].name.c_str();
}

int CApp::ConnectToLoginServer() {
  gConnectionActive = true;
  if (IsGameSockConnected()) return 1;
  const int count = g_LoginServers.count;
  // With no login server and no edit server there is nothing to try.
  if (count <= 0 && !g_Config.editServerAddress) return 0;
  srand(plat::Ticks());
  g_LoginServers.selected = count > 0 ? rand() % count : 0;

  // The socket of an earlier login (closed by a refusal, say) may still be
  // listed until the next network pass; it goes with its record.
  DiscardSocket(gGameSock);
  CGameSock* socket = new CGameSock;
  gGameSock = socket;
  bool connected = false;
  for (int attempt = 0; attempt < count + 1 && !connected; ++attempt) {
    ChooseServer(0);
    connected = socket->Connect(g_ChosenServer.address, g_ChosenServer.port) == 1;
    if (!connected && count > 0) g_LoginServers.selected = (g_LoginServers.selected + 1) % count;
  }
  if (!connected) return 0;
  socket->addedConnection = 0;
  socket->inGame = 0;
  socket->gameMode = 0;
  gCurrentConnection = AddShardConnection("", socket);
  return 1;
}

void CApp::VerifyAccount(const char* account, const char* password, uint8_t key) {
  Road().ShowStatusOwnedBy("Verifying Account... ", MessageOwner::AccountGump);
  // The messenger's account goes with the game account.
  TakeMessengerAccount();
  EnsureGameSock();
  SendAccountLogin(*gGameSock, account, password, key);
}

void CApp::EnterWorld(const char* name, int slot) {
  Road().ShowStatusOwnedBy("Entering Elandor...", MessageOwner::CharacterGump);
  ++g_Config.clientLogin;
  char text[16];
  snprintf(text, sizeof text, "%d", g_Config.clientLogin);
  saveGlobalConfigDirective(kCfgClientLogin, text);
  const ClientInfoBlock block = MakeClientInfoBlock(uint16_t(GetMapFileMask()), ServerConfigFiles::GetUseServerCopy() ? 1 : 0,
                                                    uint32_t(g_Config.clientLogin), 0);
  if (gGameSock) Queue(*gGameSock, BuildPlayCharacterPacket(name, block, uint32_t(slot)));
  g_Config.allowWindowResize = 1;
}

// A connect whose peer drops the connection before the seed goes out runs
// the error handler, which removes and frees the connection's record: the
// hand-over holds the record by its id and looks it up again after every
// connect, going no further once it is gone (the handler has told the user).
void CApp::NetworkConnectionPass(uint32_t address, uint16_t port) {
  ShardConnection* record = gCurrentConnection;
  const int32_t id = record ? record->id : 0;
  auto stillListed = [&record, id] { return !id || (record = FindShardConnectionById(id)) != nullptr; };
  char text[160];
  if (address == 0) {
    // The login connection has no name of its own: the shard the player
    // chose is the one that is full.
    const char* name = record && !record->name.empty() ? record->name.c_str() : g_App.shardName;
    snprintf(text, sizeof text, "%s is full.", name);
    SpeechOut().SystemMessage(text, 0, 3);
    if (record && record->socket) record->socket->Close();
    return;
  }
  if (record && record->socket && record->socket->addedConnection) {
    CGameSock* old = record->socket;
    CGameSock* socket = new CGameSock;
    socket->addedConnection = 1;
    socket->useRelayKey = 1;
    record->socket = socket;
    if (gGameSock == old) gGameSock = socket;
    old->Close();
    QueueSocketForDelete(old);
    socket->Connect(address, port);
    if (!stillListed()) return;
    // The game login goes out under the login cipher, as on the main
    // connection; game mode starts behind it.
    Queue(*socket, BuildGameLoginPacket());
    socket->gameMode = 1;
    snprintf(text, sizeof text, "Logging into %s.", record->name.c_str());
    SpeechOut().SystemMessage(text, 0, 3);
    return;
  }

  SetMainWindowCaption("Connecting...");
  EnsureGameSock();
  if (address != GetLocalIPv4()) {
    const uint32_t added = gGameSock->addedConnection, inGame = gGameSock->inGame;
    CloseGameSock();
    gGameSock->addedConnection = added;
    gGameSock->inGame = inGame;
    bool connected = false;
    for (int attempt = 0; attempt < kGameServerTries && !connected; ++attempt) {
      SetGameSockUseRelayKey(1);
      connected = ConnectGameSock(address, port) == 1;
      if (!stillListed()) return;
    }
    if (!connected) {
      Road().CloseStatus();
      Road().OpenMessageBox(kCannotAttach, MessageOwner::AccountGump, true);
      CloseGameSock();
      gConnectionActive = false;
      g_LoginFlags.gameServer = false;
      g_LoginFlags.shardActive = false;
      g_LoginFlags.returnToStart = true;
      return;
    }
    if (record) record->socket = gGameSock;
  }
  SetGameSockUseRelayKey(1);
  Queue(*gGameSock, BuildGameLoginPacket());
  g_LoginFlags.gameServer = true;
  g_LoginFlags.shardActive = true;
  SetGameSockGameMode(1);
}

void CApp::ConnectToShard(const char* name, intptr_t owner) {
  if (ShardConnection* record = FindShardConnectionByName(name)) {
    SpeechOut().SystemMessage("You are already connected to that shard!", 0, 3);
    if (owner != -1) {
      record->owner = owner;
      if (record->socket != gGameSock) SwitchShard(record->id);
    }
    return;
  }
  CGameSock* socket = new CGameSock;
  socket->addedConnection = 1;
  ShardConnection* record = AddShardConnection(name, socket);
  record->owner = owner;
  socket->Connect(g_ChosenServer.address, g_ChosenServer.port);
  SendAccountLogin(*socket, g_Config.acctID, g_Config.acctPassword, uint8_t(g_Config.nextLoginKey));
}

void CApp::ConnectToShardByName(const char* name) {
  if (!name || !name[0]) return;
  ConnectToShard(name, -1);
}

int32_t CApp::ShowShardMenu(int saveCurrent) {
  ShardConnection* current = CurrentRecord();
  if (current) SaveShardState();
  const bool connecting = !gGameSock || !gGameSock->inGame;
  std::vector<ShardMenuItem> items;
  for (auto& record : ShardConnections()) {
    ShardMenuItem item{record->id, record->name, connecting || (saveCurrent && record.get() == current)};
    if (connecting) item.text += " (connecting)";
    items.push_back(item);
  }
  return Road().TrackShardMenu(items);
}

void CApp::SwitchShard(int32_t id) {
  const bool fromMenu = id == -1;
  if (fromMenu) id = ShowShardMenu(1);
  ShardConnection* record = FindShardConnectionById(id);
  if (!record || record->socket == gGameSock) return;
  // The menu saved the shard being left; a switch by id saves it here, or
  // coming back to it would find the player where its login put it.
  if (!fromMenu) SaveShardState();
  ClearWorldForShardSwitch();
  ActivateShardConnection(*record);
}

void CApp::CloseShardConnection() {
  if (ShardConnection* record = FindShardConnectionById(ShowShardMenu(0))) record->pendingClose = true;
}

void CApp::SaveShardState() {
  ShardConnection* record = CurrentRecord();
  CPlayerMobile* player = WorldLists::player;
  if (!record || !player) return;
  record->playerSerial = player->serial();
  record->x = player->x;
  record->y = player->y;
  record->z = player->z;
  record->z32 = player->z;
  record->facet = g_CurrentFacetId;
  record->updateRange = player->GetUpdateRange();
  SavePlayerState(*player, record->playerState);
}

void CApp::ClearWorldForShardSwitch() {
  WorldServices& world = WorldServicesSlot::Get();
  world.ClearWorld();
  world.InvalidateBlocks();
  world.ResetWalkState();
  world.ResetUpdateRange();
}

void CApp::ActivateShardConnection(ShardConnection& record) {
  SpeechOut().SystemMessage("Switching server!", 0, 3);
  KOReport::print("Switching Server!\n");
  gGameSock = record.socket;
  g_App.playerSerial = record.playerSerial;
  if (CPlayerMobile* player = WorldLists::player) {
    player->SetSerial(record.playerSerial);
    player->SetUpdateRange(record.updateRange);
    RestorePlayerState(*player, record.playerState);
  }
  WorldServicesSlot::Get().SetFacet(record.facet);
  char text[96];
  snprintf(text, sizeof text, "=tp (%d %d %d)", record.x, record.y, record.z);
  SpeechOut().SpeakText(text, 0u, 0u);
  snprintf(text, sizeof text, "%s (%s)", g_Config.acctID, record.name.c_str());
  SetMainWindowCaption(text);
}
