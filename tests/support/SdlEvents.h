// The tests that drive the SDL backend: SDL's display-less video driver, and
// events pushed into SDL's queue as the window system would send them.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

namespace test {

// The SDL backend on the display-less video driver; false, with the driver
// choice undone, where SDL cannot start.
inline bool StartSdlWithoutDisplay() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (plat::Init(plat::Backend::Sdl)) return true;
  unsetenv("SDL_VIDEODRIVER");
  return false;
}

// Back to the headless backend, the driver choice undone.
inline void StopSdlWithoutDisplay() {
  plat::Init(plat::Backend::Headless);
  unsetenv("SDL_VIDEODRIVER");
}

// A key going down or coming up.
inline void PushSdlKey(SDL_Keycode key, bool down, uint16_t mods = KMOD_NONE,
                       SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mods;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// The text (UTF-8) the window system made of key presses.
inline void PushSdlText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  snprintf(e.text.text, sizeof e.text.text, "%s", text);
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

}  // namespace test
