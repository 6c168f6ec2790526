// The login windows' side of the login road's seam (login/LoginRoadServices.h):
// the account window, the server list, the combined shard list and the shard
// pinger, over the gump road's status and message boxes. The login flow
// (login/LoginFlow.h) derives from it and is what the start-up installs.
#pragma once

#include "login/GumpLoginRoad.h"

class LoginWindowsRoad : public GumpLoginRoad {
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
