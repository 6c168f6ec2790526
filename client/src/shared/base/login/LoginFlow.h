// The login flow: the road from the main menu's "Log in" to the moment the
// client enters the world. It is not one window but the chain of the login
// windows' callbacks, the login packets' answers (through the login road's
// seam, which this installs) and the configuration writes they share.
//
// A step that leaves a window hides it rather than destroying it; a box
// owned by a window shows that window again when it is dismissed, so a
// refused step brings back what the player typed or chose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ServiceSlot.h"
#include "login/LoginWindows.h"

class CGump;

// The login road as the start-up installs it: the boxes over the gump
// manager, the account window and the server list, and the character
// selection window.
class LoginFlowRoad : public LoginWindowsRoad {
 public:
  bool CharacterGumpExists() override;
  void CreateCharacterGump() override;
  void CloseCharacterGump() override;
  void AddCharacter(const char* name, int slot) override;
  void RemoveCharacter(int slot) override;
  int CharacterRows() override;
  void ShowCharacterGump() override;
  void NewCharacter() override;
  void EnterOnCharacterGump() override;
  void ClosePreGameWindows() override;
  // The login packets' events, with the handles of the windows they opened.
  void AutomationEvent(int number, const std::vector<int32_t>& values) override;
  // A status box owned by a window.
  void OpenStatusFor(const char* text, CGump* owner);

 protected:
  CGump* OwnerGump(MessageOwner owner) override;
};

// The character-creation windows (the profession window, the appearance
// window and the starting-city map). Their owner installs them; until then
// a new character stops at the profession window's opening.
class CharacterCreationWindows {
 public:
  virtual ~CharacterCreationWindows() = default;
  virtual void OpenProfessionWindow() {}
  // The login confirmation closes them.
  virtual void CloseAll() {}
};
using CharacterCreationWindowsSlot = ServiceSlot<CharacterCreationWindows>;

// What the creation windows hand to CreateCharacter: the appearance
// window's choices, the creation values of the profession window and the
// city the player picked on the map (-1 for none).
struct NewCharacterChoice {
  uint8_t gender = 0;   // 0 male, 1 female
  uint16_t skinHue = 0, hairGraphic = 0, hairHue = 0, facialHairGraphic = 0, facialHairHue = 0;
  uint16_t shirtHue = 0, pantsHue = 0;
  uint8_t strength = 0, dexterity = 0, intelligence = 0;
  uint8_t skillIds[3] = {}, skillValues[3] = {};
  uint8_t profession = 0;
  int32_t lastSelectedCity = -1;
};

// Step 1, "Log in" from the account window (its Next arrow and Enter).
void LogIn();
// Escape in the account window: a fresh main menu, the connection closed.
void ReturnToMainMenu();
// Escape in the character selection window: the disconnect packet first.
void LeaveCharacterSelection();

// The city a predefined profession starts in: drawn below nine, and below
// the number of cities the server listed when that is smaller, so that it
// always names a listed city. 0 when none was listed.
int32_t RandomStartCity();
// The creation request for PlayerName with the player's choices: the
// lowest free slot, the start city, the client block, 0x00 sent.
void CreateCharacter(const NewCharacterChoice& choice);

// The character password typed in the play confirmation (the play request
// does not carry it).
const std::string& CharacterPassword();

// The start-up's step: the login road, the confirmations' steps and the
// "Log in" action become the flow's.
void InstallLoginFlow();
void RemoveLoginFlow();
