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
  // The movie gump with the movie's number (the intro is 3).
  virtual void PlayIntroMovie(int movie) { (void)movie; }
  // The credits roll, run to its end.
  virtual void RunCreditsRoll() {}
};

constexpr int kIntroMovie = 3;

using LogoutServicesSlot = ServiceSlot<LogoutServices>;

// The logout exchange.
class QuitServices {
 public:
  virtual ~QuitServices() = default;
  // QuitGame: logout and save, from a close in the game; false when no
  // logout is there to do it.
  virtual bool QuitGame() { return false; }
};
using QuitServicesSlot = ServiceSlot<QuitServices>;

class CGump;

void LogoutToMainMenu();
// Leaving the program from the game: with server-stored configuration
// files, in the game and connected, the first call uploads the changed
// files, asks the server to log out (0xD1) and waits; the server's reply
// calls it again, which ends the program. `sender` is the window that asked
// (null for the main window's close).
void QuitGame(CGump* sender);
// Ends the program with code 0 once the internet-game-room pings are
// stopped: the main window goes and the main loop ends at its next pass
// (without a window, at once).
void ExitClient();

// The login screens' intro button: the connection told and closed, the
// flags of a fresh login screen, the intro played again.
void ReplayIntro();
// The login screens' credits button.
void ShowCredits();

// The steps of logging out this client has: the stored-files half (upload,
// 0xD1, the save box), as LogoutToMainMenu and QuitGame share it, and the
// party forgotten.
class StoredFilesLogout : public LogoutServices {
 public:
  bool BeginStoredFilesLogout() override;
  bool EndStoredFilesLogout() override;
  void ClearPartyMembers() override;
  void RunCreditsRoll() override;
  void PlayIntroMovie(int movie) override;
  void HideQuestPointer() override;
  void ResetGameMasterChat() override;
};
// Installs the logout services above.
void InstallQuitAndLogout();
void RemoveQuitAndLogout();
