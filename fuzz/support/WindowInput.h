// What the targets that drive windows by input share: the kit's fonts and
// gump art, the gump and mouse managers over a back buffer on the virtual
// clock, and the input read as what a person gives: typed characters,
// editing keys with or without Shift, presses, releases and moves of either
// button around the window, pastes of text the input carries, and frames.
#pragma once

#include <cstdint>
#include <string>

#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "data/FontManager.h"
#include "gumps/GumpManager.h"
#include "gumps/GumpServices.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"
#include "support/FuzzSupport.h"
#include "tools/datakit/FontWriter.h"

namespace fuzz {

// Every queued event through the window procedure.
inline void PumpEvents() {
  plat::Event e;
  while (plat::PollEvent(&e)) MainWndProc(e);
}

// The managers, started once over a 640 x 480 back buffer; each input
// begins with no window, the mouse at rest and an empty cut buffer.
inline void BeginDesk() {
  static bool started = [] {
    StartKitInstallation();
    // The kit's installation holds no 8-bit fonts; the kit's font writer
    // puts them beside it.
    if (!datakit::WriteFonts(InstallFolder(), 11)) abort();
    FontManager::startup();
    plat::UseVirtualClock(true);
    ResetEntryServices();
    g_Screen = ScreenState{};
    g_Screen.gameAreaWidth = 640;
    g_Screen.gameAreaHeight = 480;
    g_Config.useToolTips = 1;
    g_Config.toolTipPreDelay = 100;
    CGumpManager::ResetForTests();
    CGumpManager::startup();
    SetGameWindowSize(640, 480);
    g_Screen.ringStart = 0;
    return true;
  }();
  (void)started;
  MouseManager::ResetForTests();
  plat::SetClipboardText(u"");
}

// Every window deleted, Shift let go.
inline void EndDesk() {
  plat::InjectKey(plat::kKeyShift, 0, false);
  PumpEvents();
  while (CGumpManager::head) delete CGumpManager::head;
  CGumpManager::ReleaseFocus();
}

// A mouse button pressed, let go or double clicked at a point, and the
// events it makes dispatched.
inline void InjectButton(plat::EventType type, int32_t x, int32_t y,
                         plat::MouseButton button = plat::MouseButton::Left) {
  plat::Event e;
  e.type = type;
  e.button = button;
  e.x = x;
  e.y = y;
  plat::InjectEvent(e);
  PumpEvents();
}

// The actions, until the input or `maximum` actions run out. Points fall
// around `area` (a margin of 16 on each side) so that the window's edges and
// the world beside it are met.
inline void PlayActions(Input& in, const ScreenRect& area, int maximum = 400) {
  static const uint16_t kKeys[] = {plat::kKeyHome,   plat::kKeyEnd,  plat::kKeyLeft,   plat::kKeyRight,
                                   plat::kKeyUp,     plat::kKeyDown, plat::kKeyDelete, plat::kKeyInsert,
                                   plat::kKeyPageUp, plat::kKeyPageDown};
  auto point = [&](int32_t* x, int32_t* y) {
    const int32_t w = area.right - area.left + 32, h = area.bottom - area.top + 32;
    *x = area.left - 16 + int32_t(in.TakeU16() % uint32_t(w > 0 ? w : 1));
    *y = area.top - 16 + int32_t(in.TakeU16() % uint32_t(h > 0 ? h : 1));
  };
  auto button = [&](plat::EventType type, bool right) {
    int32_t x = 0, y = 0;
    point(&x, &y);
    InjectButton(type, x, y, right ? plat::MouseButton::Right : plat::MouseButton::Left);
  };
  for (int n = 0; n < maximum && in.size > 0; ++n) {
    const uint8_t op = in.TakeU8();
    switch (op % 10) {
      case 0:
      case 1:
        plat::InjectText(std::u16string(1, char16_t(in.TakeU16())));
        PumpEvents();
        break;
      case 2: {
        const uint8_t k = in.TakeU8();
        const uint8_t mods = (k & 0x80) ? plat::kModShift : 0;
        const uint16_t key = kKeys[(k & 0x7F) % (sizeof kKeys / sizeof kKeys[0])];
        if (mods) plat::InjectKey(plat::kKeyShift, 0, true);
        plat::InjectKey(key, mods, true);
        plat::InjectKey(key, mods, false);
        if (mods) plat::InjectKey(plat::kKeyShift, 0, false);
        PumpEvents();
        break;
      }
      case 3:
        button(op & 0x10 ? plat::EventType::MouseDoubleClick : plat::EventType::MouseDown, op & 0x80);
        break;
      case 4:
        button(plat::EventType::MouseUp, op & 0x80);
        break;
      case 5: {
        int32_t x = 0, y = 0;
        point(&x, &y);
        MouseManager::SetPosition(x, y);
        MouseStepServicesSlot::Get().MouseUpdate();
        break;
      }
      case 6: {
        // A cut buffer of up to 255 units, sometimes long (repeated) so that
        // the limits are met; pasted as text or with Shift+Insert.
        std::u16string text;
        const size_t length = in.TakeU8();
        for (size_t i = 0; i < length && in.size > 0; ++i) text.push_back(char16_t(in.TakeU16()));
        if (op & 0x40) {
          const std::u16string unit = text;
          for (int r = 0; r < 200 && !unit.empty(); ++r) text += unit;
        }
        plat::SetClipboardText(text);
        if (op & 0x80) {
          PasteClipboardText();
        } else {
          plat::InjectKey(plat::kKeyShift, 0, true);
          plat::InjectKey(plat::kKeyInsert, plat::kModShift, true);
          plat::InjectKey(plat::kKeyInsert, plat::kModShift, false);
          plat::InjectKey(plat::kKeyShift, 0, false);
          PumpEvents();
        }
        break;
      }
      case 7: {
        static const uint16_t kControls[] = {plat::kKeyBackspace, plat::kKeyTab, plat::kKeyEnter, plat::kKeyEscape};
        const uint16_t key = kControls[in.TakeU8() % 4];
        plat::InjectKey(key, 0, true);
        plat::InjectKey(key, 0, false);
        PumpEvents();
        break;
      }
      case 8:
        plat::AdvanceVirtualClock(uint32_t(in.TakeU8()) * 8);
        break;
      default: {
        plat::AdvanceVirtualClock(40);
        MouseStepServicesSlot::Get().MouseUpdate();
        WindowList().GumpUpdate();
        // The windows drawn over the part of the screen the actions reach.
        WindowList().DrawAllGumps(area.left - 16, area.top - 16, area.right + 16, area.bottom + 16, 1);
        break;
      }
    }
  }
}

}  // namespace fuzz
