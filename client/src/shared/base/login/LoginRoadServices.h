// What the login road's packet handlers and connection steps ask of the
// login windows (the account window, the server list, the character
// selection and creation windows, the status and message boxes), of the
// shard pinger and of the automation interface. The windows' owners install
// the real implementation; the defaults behave as if no window were open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ServiceSlot.h"

// Who owns a message box: it is shown again when the box is dismissed.
enum class MessageOwner : uint8_t { None, AccountGump, CharacterGump, LoginFlow };

struct ShardMenuItem {
  int32_t id;
  std::string text;
  bool greyed;
};

class LoginRoadServices {
 public:
  virtual ~LoginRoadServices() = default;

  // The status box (one at a time; a new one replaces the old).
  virtual void ShowStatus(const char* text) { (void)text; }
  virtual void CloseStatus() {}
  // The status box owned by the account window, with its button.
  virtual void ShowStatusOnAccountGump(const char* text) { (void)text; }
  // A status box owned by a window, which its button shows again (the
  // account window while the account is verified, the character selection
  // window while the world is entered).
  virtual void ShowStatusOwnedBy(const char* text, MessageOwner owner) {
    (void)owner;
    ShowStatus(text);
  }
  // A message box; with the disconnect flag its dismissal leads back to the
  // main menu.
  virtual void OpenMessageBox(const char* text, MessageOwner owner, bool disconnect) {
    (void)text, (void)owner, (void)disconnect;
  }
  virtual bool MessageBoxOpen() { return false; }
  virtual void CloseItemDrag() {}

  // The account window.
  virtual bool AccountGumpExists() { return false; }
  virtual void HideAccountGump() {}
  virtual void FocusAccountGump() {}

  // The server list window (with the login-screen buttons) for the entries
  // now in the login values; the scroll-choice list of a combined list.
  virtual void OpenServerList() {}
  virtual void OpenScrollChoice() {}

  // The character selection window.
  virtual bool CharacterGumpExists() { return false; }
  virtual void CreateCharacterGump() {}
  virtual void CloseCharacterGump() {}
  virtual void AddCharacter(const char* name, int slot) { (void)name, (void)slot; }
  virtual void RemoveCharacter(int slot) { (void)slot; }
  virtual int CharacterRows() { return 0; }
  virtual void ShowCharacterGump() {}
  // No characters: the creation road starts at once.
  virtual void NewCharacter() {}
  // The Enter notification (plays the selected character).
  virtual void EnterOnCharacterGump() {}

  // The login confirmation closes the waiting message, the character list
  // and the character-creation windows.
  virtual void ClosePreGameWindows() {}
  // Login denied with reason 254: every world window closed, the chat socket
  // made again, a new main menu.
  virtual void ReturnToMainMenu() {}

  // The shard pinger: made anew for each server list; addresses in host
  // order.
  virtual void RecreateShardPinger() {}
  virtual void AddShardPingerEntry(uint32_t address) { (void)address; }

  // Automation events: the event number and its integer values.
  virtual void AutomationEvent(int number, const std::vector<int32_t>& values) { (void)number, (void)values; }

  // The shard menu at the cursor; the chosen id, 0 for none.
  virtual int32_t TrackShardMenu(const std::vector<ShardMenuItem>& items) { (void)items; return 0; }

  // World entry's windows: the world view shown (and hidden again by
  // logout), every top-level window but the world's closed and the desktop
  // file loaded (true when it was the default desktop), the metrics
  // question, the object-property window.
  virtual void ShowWorldView() {}
  virtual void HideWorldView() {}
  virtual bool CloseWorldGumpsAndLoadDesktop() { return false; }
  virtual void PlaceDefaultDesktopWindows() {}
  virtual void OpenMetricsQuestion() {}
  virtual void OpenItemPropWindowIfNone() {}
};

using LoginRoadServicesSlot = ServiceSlot<LoginRoadServices>;
