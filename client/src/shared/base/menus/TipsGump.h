// The tip of the day or a notice from the server (0xA6), shown in a
// scroll-shaped window built like the journal: the text as lines of 8-bit
// text with a thumb to scroll them by line. A tip also offers Previous and
// Next, which ask the server for another tip (0xA7) and close the window,
// and a "Don't show again" box whose choice is saved when the window goes.
//
// The text is cut into lines 214 pixels wide in the tip font at blanks; a
// word wider than that is split where it stops fitting. The window keeps at
// most kMaxLines lines of at most kMaxLineChars characters; a longer text
// is cut there and reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gumps/Gump.h"
#include "gumps/ClickState.h"

class CThumbGump;
class CToggleControlGump;

class CTipsGump : public CGump {
 public:
  static constexpr int32_t kFont = 6;
  static constexpr int32_t kWrapWidth = 214;
  static constexpr size_t kMaxLines = 99;
  static constexpr size_t kMaxLineChars = 79;
  static constexpr int32_t kLineStep = 14;
  static constexpr int32_t kTopArt = 2080, kMinimiseArt = 2093, kGripArt = 2094, kRuleArt = 2091;
  static constexpr int32_t kUpArt = 2084, kDownArt = 2085, kThumbArt = 31;
  static constexpr int32_t kTipTitle = 2506, kNoticeTitle = 2514, kTipMinimised = 2507, kNoticeMinimised = 2515;
  static constexpr int32_t kPreviousArt = 2508, kNextArt = 2509, kBoxOff = 2510, kBoxOn = 2511;
  static constexpr int32_t kStartHeight = 300;
  static constexpr int32_t kTextLeft = 38, kTextTop = 68, kPageLines = 10;
  static constexpr const char* kDontShow = "Don't show again";
  enum Type : uint8_t { kTip = 0, kVersionOnly = 1 };

  CTipsGump(int32_t x, int32_t y, const std::vector<std::string>& lines, bool tip);
  ~CTipsGump() override;

  // The lines of a tip's text (carriage returns end lines).
  static std::vector<std::string> BreakLines(const std::string& text);
  // The packet's step: no window for type 1; the numbers kept and saved.
  static void Show(uint8_t type, uint32_t number, const std::string& text);

  void Redraw();
  void SendRequest(uint8_t direction);
  void TrackPress(int32_t py);
  bool IsMinimised() const { return altSize != 0; }

  bool HitTest(int32_t px, int32_t py) override;
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnRButtonUp(int32_t px, int32_t py) override;
  void OnMouseMove(int32_t px, int32_t py) override;
  void CheckClick() override;
  void OnThumbMove(int32_t position, int32_t range, CGump* thumb) override;
  // The grip's resize: the width rounded up to 8, the children moved as in
  // the journal, the text area and thumb following.
  void SetSize(int32_t w, int32_t h, int32_t flag) override;

  LiveRef<CToggleControlGump> box;
  std::vector<std::string> lines;
  int32_t firstVisible = 0;
  int32_t repeatCounter = 0;
  bool tip = true;
  bool buttonHeld = false, dragging = false;
  ClickCount click;
  int32_t pressX = 0, pressY = 0;
  int32_t textLeft = kTextLeft, textTop = kTextTop, textRight = 0, textBottom = 0;
  CThumbGump* thumb = nullptr;

 private:
  void ComputeTextArea();
};
