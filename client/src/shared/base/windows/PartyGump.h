// The party manifest: the ten member rows with a tell button each (and a
// kick button for the leader), the party message, the loot permission, add
// member, leave or disband, and OK. Frame 0 holds the static picture (rows,
// names, titles); frame 1 the texts that follow the party state, painted
// afresh on every draw. The party packets rebuild it through the refresh
// entry points when the member list or the leadership changes.
#pragma once

#include <cstdint>

#include "gumps/Gump.h"
#include "gumps/ClickState.h"

class CButtonGump;
class CToggleControlGump;
class SpeechLineParty;

class PartyGump : public CGump {
 public:
  enum Command : int32_t { kTell = 10, kKick = 20, kAdd = 50, kMessage = 60, kLeave = 70, kOk = 99 };
  static constexpr int32_t kWidth = 450, kHeight = 480;

  PartyGump();
  ~PartyGump() override;

  void RefreshRows();
  void DeleteRowButtons();
  void DeleteAddButton();
  void CreateAddButton();

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnCommand(int32_t id) override;
  bool IsPartyGump() override { return true; }

  LiveRef<CButtonGump> kickButtons[10];
  LiveRef<CButtonGump> addButton;
  CToggleControlGump* lootToggle = nullptr;
  int32_t pressX = 0, pressY = 0, buttonDown = 0;
  ClickCount click;

 private:
  void PaintStatic();
  void PaintState();
};

// Raises the open manifest or makes one.
PartyGump* OpenPartyGump();
PartyGump* OpenPartyManifest();
// The party chat window, or null when the player is in no party.
CGump* OpenPartyChatWindow();

// The party's answers to the speech line (its party words and commands) and
// to the world model, installed by the start-up.
SpeechLineParty* PartySpeechServices();
