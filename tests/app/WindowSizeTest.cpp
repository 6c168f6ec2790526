/*
 * Checks how the main window, the game area inside it and the back buffer get their sizes. The
 * tests set the configuration and desktop first, because creating the window reads them, and then
 * look at g_Screen and at what the platform reports. A resize travels as an injected event that
 * one main loop pass handles. The last tests cover full screen, both as a setting at creation and
 * as a later switch.
 */
#include "app/EntryTestSupport.h"

#include "app/Presentation.h"
#include "render/DrawManager.h"

namespace {

using test::EntryTest;

struct SizeCase {
  bool allowResize;
  int gameWindowWidth, gameWindowHeight;
  int width, height;             // the size the user dragged to
  int areaWidth, areaHeight;     // the game area afterwards
};

class WindowSizeTest : public EntryTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WindowSizeTest, ResizeRoundsTheGameAreaToMultiplesOfFour) {
  const SizeCase& c = GetParam();
  g_Config.mouseThread = false;
  g_Config.allowWindowResize = c.allowResize;
  SetGameWindowSize(c.gameWindowWidth, c.gameWindowHeight);
  ASSERT_TRUE(CreateMainWindow(nullptr, nullptr, "", 1));
  // Both offsets start away from zero so that a reset can be seen: x must always return to 0,
  // while y keeps its 5 when resizing is allowed.
  g_Screen.viewOffsetX = -3;
  g_Screen.viewOffsetY = 5;

  plat::Event e;
  e.type = plat::EventType::Resize;
  e.width = c.width;
  e.height = c.height;
  plat::InjectEvent(e);
  MainLoopState loop;
  loop.lastFrame = plat::Ticks();
  MainLoopPass(&loop);

  EXPECT_EQ(g_Screen.gameAreaWidth, c.areaWidth);
  EXPECT_EQ(g_Screen.gameAreaHeight, c.areaHeight);
  EXPECT_EQ(g_Screen.viewOffsetX, 0);
  EXPECT_EQ(g_Screen.viewOffsetY, c.allowResize ? 5 : 0);
  ASSERT_NE(BackBufferBitmap(), nullptr);
  EXPECT_EQ(BackBufferBitmap()->width, c.areaWidth);
  EXPECT_EQ(BackBufferBitmap()->height, c.areaHeight);
  // The window itself was held to the sizing rules.
  int w = 0, h = 0;
  plat::GetWindowSize(&w, &h);
  // Only the width must be a multiple of four here; the height just has to reach the game
  // window's.
  EXPECT_EQ(w % 4, 0);
  EXPECT_GE(w, c.gameWindowWidth);
  EXPECT_GE(h, c.gameWindowHeight);
}

// Sizes round up, 801 to 804 and 599 to 600, but not below the game window, so 600x400 becomes
// 640x480. With resizing off the area stays at the game window's size whatever was dragged.
INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizeTest,
                         ::testing::Values(SizeCase{true, 640, 480, 801, 599, 804, 600},
                                           SizeCase{true, 800, 600, 801, 599, 804, 600},
                                           SizeCase{true, 640, 480, 600, 400, 640, 480},
                                           SizeCase{true, 640, 480, 1021, 767, 1024, 768},
                                           SizeCase{false, 640, 480, 801, 599, 640, 480},
                                           SizeCase{false, 800, 600, 1000, 900, 800, 600}));

TEST_F(EntryTest, WindowSizeIsCappedAtTheScreen) {
  plat::SetDesktopInfo(plat::DesktopInfo{1024, 768, 32});
  int w = 2000, h = 1999;
  // Both values are changed in place, and each is capped by its own side of the desktop: 2000 to
  // 1024, 1999 to 768.
  AdjustWindowSize(&w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
}

TEST_F(EntryTest, WindowStartsAtMostTheScreenAndResizableAsAllowed) {
  g_Config.mouseThread = false;
  for (bool allow : {true, false}) {
    // Each round creates its own window, so the state is reset first and the settings are made
    // again after it.
    test::ResetEntryState();
    g_Config.mouseThread = false;
    g_Config.allowWindowResize = allow;
    plat::SetDesktopInfo(plat::DesktopInfo{600, 400, 16});
    ASSERT_TRUE(CreateMainWindow(nullptr, nullptr, "", 1));
    int w = 0, h = 0;
    plat::GetWindowSize(&w, &h);
    // The 600x400 desktop limits the window but not the game area, which therefore ends up larger
    // than the window showing it.
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 400);
    // The game area is never below the game window.
    EXPECT_EQ(g_Screen.gameAreaWidth, 640);
    EXPECT_EQ(g_Screen.gameAreaHeight, 480);
  }
}

TEST_F(EntryTest, FullScreenSettingSwitchesAtCreation) {
  g_Config.mouseThread = false;
  g_Config.fullScreen = true;
  // No call to SetFullScreen follows: creation alone must switch, in the program's own state and
  // in the platform's.
  ASSERT_TRUE(CreateMainWindow(nullptr, nullptr, "", 1));
  EXPECT_TRUE(g_Screen.fullScreen);
  EXPECT_TRUE(plat::IsFullScreen());
}

TEST_F(EntryTest, SetFullScreenOnlyActsOnAChange) {
  g_Config.mouseThread = false;
  // A full redraw asked of the draw manager marks the whole game window,
  // which no frame clears here.
  bool& redrawn = DrawManager::wholeScreenDirty;
  ASSERT_TRUE(CreateMainWindow(nullptr, nullptr, "", 1));
  ASSERT_NE(BackBufferPixels(), nullptr);
  // Cleared after creation, so that only the calls below can set it.
  redrawn = false;
  SetFullScreen(false);
  EXPECT_FALSE(redrawn);
  // A real switch must also bring the view back to 0, which this 7 makes visible.
  g_Screen.viewOffsetX = 7;
  SetFullScreen(true);
  EXPECT_TRUE(g_Screen.fullScreen);
  EXPECT_EQ(g_Screen.viewOffsetX, 0);
  EXPECT_TRUE(redrawn);
  LeaveFullScreenForExternal();
  EXPECT_FALSE(g_Screen.fullScreen);
}

}  // namespace
