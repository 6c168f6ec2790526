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
#include "platform/present_areas.h"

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
  auto attributesOf =
      x11 ? reinterpret_cast<decltype(&::XGetWindowAttributes)>(dlsym(x11, "XGetWindowAttributes")) : nullptr;
  // Read only where the server's window is the surface's size and shown
  // (a window just made full screen may not be yet): the server refuses to
  // read outside it, and Xlib would end the program.
  XWindowAttributes attributes;
  const bool readable = getImage && attributesOf &&
                        attributesOf(info.info.x11.display, info.info.x11.window, &attributes) &&
                        attributes.map_state == IsViewable && attributes.width == surface->w &&
                        attributes.height == surface->h && attributes.x >= 0 && attributes.y >= 0 &&
                        attributes.x + attributes.width <= WidthOfScreen(attributes.screen) &&
                        attributes.y + attributes.height <= HeightOfScreen(attributes.screen);
  XImage* image = readable ? getImage(info.info.x11.display, info.info.x11.window, 0, 0, unsigned(surface->w),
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
    GTEST_SKIP() << "the X server's copy of the window could not be read (no X11 window, no libX11 loaded, not "
                    "32 bits a pixel, or the window not shown whole on the screen): what the server shows was not "
                    "compared";
}

INSTANTIATE_TEST_SUITE_P(Formats, SdlColours,
                         ::testing::Values(ColourCase{plat::PixelFormat::RGB555, 128, 0x7FFF},
                                           ColourCase{plat::PixelFormat::RGB565, 256, 0xFFFF}));

// A frame shown in a window of another size: full screen on the display,
// and windows the player resized. The picture keeps the frame's shape:
// scaled by the largest whole factor that fits (each frame pixel a square),
// or the largest factor below one in a window smaller than the frame,
// centred, the rest black. Changes are shown by their rectangles, scaled;
// a click lands on the frame pixel the picture shows under it, and a click
// on the bars reaches nothing.
struct Picture {
  const char* name;
  int windowWidth, windowHeight;   // 0: full screen on the display
  int x, y, width, height;         // where the picture is expected
};

constexpr int kFrameW = 640, kFrameH = 480;

// The window pixel (px, py) of the picture shows the frame pixel here.
int FramePixel(int p, int frame, int picture) { return int(int64_t(p) * frame / picture); }

class SdlScaled : public ::testing::TestWithParam<Picture> {
 protected:
  void SetUp() override {
    if (!DisplayAvailable()) GTEST_SKIP() << "no display (DISPLAY is not set): run the tests under xvfb-run";
    if (!plat::Init(plat::Backend::Sdl)) GTEST_SKIP() << "the SDL backend does not start here: " << plat::LastError();
  }
  void TearDown() override {
    plat::DestroyMainWindow();
    plat::Init(plat::Backend::Headless);
  }
  // The pointer's events only: the window system may still report the
  // window's placement (its size, the focus) a while after it was made,
  // on a busy machine after the clicks were pushed.
  static std::vector<plat::Event> Events() {
    std::vector<plat::Event> out;
    plat::Event e;
    while (plat::PollEvent(&e))
      if (e.type != plat::EventType::Resize && e.type != plat::EventType::Activate &&
          e.type != plat::EventType::Deactivate)
        out.push_back(e);
    return out;
  }
  static void PushButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    if (SDL_Window* w = test::ProgramWindow()) e.button.windowID = SDL_GetWindowID(w);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
};

// The whole window against the frame placed at `p`: the picture pixel for
// pixel, the bars black.
void ExpectPlacedFrame(const Picture& p, const std::vector<uint32_t>& window, int w, int h, const std::string& step) {
  ASSERT_EQ(w, p.windowWidth) << step;
  ASSERT_EQ(h, p.windowHeight) << step;
  const std::vector<uint32_t> frame = test::FrameRgb(plat::LastFrame());
  size_t wrongPicture = 0, wrongBars = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t shown = window[size_t(y) * size_t(w) + size_t(x)];
      if (x < p.x || x >= p.x + p.width || y < p.y || y >= p.y + p.height) {
        wrongBars += shown != 0;
        continue;
      }
      const int fx = FramePixel(x - p.x, kFrameW, p.width), fy = FramePixel(y - p.y, kFrameH, p.height);
      wrongPicture += shown != frame[size_t(fy) * kFrameW + size_t(fx)];
    }
  EXPECT_EQ(wrongPicture, 0u) << step;
  EXPECT_EQ(wrongBars, 0u) << step;
}

// The window surface, and what the X server shows of it: the scaled
// rectangles are sent without SDL's update, so they must reach the server
// as the surface holds them.
void ExpectWindowShows(const Picture& p, const char* step) {
  int w = 0, h = 0;
  const std::vector<uint32_t> window = test::ReadProgramWindow(&w, &h);
  ExpectPlacedFrame(p, window, w, h, step);
  int sw = 0, sh = 0;
  const std::vector<uint32_t> server = ReadWindowFromServer(&sw, &sh);
  if (!server.empty()) ExpectPlacedFrame(p, server, sw, sh, std::string(step) + ", on the X server");
}

TEST_P(SdlScaled, TheFrameKeepsItsShapeItsChangesShowScaledAndClicksLandOnWhatThePictureShows) {
  Picture p = GetParam();
  plat::WindowDesc desc;
  desc.title = "scaled";
  desc.width = kFrameW;
  desc.height = kFrameH;
  desc.fullScreen = p.windowWidth == 0;
  ASSERT_TRUE(plat::CreateMainWindow(desc)) << plat::LastError();
  SDL_Window* window = test::ProgramWindow();
  ASSERT_NE(window, nullptr);
  if (p.windowWidth == 0) {
    // On the display as it is: the largest whole factor that fits.
    const plat::DesktopInfo d = plat::Desktop();
    const int factor = std::min(d.width / kFrameW, d.height / kFrameH);
    p = Picture{p.name, d.width, d.height, (d.width - kFrameW * factor) / 2, (d.height - kFrameH * factor) / 2,
                kFrameW * factor, kFrameH * factor};
  } else {
    // As the player drags the window's edge.
    SDL_SetWindowSize(window, p.windowWidth, p.windowHeight);
  }
  Events();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  ASSERT_EQ(ww, p.windowWidth);
  ASSERT_EQ(wh, p.windowHeight);

  std::vector<uint16_t> pixels(size_t(kFrameW) * kFrameH);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t((i * 7 + i / kFrameW * 13) & 0x7FFF);
  plat::PresentFrame(pixels.data(), kFrameW, kFrameH, kFrameW, plat::PixelFormat::RGB555);
  ExpectWindowShows(p, "whole");

  // A figure steps: its rectangles alone are shown, scaled.
  for (int y = 200; y < 258; ++y)
    for (int x = 300; x < 371; ++x) pixels[size_t(y) * kFrameW + size_t(x)] ^= 0x7FFF;
  pixels[0] ^= 0x7FFF;
  pixels.back() ^= 0x7FFF;
  plat::PresentFrame(pixels.data(), kFrameW, kFrameH, kFrameW, plat::PixelFormat::RGB555);
  ASSERT_FALSE(plat::LastFrame().shown.empty());
  EXPECT_LT(plat::LastFrame().shown.size() * plat::kPresentTileWidth * plat::kPresentTileHeight,
            size_t(kFrameW) * kFrameH / 4);
  ExpectWindowShows(p, "rectangles");
  // Given as the areas that changed, overlapping one another (a figure's
  // place before and after a short step, and drops that touch in a row):
  // the areas joined or not, the picture is the frame's.
  std::vector<plat::PresentRect> areas;
  auto repaint = [&](int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y)
      for (int x = left; x < left + width; ++x) pixels[size_t(y) * kFrameW + size_t(x)] ^= 0x5555;
    areas.push_back(plat::PresentRect{left, top, width, height});
  };
  repaint(300, 200, 71, 58);
  repaint(297, 205, 71, 58);
  for (int i = 0; i < 12; ++i) repaint(40 + i * 5, 400 + (i % 3) * 2, 8, 8);
  repaint(600, 10, 30, 30);
  repaint(590, 20, 30, 3);
  plat::PresentFrameAreas(pixels.data(), kFrameW, kFrameH, kFrameW, plat::PixelFormat::RGB555, areas);
  ExpectWindowShows(p, "overlapping areas");
  // The rain: drops three pixels square, each given at its place before and
  // after a step down and to the left, the two places apart; what goes to
  // the X server may be sent in larger rectangles than the drops, which
  // must show the picture as it is around them.
  areas.clear();
  for (int i = 0; i < 40; ++i) {
    const int x = 40 + (i * 97) % 560, y = 20 + (i * 61) % 420;
    repaint(x, y, 3, 3);
    repaint(x - 16, y + 16, 3, 3);
  }
  plat::PresentFrameAreas(pixels.data(), kFrameW, kFrameH, kFrameW, plat::PixelFormat::RGB555, areas);
  ExpectWindowShows(p, "the rain's drops");
  // An unchanged frame is not presented.
  const uint32_t presents = plat::LastFrame().presents;
  plat::PresentFrame(pixels.data(), kFrameW, kFrameH, kFrameW, plat::PixelFormat::RGB555);
  EXPECT_EQ(plat::LastFrame().presents, presents);

  // Clicks where the picture shows frame pixels: the middle of (100, 50)'s
  // place, and the picture's corners.
  struct Click {
    int wx, wy, fx, fy;
  };
  // The first window pixel that shows frame pixel f, and with a whole
  // factor the middle of its square.
  auto at = [](int f, int frame, int picture) {
    return (f * picture + frame - 1) / frame + (picture % frame == 0 ? picture / frame / 2 : 0);
  };
  const std::vector<Click> clicks = {
      {p.x + at(100, kFrameW, p.width), p.y + at(50, kFrameH, p.height), 100, 50},
      {p.x, p.y, 0, 0},
      {p.x + p.width - 1, p.y + p.height - 1, FramePixel(p.width - 1, kFrameW, p.width),
       FramePixel(p.height - 1, kFrameH, p.height)}};
  for (const Click& c : clicks) {
    SCOPED_TRACE(std::to_string(c.wx) + "," + std::to_string(c.wy));
    PushButton(true, c.wx, c.wy);
    PushButton(false, c.wx, c.wy);
    const std::vector<plat::Event> got = Events();
    std::string kinds;
    for (const plat::Event& e : got) kinds += std::to_string(int(e.type)) + " ";
    ASSERT_EQ(got.size(), 2u) << "event kinds: " << kinds;
    EXPECT_EQ(got[0].type, plat::EventType::MouseDown);
    EXPECT_EQ(got[1].type, plat::EventType::MouseUp);
    for (const plat::Event& e : got) {
      EXPECT_EQ(e.x, c.fx);
      EXPECT_EQ(e.y, c.fy);
    }
  }
  // The pointer put on a frame pixel is on it, once the window system
  // has moved it (a point on the display, in every window here).
  plat::SetMousePosition(21, 23);
  int mx = -1, my = -1;
  for (int tries = 0; tries < 200 && (mx != 21 || my != 23); ++tries) {
    Events();
    plat::GetMousePosition(&mx, &my);
    if (mx != 21 || my != 23) plat::SleepRealTime(5);
  }
  if (p.width >= kFrameW) {
    EXPECT_EQ(mx, 21);
    EXPECT_EQ(my, 23);
  } else {
    EXPECT_NEAR(mx, 21, kFrameW / p.width + 1);
    EXPECT_NEAR(my, 23, kFrameH / p.height + 1);
  }

  // Clicks on the bars, each side that has one, reach nothing: neither the
  // press nor its release.
  std::vector<std::pair<int, int>> bars;
  if (p.x > 0) bars.push_back({p.x - 1, p.y + p.height / 2}), bars.push_back({p.x + p.width, p.y + p.height / 2});
  if (p.y > 0) bars.push_back({p.x + p.width / 2, p.y - 1}), bars.push_back({p.x + p.width / 2, p.y + p.height});
  for (const auto& [x, y] : bars) {
    PushButton(true, x, y);
    PushButton(false, x, y);
    EXPECT_TRUE(Events().empty()) << "a click on the bar at " << x << "," << y;
  }
  // A press on the picture released on a bar ends as a release outside the
  // frame, as one outside a window does.
  if (!bars.empty()) {
    PushButton(true, p.x + p.width / 2, p.y + p.height / 2);
    PushButton(false, bars.front().first, bars.front().second);
    const std::vector<plat::Event> got = Events();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].type, plat::EventType::MouseUp);
    EXPECT_TRUE(got[1].x < 0 || got[1].x >= kFrameW || got[1].y < 0 || got[1].y >= kFrameH);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SdlScaled,
    ::testing::Values(Picture{"FullScreenOnTheDisplay", 0, 0, 0, 0, 0, 0},
                      Picture{"Wide1920x1080", 1920, 1080, 320, 60, 1280, 960},
                      Picture{"Wide3840x2160", 3840, 2160, 640, 120, 2560, 1920},
                      Picture{"ThreeTimesExactly", 1920, 1440, 0, 0, 1920, 1440},
                      Picture{"OnePixelShortOfThreeTimes", 1919, 1440, 319, 240, 1280, 960},
                      Picture{"TallerThanWide", 700, 1000, 30, 260, 640, 480},
                      Picture{"SmallerThanTheFrame", 320, 400, 0, 80, 320, 240},
                      Picture{"ShorterThanTheFrame", 900, 360, 210, 0, 480, 360}),
    [](const ::testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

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
