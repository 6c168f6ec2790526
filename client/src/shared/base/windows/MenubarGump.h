// The menu bar: a strip of text buttons at the top-left corner that opens the
// everyday windows with one click, collapsible to a small stub by its toggle.
// The gump manager makes it, keeps it in front of every other window while
// `DisableMenubar` is off and deletes it when the option is turned on
// (MaintainMenubar, called before each drawing of the windows). Outside the
// world it is neither drawn nor hit.
#pragma once

#include <cstdint>

#include "gumps/Gump.h"

class CToggleControlGump;
class CTextButtonGump;

class CMenubarGump : public CGump {
 public:
  static constexpr int32_t kOpenWidth = 610, kStubWidth = 30, kHeight = 27;
  static constexpr int32_t kFrameArt = 5054;
  static constexpr int32_t kToggleOffArt = 5537, kToggleOnArt = 5540;
  static constexpr int32_t kWideArt = 2443, kNarrowArt = 2445;
  static constexpr int32_t kButtons = 7;
  // The localised labels of buttons 1-6; button 7 reads "< ? >".
  static constexpr uint32_t kLabels[6] = {3000430, 3001020, 3000431, 3000129, 3000130, 3000134};

  CMenubarGump();
  ~CMenubarGump() override;

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  CGump* GetGumpAt(int32_t x, int32_t y, CGump* excluded) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;

  bool Expanded() const;

  LiveRef<CToggleControlGump> toggle;
  CTextButtonGump* buttons[kButtons] = {};
};

// The context-help button of the bar, forgotten when the bar goes.
extern CGump* g_ContextHelpButton;

// The manager's upkeep of the bar before each drawing of the windows.
void MaintainMenubar();

// The bar's button callbacks.
void OpenRadar(CGump* owner);
void OpenOwnPaperdollButton(CGump* owner);
void OpenBackpack(CGump* owner);
void OpenJournal(CGump* owner);
void RequestSkills(CGump* owner);
void RequestHelp(CGump* owner);
void OpenContextHelp(CGump* owner);
