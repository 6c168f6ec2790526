// The login windows' side of the login road's seam (login/LoginRoadServices.h):
// the account window, the server list, the combined shard list and the shard
// pinger. Start-up installs it; an implementation of the status and message
// boxes builds on it by deriving from it.
#pragma once

#include "login/LoginRoadServices.h"

class LoginWindowsRoad : public LoginRoadServices {
 public:
  bool AccountGumpExists() override;
  void HideAccountGump() override;
  void FocusAccountGump() override;
  void OpenServerList() override;
  void OpenScrollChoice() override;
  void ReturnToMainMenu() override;
  void RecreateShardPinger() override;
  void AddShardPingerEntry(uint32_t address) override;
};

// The first step of the login: the typed account and password become the
// remembered ones, the login server is connected when no connection is open,
// and the account request goes out. The start-up makes it the "Log in"
// action when no other is in place.
void LogInWithTypedAccount();

void InstallLoginWindows();
// Puts the seam's defaults back when the login windows are installed.
void RemoveLoginWindows();
