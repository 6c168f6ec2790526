// The login windows behind the login road's seam: what the login packets'
// handlers ask of the account window, the server list, the combined list and
// the shard pinger reaches the windows of this folder. The status and
// message boxes keep the seam's defaults here.
#include "login/LoginWindows.h"

#include <cstdio>

#include "app/App.h"
#include "app/KOCfg.h"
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

namespace {

LoginWindowsRoad g_road;
constexpr const char* kCannotConnect = "Couldn't connect to Kestra Online.  Please try again in a few moments.";

}  // namespace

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
  OpenMainMenu();
}

void LoginWindowsRoad::RecreateShardPinger() { CreateShardPinger(); }

void LoginWindowsRoad::AddShardPingerEntry(uint32_t address) {
  if (ShardPinger* pinger = GetShardPinger()) pinger->AddEntry(address);
}

void LogInWithTypedAccount() {
  CAcctLoginGump* gump = GetAccountLoginGump();
  if (!gump) return;
  LoginRoadServices& road = LoginRoadServicesSlot::Get();
  g_Config.acctLastName[0] = 0;
  snprintf(g_Config.acctID, sizeof g_Config.acctID, "%s", gump->AccountText().c_str());
  snprintf(g_Config.acctPassword, sizeof g_Config.acctPassword, "%s", gump->PasswordText().c_str());
  // The window has no remember toggle: the password is not stored.
  g_Config.rememberAcctPW = 0;
  g_LoginDoNotRemember = true;
  if (!IsGameSockOpen()) {
    gump->visible = 0;
    road.ShowStatus("Connecting... ");
    if (!CApp::ConnectToLoginServer()) {
      road.CloseStatus();
      road.OpenMessageBox(kCannotConnect, MessageOwner::AccountGump, false);
      return;
    }
    road.CloseStatus();
  }
  CApp::VerifyAccount(g_Config.acctID, g_Config.acctPassword, uint8_t(g_Config.nextLoginKey));
  if (!IsIGREnabled()) saveGlobalConfigDirective(kCfgAcctID, g_Config.acctID);
}

void InstallLoginWindows() {
  LoginRoadServicesSlot::Set(&g_road);
  if (!g_LogInAction) g_LogInAction = LogInWithTypedAccount;
}

void RemoveLoginWindows() {
  if (&LoginRoadServicesSlot::Get() == &g_road) LoginRoadServicesSlot::Set(nullptr);
}
