// The login road's boxes as the player sees them: the status box (one
// waiting box at a time, CGumpManager::loginWaitingGump) and the program's
// message box (CGumpManager::openMessageBox), both waiting gumps of the gump
// manager. The start-up installs this as the login road's services; the
// login windows' owners derive from it, name the windows a box belongs to
// (a dismissed box shows its owner again) and answer the road's other
// calls, which keep their defaults here.
#pragma once

#include "login/LoginRoadServices.h"

class CGump;

class LoginRoadBoxes : public LoginRoadServices {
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

 protected:
  // The window a box belongs to; none while the login windows are not there.
  virtual CGump* OwnerGump(MessageOwner owner);

 private:
  void OpenStatus(const char* text, CGump* owner);
};

// The start-up's step: the boxes become the login road's services.
void InstallLoginRoadBoxes();
void RemoveLoginRoadBoxes();
