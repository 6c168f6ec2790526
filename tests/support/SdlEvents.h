// The tests that drive the SDL backend: SDL's display-less video driver,
// events pushed into SDL's queue as the window system would send them, and
// the pixels of the program's window beside those of the frame it shows.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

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

// The window SDL made for the program (the platform keeps it to itself).
inline SDL_Window* ProgramWindow() {
  for (uint32_t id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

// A pixel of `format` as 8-bit RGB in one number.
inline uint32_t Rgb(uint32_t pixel, const SDL_PixelFormat* format) {
  uint8_t r, g, b;
  SDL_GetRGB(pixel, format, &r, &g, &b);
  return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// The program's window as 8-bit RGB, row by row (empty without a window).
inline std::vector<uint32_t> ReadProgramWindow(int* width, int* height) {
  std::vector<uint32_t> out;
  SDL_Window* window = ProgramWindow();
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) return out;
  *width = surface->w;
  *height = surface->h;
  SDL_LockSurface(surface);
  const int bytes = surface->format->BytesPerPixel;
  for (int y = 0; y < surface->h; ++y)
    for (int x = 0; x < surface->w; ++x) {
      const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * bytes;
      uint32_t value = 0;
      memcpy(&value, p, size_t(std::min(bytes, 4)));
      out.push_back(Rgb(value, surface->format));
    }
  SDL_UnlockSurface(surface);
  return out;
}

// The frame's 16-bit pixels as 8-bit RGB, as SDL expands them.
inline std::vector<uint32_t> FrameRgb(const plat::Frame& f) {
  SDL_PixelFormat* format =
      SDL_AllocFormat(f.format == plat::PixelFormat::RGB565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555);
  std::vector<uint32_t> rgb;
  rgb.reserve(f.pixels.size());
  for (uint16_t p : f.pixels) rgb.push_back(Rgb(p, format));
  SDL_FreeFormat(format);
  return rgb;
}

}  // namespace test
