// The object help text window: the server's short help about a world object
// (0xB7), shown at the pointer in a small scrolling window made of the
// shared chat parts, one word-wrapped line. At most one is open; the mouse
// manager closes it when the pointer leaves it unless help windows are
// sticky, and a sticky window reopens where the player last dragged one.
#pragma once

#include <string>

#include "gumps/TextWindowGump.h"

struct HelpTextState {
  // The configuration's `PopupHelpEnabled` was read: the language test
  // leaves the help switch alone.
  bool configured = false;
  bool languageTested = false;
  // The help logic's own copies of `PopupHelpSticky` (a window stays where
  // the player last dragged one) and `PopupHelpPersistant` (an open window
  // keeps its text against new ones); the configuration and the options
  // window change them through the gump services.
  bool sticky = false;
  bool persistent = true;
  int32_t rememberedX = 0, rememberedY = 0;
};
extern HelpTextState g_HelpText;

class HelpTextGump : public TextWindowGump {
 public:
  HelpTextGump(int32_t x, int32_t y, int32_t width, int32_t height, const std::u16string& text);
  ~HelpTextGump() override;

  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t, int32_t) override {}
  void OnMouseMove(int32_t x, int32_t y) override;
  // The box scrolls in the help font.
  void OnScrollThumb(int32_t position, int32_t range, ChatScrollBar* bar) override;
  void OnScrollStep(int32_t direction, ChatScrollBar* bar) override;

  int32_t pressX = 0, pressY = 0;
};

// Once per program, unless the configuration set the switch: help texts
// are shown for every user language but English.
void HelpTextIsEnglish();
void InstallHelpText();
void RemoveHelpText();
