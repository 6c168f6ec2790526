/*
 * Leads the player from profession to appearance to starting city and sends the creation request,
 * each step looking its windows up afresh instead of holding pointers. Moving on hides a window
 * rather than deleting it, so a custom character's choices survive a Back arrow. The windows write
 * into g_choice, and MapCreate gathers their values just before the request. A predefined
 * profession skips the shown map and runs the same MapCreate with a random city.
 */
#include "login/CreationFlow.h"

#include <cstdio>
#include <cstring>

#include "app/App.h"
#include "app/KOCfg.h"
#include "automation/AutomationServices.h"
#include "gumps/GumpManager.h"
#include "gumps/SimpleGumps.h"
#include "login/CharCreationGump.h"
#include "login/ElanMapGump.h"
#include "login/LoginGump.h"
#include "login/MainMenuGump.h"
#include "login/ProfessionGump.h"

namespace {

constexpr const char* kUniqueSkills = "You must have three unique skills chosen!";
constexpr const char* kNameTooShort = "Your character name is too short.";
constexpr const char* kUnacceptableName = "Unacceptable name.";
constexpr int kAutomationMapOpened = 4;

NewCharacterChoice g_choice;
CreationWindows g_windows;

void OwnedMessage(const char* text, CGump* owner) {
  CGumpManager::openMessageBox = CGumpManager::OpenMessageBox(text, owner, false, false, false);
}

void DeleteWindow(CGump* window) {
  // Lets callers pass a lookup result that is null or whose window has meanwhile gone.
  if (IsLiveGump(window)) delete window;
}

}  // namespace

NewCharacterChoice& CreationChoice() { return g_choice; }

void ProfessionNext(CGump*) {
  ProfessionGump* profession = GetProfessionGump();
  if (!profession) return;
  const int32_t* s = profession->chosenSkills;
  // Two equal skills in any positions are refused: 25, 46, 25 fails on the last test. Nothing is
  // stored until this passes.
  if (s[0] == s[1] || s[1] == s[2] || s[0] == s[2]) {
    OwnedMessage(kUniqueSkills, profession);
    profession->visible = 0;
    return;
  }
  if (CharCreationGump* appearance = GetCharCreationGump()) {
    appearance->visible = 1;
  } else {
    CGumpManager::AddGump(new CharCreationGump, nullptr);
  }
  profession->visible = 0;
  profession->StoreCreationValues();
}

void ProfessionBack(CGump* window) {
  ProfessionGump* profession = GetProfessionGump();
  if (!profession) return;
  if (IsCustomCharacter()) {
    profession->ShowPage(nullptr);
    profession->ShowDescription(-1);
    return;
  }
  CLoginGump* selection = GetLoginGump();
  if (selection && selection->rowCount >= 1) selection->Show();
  else CLoginGump::Reconnect(window);
  // Looked up again in case showing the selection or reconnecting has already closed the window.
  DeleteWindow(GetProfessionGump());
}

void AppearanceBack(CGump*) {
  ProfessionGump* profession = GetProfessionGump();
  if (profession && IsCustomCharacter()) {
    profession->visible = 1;
  } else {
    // A predefined profession starts over in a fresh window; only a custom character gets the
    // hidden one back.
    DeleteWindow(profession);
    CGumpManager::AddGump(new ProfessionGump, nullptr);
  }
  if (CharCreationGump* appearance = GetCharCreationGump()) appearance->visible = 0;
}

void AppearanceNext(CGump*) {
  CharCreationGump* appearance = GetCharCreationGump();
  if (!appearance) return;
  const char* name = appearance->Name();
  if (std::strlen(name) < 2) {
    appearance->visible = 0;
    OwnedMessage(kNameTooShort, appearance);
    return;
  }
  // The name rules answer 1 for a refused name.
  const bool acceptable = CApp::IsAcceptableName(name) == 0;
  appearance->visible = 0;
  if (!acceptable) {
    OwnedMessage(kUnacceptableName, appearance);
    return;
  }
  // A name longer than the buffer is cut to fit, terminator included.
  snprintf(g_Config.playerName, sizeof g_Config.playerName, "%s", name);
  // A map left from an earlier attempt (a predefined profession's map is
  // never shown, so nothing else removes it) would stop the road here for
  // good: it is replaced.
  DeleteWindow(GetElanMapGump());
  auto* map = new CElanMapGump(appearance, CElanMapGump::kMapArt);
  if (IsCustomCharacter()) {
    CGumpManager::AddGump(map, nullptr);
  } else {
    // Both are set before MapCreate, which reads lastSelectedCity from the map it looks up itself,
    // so the request goes out without a click on the map.
    map->selectedCity = map->lastSelectedCity = RandomStartCity();
    MapCreate(map);
  }
  AutomationServicesSlot::Get().NotifyWindowEvent(kAutomationMapOpened, map, "");
  AddLoginScreenButtons(map);
}

void MapBack(CGump*) {
  if (CharCreationGump* appearance = GetCharCreationGump()) appearance->visible = 1;
  if (CElanMapGump* map = GetElanMapGump()) {
    map->visible = 0;
    delete map;
  }
}

void MapCreate(CGump*) {
  CElanMapGump* map = GetElanMapGump();
  // Windows that are gone are skipped and leave the values they stored earlier; without a map the
  // city is 0. CreateCharacter has to come last, as it gets g_choice as it stands then.
  if (CharCreationGump* appearance = GetCharCreationGump()) appearance->StoreChoice();
  if (ProfessionGump* profession = GetProfessionGump()) profession->StoreCreationValues();
  g_choice.lastSelectedCity = map ? map->lastSelectedCity : 0;
  CreateCharacter(g_choice);
}

void ToggleGender(CGump*) {
  if (CharCreationGump* appearance = GetCharCreationGump()) appearance->ToggleGender();
}

void CreationWindows::OpenProfessionWindow() {
  DeleteWindow(GetProfessionGump());
  CGumpManager::AddGump(new ProfessionGump, nullptr);
}

void CreationWindows::CloseAll() {
  DeleteWindow(GetElanMapGump());
  DeleteWindow(GetCharCreationGump());
  DeleteWindow(GetProfessionGump());
}

void InstallCreationWindows() { CharacterCreationWindowsSlot::Set(&g_windows); }

void RemoveCreationWindows() {
  // Clears the slot only while it still holds these windows, so another implementation set later
  // stays.
  if (&CharacterCreationWindowsSlot::Get() == &g_windows) CharacterCreationWindowsSlot::Set(nullptr);
}
