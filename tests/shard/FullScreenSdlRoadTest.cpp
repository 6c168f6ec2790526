// The program a user runs under the SDL backend, its frame shown in a window
// of another size, every input through the window system's queue: full
// screen (Alt+Enter at the main menu), and a window the window system holds
// larger than the game asks (a maximised or tiled window) while resizing is
// not allowed. Either way the frame keeps the game area the player chose
// and is shown scaled by a whole factor, centred, with black bars. The login
// screens' buttons are clicked where the picture shows them; in the world
// the player is double-clicked where the picture shows it, then the
// backpack on its paperdoll; clicks on the bars reach nothing. At every step
// the screen holds the frame scaled into its place, pixel for pixel, and a
// picture of the whole screen is kept (pictures/fullscreen-<W>x<H>-*.bmp,
// pictures/held-window-*.bmp). Run it on a 16:9 display: the tests
// fullscreen_1920x1080 and fullscreen_3840x2160 do, on displays of their own.
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "SdlRoadHands.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/Presentation.h"
#include "app/ServerConfigFiles.h"
#include "gumps/GumpManager.h"
#include "support/GumpHarness.h"
#include "support/SdlEvents.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 30000;

bool DisplayAvailable() {
  const char* x = getenv("DISPLAY");
  return x && *x;
}

// Where a player sees the frame on the screen: scaled by the largest whole
// factor that fits, centred.
struct Shown {
  int x = 0, y = 0, factor = 1;
  int screenWidth = 0, screenHeight = 0;
};

Shown PictureOnScreen() {
  Shown s;
  SDL_Window* w = test::ProgramWindow();
  const plat::Frame& f = plat::LastFrame();
  if (!w || f.width <= 0 || f.height <= 0) return s;
  SDL_GetWindowSize(w, &s.screenWidth, &s.screenHeight);
  s.factor = std::max(1, std::min(s.screenWidth / f.width, s.screenHeight / f.height));
  s.x = (s.screenWidth - f.width * s.factor) / 2;
  s.y = (s.screenHeight - f.height * s.factor) / 2;
  return s;
}

// The middle of the square that shows a frame pixel.
void OnScreen(int32_t x, int32_t y, int* sx, int* sy) {
  const Shown s = PictureOnScreen();
  *sx = s.x + x * s.factor + s.factor / 2;
  *sy = s.y + y * s.factor + s.factor / 2;
}

void PushScreenClick(int x, int y, uint8_t button, uint8_t clicks) {
  for (const bool down : {true, false}) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    if (SDL_Window* w = test::ProgramWindow()) e.button.windowID = SDL_GetWindowID(w);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
}

// The frame's pixels as 8-bit RGB, converted by SDL into the window's
// format as a window of the frame's size shows them (SDL's conversion of a
// 6-bit green differs from its SDL_GetRGB by one in places).
std::vector<uint32_t> FrameAsTheWindowShowsIt(const plat::Frame& f) {
  SDL_Window* window = test::ProgramWindow();
  SDL_Surface* target = window ? SDL_GetWindowSurface(window) : nullptr;
  const uint32_t format = f.format == plat::PixelFormat::RGB565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint16_t*>(f.pixels.data()), f.width, f.height,
                                                          16, f.width * 2, format);
  SDL_Surface* converted = target && frame ? SDL_ConvertSurface(frame, target->format, 0) : nullptr;
  SDL_FreeSurface(frame);
  if (!converted) return test::FrameRgb(f);
  std::vector<uint32_t> rgb;
  rgb.reserve(f.pixels.size());
  SDL_LockSurface(converted);
  const int bytes = converted->format->BytesPerPixel;
  for (int y = 0; y < converted->h; ++y)
    for (int x = 0; x < converted->w; ++x) {
      uint32_t value = 0;
      memcpy(&value, static_cast<const uint8_t*>(converted->pixels) + y * converted->pitch + x * bytes,
             size_t(std::min(bytes, 4)));
      rgb.push_back(test::Rgb(value, converted->format));
    }
  SDL_UnlockSurface(converted);
  SDL_FreeSurface(converted);
  return rgb;
}

// What the screen showed at a step: its pixels unlike the frame scaled into
// its place (a bar pixel that is not black counts), the factor, and the
// frame's size (the game area).
struct ScreenCheck {
  size_t unlike = 0;
  int factor = 0, barLeft = 0, barTop = 0;
  int screenWidth = 0, screenHeight = 0;
  int frameWidth = 0, frameHeight = 0;
};

ScreenCheck LookAtScreen(const std::string& picture) {
  ScreenCheck c;
  const plat::Frame& f = plat::LastFrame();
  const Shown s = PictureOnScreen();
  int w = 0, h = 0;
  const std::vector<uint32_t> screen = test::ReadProgramWindow(&w, &h);
  c.factor = s.factor;
  c.barLeft = s.x;
  c.barTop = s.y;
  c.screenWidth = w;
  c.screenHeight = h;
  c.frameWidth = f.width;
  c.frameHeight = f.height;
  if (w != s.screenWidth || h != s.screenHeight) {
    c.unlike = screen.size() + 1;
    return c;
  }
  const std::vector<uint32_t> frame = FrameAsTheWindowShowsIt(f);
  std::vector<uint16_t> kept(screen.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      const int fx = x - s.x, fy = y - s.y;
      const bool onPicture = fx >= 0 && fy >= 0 && fx < f.width * s.factor && fy < f.height * s.factor;
      const uint32_t expected =
          onPicture ? frame[size_t(fy / s.factor) * size_t(f.width) + size_t(fx / s.factor)] : 0u;
      c.unlike += screen[i] != expected;
      const uint32_t p = screen[i];
      kept[i] = uint16_t(((p >> 19) & 31) << 10 | ((p >> 11) & 31) << 5 | ((p >> 3) & 31));
    }
  gumptest::KeepPicture(picture, w, h, kept);
  return c;
}

// Clicks on the black bars, on every side that has one: a double click
// and a right click at the height of (or across from) the given frame
// point. Counted, so that the test knows bars were there to click.
int ClickTheBars(int32_t x, int32_t y) {
  const Shown s = PictureOnScreen();
  int sx = 0, sy = 0;
  OnScreen(x, y, &sx, &sy);
  std::vector<std::pair<int, int>> points;
  if (s.x > 0) points.insert(points.end(), {{s.x / 2, sy}, {s.screenWidth - 1 - s.x / 2, sy}});
  if (s.y > 0) points.insert(points.end(), {{sx, s.y / 2}, {sx, s.screenHeight - 1 - s.y / 2}});
  for (const auto& [bx, by] : points) {
    PushScreenClick(bx, by, SDL_BUTTON_LEFT, 1);
    PushScreenClick(bx, by, SDL_BUTTON_LEFT, 2);
    PushScreenClick(bx, by, SDL_BUTTON_RIGHT, 1);
  }
  return int(points.size());
}

// How the frame comes to be shown in a window of another size.
enum class Shape { FullScreen, HeldWindow };

struct ShapeRun {
  const char* name;
  Shape shape;
};

// The size the window system holds the window at in the held run: larger
// than twice the game area, so that the picture is scaled and has bars on
// every side.
constexpr int kHeldWidth = 1400, kHeldHeight = 1000;

class FullScreenSdlRoad : public SdlRoadFixture, public ::testing::WithParamInterface<ShapeRun> {
 protected:
  void TearDown() override {
    SdlRoadFixture::TearDown();
    if (!savedConfig_.empty()) test::WriteText(test::DemoInstallation() + "/ko.cfg", savedConfig_);
  }
  std::string savedConfig_;
};

TEST_P(FullScreenSdlRoad, ClicksLandWhereTheScaledPictureShowsThemAndTheBarsReachNothing) {
  const ShapeRun& shape = GetParam();
  const bool fullScreen = shape.shape == Shape::FullScreen;
  if (!DisplayAvailable()) GTEST_SKIP() << "no display (DISPLAY is not set): run the tests under xvfb-run";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!plat::Init(plat::Backend::Sdl)) GTEST_SKIP() << "the SDL backend does not start here: " << plat::LastError();
  const plat::DesktopInfo desktop = plat::Desktop();
  if (!fullScreen && (desktop.width < kHeldWidth || desktop.height < kHeldHeight))
    GTEST_SKIP() << "the display is too small to hold a window of " << kHeldWidth << "x" << kHeldHeight;
  if (!fullScreen) {
    // The player does not let the game resize its window: until the world
    // (which allows it whatever the setting) the game area stays 640x480.
    const std::string cfg = test::DemoInstallation() + "/ko.cfg";
    savedConfig_ = test::ReadText(cfg);
    ASSERT_TRUE(shard::ReplaceConfigLines(cfg, {"AllowWindowResize"}, "AllowWindowResize=off\n"));
  }
  // Real time on a loaded machine: the presses of a double click may lie
  // further apart than the usual half second.
  plat::SetDoubleClickTime(1500);
  Hands() = SdlHands(OnScreen);
  StartShard(StoredConfigOptions(shard::RelayPath::NewConnection));
  const std::string pictures =
      fullScreen ? "fullscreen-" + std::to_string(desktop.width) + "x" + std::to_string(desktop.height) + "-"
                 : std::string("held-window-");

  RoadPlayer player(shard_->loginPort(), "");
  player.HideMenubar();
  uint32_t playerSerial = 0;
  int barsClicked = 0;
  int framesSinceBars = 0;
  std::vector<Step> steps = {
      OpenOwnPaperdollStep(), OpenBackpackStep(shard::kDemoBackpack, shard::kDemoSpellbook),
      Step{"click the bars",
           [&] {
             if (!WorldLists::player) return false;
             barsClicked = ClickTheBars(320, 240);
             framesSinceBars = 0;
             return true;
           },
           // The clicks are in SDL's queue: the frames after take them.
           [&] { return ++framesSinceBars > 10; }},
      CloseOwnPaperdollStep(), CloseContainerStep("close the backpack", shard::kDemoBackpack)};
  StepRunner run(steps, "");
  std::vector<std::string> reached;
  std::vector<ScreenCheck> checks;
  size_t windowsBeforeBars = 0, windowsAfterBars = 0;
  run.OnReached([&](size_t i) {
    reached.push_back(run.NameAt(i));
    std::string name = run.NameAt(i);
    std::replace(name.begin(), name.end(), ' ', '-');
    checks.push_back(LookAtScreen(pictures + std::to_string(i + 1) + "-" + name));
    if (WorldLists::player) playerSerial = WorldLists::player->serial();
    size_t windows = 0;
    for (CGump* g = CGumpManager::head; g; g = g->next) windows += g->visible && (g->IsPaperdoll() || g->IsContainer());
    if (i == 1) windowsBeforeBars = windows;
    if (i == 2) windowsAfterBars = windows;
  });
  bool switched = false, menuKept = false;
  int menuBarsClicked = 0;
  std::vector<ScreenCheck> menus;
  PlaySteps(player, run, kFrameLimit, [&] {
    if (player.screen() != RoadScreen::MainMenu) return;
    if (!switched) {
      switched = true;
      if (fullScreen) {
        // Alt+Enter, as the window system sends it.
        test::PushSdlKey(SDLK_RETURN, true, KMOD_LALT, SDL_SCANCODE_RETURN);
        test::PushSdlKey(SDLK_RETURN, false, KMOD_LALT, SDL_SCANCODE_RETURN);
      } else if (SDL_Window* w = test::ProgramWindow()) {
        // The window system makes the window larger and keeps it so: the
        // game's own size for it does not take.
        SDL_SetWindowMinimumSize(w, kHeldWidth, kHeldHeight);
        SDL_SetWindowSize(w, kHeldWidth, kHeldHeight);
      }
      return;
    }
    // Looked at before the player acts on the menu, and the bars clicked
    // beside its buttons.
    if (!menuKept && player.framesOnScreen() >= RoadPlayer::kLookFrames - 2) {
      menuKept = true;
      menus.push_back(LookAtScreen(pictures + "0-main-menu"));
      menuBarsClicked = ClickTheBars(320, 240);
    }
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
  Hands() = InjectingHands();
  plat::RunExitList();
  plat::Init(plat::Backend::Headless);

  ASSERT_EQ(reached.size(), steps.size()) << "the login screens' buttons and the world's clicks landed";
  ASSERT_EQ(menus.size(), 1u);
  checks.insert(checks.begin(), menus.front());
  for (size_t i = 0; i < checks.size(); ++i) {
    SCOPED_TRACE(i == 0 ? std::string("main menu") : reached[i - 1]);
    if (fullScreen) {
      EXPECT_EQ(checks[i].screenWidth, desktop.width) << "full screen";
      EXPECT_EQ(checks[i].screenHeight, desktop.height);
      // The game area the player chose, not the screen's.
      EXPECT_EQ(checks[i].frameWidth, 640);
      EXPECT_EQ(checks[i].frameHeight, 480);
    } else {
      EXPECT_EQ(checks[i].screenWidth, kHeldWidth) << "the window as the window system holds it";
      EXPECT_EQ(checks[i].screenHeight, kHeldHeight);
    }
    EXPECT_EQ(checks[i].unlike, 0u) << "the screen shows the frame scaled into its place, the bars black";
  }
  // On a display twice the game area or more, the picture is scaled; on a
  // 16:9 display there are bars beside it.
  if (fullScreen && desktop.width >= 1280 && desktop.height >= 960) {
    EXPECT_GE(checks.front().factor, 2);
  }
  if (fullScreen && desktop.width * 3 > desktop.height * 4) {
    EXPECT_GT(checks.front().barLeft, 0);
  }
  if (!fullScreen) {
    EXPECT_EQ(checks.front().factor, 2) << "the login screens at 640x480, twice";
    EXPECT_GT(checks.front().barLeft, 0);
    EXPECT_GT(checks.front().barTop, 0);
  }
  EXPECT_GT(menuBarsClicked, 0) << "there were bars to click at the main menu";
  if (fullScreen) {
    EXPECT_GT(barsClicked, 0) << "there were bars to click in the world";
  }
  // The double clicks that reached the world and the paperdoll, and none
  // from the bars.
  std::vector<uint32_t> used;
  for (const shard::ReceivedPacket& p : shard_->Received())
    if (p.bytes.size() >= 5 && p.bytes[0] == 0x06)
      used.push_back((uint32_t(p.bytes[1]) << 24 | uint32_t(p.bytes[2]) << 16 | uint32_t(p.bytes[3]) << 8 | p.bytes[4]) &
                     0x7FFFFFFF);
  EXPECT_EQ(used, (std::vector<uint32_t>{playerSerial, shard::kDemoBackpack}));
  EXPECT_EQ(windowsAfterBars, windowsBeforeBars) << "the right clicks on the bars closed nothing";
}

INSTANTIATE_TEST_SUITE_P(Shapes, FullScreenSdlRoad,
                         ::testing::Values(ShapeRun{"FullScreen", Shape::FullScreen},
                                           ShapeRun{"HeldWindow", Shape::HeldWindow}),
                         [](const ::testing::TestParamInfo<ShapeRun>& info) { return std::string(info.param.name); });

}  // namespace
