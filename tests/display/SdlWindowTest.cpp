// The program a user runs under the SDL backend, in a real window on the
// display (the CI runs this under a virtual X server): the start-up opens
// the window with the main menu, text typed as the window system delivers it
// reaches the account window, and the frame shown in the window is the one
// the headless backend shows for the same installation and input.
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "app/EntryTestSupport.h"
#include "support/SdlEvents.h"
#include "gumps/InputControl.h"
#include "login/AcctLoginGump.h"

namespace {

// The frame on which the window's picture is taken, and the one on which
// the text is typed.
constexpr int kTypeFrame = 3;
constexpr int kPictureFrame = 20;

bool DisplayAvailable() {
  const char* x = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

struct Shot {
  plat::Frame frame;
  std::vector<ScreenRect> blinking;   // where frames may differ by time alone
  std::string account, password;
  std::vector<uint32_t> window;       // the window's own pixels (SDL), RGB
  int windowWidth = 0, windowHeight = 0;
};

ScreenRect RectOf(CGump* gump) { return gump ? gump->ScreenRectangle() : ScreenRect{}; }

// The window SDL made for the program (the platform keeps it to itself).
SDL_Window* ProgramWindow() {
  for (uint32_t id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

// A pixel of `format` as 8-bit RGB in one number.
uint32_t Rgb(uint32_t pixel, const SDL_PixelFormat* format) {
  uint8_t r, g, b;
  SDL_GetRGB(pixel, format, &r, &g, &b);
  return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

void ReadWindow(Shot* shot) {
  SDL_Window* window = ProgramWindow();
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) return;
  shot->windowWidth = surface->w;
  shot->windowHeight = surface->h;
  SDL_LockSurface(surface);
  const int bytes = surface->format->BytesPerPixel;
  for (int y = 0; y < surface->h; ++y)
    for (int x = 0; x < surface->w; ++x) {
      const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * bytes;
      uint32_t value = 0;
      memcpy(&value, p, size_t(std::min(bytes, 4)));
      shot->window.push_back(Rgb(value, surface->format));
    }
  SDL_UnlockSurface(surface);
}

// The frame's 16-bit pixels as 8-bit RGB, as SDL expands them.
std::vector<uint32_t> FrameRgb(const plat::Frame& f) {
  SDL_PixelFormat* format =
      SDL_AllocFormat(f.format == plat::PixelFormat::RGB565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555);
  std::vector<uint32_t> rgb;
  rgb.reserve(f.pixels.size());
  for (uint16_t p : f.pixels) rgb.push_back(Rgb(p, format));
  SDL_FreeFormat(format);
  return rgb;
}

class SdlWindow : public test::EntryTest {
 protected:
  // Runs the program until the picture frame; `type` types the text.
  static Shot Run(const std::function<void()>& type, bool sdl) {
    Shot shot;
    int frame = 0;
    g_ManagerHooks.mouseUpdate = [&] {
      ++frame;
      if (frame == kTypeFrame) type();
      if (frame != kPictureFrame) return;
      shot.frame = plat::LastFrame();
      if (CAcctLoginGump* account = GetAccountLoginGump()) {
        shot.blinking = {RectOf(account->nextArrow), RectOf(account->accountField), RectOf(account->passwordField)};
        shot.account = account->AccountText();
        shot.password = account->PasswordText();
      }
      if (sdl) ReadWindow(&shot);
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    };
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_GE(frame, kPictureFrame);
    return shot;
  }
};

TEST_F(SdlWindow, TheWindowShowsTheHeadlessFrameOfTheMainMenuWithTheTextTyped) {
  if (!DisplayAvailable()) GTEST_SKIP() << "no display (DISPLAY is not set): run the tests under xvfb-run";
  const Shot headless = Run(
      [] {
        plat::InjectText(u"secret");
        plat::InjectKey(plat::kKeyTab, 0, true);
        plat::InjectKey(plat::kKeyTab, 0, false);
        plat::InjectText(u"tester");
      },
      false);

  test::ResetEntryState();
  if (!plat::Init(plat::Backend::Sdl)) GTEST_SKIP() << "the SDL backend does not start here: " << plat::LastError();
  const Shot sdl = Run(
      [] {
        // As the window system sends them: text events, and the Tab key.
        test::PushSdlText("secret");
        test::PushSdlKey(SDLK_TAB, true, KMOD_NONE, SDL_SCANCODE_TAB);
        test::PushSdlKey(SDLK_TAB, false, KMOD_NONE, SDL_SCANCODE_TAB);
        test::PushSdlText("tester");
      },
      true);
  EXPECT_EQ(plat::CurrentBackend(), plat::Backend::Sdl);

  // The same text reached the account window by both roads.
  EXPECT_EQ(headless.account, "tester");
  EXPECT_EQ(headless.password, "secret");
  EXPECT_EQ(sdl.account, headless.account);
  EXPECT_EQ(sdl.password, headless.password);

  // The same frame, but for what blinks by time (the caret, the flashing
  // arrow), which the SDL backend's real clock paces differently.
  ASSERT_EQ(sdl.frame.width, headless.frame.width);
  ASSERT_EQ(sdl.frame.height, headless.frame.height);
  ASSERT_EQ(sdl.frame.pixels.size(), headless.frame.pixels.size());
  ASSERT_GT(headless.frame.width, 0);
  const int w = headless.frame.width, h = headless.frame.height;
  size_t compared = 0, differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool blinks = std::any_of(sdl.blinking.begin(), sdl.blinking.end(), [&](const ScreenRect& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      });
      if (blinks) continue;
      ++compared;
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      differing += sdl.frame.pixels[i] != headless.frame.pixels[i];
    }
  EXPECT_GT(compared, size_t(w) * size_t(h) * 9 / 10);
  EXPECT_EQ(differing, 0u);

  // What the window holds is that frame, pixel for pixel.
  ASSERT_EQ(sdl.windowWidth, w);
  ASSERT_EQ(sdl.windowHeight, h);
  const std::vector<uint32_t> shown = FrameRgb(sdl.frame);
  size_t windowDiffering = 0;
  for (size_t i = 0; i < sdl.window.size(); ++i) windowDiffering += sdl.window[i] != shown[i];
  EXPECT_EQ(windowDiffering, 0u);
}

}  // namespace
