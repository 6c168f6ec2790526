// A stand-in for the login windows: every call of the login road recorded
// as a line, with the answers a test sets.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "login/LoginRoadServices.h"

namespace test {

// Stands in for the login services by keeping a record: calls that act on windows append a line of
// text to calls in the order they come, while queries answer from plain fields a test can set
// beforehand. Opening a message box or creating the character gump also changes the later answers.
// Shard pinger addresses and the shard menu go to fields of their own, without a line in calls.
struct RecordingRoad : LoginRoadServices {
  std::vector<std::string> calls;
  std::vector<uint32_t> pingerAddresses;
  bool accountGump = true, characterGump = false, boxOpen = false;
  int rows = 0;
  int32_t menuChoice = 0;
  std::vector<ShardMenuItem> menu;

  void Note(const std::string& line) { calls.push_back(line); }
  // Compares the whole line, so a box is found only with its owner suffix, and neither order nor
  // repeats are looked at.
  bool Has(const std::string& line) const {
    for (const std::string& c : calls)
      if (c == line) return true;
    return false;
  }

  void ShowStatus(const char* text) override { Note(std::string("status ") + text); }
  void CloseStatus() override { Note("close status"); }
  void ShowStatusOnAccountGump(const char* text) override { Note(std::string("account status ") + text); }
  void OpenMessageBox(const char* text, MessageOwner owner, bool disconnect) override {
    char line[32];
    // Owner 2 with a disconnect gives " owner 2 disconnect"; text of unbounded length stays out of
    // this fixed buffer.
    snprintf(line, sizeof line, " owner %d%s", int(owner), disconnect ? " disconnect" : "");
    Note(std::string("box ") + text + line);
    // Stays true until the test clears it.
    boxOpen = true;
  }
  bool MessageBoxOpen() override { return boxOpen; }
  bool AccountGumpExists() override { return accountGump; }
  void HideAccountGump() override { Note("hide account"); }
  void FocusAccountGump() override { Note("focus account"); }
  void OpenServerList() override { Note("server list"); }
  void OpenScrollChoice() override { Note("scroll choice"); }
  bool CharacterGumpExists() override { return characterGump; }
  void CreateCharacterGump() override {
    characterGump = true;
    // AddCharacter counts up from here; RemoveCharacter does not count down.
    rows = 0;
    Note("character gump");
  }
  void CloseCharacterGump() override { Note("close character gump"); }
  void AddCharacter(const char* name, int slot) override {
    ++rows;
    Note("add " + std::string(name) + " " + std::to_string(slot));
  }
  void RemoveCharacter(int slot) override { Note("remove " + std::to_string(slot)); }
  int CharacterRows() override { return rows; }
  void ShowCharacterGump() override { Note("show character gump"); }
  void NewCharacter() override { Note("new character"); }
  void EnterOnCharacterGump() override { Note("enter"); }
  void ClosePreGameWindows() override { Note("close pre-game"); }
  void ReturnToMainMenu() override { Note("main menu"); }
  void RecreateShardPinger() override { Note("pinger"); }
  void AddShardPingerEntry(uint32_t address) override { pingerAddresses.push_back(address); }
  void AutomationEvent(int number, const std::vector<int32_t>& values) override {
    std::string line = "event " + std::to_string(number);
    // Event 5 with values 1 and -2 becomes "event 5 1 -2".
    for (int32_t v : values) line += " " + std::to_string(v);
    Note(line);
  }
  int32_t TrackShardMenu(const std::vector<ShardMenuItem>& items) override {
    // Copied, so the test can inspect the items after the call returns.
    menu = items;
    return menuChoice;
  }
  void ShowWorldView() override { Note("world view"); }
  bool CloseWorldGumpsAndLoadDesktop() override {
    Note("desktop");
    return false;
  }
  void OpenItemPropWindowIfNone() override { Note("item props"); }
};

}  // namespace test
