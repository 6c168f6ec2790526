// The login windows behind the login road's seam: what the login packets'
// handlers ask of the account window, the server list, the combined list and
// the shard pinger reaches the windows of this folder. The status and
// message boxes are the gump road's.
#include "login/LoginWindows.h"

#include <cstdio>

#include "app/App.h"
#include "app/KOCfg.h"
#include "comm/MessengerConnection.h"
#include "gumps/GumpManager.h"
#include "login/AcctLoginGump.h"
#include "login/MainMenuGump.h"
#include "login/ScrollChoiceGump.h"
#include "login/LoginState.h"
#include "login/ServerListGump.h"
#include "net/AccountPackets.h"
#include "net/Sockets.h"
#include "net/LoginPackets.h"
#include "net/ShardPinger.h"

bool LoginWindowsRoad::AccountGumpExists() { return GetAccountLoginGump() != nullptr; }

void LoginWindowsRoad::HideAccountGump() {
  if (CAcctLoginGump* gump = GetAccountLoginGump()) gump->visible = 0;
}

void LoginWindowsRoad::FocusAccountGump() {
  CAcctLoginGump* gump = GetAccountLoginGump();
  if (!gump) return;
  gump->visible = 1;
  gump->BringToFront(false);
}

void LoginWindowsRoad::OpenServerList() { OpenServerListGump(); }

void LoginWindowsRoad::OpenScrollChoice() {
  // The combined list's shards in a plain list over the main menu, which
  // takes the mouse until a shard is picked.
  CMainMenuGump* menu = GetMainMenu();
  auto* list = new CScrollChoiceGump(menu, 3500, 100, 100, 100, 100, nullptr, false, false);
  const ServerList& servers = g_LoginValues.servers;
  for (size_t e = 0; e + 1 < servers.size(); ++e)
    if (servers[e].used) list->AddRow(servers[e].id, servers[e].name.c_str(), 0);
  list->Redraw();
  CGumpManager::AddGump(list, nullptr);
  CGumpManager::modal = list;
}

void LoginWindowsRoad::ReturnToMainMenu() {
  CGumpManager::CloseWorldGumps();
  // A refused login starts afresh with no messenger account either.
  ResetGMChatConnection();
  OpenMainMenu();
}

void LoginWindowsRoad::RecreateShardPinger() { CreateShardPinger(); }

void LoginWindowsRoad::AddShardPingerEntry(uint32_t address) {
  if (ShardPinger* pinger = GetShardPinger()) pinger->AddEntry(address);
}
