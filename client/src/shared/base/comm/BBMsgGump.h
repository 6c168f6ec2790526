// The bulletin-board message window: one message read (opened by the
// server's message body) or one being written (opened from a board's post
// area, or by Reply on a read message). The composed body is edited in a
// small multi-line editor whose rows wrap at 213 pixels of Unicode font 1 at
// the last blank that fits, and at 79 units where no blank comes (a row never
// outgrows its buffer); Post sends the subject and the rows to the server.
//
// The window keeps two pictures: the header (scroll, labels, author, subject,
// time), drawn when it is made or resized, and the shown picture, the header
// with the body on top, drawn after every change of the body. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gumps/Gump.h"

class CButtonGump;
class CDynamicObj;
class CThumbGump;
class CUnicodeInputControlGump;

class CBBMsgGump : public CGump {
 public:
  static constexpr int32_t kScrollArt = 2080, kComposeArt = 2179, kRuleArt = 2091, kBodyRuleArt = 2101;
  static constexpr int32_t kGripArt = 2094, kGripDownArt = 2095, kUpArt = 2084, kDownArt = 2085, kThumbArt = 2088;
  static constexpr int32_t kReplyArt = 2180, kPostArt = 2182;
  static constexpr int32_t kBodyLeft = 30, kBodyTop = 120, kBodyRight = 245;
  static constexpr int32_t kWrapWidth = 213, kJoinWidth = 215;
  static constexpr int32_t kMaxRows = 79, kMaxShownLines = 80, kRowUnits = 79;
  static constexpr int32_t kStartHeight = 300, kMinHeight = 260;
  static constexpr uint16_t kTextColour = 0x8842;

  CBBMsgGump(CDynamicObj* item, uint32_t parentSerial, const std::u16string& author, const std::u16string& subject,
             const std::u16string& time, bool compose);
  ~CBBMsgGump() override;

  void AddBodyLine(const std::u16string& text);
  void DrawBody();
  // Reply (read mode) and Post (compose mode).
  void Reply();
  void Post();
  // The subject entry takes the keyboard focus with its caret at the end.
  void FocusSubject();

  bool HitTest(int32_t x, int32_t y) override { return InsideOwnRectangle(x, y); }
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnThumbMove(int32_t position, int32_t range, CGump* thumb) override;
  void SetSize(int32_t width, int32_t height, int32_t flag) override;
  void OnKey(uint32_t key) override;
  void OnText(char16_t unit) override;
  void OnFocusLost() override { DrawBody(); }
  bool IsBBMsg() override { return true; }

  // One step of the line arrows.
  void ScrollLines(int32_t step);
  int32_t BodyBottom() const;
  // The message a read window shows; none for a compose window, which
  // keeps its board's serial (0 for none) in objectSerial.
  CDynamicObj* Item();
  const std::vector<std::u16string>& Body() const { return body; }
  const std::u16string& Subject() const { return subject; }

  LiveRef<CUnicodeInputControlGump> subjectField;
  CThumbGump* thumb = nullptr;
  CButtonGump* action = nullptr;
  int32_t pressed = 0;
  int32_t compose = 0;
  // The thread's first message; 0 once that message has left its board.
  uint32_t parentSerial = 0;
  int32_t firstVisible = 0;
  int32_t cursorRow = 0, cursorColumn = 0;
  int32_t lineHeight = 18, baseline = 0;
  int32_t pressX = 0, pressY = 0;

 private:
  void DrawHeader();
  void MakeChildren();
  void InsertCharacter(char16_t unit);
  void Enter();
  void Backspace();
  void MoveKey(uint32_t key);
  // Re-wraps one row; true when text moved on to the next row.
  bool Rewrap(int32_t row);
  int32_t VisibleRows() const;
  void FollowCursor();
  void ClampColumn();
  void PlaceCursor(int32_t x, int32_t y);

  std::u16string author, subject, time;
  std::vector<std::u16string> body;
  Image16 header;
};

// The read window of a message body; an open one for the message closes
// first.
CBBMsgGump* OpenBoardMessageWindow(CDynamicObj* message, uint32_t parentSerial, const std::u16string& author,
                                   const std::u16string& subject, const std::u16string& time,
                                   const std::vector<std::u16string>& lines);
