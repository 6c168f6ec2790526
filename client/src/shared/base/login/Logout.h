// Logging out to the main menu: every shard connection told and closed, the
// world and its windows gone, the login values of the character forgotten,
// and a fresh main menu. The menu bar's logout entry runs it, and so does a
// dismissed message box that carries the disconnect flag (the relay's
// "could not attach" box).
#pragma once

#include "app/ServiceSlot.h"

// The steps of logging out whose owners live elsewhere. The defaults stand
// for a client without them: nothing is uploaded, so logout never waits
// for the server, and there is no quest pointer, chat or party to reset.
class LogoutServices {
 public:
  virtual ~LogoutServices() = default;
  // Server-stored configuration files, in game and connected, no logout
  // pending: the changed files are uploaded, logout is marked pending, the
  // logout request 0xD1 sent, the world windows closed and the save box
  // shown; true when that was done, and logout then waits for the server's
  // confirmation, which runs it again.
  virtual bool BeginStoredFilesLogout() { return false; }
  // The pending mark is cleared; true when it was set.
  virtual bool EndStoredFilesLogout() { return false; }
  virtual void HideQuestPointer() {}
  // The game-master chat socket made anew (the messenger's messages and
  // contacts freed), with no player number, so that it tries no connection.
  virtual void ResetGameMasterChat() {}
  virtual void ClearPartyMembers() {}
};

using LogoutServicesSlot = ServiceSlot<LogoutServices>;

void LogoutToMainMenu();
