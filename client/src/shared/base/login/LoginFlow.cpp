/*
 * Takes the player from the account window to the character list and into the world, through
 * callbacks that read a window, write settings, send a packet and hide the window. LogIn connects
 * if needed and asks for the account to be verified; answers come back through LoginFlowRoad,
 * which makes and fills the character window, whose buttons run Play, DeleteCharacter,
 * NewCharacter and Reconnect. Deleting, and playing a character that has a password, pass through
 * a confirmation first. The steps share g_Config, g_LoginFlags and g_LoginValues, and look the
 * open windows up afresh. InstallLoginFlow has to run before the road and the confirmations reach
 * this code.
 */
#include "login/LoginFlow.h"

#include <algorithm>
#include <cstdio>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/ServerConfigFiles.h"
#include "automation/AutomationHost.h"
#include "gumps/GumpManager.h"
#include "gumps/SimpleGumps.h"
#include "gumps/ToggleControl.h"
#include "login/AcctLoginGump.h"
#include "login/ConfirmGumps.h"
#include "login/LoginGump.h"
#include "login/LoginState.h"
#include "login/Logout.h"
#include "login/MainMenuGump.h"
#include "login/ProfessionGump.h"
#include "net/AccountPackets.h"
#include "net/LoginPackets.h"
#include "net/NetServices.h"
#include "net/GameSock.h"
#include "net/Sockets.h"
#include "login/ServerListGump.h"
#include "render/DirtyRect.h"

namespace {

constexpr const char* kCannotConnect = "Couldn't connect to Kestra Online.  Please try again in a few moments.";
constexpr const char* kNoCharacterToPlay = "No character to login with.";
constexpr const char* kNoCharacterToDelete = "No character to delete.";
constexpr const char* kFiveCharacters = "You already have 5 characters.";
// A predefined profession's city is drawn below this.
constexpr int32_t kPredefinedCities = 9;
// CreateCharacter gives a new character these hues; one that already exists gets its own from
// charData by slot, in EnterAs.
constexpr uint16_t kNewSpeechHue = 90, kNewEmoteHue = 549;

// Forwards the two confirmed steps to static methods defined below. They are handed the
// confirmation window and delete it themselves once they go ahead.
class FlowConfirmations : public ConfirmationSteps {
 public:
  void DeleteCharacter(CGump* confirmation) override { CDeleteCharGump::Confirm(confirmation); }
  void PlayCharacter(CGump* confirmation) override { CPlayCharGump::Play(confirmation); }
};

// Both objects live as long as the program, because the service slots refer to them by address and
// RemoveLoginFlow compares those addresses.
LoginFlowRoad g_flowRoad;
FlowConfirmations g_confirmations;
// Holds text only after an entry through the password confirmation; CLoginGump::Play clears it
// before entering directly.
std::string g_characterPassword;

// A message box owned by a window (shown again on dismissal).
void OpenMessage(const char* text, CGump* owner) {
  // The second false is the disconnect flag that LoginRoadBoxes::OpenMessageBox passes on; a
  // refusal here only sends the player back.
  CGumpManager::openMessageBox = CGumpManager::OpenMessageBox(text, owner, false, false, false);
}

// A status box owned by a window; some steps hide its button, leaving the
// player nothing to press until the server answers.
void OpenStatusBox(const char* text, CGump* owner, bool button) {
  LoginRoadServices& road = LoginRoadServicesSlot::Get();
  // Another installed road is known here only as LoginRoadServices, so it gets ShowStatus, which
  // takes no owner.
  if (&road == &g_flowRoad) g_flowRoad.OpenStatusFor(text, owner);
  else road.ShowStatus(text);
  // Read after opening, since OpenStatus stores the new box there. The null test below covers a
  // road that leaves no box.
  CWaitingGump* box = CGumpManager::loginWaitingGump;
  if (!button && box)
    for (CGump* child = box->firstChild; child; child = child->next) child->visible = 0;
}

// Connects to the login server when no game socket is open; on failure the
// message box, owned by the asking window, becomes the status box.
bool ConnectForWindow(CGump* window) {
  // An open socket is used as it is, whichever server it leads to, which is why Reconnect closes
  // it before calling here.
  if (IsGameSockOpen()) return true;
  LoginRoadServices& road = LoginRoadServicesSlot::Get();
  // Hidden and not deleted, because the failure box needs the window as its owner and LogIn goes
  // on reading it after success.
  window->visible = 0;
  OpenStatusBox("Connecting... ", GetMainMenu(), true);
  // The box is seen while the connection is made.
  CGumpManager::DrawAllGumps(ScreenRect{0, 0, CGumpManager::ScreenWidth(), CGumpManager::ScreenHeight()}, true);
  if (!CApp::ConnectToLoginServer()) {
    // The status box has to go before loginWaitingGump is given the message box, or the pointer to
    // it would be overwritten.
    road.CloseStatus();
    window->visible = 0;
    CGumpManager::loginWaitingGump = CGumpManager::OpenMessageBox(kCannotConnect, window, false, false, false);
    return false;
  }
  road.CloseStatus();
  return true;
}

// A window without the toggle counts as not ticked. The cast is unchecked, so rememberToggle must
// point to a CToggleControlGump or be null.
bool RememberToggleState(CAcctLoginGump* gump) {
  auto* toggle = static_cast<CToggleControlGump*>(gump->rememberToggle);
  return toggle && toggle->state != 0;
}

// One value goes to both configurations, so that they agree on the last character whichever is
// read.
void SaveToBoth(int32_t id, const char* value) {
  saveConfigDirective(id, value);
  saveGlobalConfigDirective(id, value);
}

// PlayerName, the current slot, the two directives written twice, the
// slot's hues, then the play request.
void EnterAs(const char* name, int32_t row, int32_t slot) {
  // A name longer than the field is cut and still terminated, and the directive below is written
  // from this copy.
  snprintf(g_Config.playerName, sizeof g_Config.playerName, "%s", name);
  g_LoginFlags.currentSlot = slot;
  SaveToBoth(kCfgPlayerName, g_Config.playerName);
  char text[16];
  // DefaultChar takes the row in the window, not the account slot: with characters in slots 0 and
  // 3, playing the second one saves 1. The window's constructor reads it back as the row to
  // select.
  snprintf(text, sizeof text, "%d", row);
  SaveToBoth(kCfgDefaultChar, text);
  // An empty row has slot -1, which must not index the hue tables; the current hues then stay.
  if (slot >= 0 && slot < kLoginCharacterSlots) {
    g_App.speechHue = g_App.charData.speechHues[slot];
    g_App.emoteHue = g_App.charData.emoteHues[slot];
  }
}

}  // namespace

const std::string& CharacterPassword() { return g_characterPassword; }

// Copies the typed account and password into g_Config first, because VerifyAccount is given them
// from there. A failed connection returns early: the queue setting is already written, but the
// account and password directives are not.
void LogIn() {
  CAcctLoginGump* gump = GetAccountLoginGump();
  if (!gump) return;
  g_Config.acctLastName[0] = 0;
  snprintf(g_Config.acctID, sizeof g_Config.acctID, "%s", gump->AccountText().c_str());
  // An account the automation library typed is its own: the next start's
  // login box shows the person's, not the library's.
  const bool remembered = !IsIGREnabled() && !gump->AccountFromLibrary();
  snprintf(g_Config.acctPassword, sizeof g_Config.acctPassword, "%s", gump->PasswordText().c_str());
  const bool hasToggle = gump->rememberToggle != nullptr;
  g_Config.rememberAcctPW = !g_LoginDoNotRemember && hasToggle && RememberToggleState(gump) ? 1 : 0;
  g_LoginDoNotRemember = !g_Config.rememberAcctPW;

  g_Config.globalQueue = 0;
  saveConfigDirective(kCfgGlobalQueue, "off");

  if (!ConnectForWindow(gump)) return;
  // Only the low byte of nextLoginKey is passed, so 300 would go as 44.
  CApp::VerifyAccount(g_Config.acctID, g_Config.acctPassword, uint8_t(g_Config.nextLoginKey));
  if (remembered) saveConfigDirective(kCfgAcctID, g_Config.acctID);

  // Not remembering and remembering are one choice here: the flag was set
  // from it above. The configuration writer scrambles the password itself:
  // it is given the password as typed, so that it reads back as typed.
  const bool remember = g_Config.rememberAcctPW != 0;
  saveConfigDirective(kCfgRememberAcctPW, remember ? "yes" : "no");
  saveConfigDirective(kCfgAcctPassword, remember && !IsIGREnabled() ? g_Config.acctPassword : "");
  if (hasToggle) g_Config.rememberAcctPW = RememberToggleState(gump) ? 1 : 0;
  gump->visible = 0;
}

void ReturnToMainMenu() {
  // The account window is the menu's child and goes with it.
  OpenMainMenu();
  gConnectionActive = false;
  g_LoginFlags.shardActive = false;
  CloseGameSock();
  SetMainWindowCaption("");
}

void LeaveCharacterSelection() {
  NetServicesSlot::Get().SendPacket(BuildDisconnectPacket());
  // Flushed before the socket closes, so that the disconnect packet just handed over is not left
  // behind in it.
  if (gGameSock) gGameSock->Flush();
  CloseGameSock();
  // The destructor also clears the pointer behind GetLoginGump, so later steps find no selection
  // window.
  delete GetLoginGump();
  ReturnToMainMenu();
}

// The argument is ignored and the window is looked up, so the arrow, Enter and a click on a name
// all act on the selected row.
void CLoginGump::Play(CGump*) {
  CLoginGump* gump = GetLoginGump();
  if (!gump) return;
  const std::string name = gump->SelectedName();
  if (name.empty()) {
    gump->visible = 0;
    OpenMessage(kNoCharacterToPlay, gump);
    return;
  }
  const int32_t slot = gump->SelectedSlot();
  // A slot whose password field is not empty is not entered yet: the confirmation asks for the
  // password and continues in CPlayCharGump::Play. The range test comes first because the slot is
  // used as an index.
  if (slot >= 0 && slot < kLoginCharacterSlots && g_LoginValues.characters.passwords[slot][0]) {
    CGumpManager::AddGump(new CPlayCharGump(name.c_str(), 0), nullptr);
    gump->visible = 0;
    return;
  }
  g_characterPassword.clear();
  EnterAs(name.c_str(), gump->selectedRow, slot);
  CApp::EnterWorld(name.c_str(), slot);
  gump->visible = 0;
}

// Second half of playing a character that has a password: it keeps the typed text for
// CharacterPassword, then enters as the direct path does. When no name is selected the
// confirmation stays, hidden, as the owner of the message.
void CPlayCharGump::Play(CGump* confirmation) {
  CLoginGump* gump = GetLoginGump();
  // A missing window gives an empty name, so the test below also guards the later uses of gump.
  const std::string name = gump ? gump->SelectedName() : "";
  if (name.empty()) {
    confirmation->visible = 0;
    OpenMessage(kNoCharacterToPlay, confirmation);
    return;
  }
  // Taken before the confirmation is deleted, since the typed text is read from that window.
  g_characterPassword = static_cast<CPlayCharGump*>(confirmation)->Password();
  const int32_t slot = gump->SelectedSlot();
  EnterAs(name.c_str(), gump->selectedRow, slot);
  // Its destructor shows the selection window again.
  delete confirmation;
  CApp::EnterWorld(name.c_str(), slot);
}

void CLoginGump::DeleteCharacter(CGump*) {
  CLoginGump* gump = GetLoginGump();
  if (!gump) return;
  // Hidden before the name is tested, as either outcome puts another window in its place: the
  // message it owns or the confirmation.
  gump->visible = 0;
  if (!*gump->SelectedName()) {
    OpenMessage(kNoCharacterToDelete, gump);
    return;
  }
  CGumpManager::AddGump(new CDeleteCharGump(gump->SelectedName(), 0), nullptr);
}

// Looks the selection up again, because the window or its name may have gone while the
// confirmation was open.
void CDeleteCharGump::Confirm(CGump* confirmation) {
  CLoginGump* gump = GetLoginGump();
  if (!gump || !*gump->SelectedName()) {
    // No owner is named, as there may be no selection window to go back to.
    OpenMessage(kNoCharacterToDelete, nullptr);
    delete confirmation;
    return;
  }
  LoginRoadServicesSlot::Get().CloseStatus();
  delete confirmation;
  OpenStatusBox("Deleting character... ", gump, false);
  // The request carries no character password: none is asked here.
  NetServicesSlot::Get().SendPacket(BuildDeleteCharacterPacket(uint32_t(gump->SelectedSlot()), ""));
  // Hidden last, so that closing the confirmation cannot leave the list showing while the deletion
  // is pending.
  gump->visible = 0;
}

void CLoginGump::NewCharacter(CGump*) {
  CLoginGump* gump = GetLoginGump();
  // With no window the limit is not tested and the profession window opens directly.
  if (gump && gump->rowCount >= kRows) {
    OpenMessage(kFiveCharacters, nullptr);
    return;
  }
  if (gump) gump->visible = 0;
  CharacterCreationWindowsSlot::Get().OpenProfessionWindow();
}

// Goes back to the login server with the account and password still in g_Config, so nothing is
// typed again. If the connection fails, the message box owns this window and can bring it back.
void CLoginGump::Reconnect(CGump* window) {
  CloseGameSock();
  if (!ConnectForWindow(window)) return;
  // The new server list destroys this window when it arrives.
  CApp::VerifyAccount(g_Config.acctID, g_Config.acctPassword, uint8_t(g_Config.nextLoginKey));
}

// With 4 cities listed the draw is from 0 to 3; with 12 it is from 0 to 8. With an empty list
// nothing is drawn and the result is 0, for which CreateCharacter sends 255.
int32_t RandomStartCity() {
  const int32_t listed = int32_t(g_LoginValues.cities.size());
  const int32_t bound = std::min(kPredefinedCities, listed);
  return bound > 0 ? RandomBelow(bound) : 0;
}

// The name is not part of the choice: g_Config.playerName must hold it before the call.
void CreateCharacter(const NewCharacterChoice& choice) {
  const int32_t city = choice.lastSelectedCity < 0 ? 0 : choice.lastSelectedCity;
  // The picked city is a position in this list, while the request carries the entry's own index.
  // With 5 cities, a pick of 2 sends the third entry's index and a pick of 7 sends 255.
  const std::vector<StartCity>& cities = g_LoginValues.cities;
  // A city past the table has no index of its own.
  const uint8_t startCity = cities.empty() || size_t(city) >= cities.size() ? 255 : uint8_t(cities[size_t(city)].index);

  // One bit for each slot in use: rows holding slots 0, 1 and 3 give binary 1011, so the search
  // below stops at slot 2. The range test skips empty rows, which hold -1, and keeps the shift
  // inside 32 bits. Without a window slot 0 is taken.
  uint32_t used = 0;
  if (CLoginGump* gump = GetLoginGump())
    for (int32_t slot : gump->rowSlots)
      if (slot >= 0 && slot < 32) used |= 1u << slot;
  int32_t slot = 0;
  while (slot < kLoginCharacterSlots && (used >> slot) & 1u) ++slot;
  g_LoginFlags.currentSlot = slot;

  g_App.speechHue = kNewSpeechHue;
  g_App.emoteHue = kNewEmoteHue;
  if (slot < kLoginCharacterSlots)
    snprintf(g_LoginValues.characters.names[slot], kLoginNameField, "%.29s", g_Config.playerName);
  saveConfigDirective(kCfgPlayerName, g_Config.playerName);
  char text[16];
  snprintf(text, sizeof text, "%d", slot);
  saveConfigDirective(kCfgDefaultChar, text);

  OpenStatusBox("Creating character... ", nullptr, false);

  // Set before the client block is built, because the block carries this setting.
  ServerConfigFiles::SetUseServerCopy(true);
  // Raised and saved before the block is built, so the number sent is the one on record.
  ++g_Config.clientLogin;
  snprintf(text, sizeof text, "%d", g_Config.clientLogin);
  saveGlobalConfigDirective(kCfgClientLogin, text);
  const ClientInfoBlock block = MakeClientInfoBlock(uint16_t(CApp::GetMapFileMask()),
                                                    ServerConfigFiles::GetUseServerCopy() ? 1 : 0,
                                                    uint32_t(g_Config.clientLogin), choice.profession);

  CreationValues values;
  // The request carries these by position: gender, three attributes, then three pairs of skill and
  // value. Moving an entry would make it count as another field.
  const uint8_t bytes[10] = {choice.gender,         choice.strength,       choice.dexterity,
                             choice.intelligence,   choice.skillIds[0],    choice.skillValues[0],
                             choice.skillIds[1],    choice.skillValues[1], choice.skillIds[2],
                             choice.skillValues[2]};
  std::copy(std::begin(bytes), std::end(bytes), values.bytes);
  // The hues in the choice are table indexes and the request takes hue numbers, one higher: index
  // 0 goes as 1. Graphics go unchanged.
  values.words[0] = uint16_t(choice.skinHue + 1);
  values.words[1] = choice.hairGraphic;
  values.words[2] = uint16_t(choice.hairHue + 1);
  // Gender 1 sends no facial hair graphic, even if one is left in the choice.
  values.words[3] = choice.gender == 0 ? choice.facialHairGraphic : 0;
  values.words[4] = uint16_t(choice.facialHairHue + 1);
  values.tailBytes[0] = uint8_t(SelectedServerId());
  values.tailBytes[1] = startCity;
  values.word100 = uint16_t(choice.shirtHue + 1);
  values.word102 = uint16_t(choice.pantsHue + 1);
  NetServicesSlot::Get().SendPacket(BuildCreateCharacterPacket(g_Config.playerName, block, values, uint32_t(slot)));
}

bool LoginFlowRoad::CharacterGumpExists() { return GetLoginGump() != nullptr; }

// The packets know how many shards or characters came; the windows that
// show them are named here.
void LoginFlowRoad::AutomationEvent(int number, const std::vector<int32_t>& values) {
  std::vector<AutomationServices::Value> out;
  for (int32_t v : values) out.push_back({v, {}});
  // Handles replace values only when the event has exactly three, which keeps the indexes in
  // range; the first value stays as it came.
  if (number == 1 && out.size() == 3) out[1].number = WindowHandle(GetServerListGump());
  if (number == 6 && out.size() == 3) {
    out[1].number = WindowHandle(GetLoginGump());
    out[2].number = WindowHandle(GetProfessionGump());
  }
  // A number for which there is no format is not announced.
  if (const char* format = automation::EventFormat(number))
    AutomationServicesSlot::Get().NotifyEventValues(number, format, out);
}

void LoginFlowRoad::CreateCharacterGump() {
  // An earlier window goes first, because the new one takes over the pointer behind GetLoginGump
  // and the old one could no longer be found.
  delete GetLoginGump();
  auto* gump = new CLoginGump;
  // Shown once it has rows.
  gump->visible = 0;
  CGumpManager::AddGump(gump, nullptr);
}

void LoginFlowRoad::CloseCharacterGump() { delete GetLoginGump(); }

// CreateCharacterGump has to come first: with no window open the name is dropped.
void LoginFlowRoad::AddCharacter(const char* name, int slot) {
  if (CLoginGump* gump = GetLoginGump()) gump->AddCharacter(name, slot);
}

void LoginFlowRoad::RemoveCharacter(int slot) {
  if (CLoginGump* gump = GetLoginGump()) gump->RemoveCharacter(slot);
}

int LoginFlowRoad::CharacterRows() {
  CLoginGump* gump = GetLoginGump();
  return gump ? gump->rowCount : 0;
}

void LoginFlowRoad::ShowCharacterGump() {
  if (CLoginGump* gump = GetLoginGump()) gump->Show();
}

void LoginFlowRoad::NewCharacter() { CLoginGump::NewCharacter(GetLoginGump()); }

void LoginFlowRoad::EnterOnCharacterGump() {
  if (CLoginGump* gump = GetLoginGump()) gump->OnChildEnter();
}

// Keeps the inherited closing, then adds the selection and creation windows.
void LoginFlowRoad::ClosePreGameWindows() {
  GumpLoginRoad::ClosePreGameWindows();
  delete GetLoginGump();
  CharacterCreationWindowsSlot::Get().CloseAll();
}

void LoginFlowRoad::OpenStatusFor(const char* text, CGump* owner) { OpenStatus(text, owner); }

CGump* LoginFlowRoad::OwnerGump(MessageOwner owner) {
  switch (owner) {
    case MessageOwner::AccountGump: return GetAccountLoginGump();
    case MessageOwner::CharacterGump: return GetLoginGump();
    // These owners have no window, so their boxes stand alone. With no default case, a compiler
    // can warn when a new owner is left out.
    case MessageOwner::None:
    case MessageOwner::LoginFlow: break;
  }
  return nullptr;
}

// Each slot holds one object, so this replaces whatever road was installed before.
void InstallLoginFlow() {
  LoginRoadServicesSlot::Set(&g_flowRoad);
  ConfirmationStepsSlot::Set(&g_confirmations);
  g_LogInAction = LogIn;
  g_LogoutToMainMenu = LogoutToMainMenu;
}

// Each slot or action is cleared only while it still holds this flow's own, so a later
// installation stays in place.
void RemoveLoginFlow() {
  if (&LoginRoadServicesSlot::Get() == &g_flowRoad) LoginRoadServicesSlot::Set(nullptr);
  if (&ConfirmationStepsSlot::Get() == &g_confirmations) ConfirmationStepsSlot::Set(nullptr);
  if (g_LogInAction == LogIn) g_LogInAction = nullptr;
  if (g_LogoutToMainMenu == LogoutToMainMenu) g_LogoutToMainMenu = nullptr;
}
