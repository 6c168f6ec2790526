// Bulletin boards. A board is a container item in the world whose messages
// are items inside it. Using a board makes the server open the board window
// (`CBBGump`), which lists one title line (`CBBLineGump`) per message,
// threaded one level deep: a top-level post may have replies, shown indented
// under it while its thread is open. A double click on a title asks the
// server for the message; its answer opens the message window
// (comm/BBMsgGump.h), which also writes new posts and replies.
//
// The lines are the board's children, kept in list order in `lines`; their
// rows are laid out from the top line: every shown line (a post, or a reply
// of an open thread) takes an 18-pixel row, a reply of a closed thread takes
// none, and a line is drawn only while its whole row lies in the list area.
//
// One message request waits at a time: the flag is set when the request goes
// out and cleared by any message body, and when the board closes, so that a
// request the server never answers cannot lock the board for good. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gumps/Gump.h"
#include "gumps/ClickState.h"

class CButtonGump;
class CDynamicObj;
class CThumbGump;
class CBBLineGump;

class CBBGump : public CGump {
 public:
  static constexpr int32_t kArt = 2170, kThumbArt = 2088;
  static constexpr int32_t kListLeft = 109, kListTop = 159, kListRight = 354, kListBottom = 324;
  static constexpr int32_t kRowHeight = 18;
  static constexpr int32_t kReplyIndent = 20;
  static constexpr uint16_t kTextColour = 0x8842;

  CBBGump(CDynamicObj* board, const std::u16string& name);
  ~CBBGump() override;

  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnThumbMove(int32_t position, int32_t range, CGump* thumb) override;
  bool IsBBoard() override { return true; }

  // A summary arrived: a line for the message, a reply after its thread.
  void AddMessage(CDynamicObj* message, CDynamicObj* parent, const std::u16string& poster,
                  const std::u16string& subject, const std::u16string& time);
  // A message item left the world: its line goes.
  void RemoveLine(CBBLineGump* line);
  // The arrows: the previous or the next shown line becomes the top line.
  void ShiftLinesDown();
  void ShiftLinesUp();
  // Opens a compose window for this board answering the parent (0: none).
  void ComposePost(uint32_t parentSerial, const std::u16string& subject);
  // The post button's command: an empty compose window answering nothing.
  static void NewMessage(CGump* owner);
  // Lays the rows out again from the top line and sets the thumb.
  void Layout();

  CDynamicObj* Board();
  CBBLineGump* LineOf(CDynamicObj* message);
  // The line of the message of that serial, or null.
  CBBLineGump* LineOfSerial(uint32_t serial);
  // The shown lines, in list order.
  std::vector<CBBLineGump*> ShownLines();

  std::vector<CBBLineGump*> lines;
  CBBLineGump* topLine = nullptr;
  CThumbGump* thumb = nullptr;
  CButtonGump* upArrow = nullptr;
  CButtonGump* downArrow = nullptr;
  int32_t pressed = 0;
  int32_t destroying = 0;
  int32_t messageCount = 0;
  int32_t pressX = 0, pressY = 0;
};

class CBBLineGump : public CGump {
 public:
  static constexpr int32_t kToggleArt = 5401, kMarkArt = 5411, kClosedArt = 55, kOpenArt = 56;
  // Thread states.
  static constexpr int32_t kNoReplies = -1, kClosed = 0, kOpen = 1;
  // A release left of this x toggles the thread.
  static constexpr int32_t kToggleReach = 22;

  CBBLineGump(int32_t x, int32_t y, int32_t width, CDynamicObj* message, CDynamicObj* parent,
              const std::u16string& poster, const std::u16string& subject, const std::u16string& time);
  ~CBBLineGump() override;

  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  bool IsBBLine() override { return true; }

  void ToggleThread(int32_t x, int32_t y);
  void DrawToggle();
  // A reply whose thread's first message left the board: a post of its own,
  // at the list's left edge and full width.
  void BecomeTopLevel();
  bool Shown();
  CBBGump* Board();
  CDynamicObj* Message();

  // The thread's first message by its serial (0 for a top-level post): a
  // message taking the place its item had is a stranger to the thread.
  uint32_t parentSerial = 0;
  // Poster, subject and time as the line shows them.
  std::u16string title;
  int32_t threadState = kNoReplies;
  int32_t hold = 0;
  int32_t pressed = 0;
  ClickCount click;
  int32_t pressX = 0, pressY = 0;

 private:
  // The mark, the title and the toggle over the line's width.
  void DrawPicture();
};

// The message request in flight: set when one is sent, cleared by any body
// and when a board closes. The parent serial the double-clicked title named
// goes to the read window its answer opens.
struct BoardRequest {
  bool waiting = false;
  uint32_t parentSerial = 0;
};
BoardRequest& PendingBoardRequest();

// The open board window of a board item, or null.
CBBGump* BoardWindowOf(CDynamicObj* board);
// A summary or body for a board: the windows of the board and its messages.
void OpenBoardWindow(CDynamicObj* board, const std::u16string& name);
