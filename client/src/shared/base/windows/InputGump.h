// The typing line: what the player types into the speech line, shown as one
// line at the lower left of the game area. The speech line (comm/
// InputWindow.h) owns the text, its prefix and its caret; this is only the
// drawn line, made on the speech line's first redraw and redrawn in place,
// in an ASCII font or, for Unicode speech, in the bark font with an outline.
//
// Every redraw composes into one program-wide picture whose pixel buffer
// only ever grows: a short line after a long one reuses it.
#pragma once

#include <cstdint>
#include <string>

#include "gumps/Gump.h"

class CInputGump : public CGump {
 public:
  CInputGump(const char* text, const char16_t* wide, uint16_t hue, uint16_t font, bool unicode);

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t, int32_t) override;
  void OnLButtonUp(int32_t, int32_t) override;
  void OnRButtonDown(int32_t, int32_t) override;
  void OnRButtonUp(int32_t, int32_t) override;
  bool IsInGameArea() override { return true; }
  bool IsClosable() override { return false; }
  bool IsInputGump() override { return true; }

  void Redraw(const char* text, uint16_t hue, uint16_t font);
  void RedrawUnicode(const char16_t* text, uint16_t hue, uint16_t font);

  // The shared picture and the bytes its buffer holds.
  static const Image16& Picture();
  static size_t BufferBytes();
  // The text last drawn, the frame counter included (tests).
  static const std::string& ShownText();
};
