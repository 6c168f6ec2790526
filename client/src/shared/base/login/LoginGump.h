// The character selection window: the full-screen window that follows the
// hand-over to a game server. Up to five character names, one per slot of
// the account, with buttons to create, delete and play a character and to go
// back to the login server. The character list handlers make and fill it;
// its buttons run the login flow's steps (login/LoginFlow.h). One exists at a
// time.
#pragma once

#include <cstdint>

#include "gumps/ButtonGump.h"

class CInputControlSub;
class CToggleControlGump;

class CLoginGump : public CGump {
 public:
  static constexpr int32_t kRows = 5;
  static constexpr int32_t kFrameArt = 2600;
  static constexpr int32_t kFrameX = 160, kFrameY = 70;
  static constexpr int32_t kTitleHue = 847;
  static constexpr int32_t kRowY[kRows] = {150, 190, 230, 270, 310};
  static constexpr int32_t kRowWidth = 280, kRowHeight = 30;
  static constexpr int32_t kRowHue = 902, kRowHoverHue = 696, kRowSelectedHue = 35;
  // The names are written in the font the account and creation windows
  // write a name in: the compact message font sat tiny against the slot's
  // top border, as the slot has no top margin.
  static constexpr int32_t kRowFont = 5;
  // The fourth row's text sits nearer its left edge.
  static constexpr uint8_t kRowLeftMargin = 22, kFourthRowLeftMargin = 11;
  static constexpr int32_t kEmptyRowTooltip = 100023, kFilledRowTooltip = 100022;
  static constexpr int32_t kNewArts[3] = {5533, 5534, 5535};
  static constexpr int32_t kDeleteArts[3] = {5530, 5531, 5532};
  static constexpr int32_t kNextArts[3] = {5540, 5541, 5542};
  static constexpr int32_t kBackArts[3] = {5537, 5538, 5539};
  static constexpr int32_t kButtonY = 350, kArrowY = 445, kNextX = 610, kBackX = 586;
  static constexpr int32_t kToggleX = 200, kToggleY = 420, kToggleLabelX = 230, kToggleLabel = 1043323;
  static constexpr int32_t kToggleArts[2] = {210, 211};

  CLoginGump();
  ~CLoginGump() override;

  bool HitTest(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnRButtonUp(int32_t px, int32_t py) override;
  void OnMouseOver(int32_t px, int32_t py) override;
  // Its rows are read-only and take no keys, so the window itself holds the
  // keyboard focus while shown: Enter and Escape are its children's.
  void OnKey(uint32_t key) override;
  void OnChildEnter() override;
  void OnChildEscape() override;
  void OnChildPressed(CGump* child) override;
  void OnChildClicked(CGump* child) override;
  bool IsInGameArea() override { return true; }
  bool IsClosable() override { return false; }

  // The next free row takes the name and the slot; nothing for an empty
  // name or when the rows are full (one row under the one-slot flag).
  void AddCharacter(const char* name, int32_t slot);
  // The row of that slot goes and the rows below it move up one.
  void RemoveCharacter(int32_t slot);
  // The rows the window may hold.
  static int32_t RowLimit();
  // Shown with the keyboard focus.
  void Show();

  // The steps of the login flow the buttons run.
  static void Play(CGump* window);
  static void DeleteCharacter(CGump* window);
  static void NewCharacter(CGump* window);
  static void Reconnect(CGump* window);

  // The selected row's name ("" for an empty row) and slot (-1).
  const char* SelectedName() const;
  int32_t SelectedSlot() const;
  void SelectRow(int32_t row);

  int32_t rowCount = 0;
  int32_t selectedRow = 0;
  // The row the settings remember (DefaultChar): chosen once a character
  // fills it, the first character until then.
  int32_t rememberedRow = 0;
  int32_t rowSlots[kRows] = {-1, -1, -1, -1, -1};
  CInputControlSub* rows[kRows] = {};
  CButtonGump* nextArrow = nullptr;
  CButtonGump* backArrow = nullptr;
  CButtonGump* newButton = nullptr;
  CButtonGump* deleteButton = nullptr;
  // Only while the server's copies of the configuration files are offered.
  CToggleControlGump* serverCopyToggle = nullptr;
};

// The open character selection window, or null.
CLoginGump* GetLoginGump();
