// The program a user runs, full screen under the SDL backend (run it under
// xvfb-run -s '-screen 0 1920x1080x24', or 3840x2160x24: a 16:9 display;
// on any other display it checks the same), every input through the window
// system's queue. Alt+Enter at the main menu goes full screen; the login
// screens' buttons are clicked where the picture shows them; in the world
// the player is double-clicked where the picture shows it, then the
// backpack on its paperdoll; clicks on the black bars beside the picture
// reach nothing. At every step the screen holds the frame scaled by a whole
// factor, centred, pixel for pixel, and a picture of the whole screen is
// kept. (Where resizing is allowed, as in the world, the game area takes
// the screen's size and the factor is one.)
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "SdlRoadHands.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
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

// What the screen showed at a step: its pixels unlike the frame scaled into
// its place (a bar pixel that is not black counts), and the factor.
struct ScreenCheck {
  size_t unlike = 0;
  int factor = 0;
  int screenWidth = 0, screenHeight = 0;
};

ScreenCheck LookAtScreen(const std::string& picture) {
  ScreenCheck c;
  const plat::Frame& f = plat::LastFrame();
  const Shown s = PictureOnScreen();
  int w = 0, h = 0;
  const std::vector<uint32_t> screen = test::ReadProgramWindow(&w, &h);
  c.factor = s.factor;
  c.screenWidth = w;
  c.screenHeight = h;
  if (w != s.screenWidth || h != s.screenHeight) {
    c.unlike = screen.size() + 1;
    return c;
  }
  const std::vector<uint32_t> frame = test::FrameRgb(f);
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
// and a right click at the height (or across from) the given frame point.
bool ClickTheBars(int32_t x, int32_t y) {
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
  return true;
}

class FullScreenSdlRoad : public RoadFixture {
 protected:
  void TearDown() override {
    Hands() = InjectingHands();
    ServerConfigFiles::Reset();
    RoadFixture::TearDown();
    unsetenv("SDL_AUDIODRIVER");
    plat::SetDoubleClickTime(0);
  }
};

TEST_F(FullScreenSdlRoad, ClicksLandWhereTheScaledPictureShowsThemAndTheBarsReachNothing) {
  if (!DisplayAvailable()) GTEST_SKIP() << "no display (DISPLAY is not set): run the tests under xvfb-run";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!plat::Init(plat::Backend::Sdl)) GTEST_SKIP() << "the SDL backend does not start here: " << plat::LastError();
  // Real time on a loaded machine: the presses of a double click may lie
  // further apart than the usual half second.
  plat::SetDoubleClickTime(1500);
  Hands() = SdlHands(OnScreen);
  StartShard(StoredConfigOptions(shard::RelayPath::NewConnection));
  const plat::DesktopInfo desktop = plat::Desktop();
  const std::string pictures =
      "fullscreen-" + std::to_string(desktop.width) + "x" + std::to_string(desktop.height) + "-";

  RoadPlayer player(shard_->loginPort(), "");
  player.HideMenubar();
  uint32_t playerSerial = 0;
  std::vector<Step> steps = {
      OpenOwnPaperdollStep(), OpenBackpackStep(shard::kDemoBackpack, shard::kDemoSpellbook),
      Step{"click the bars", [] { return WorldLists::player && ClickTheBars(320, 240); }, [] { return true; }},
      CloseOwnPaperdollStep(), CloseContainerStep("close the backpack", shard::kDemoBackpack)};
  StepRunner run(steps, "");
  std::vector<std::string> reached;
  std::vector<ScreenCheck> checks;
  size_t windowsBeforeBars = 0, windowsAfterBars = 0;
  run.OnReached([&](size_t i) {
    reached.push_back(run.NameAt(i));
    checks.push_back(LookAtScreen(pictures + std::to_string(i + 1) + "-world"));
    if (WorldLists::player) playerSerial = WorldLists::player->serial();
    size_t windows = 0;
    for (CGump* g = CGumpManager::head; g; g = g->next) windows += g->visible && (g->IsPaperdoll() || g->IsContainer());
    if (i == 1) windowsBeforeBars = windows;
    if (i == 2) windowsAfterBars = windows;
  });
  bool switched = false, menuKept = false;
  std::vector<ScreenCheck> menus;
  PlaySteps(player, run, kFrameLimit, [&] {
    if (player.screen() != RoadScreen::MainMenu) return;
    if (!switched) {
      // Alt+Enter, as the window system sends it.
      switched = true;
      test::PushSdlKey(SDLK_RETURN, true, KMOD_LALT, SDL_SCANCODE_RETURN);
      test::PushSdlKey(SDLK_RETURN, false, KMOD_LALT, SDL_SCANCODE_RETURN);
      return;
    }
    // Looked at before the player acts on the menu.
    if (!menuKept && player.framesOnScreen() >= RoadPlayer::kLookFrames - 2) {
      menuKept = true;
      menus.push_back(LookAtScreen(pictures + "0-main-menu"));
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
    EXPECT_EQ(checks[i].screenWidth, desktop.width) << "full screen";
    EXPECT_EQ(checks[i].screenHeight, desktop.height);
    EXPECT_EQ(checks[i].unlike, 0u) << "the screen shows the frame scaled into its place, the bars black";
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

}  // namespace
