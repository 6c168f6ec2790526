// The escalation window: a scroll with a fixed prompt and a multi-line text
// field in which a game master writes why a help call is passed on. OK sends
// the text with the call type as text command 0xEF and closes the call page
// that opened the window (when it is still the open page); Cancel sends
// nothing. The window starts editing at its first click and stops when the
// keyboard focus leaves it. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/MemoryManager.h"
#include "gumps/Gump.h"
#include "net/ClientPackets.h"

class CButtonGump;
class CThumbGump;

constexpr uint8_t kTextCommandEscalate = 0xEF;

// 0x12 type 0xEF: the call type in decimal digits and a 0 byte, a
// big-endian byte count of the text, the text in UTF-16 little-endian.
ClientPacket BuildEscalationPacket(int32_t callType, const std::u16string& text);

class EscalateGump : public CGump {
 public:
  static constexpr int32_t kScrollArt = 2080, kScrollMiddles = 2, kMinimisedArt = 2516;
  static constexpr int32_t kStartX = 170, kStartY = 90, kStartHeight = 300;
  static constexpr int32_t kThumbArt = 31, kThumbX = 256, kThumbTop = 72;
  static constexpr int32_t kGripArt = 2094, kGripDownArt = 2095, kGripX = 137;
  static constexpr int32_t kOkArt = 2074, kCancelArt = 2071, kOkX = 65, kCancelX = 190, kButtonY = 240;
  static constexpr int32_t kRuleLeftArt = 92, kRuleMiddleArt = 93, kRuleRightArt = 94;
  static constexpr int32_t kCommandOk = 21, kCommandCancel = 20;
  static constexpr size_t kMaxText = 255;
  static constexpr uint16_t kTextColour = 0x0860;
  static constexpr const char16_t* kPrompt = u"Enter call escalation text to be passed to the GQ menu.";

  EscalateGump(int32_t callType, CGump* owner);
  ~EscalateGump() override;

  void Redraw();
  // OK: the escalation sent, the owner page closed, this window closed.
  void SendEscalation();

  bool HitTest(int32_t x, int32_t y) override { return InsideOwnRectangle(x, y); }
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnThumbMove(int32_t position, int32_t range, CGump* thumb) override;
  void SetSize(int32_t width, int32_t height, int32_t flag) override;
  void OnKey(uint32_t key) override;
  void OnCommand(int32_t command) override;
  void OnFocusLost() override;
  bool IsEscalate() override { return true; }

  const std::u16string& Text() const { return text; }

  LiveRef<CThumbGump> thumb;
  CButtonGump* okButton = nullptr;
  CButtonGump* cancelButton = nullptr;
  LiveRef<CGump> owner;            // the page that opened the window
  int32_t callType = 0;
  bool pressed = false;
  // Not the windows' shared count (gumps/ClickState.h): the second press
  // is tested against the deadline when it comes, a third press starts over
  // at 0, and the release of a single press (not its expiry) starts editing.
  int32_t clickState = 0;          // 0, 1 one click, 2 a second click
  uint32_t clickDeadline = 0;
  int32_t pressX = 0, pressY = 0;
  int32_t scrollOffset = 0, scrollRange = 0, endOffset = 0;
  int32_t cursor = 0;
  bool editing = false;
  bool typed = false;

 private:
  void StartEditing();
  void Insert(char16_t unit);
  void ToStart();
  void ToEnd();
  // The thumb placed at its start (0) or end (1).
  void PlaceThumb(int32_t at);

  std::u16string text;
};
