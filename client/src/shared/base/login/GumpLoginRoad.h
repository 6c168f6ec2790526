// The login road over the gump manager, the base of the start-up's: the
// status box (one waiting box at a time, CGumpManager::loginWaitingGump),
// the program's message box (CGumpManager::openMessageBox), and world
// entry's closing of every window but the world's. The login windows'
// owners derive from it, name the windows a box belongs to (a dismissed box
// shows its owner again) and answer the road's other calls, which keep
// their defaults here.
#pragma once

#include <cstdint>

#include "login/LoginRoadServices.h"

class CGump;

// The localised text of world entry's metrics question.
constexpr int32_t kMetricsQuestionText = 1062552;

class GumpLoginRoad : public LoginRoadServices {
 public:
  // A new status box replaces the old one; it carries the button.
  void ShowStatus(const char* text) override;
  void CloseStatus() override;
  void ShowStatusOnAccountGump(const char* text) override;
  void ShowStatusOwnedBy(const char* text, MessageOwner owner) override;
  // Modal, in front of every window.
  void OpenMessageBox(const char* text, MessageOwner owner, bool disconnect) override;
  bool MessageBoxOpen() override;
  // A lost connection drops what the pointer carries: its drag window goes.
  void CloseItemDrag() override;
  // Of the pre-game windows the login confirmation closes, the status box
  // ("Entering Elandor...") is this one's; the windows' owners close theirs
  // and call this.
  void ClosePreGameWindows() override;
  // The world view takes the mouse over the game area from world entry
  // until logout.
  void ShowWorldView() override;
  void HideWorldView() override;
  // The shard connections as a menu at the pointer; the program waits for
  // the choice.
  int32_t TrackShardMenu(const std::vector<ShardMenuItem>& items) override;
  // Every top-level window but the world's goes; no desktop file is loaded
  // until the desktop's owner derives from this.
  bool CloseWorldGumpsAndLoadDesktop() override;
  // The radar and the own status bar the default desktop restored stand
  // beside the game area, which now fills the screen.
  void PlaceDefaultDesktopWindows() override;
  // The HTML yes/no box with the metrics question; its button closes it.
  void OpenMetricsQuestion() override;
  // The collapsed property window, made at world entry.
  void OpenItemPropWindowIfNone() override;

 protected:
  // The window a box belongs to; none while the login windows are not there.
  virtual CGump* OwnerGump(MessageOwner owner);
  // A status box owned by a window, replacing the open one.
  void OpenStatus(const char* text, CGump* owner);
};
