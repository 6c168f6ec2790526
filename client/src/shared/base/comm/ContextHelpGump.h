// The help window: a 400 x 300 frame with its title, the page box that shows
// the current help page and four text buttons (back, index, recent topics,
// search). The search button turns into an entry field; a second press (or
// Enter) runs the search. At most one exists; the context help manager
// (ContextHelp.h) keeps it.
#pragma once

#include <string>

#include "gumps/Gump.h"

class HTMLBox;
class CTextButtonGump;
class CUnicodeInputControlGump;

class ContextHelp : public CGump {
 public:
  static constexpr int32_t kWidth = 400, kHeight = 300;
  static constexpr int32_t kFrameArt = 2600;
  static constexpr int32_t kButtonArt = 2445, kNarrowButtonArt = 2443;
  static constexpr int32_t kSearchArt = 3507;
  static constexpr int32_t kSearchMaximum = 80;
  static constexpr int32_t kSearchHue = 902;
  static constexpr int32_t kTitle = 3010000;
  static constexpr int32_t kButtonLabels[4] = {3010002, 3010003, 3010004, 3010005};
  // The four buttons draw one art: each says what it does in a tooltip of
  // its own.
  static constexpr int32_t kButtonTooltips[4] = {100075, 100076, 100077, 100078};
  static constexpr int32_t kButtonY = 260, kSearchY = 258;
  enum Command { kBack = 0, kIndex = 1, kRecent = 2, kSearch = 3 };

  ContextHelp();
  ~ContextHelp() override;

  void Draw(const ScreenRect& dirty) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnChildEnter() override;
  void OnCommand(int32_t command) override;
  bool IsContextHelp() override { return true; }
  bool IsPixelHit() override { return true; }
  bool IsClosable() override { return true; }

  // A "?" link of the page that the HTML layer does not take itself.
  void OnLink(const std::u16string& href);
  // An empty page leaves the box as it is.
  void ShowPage(const std::u16string& page);
  // Positions 1-9: columns left, centre, right by rows top, middle, bottom.
  void PlaceAt(int32_t position);

  HTMLBox* pageBox = nullptr;
  uint8_t movable = 1;
  uint8_t keepOpen = 0;
  int32_t dragging = 0;
  int32_t pressX = 0, pressY = 0;
  int32_t searchX = 0;
  CTextButtonGump* buttons[4] = {};
  CUnicodeInputControlGump* search = nullptr;
  std::u16string shownPage;
};
