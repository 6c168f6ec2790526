// The status window of a mobile, in two forms: the small bar (a name line
// and one or three value bars) and, for the player, the full window with
// every value of the status packet. The bar is the minimised form
// (`altSize`): the full window's minimise area shrinks it to the bar, and a
// double click on the player's bar restores it.
//
// Every open window of another mobile holds a slot of the status-bar table
// (windows/StatusBarTable.h), so that the server keeps sending that mobile's
// values; closing the last one tells the server (0xBF 0x0C) unless a target
// bar still shows the mobile. Bars snap to each other's sides while dragged
// and then move as a group. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gumps/Gump.h"
#include "gumps/GumpManager.h"
#include "gumps/ClickState.h"
#include "windows/StatusBarTable.h"

class CButtonGump;
class CInputControlGump;
class CMobile;

class CStatusGump : public CGump {
 public:
  static constexpr int32_t kFullArt = 10860;
  static constexpr int32_t kOwnBarArt = 2051, kOtherBarArt = 2052, kWarBarArt = 2055;
  static constexpr int32_t kBarBackArt = 2053, kPartyBarBackArt = 40, kPartyFillArt = 41;
  static constexpr int32_t kFillArt = 2054, kPoisonFillArt = 2056, kFrozenFillArt = 2057;
  static constexpr int32_t kBarHeight = 11;
  static constexpr uint16_t kGreyHue = 902, kSelfHue = 1153, kPoisonHue = 368, kFrozenHue = 53;
  static constexpr uint16_t kManaHue = 1153, kStaminaHue = 16;
  static constexpr uint8_t kFlagPoisoned = 0x04, kFlagFrozen = 0x08;
  static constexpr int32_t kLockArts[3] = {2435, 2437, 2092};
  static constexpr int32_t kLockX = 40, kLockY[3] = {78, 105, 133};
  static constexpr int32_t kNameEditMaximum = 29;
  // Snap sides: right of the other bar, left of it, below, above.
  static constexpr int32_t kSideRight = 1, kSideLeft = 2, kSideBelow = 4, kSideAbove = 8;
  static constexpr int32_t kDragSlop = 4;

  // A window for the mobile (null: not known yet, then `serial` names it),
  // as a bar or in full form. Takes a table slot and draws once; the caller
  // links it.
  CStatusGump(CObj* mobile, int32_t asBar, uint32_t serial = 0);
  ~CStatusGump() override;
  // Gives up the table slot (unless a target bar keeps it) and leaves the
  // snap group, the other members relinked.
  void LeaveLists() override;

  // Draws the window from its record. The four arguments are not used.
  void Redraw(int32_t = 1, int32_t = 1, int32_t = 1, int32_t = 1);
  void AddPartyButtons();
  void RefreshStatLockButtons();
  void CreateNameEdit();
  // A party member's serial moves from the others' half of the table to the
  // first free slot of the party half; answers whether it moved.
  bool MoveToPartyHalf();
  // The general-information packet's lock states; the buttons show.
  void SetStatLocks(uint8_t strength, uint8_t dexterity, uint8_t intelligence);
  // Takes the record's values and redraws (the status packet's copy).
  void TakeRecord(const StatusRecord& values);
  // The window leaves its snap group.
  void LeaveGroup();
  bool IsBarForm() const { return altSize != 0; }
  // The mobile when it is in the world (bound by serial).
  CMobile* Mobile();

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseOver(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  void OnChildEnter() override;
  std::u16string& GetTooltip(std::u16string& text, int32_t x, int32_t y) override;
  void OnCommand(int32_t id) override;
  // The frame is composed again only when the window changed its look.
  void Update() override;
  bool StepsOnItsOwn() override;
  bool IsStatus() override { return true; }

  uint32_t serial = 0;
  StatusRecord record;
  uint8_t statLocks[3] = {};
  LiveRef<CButtonGump> lockButtons[3];
  LiveRef<CButtonGump> partyButtons[2];
  LiveRef<CInputControlGump> nameEdit;
  // The snap group and the neighbours: windows of their own, any of which
  // may close (its mobile leaving the world) while the others stay.
  LiveRef<CStatusGump> groupHead;
  LiveRef<CStatusGump> groupNext;
  LiveRef<CStatusGump> leftmost;
  LiveRef<CStatusGump> rightmost;
  LiveRef<CStatusGump> topmost;
  LiveRef<CStatusGump> bottommost;
  LiveRef<CStatusGump> left;
  LiveRef<CStatusGump> right;
  LiveRef<CStatusGump> above;
  LiveRef<CStatusGump> below;
  LiveRef<CStatusGump> snapCandidate;
  int32_t snapSide = 0;
  // Clicks.
  int32_t held = 0;
  int32_t moved = 0;
  ClickCount click;
  int32_t pressX = 0, pressY = 0;
  int32_t partySpellPending = 0;
  // Set while the bar is dragged out of the world (it follows the pointer
  // from the grab point).
  int32_t draggedFromWorld = 0;

 private:
  // What the last update saw: place, form, visibility and redraws.
  struct Look {
    int32_t x = -1, y = -1, form = -1, visible = -1;
    uint32_t redraws = 0;
    bool operator==(const Look&) const = default;
  };
  Look shownLook;
  uint32_t redraws = 0;
  void TakeSlot();
  void ApplyFormSize();
  void DrawValueBars(Image16& overlay);
  void DrawFullValues(Image16& overlay);
  void DrawNameLine(Image16& bar);
  bool IsPlayersBar();
  static void LockButton(CGump* owner, int stat);
  static void StrengthLock(CGump* owner);
  static void DexterityLock(CGump* owner);
  static void IntelligenceLock(CGump* owner);
  // Snapping and the group (StatusGump_group.cpp).
  void MoveGroupBy(int32_t dx, int32_t dy);
  void FindSnapCandidate();
  void JoinCandidate();
  void UpdateExtremes();
  void ForEachMember(void (*step)(CStatusGump*));
};

// The first top-level status window of the serial, or null.
CStatusGump* FindStatusGumpBySerial(uint32_t serial);
// Closes every status window of the serial without telling the server or
// touching the table (a slot being reused).
void CloseStatusGumpsQuietly(uint32_t serial);
// The status window of the object (gump id 8): an open one is shown (moved
// to the party half for a party member) and clamped; otherwise a new one,
// in full form for the player and as a bar for anyone else, linked at the
// top level.
CGump* OpenStatusGump(CObj* object);
// The bar dragged out of the world view for a mobile: found or made as a
// bar, shown, given the mouse with its middle at the pointer, and the
// mobile's status asked for.
CGump* DragStatusBarFromWorld(CMobile* mobile);
// Every top-level status window whose mobile is the object, or whose serial
// matches while no object is bound.
template <class Step>
void ForEachStatusGumpOf(uint32_t serial, Step step) {
  for (CGump* g = CGumpManager::head; g;) {
    CGump* next = g->next;
    if (g->IsStatus() && static_cast<CStatusGump*>(g)->serial == serial) step(static_cast<CStatusGump*>(g));
    g = next;
  }
}
// Every status window of the mobile redrawn (its status flags changed).
void RedrawStatusGumpsOf(CMobile* mobile);
// Every status window of the player redrawn (the war-mode change).
void RedrawPlayerStatusGumps();
