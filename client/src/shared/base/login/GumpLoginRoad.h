// The login road over the gump manager, as the start-up installs it: the
// login windows' road (login/LoginWindows.h) with the status box (one
// waiting box at a time, CGumpManager::loginWaitingGump), the program's
// message box (CGumpManager::openMessageBox), and world entry's closing of
// every window but the world's. Windows still to come (the character
// selection, the desktop) derive from it, name the windows a box belongs to
// (a dismissed box shows its owner again) and answer the road's other
// calls, which keep their defaults here.
#pragma once

#include "login/LoginWindows.h"

class CGump;

class GumpLoginRoad : public LoginWindowsRoad {
 public:
  // A new status box replaces the old one; it carries the button.
  void ShowStatus(const char* text) override;
  void CloseStatus() override;
  void ShowStatusOnAccountGump(const char* text) override;
  // Modal, in front of every window.
  void OpenMessageBox(const char* text, MessageOwner owner, bool disconnect) override;
  bool MessageBoxOpen() override;
  // Of the pre-game windows the login confirmation closes, the status box
  // ("Entering Elandor...") is this one's; the windows' owners close theirs
  // and call this.
  void ClosePreGameWindows() override;
  // Every top-level window but the world's goes; no desktop file is loaded
  // until the desktop's owner derives from this.
  bool CloseWorldGumpsAndLoadDesktop() override;

 protected:
  // The window a box belongs to: the account window when it is open; the
  // character selection's is not there yet.
  virtual CGump* OwnerGump(MessageOwner owner);

 private:
  void OpenStatus(const char* text, CGump* owner);
};

// The start-up's step: this becomes the login road's services.
void InstallGumpLoginRoad();
void RemoveGumpLoginRoad();
