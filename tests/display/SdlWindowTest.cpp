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
#include "support/FrameDriver.h"
#include "gumps/InputControl.h"
#include "login/AcctLoginGump.h"

// Last: X's headers define names as macros.
#include <SDL_syswm.h>
#include <dlfcn.h>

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

void ReadWindow(Shot* shot) { shot->window = test::ReadProgramWindow(&shot->windowWidth, &shot->windowHeight); }

class SdlWindow : public test::EntryTest {
 protected:
  // Runs the program until the picture frame; `type` types the text.
  static Shot Run(const std::function<void()>& type, bool sdl) {
    Shot shot;
    int frame = 0;
    test::DriveFrames([&] {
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
    });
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
  const std::vector<uint32_t> shown = test::FrameRgb(sdl.frame);
  size_t windowDiffering = 0;
  for (size_t i = 0; i < sdl.window.size(); ++i) windowDiffering += sdl.window[i] != shown[i];
  EXPECT_EQ(windowDiffering, 0u);
}

// The frame as SDL's own blit puts it into a surface of the window's
// format, as 8-bit RGB (for RGB565 SDL's blit rounds some greens otherwise
// than its colour query).
std::vector<uint32_t> BlitRgb(const plat::Frame& f) {
  std::vector<uint32_t> rgb;
  SDL_Window* window = test::ProgramWindow();
  SDL_Surface* shown = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!shown) return rgb;
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint16_t*>(f.pixels.data()), f.width, f.height, 16, f.width * 2,
      f.format == plat::PixelFormat::RGB565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, f.width, f.height, 32, shown->format->format);
  if (from && to && SDL_BlitSurface(from, nullptr, to, nullptr) == 0) {
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        uint32_t value;
        memcpy(&value, static_cast<const uint8_t*>(to->pixels) + y * to->pitch + x * 4, 4);
        rgb.push_back(test::Rgb(value, to->format));
      }
  }
  SDL_FreeSurface(from);
  SDL_FreeSurface(to);
  return rgb;
}

// The window as the X server holds it, as 8-bit RGB read in the window
// surface's format; empty where SDL draws through another system. It is
// read over SDL's own connection, so after everything the presents sent.
std::vector<uint32_t> ReadWindowFromServer(int* width, int* height) {
  std::vector<uint32_t> rgb;
  SDL_Window* window = test::ProgramWindow();
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!surface || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return rgb;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  auto getImage = x11 ? reinterpret_cast<decltype(&::XGetImage)>(dlsym(x11, "XGetImage")) : nullptr;
  XImage* image = getImage ? getImage(info.info.x11.display, info.info.x11.window, 0, 0, unsigned(surface->w),
                                      unsigned(surface->h), AllPlanes, ZPixmap)
                           : nullptr;
  if (image && image->bits_per_pixel == 32) {
    *width = image->width;
    *height = image->height;
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) {
        uint32_t value;
        memcpy(&value, image->data + ptrdiff_t(y) * image->bytes_per_line + x * 4, 4);
        rgb.push_back(test::Rgb(value, surface->format));
      }
  }
  if (image) image->f.destroy_image(image);
  if (x11) dlclose(x11);
  return rgb;
}

// Every colour of a frame format reaches the window as SDL's blit converts
// it: a frame holding each colour once is shown whole, then a part of it
// changed is shown by its changed rectangles alone.
struct ColourCase {
  plat::PixelFormat format;
  int height;   // 256 pixels wide, so every 16-bit colour once
  uint16_t mask;
};

class SdlColours : public ::testing::TestWithParam<ColourCase> {
 protected:
  void SetUp() override {
    if (!DisplayAvailable()) GTEST_SKIP() << "no display (DISPLAY is not set): run the tests under xvfb-run";
    if (!plat::Init(plat::Backend::Sdl)) GTEST_SKIP() << "the SDL backend does not start here: " << plat::LastError();
  }
  void TearDown() override {
    plat::DestroyMainWindow();
    plat::Init(plat::Backend::Headless);
  }
};

TEST_P(SdlColours, TheWindowHoldsEveryColourOfTheFrameWholeAndByRectangles) {
  const ColourCase c = GetParam();
  plat::WindowDesc desc;
  desc.title = "colours";
  desc.width = 256;
  desc.height = c.height;
  ASSERT_TRUE(plat::CreateMainWindow(desc)) << plat::LastError();
  std::vector<uint16_t> pixels(size_t(256) * size_t(c.height));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t(i);

  // Whether the X server's copy of the window could be read at each step
  // (it cannot on a server of another depth or without the X library).
  bool serverUnread = false;
  auto expectWindowShowsFrame = [&serverUnread](const char* step) {
    int w = 0, h = 0;
    const std::vector<uint32_t> window = test::ReadProgramWindow(&w, &h);
    const plat::Frame& frame = plat::LastFrame();
    ASSERT_EQ(w, frame.width) << step;
    ASSERT_EQ(h, frame.height) << step;
    const std::vector<uint32_t> shown = BlitRgb(frame);
    ASSERT_EQ(window.size(), shown.size()) << step;
    size_t differing = 0;
    for (size_t i = 0; i < window.size(); ++i) differing += window[i] != shown[i];
    EXPECT_EQ(differing, 0u) << step;
    // What the server shows: the rectangles are sent without SDL's update,
    // so they must reach it as the whole update would have.
    int sw = 0, sh = 0;
    const std::vector<uint32_t> server = ReadWindowFromServer(&sw, &sh);
    if (server.empty()) {
      serverUnread = true;
      return;
    }
    ASSERT_EQ(server.size(), shown.size()) << step;
    size_t differingOnServer = 0;
    for (size_t i = 0; i < server.size(); ++i) differingOnServer += server[i] != shown[i];
    EXPECT_EQ(differingOnServer, 0u) << step << ", on the X server";
  };

  plat::PresentFrame(pixels.data(), 256, c.height, 256, c.format);
  expectWindowShowsFrame("whole");

  // A band in the middle of the frame turns to the opposite colours.
  for (int y = c.height / 4; y < c.height / 2; ++y)
    for (int x = 40; x < 200; ++x) {
      uint16_t& p = pixels[size_t(y) * 256 + size_t(x)];
      p = uint16_t(~p & c.mask);
    }
  plat::PresentFrame(pixels.data(), 256, c.height, 256, c.format);
  ASSERT_FALSE(plat::LastFrame().shown.empty());
  const plat::PresentRect& first = plat::LastFrame().shown.front();
  EXPECT_GT(first.y, 0);
  EXPECT_LT(first.width * first.height, 256 * c.height);
  expectWindowShowsFrame("rectangles");

  // Most of the frame changes, all but its first band of tiles: sent
  // through SDL's update of the window surface, not in the requests as the
  // small changes are.
  for (int y = plat::kPresentTileHeight; y < c.height; ++y)
    for (int x = 0; x < 256; ++x) {
      uint16_t& p = pixels[size_t(y) * 256 + size_t(x)];
      p = uint16_t((p + 0x0421) & c.mask);
    }
  plat::PresentFrame(pixels.data(), 256, c.height, 256, c.format);
  ASSERT_FALSE(plat::LastFrame().shown.empty());
  EXPECT_GT(plat::LastFrame().shown.front().y, 0);
  expectWindowShowsFrame("most of the frame");

  // Single pixels scattered as rain drops are, the corners among them:
  // changed tiles in every band, some at the frame's ends.
  for (int i = 0; i < 97; ++i) {
    const int x = (i * 53) % 256, y = (i * 31) % c.height;
    uint16_t& p = pixels[size_t(y) * 256 + size_t(x)];
    p = uint16_t((p + 0x1234) & c.mask);
  }
  for (const int corner : {0, 255, (c.height - 1) * 256, c.height * 256 - 1})
    pixels[size_t(corner)] = uint16_t(~pixels[size_t(corner)] & c.mask);
  plat::PresentFrame(pixels.data(), 256, c.height, 256, c.format);
  EXPECT_FALSE(plat::LastFrame().shown.empty());
  expectWindowShowsFrame("drops");
  if (serverUnread)
    GTEST_SKIP() << "the X server's copy of the window could not be read (no X11 window, no libX11 loaded, or not "
                    "32 bits a pixel): what the server shows was not compared";
}

INSTANTIATE_TEST_SUITE_P(Formats, SdlColours,
                         ::testing::Values(ColourCase{plat::PixelFormat::RGB555, 128, 0x7FFF},
                                           ColourCase{plat::PixelFormat::RGB565, 256, 0xFFFF}));

}  // namespace

// A display that never answers: SDL would come up on a driver that shows
// nothing, and the player would face a program without a window. The start
// tries again for a while, then fails with a report naming the display; a
// driver asked for by name is still taken.
TEST(SdlStart, ADisplayThatNeverAnswersFailsTheStartWithAReport) {
  struct Kept {
    std::string name, value;
    bool set;
  };
  std::vector<Kept> kept;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = getenv(name);
    kept.push_back({name, v ? v : "", v != nullptr});
  }
  setenv("DISPLAY", ":4711", 1);   // no server listens there
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_FALSE(plat::Init(plat::Backend::Sdl));
  // (An SDL built without a driver that shows nothing fails on its own.)
  const std::string report = plat::LastError();
  if (report.rfind("SDL_Init: ", 0) != 0) {
    EXPECT_NE(report.find("no display would open a window (DISPLAY is \":4711\")"), std::string::npos) << report;
  }

  setenv("SDL_VIDEODRIVER", "dummy", 1);
  EXPECT_TRUE(plat::Init(plat::Backend::Sdl)) << plat::LastError();
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "dummy");
  plat::Init(plat::Backend::Headless);
  for (const Kept& k : kept) {
    if (k.set)
      setenv(k.name.c_str(), k.value.c_str(), 1);
    else
      unsetenv(k.name.c_str());
  }
}
