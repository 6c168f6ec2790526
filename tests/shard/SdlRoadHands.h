// Hands that give the program its input through SDL's queue, as the window
// system sends it: key and text events (text in events of at most SDL's
// length), the pointer moved through the platform, and buttons as events
// at a point of the window.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "RoadPlayer.h"
#include "RoadState.h"
#include "app/ServerConfigFiles.h"
#include "support/SdlEvents.h"

namespace test::road {

// The keys the roads press, as the window system names them.
inline bool SdlKeyOf(uint16_t key, SDL_Keycode* code, SDL_Scancode* scan) {
  switch (key) {
    case plat::kKeyEnter: *code = SDLK_RETURN, *scan = SDL_SCANCODE_RETURN; return true;
    case plat::kKeyTab: *code = SDLK_TAB, *scan = SDL_SCANCODE_TAB; return true;
    default: return false;
  }
}

// Where a client point lies in the window, for the button events; the same
// point where the window shows the frame at its own size.
using WindowPoint = std::function<void(int32_t x, int32_t y, int* wx, int* wy)>;

inline RoadHands SdlHands(WindowPoint where = {}) {
  RoadHands h;
  h.key = [](uint16_t key, bool down) {
    SDL_Keycode code;
    SDL_Scancode scan;
    if (!SdlKeyOf(key, &code, &scan)) {
      ADD_FAILURE() << "no SDL key for " << key;
      return;
    }
    test::PushSdlKey(code, down, KMOD_NONE, scan);
  };
  h.text = [](const std::u16string& text) {
    std::string utf8;
    for (char16_t c : text) {
      utf8 += char(c < 0x80 ? c : '?');
      if (utf8.size() == sizeof(SDL_TextInputEvent::text) - 1) {
        test::PushSdlText(utf8.c_str());
        utf8.clear();
      }
    }
    if (!utf8.empty()) test::PushSdlText(utf8.c_str());
  };
  h.move = [](int32_t x, int32_t y) { plat::SetMousePosition(x, y); };
  h.button = [where](plat::EventType type, plat::MouseButton button, int32_t x, int32_t y) {
    plat::SetMousePosition(x, y);
    int wx = x, wy = y;
    if (where) where(x, y, &wx, &wy);
    SDL_Event e{};
    e.type = type == plat::EventType::MouseUp ? SDL_MOUSEBUTTONUP : SDL_MOUSEBUTTONDOWN;
    e.button.state = type == plat::EventType::MouseUp ? SDL_RELEASED : SDL_PRESSED;
    e.button.button = button == plat::MouseButton::Right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    // The second press of a double click comes with SDL's count of two.
    e.button.clicks = type == plat::EventType::MouseDoubleClick ? 2 : 1;
    e.button.x = wx;
    e.button.y = wy;
    if (SDL_Window* w = test::ProgramWindow()) e.button.windowID = SDL_GetWindowID(w);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  return h;
}

// A road played under the SDL backend: the injecting hands, the stored
// configuration files, SDL's audio driver and the double-click time put
// back after it.
class SdlRoadFixture : public RoadFixture {
 protected:
  void TearDown() override {
    Hands() = InjectingHands();
    ServerConfigFiles::Reset();
    RoadFixture::TearDown();
    unsetenv("SDL_AUDIODRIVER");
    plat::SetDoubleClickTime(0);
  }
};

}  // namespace test::road
